// qpdf and Ghostscript as independent judges of the tool's output.
#include "e2e/external_tools.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

namespace tint {

namespace {

// Runs qpdf and Ghostscript through the shell and turns their results into values a test can
// compare. Both go through runCommand, with paths wrapped in single quotes so that blanks and
// quotes in them survive the shell. For separations, Ghostscript writes one TIFF per ink, and
// coverage measures each by walking its directory and strips.
std::string quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Ink coverage of an uncompressed 8-bit TIFF written by tiffsep (black is zero: 0 is full ink).
double coverage(const fs::path& tif) {
    std::string data = readFile(tif);
    // Only little-endian files are read. A result of -1 means the file could not be measured,
    // which stays distinct from 0, a plate without ink.
    if (data.size() < 8 || data.compare(0, 2, "II") != 0) return -1;
    // Reads past the end give 0 instead of failing, so a truncated file runs through to the pixel
    // check below.
    auto u16 = [&](size_t at) {
        return at + 2 <= data.size()
                   ? uint32_t(uint8_t(data[at])) | uint32_t(uint8_t(data[at + 1])) << 8
                   : 0u;
    };
    auto u32 = [&](size_t at) { return at + 4 <= data.size() ? u16(at) | u16(at + 2) << 16 : 0u; };
    size_t ifd = u32(4);
    uint32_t count = u16(ifd);
    uint32_t width = 0, height = 0, stripOffsets = 0, stripCount = 0, stripBytes = 0;
    uint16_t offsetType = 4, bytesType = 4;
    for (uint32_t i = 0; i < count; ++i) {
        // The directory is a two-byte count followed by entries of 12 bytes: tag, type, number of
        // values, then the value or its offset.
        size_t at = ifd + 2 + 12 * i;
        uint32_t tag = u16(at), type = u16(at + 2), n = u32(at + 4);
        uint32_t value = type == 3 ? u16(at + 8) : u32(at + 8);
        if (tag == 256) width = value;
        if (tag == 257) height = value;
        // Up to four bytes of values stand in the entry itself, more at its offset.
        uint32_t values = n * (type == 3 ? 2 : 4) <= 4 ? uint32_t(at + 8) : u32(at + 8);
        // Two strip offsets of type 3 fill the four bytes in the entry, while two of type 4 need
        // eight and are found through the offset. The type is kept because item needs it for the
        // step between values.
        if (tag == 273) stripOffsets = values, stripCount = n, offsetType = uint16_t(type);
        if (tag == 279) stripBytes = values, bytesType = uint16_t(type);
    }
    auto item = [&](uint32_t base, uint16_t type, uint32_t index) -> uint32_t {
        return type == 3 ? u16(base + 2 * index) : u32(base + 4 * index);
    };
    double ink = 0;
    uint64_t pixels = 0;
    for (uint32_t s = 0; s < stripCount; ++s) {
        uint32_t offset = item(stripOffsets, offsetType, s);
        uint32_t bytes = item(stripBytes, bytesType, s);
        for (uint32_t b = 0; b < bytes && offset + b < data.size(); ++b, ++pixels)
            ink += 255 - uint8_t(data[offset + b]);
    }
    // At one byte per pixel, fewer bytes than width times height means strips are missing, and a
    // percentage of the rest would mislead.
    if (pixels == 0 || pixels < uint64_t(width) * height) return -1;
    return 100.0 * ink / (255.0 * double(pixels));
}

}  // namespace

// Returns the exit status, or -1 if the pipe cannot be opened or the command did not exit
// normally. Error output is merged in, since popen captures standard output only.
int runCommand(const std::string& command, std::string& output) {
    output.clear();
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer;
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool qpdfCheck(const fs::path& pdf, std::string& report) {
    int status = runCommand("qpdf --check " + quote(pdf.string()), report);
    // Both conditions are needed: qpdf also exits with a nonzero status for mere warnings, and the
    // sentence confirms that the check ran to its end.
    return status == 0 && report.find("No syntax or stream encoding errors") != std::string::npos;
}

std::map<std::string, double> separations(const fs::path& pdf, const fs::path& workdir,
                                          std::string& messages) {
    fs::path folder = workdir / "separations";
    fs::create_directories(folder);
    // Compression is off because coverage counts raw bytes. The exit status is not passed on;
    // callers see a failed run through messages or missing inks.
    runCommand(
        "gs -q -dBATCH -dNOPAUSE -dSAFER -r36 -sDEVICE=tiffsep -sCompression=none "
        "-sOutputFile=" +
            quote((folder / "page.tif").string()) + " " + quote(pdf.string()),
        messages);
    std::map<std::string, double> result;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        // The name lies between "page(" and ").tif", five characters each: "page(ChartBlue).tif"
        // has 19, which leaves 9. The composite page.tif has no bracket and is passed over, and
        // the length test keeps the subtraction from wrapping.
        if (name.rfind("page(", 0) != 0 || name.size() < 10) continue;
        result[name.substr(5, name.size() - 10)] = coverage(entry.path());
    }
    return result;
}

}  // namespace tint
