// One Separation space per ink for the whole run.
#include "general/ink_names.h"

#include "run/run_context.h"
#include "text/pdf_name.h"

namespace tint {

const InkNames::Ink* InkNames::ink(const std::string& spotName) {
    auto found = inks_.find(spotName);
    if (found != inks_.end()) return &found->second;
    auto spot = run_.config.spotColors.find(spotName);
    if (spot == run_.config.spotColors.end()) return nullptr;
    const SpotColor& ink = spot->second;
    std::string body = separationBody(ink.name, ink.cyan, ink.magenta, ink.yellow, ink.black);
    Ink made{spareName(), pdf_.makeIndirectObject(QPDFObjectHandle::parse(body))};
    return &inks_.emplace(spotName, std::move(made)).first->second;
}

}  // namespace tint
