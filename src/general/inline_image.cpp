// Reading an inline image's dictionary.
#include "general/inline_image.h"

#include <map>
#include <string>

#include "general/resource_set.h"

namespace tint {

namespace {

// These short forms hold for keys only. /I is /Interpolate here but means /Indexed as a colour
// space family, which is why fullSpace does its own matching.
const std::map<std::string, std::string>& keyNames() {
    static const std::map<std::string, std::string> names = {{"/BPC", "/BitsPerComponent"},
                                                             {"/CS", "/ColorSpace"},
                                                             {"/D", "/Decode"},
                                                             {"/DP", "/DecodeParms"},
                                                             {"/F", "/Filter"},
                                                             {"/H", "/Height"},
                                                             {"/IM", "/ImageMask"},
                                                             {"/I", "/Interpolate"},
                                                             {"/W", "/Width"},
                                                             {"/L", "/Length"}};
    return names;
}

const std::map<std::string, std::string>& filterNames() {
    static const std::map<std::string, std::string> names = {
        {"/AHx", "/ASCIIHexDecode"}, {"/A85", "/ASCII85Decode"},  {"/LZW", "/LZWDecode"},
        {"/Fl", "/FlateDecode"},     {"/RL", "/RunLengthDecode"}, {"/CCF", "/CCITTFaxDecode"},
        {"/DCT", "/DCTDecode"}};
    return names;
}

// Names without a short form, and values that are not names, pass through as they are. An array
// keeps its order, which is the order of decoding: [/A85 /Fl] becomes [/ASCII85Decode
// /FlateDecode].
QPDFObjectHandle fullFilter(QPDFObjectHandle filter) {
    auto one = [](QPDFObjectHandle name) {
        if (!name.isName()) return name;
        auto found = filterNames().find(name.getName());
        return found == filterNames().end() ? name : QPDFObjectHandle::newName(found->second);
    };
    if (!filter.isArray()) return one(filter);
    QPDFObjectHandle all = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle item : filter.aitems()) all.appendItem(one(item));
    return all;
}

// The short and full device names are settled first; another name is looked up in the resources,
// without its slash. Arrays other than a four-item indexed space come back unchanged.
QPDFObjectHandle fullSpace(QPDFObjectHandle space, ResourceSet& resources) {
    if (space.isName()) {
        const std::string name = space.getName();
        if (name == "/G") return QPDFObjectHandle::newName("/DeviceGray");
        if (name == "/RGB") return QPDFObjectHandle::newName("/DeviceRGB");
        if (name == "/CMYK") return QPDFObjectHandle::newName("/DeviceCMYK");
        if (name == "/DeviceGray" || name == "/DeviceRGB" || name == "/DeviceCMYK") return space;
        return resources.colorSpaceObject(name.substr(1));
    }
    if (!space.isArray() || space.getArrayNItems() != 4) return space;
    QPDFObjectHandle family = space.getArrayItem(0);
    if (!family.isName() || (family.getName() != "/I" && family.getName() != "/Indexed"))
        return space;
    // The base may itself be a short or a resource name, so it goes through the same steps: [/I
    // /RGB 1 table] becomes [/Indexed /DeviceRGB 1 table].
    return QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/Indexed"),
                                       fullSpace(space.getArrayItem(1), resources),
                                       space.getArrayItem(2), space.getArrayItem(3)});
}

}  // namespace

// `text` holds the bare keys and values, without the << and >> that are added for the parser. Text
// that does not parse gives null instead of an exception, so callers have to test the result.
QPDFObjectHandle inlineImageDictionary(std::string_view text, ResourceSet& resources) {
    QPDFObjectHandle parsed;
    try {
        parsed = QPDFObjectHandle::parse("<<" + std::string(text) + ">>", "inline image");
    } catch (const std::exception&) {
        return QPDFObjectHandle::newNull();
    }
    if (!parsed.isDictionary()) return QPDFObjectHandle::newNull();
    QPDFObjectHandle full = QPDFObjectHandle::newDictionary();
    // The keys come sorted by byte, which puts each short form before its full one (/BPC before
    // /BitsPerComponent). If an image has both, the full form's value is written last and stays.
    // Keys not in the table are kept under their own names.
    for (const std::string& key : parsed.getKeys()) {
        auto found = keyNames().find(key);
        const std::string& name = found == keyNames().end() ? key : found->second;
        QPDFObjectHandle value = parsed.getKey(key);
        if (name == "/Filter") value = fullFilter(value);
        if (name == "/ColorSpace") value = fullSpace(value, resources);
        full.replaceKey(name, value);
    }
    return full;
}

// `dictionary` needs full key names, as inlineImageDictionary gives them, because /Filter and
// /DecodeParms are looked up by those names alone.
QPDFObjectHandle inlineImageStream(QPDF& pdf, QPDFObjectHandle dictionary,
                                   const std::string& data) {
    QPDFObjectHandle stream = pdf.newStream();
    // The data is still encoded as it was in the content, so its filters are handed over with it.
    // An image without filters passes null for both.
    stream.replaceStreamData(data, dictionary.getKey("/Filter"), dictionary.getKey("/DecodeParms"));
    QPDFObjectHandle dict = stream.getDict();
    // These two keys were set along with the data above and are left out of the copying.
    for (const std::string& key : dictionary.getKeys())
        if (key != "/Filter" && key != "/DecodeParms") dict.replaceKey(key, dictionary.getKey(key));
    // Inline images carry neither key, but an image XObject needs its /Subtype. Both are set after
    // the copying, so a stray entry in the dictionary cannot replace them.
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    return stream;
}

}  // namespace tint
