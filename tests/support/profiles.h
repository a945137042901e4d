// The real press profile tests convert through: Ghostscript's default CMYK
// profile from Debian's libgs-common.
#pragma once

#include <filesystem>
#include <string>

namespace tint {

inline constexpr const char* kGhostscriptProfiles = "/usr/share/color/icc/ghostscript";
inline constexpr const char* kPressProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// " libgs-common" when the profile is not there, for TINT_NEED.
inline std::string missingPressProfile() {
    return std::filesystem::exists(kPressProfile) ? "" : " libgs-common";
}

}  // namespace tint
