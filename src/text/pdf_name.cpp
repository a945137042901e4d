// PDF names from untrusted text, and the Separation colour-space body.
#include "text/pdf_name.h"

#include <cstring>

#include "text/format_text.h"

namespace tint {

std::string pdfNameOperand(std::string_view name) {
    std::string operand = "/";
    operand += escapePdfName(name);
    return operand;
}

std::string escapePdfName(std::string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    // A space is byte 0x20, so "Spot 1" becomes "Spot#201".
    for (char c : name) {
        unsigned char byte = static_cast<unsigned char>(c);
        // strchr would also match a zero byte, at the terminator of the set; the range test ahead
        // of it keeps zero out.
        bool regular = byte >= 0x21 && byte <= 0x7E && !std::strchr("#()<>[]{}/%", byte);
        if (regular) {
            out += c;
        } else {
            out += '#';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string separationBody(std::string_view name, float cyan, float magenta, float yellow,
                           float black) {
    static const char kFormat[] =
        "[/Separation/%s/DeviceCMYK<</C0[0.0 0.0 0.0 0.0]/C1[%f %f %f %f]/Domain[0.0 1.0]"
        "/FunctionType 2/N 1/Range[0.0 1.0 0.0 1.0 0.0 1.0 0.0 1.0]>>]\n";
    // Escaping leaves no space or delimiter that could end the name early within the array, and a
    // zero byte becomes "#00", so c_str() carries the whole name.
    return formatText(kFormat, escapePdfName(name).c_str(), double(cyan), double(magenta),
                      double(yellow), double(black));
}

}  // namespace tint
