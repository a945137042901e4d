// FormRecolor's part for Type 3 fonts: glyph procedures that paint their own
// colour (d0) are recoloured like forms, with the state of the text shown.
#include <qpdf/QPDF.hh>

#include "general/content_lexer.h"
#include "general/form_recolor.h"
#include "general/resource_set.h"

namespace tint {

namespace {

// Whether a glyph procedure begins with d0 (it sets its own colour) rather
// than d1 (it takes the text's).
bool setsOwnColour(std::string_view content) {
    // The operands come before the operator, so numbers and comments are skipped and the first
    // other token decides. "500 0 d0" gives true, "500 0 0 0 400 700 d1" gives false, and so does
    // a procedure that starts with anything else or is empty.
    ContentLexer lexer(content);
    for (ContentToken token = lexer.next(); token.kind != TokenKind::End; token = lexer.next()) {
        if (token.kind == TokenKind::Comment || token.kind == TokenKind::Integer ||
            token.kind == TokenKind::Real)
            continue;
        return token.kind == TokenKind::Operator && lexer.text(token) == "d0";
    }
    return false;
}

// The glyph name each code of a simple font's /Encoding /Differences selects.
std::array<std::string, 256> glyphNames(QPDFObjectHandle font) {
    // A number sets the code for the next name, and each further name takes the code after it: [65
    // /A /B 97 /a] gives 65 /A, 66 /B and 97 /a. Names keep their slash, as the keys of /CharProcs
    // do, so the two can be compared directly.
    std::array<std::string, 256> names;
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    QPDFObjectHandle differences =
        encoding.isDictionary() ? encoding.getKey("/Differences") : QPDFObjectHandle::newNull();
    if (!differences.isArray()) return names;
    long long code = 0;
    for (QPDFObjectHandle item : differences.aitems()) {
        if (item.isInteger()) {
            code = item.getIntValue();
        } else if (item.isName()) {
            // A code outside 0 to 255 is dropped but still counted, so the names after it keep
            // their right codes.
            if (code >= 0 && code < 256) names[static_cast<size_t>(code)] = item.getName();
            ++code;
        }
    }
    return names;
}

}  // namespace

// A font that is object 12 gives "12 0"; one written directly in the resources is told apart by
// the painter's serial and its name, as in "#3/F1".
std::string FormRecolor::fontKey(QPDFObjectHandle font, const std::string& name,
                                 ResourceSet& painter) {
    // A font written inside the resources has no object of its own. Appended,
    // not joined with '+': g++ 12 misreads that as an overlapping copy.
    std::string key;
    if (font.isIndirect())
        key = font.getObjGen().unparse(' ');
    else
        key.append("#").append(std::to_string(painter.serial())).append("/").append(name);
    // Glyphs of a font without /Resources use those of whatever shows the text, so the same font
    // may look different under another painter and needs a key for each: "12 0|7 0" and "12 0|9
    // 0".
    if (!font.getKey("/Resources").isDictionary()) {
        QPDFObjectHandle resources = painter.dictionary();
        key.append("|");
        if (resources.isIndirect())
            key.append(resources.getObjGen().unparse(' '));
        else
            key.append("#").append(std::to_string(painter.serial()));
    }
    return key;
}

// One glyph with d0 is enough. The answer is stored as false first and raised to true when such a
// glyph turns up, so the early returns leave a correct entry behind. Glyphs that cannot be read
// are passed over.
bool FormRecolor::paintsOwnColours(QPDFObjectHandle font, const std::string& name,
                                   ResourceSet& painter) {
    std::string key = fontKey(font, name, painter);
    auto [found, added] = ownColours_.try_emplace(key, false);
    if (!added) return found->second;
    QPDFObjectHandle procs = font.getKey("/CharProcs");
    if (!procs.isDictionary()) return false;
    for (const std::string& glyph : procs.getKeys()) {
        QPDFObjectHandle proc = procs.getKey(glyph);
        InputBytes data;
        if (!proc.isStream() || !readContent(proc, data, "glyph")) continue;
        if (setsOwnColour(data)) return found->second = true;
    }
    return false;
}

const FormRecolor::Glyphs& FormRecolor::recolorGlyphs(QPDFObjectHandle font,
                                                      const std::string& name,
                                                      const InheritedState& inherited,
                                                      ResourceSet& painter) {
    std::string key = fontKey(font, name, painter);
    // A glyph can paint with the state it inherits before setting a colour, so each different
    // state gets its own result.
    key.append("|").append(inherited.signature());
    auto [found, added] = glyphsDone_.try_emplace(key);
    Glyphs& glyphs = found->second;
    // The entry exists before its glyphs are read: a glyph that shows text in its own font and
    // state gets the unfinished entry back instead of recursing without end.
    if (!added) return glyphs;
    // -1 stays for codes whose glyph is missing, unreadable or takes the text's colour.
    glyphs.glyphOfCode.fill(-1);
    QPDFObjectHandle procs = font.getKey("/CharProcs");
    // A direct font has no object number, so that of its /CharProcs stands in.
    QPDFObjGen id = font.isIndirect() ? font.getObjGen() : procs.getObjGen();
    // Once enter succeeds, the pop_back after the loop must be reached, so nothing in between may
    // return.
    if (!procs.isDictionary() || !enter(id)) return glyphs;

    QPDFObjectHandle own = font.getKey("/Resources");
    ResourceSet resources(pdf_, inks_, QPDFObjectHandle::newNull(),
                          own.isDictionary() ? own : painter.dictionary());
    std::map<std::string, int32_t> indexOf;
    QPDFObjectHandle newProcs = QPDFObjectHandle::newNull();
    for (const std::string& glyph : procs.getKeys()) {
        QPDFObjectHandle proc = procs.getKey(glyph);
        InputBytes data;
        if (!proc.isStream() || !readContent(proc, data, "glyph") || !setsOwnColour(data)) continue;
        // Charged before the work is done, and again below for the text it produces.
        charge(kRecolorCost + data.size(), id);
        std::string_view content = data;
        ContentRecolor recolor(run_, resources, content, this, &inherited);
        recolor.scan();
        // The size before push_back is the index the new counts will have: 0 for the first glyph.
        indexOf[glyph] = static_cast<int32_t>(glyphs.counts.size());
        glyphs.counts.push_back(recolor.counts());
        if (!recolor.changed()) continue;
        std::string text;
        recolor.assemble([&](std::string_view piece) { text += piece; });
        charge(text.size(), id);
        // The original procedure stays as it is, since text in another state may still need it.
        QPDFObjectHandle copy = proc.copyStream();
        setStreamText(copy, proc, text);
        // The dictionary is copied once, at the first changed glyph; the others keep their
        // original procedures in the copy.
        if (newProcs.isNull()) newProcs = procs.shallowCopy();
        newProcs.replaceKey(glyph, copy);
    }
    painting_.pop_back();

    std::array<std::string, 256> names = glyphNames(font);
    // Codes that select the same glyph name share one index.
    for (size_t code = 0; code < names.size(); ++code) {
        auto index = indexOf.find(names[code]);
        if (index != indexOf.end()) glyphs.glyphOfCode[code] = index->second;
    }
    // A new font is made only when at least one glyph changed. The resources go into that copy,
    // never into the original font.
    if (!newProcs.isNull()) {
        glyphs.copy = pdf_.makeIndirectObject(font.shallowCopy());
        glyphs.copy.replaceKey("/CharProcs", newProcs);
        resources.install(glyphs.copy);
    }
    return glyphs;
}

}  // namespace tint
