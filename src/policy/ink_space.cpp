// Separation colour spaces of inks.
#include "policy/ink_space.h"

#include "text/pdf_name.h"

namespace tint {

std::string inkSpaceBody(const SpotColor& ink) {
    return separationBody(ink.name, ink.cyan, ink.magenta, ink.yellow, ink.black);
}

std::string inkNameToken(std::string_view name) {
    return pdfNameOperand(name);
}

}  // namespace tint
