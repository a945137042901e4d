// Separation images whose ink an entry maps to one other colour: their
// samples stay, and index that colour at each tint the ink had.
#include "general/image_recolor.h"
#include "general/ink_names.h"
#include "general/ink_rename.h"
#include "general/inline_image.h"
#include "policy/color_operators.h"
#include "run/run_context.h"

namespace tint {

// The stream built here is a new object on each call, so two equal inline images are converted
// separately. They share one name, though, so warnKept logs at most one warning for them all.
InkRename::Result InkRename::inlineImage(QPDFObjectHandle dictionary, const std::string& data) {
    return image(inlineImageStream(pdf_, dictionary, data), "An inline image");
}

// painted calls this through its Converter pointer once target has refused a plain rename. `image`
// must be a stream and `ink` an index into inputInks. Each refusal sets `why` and returns null
// before the image is copied, and painted then reports that reason.
QPDFObjectHandle InkRename::indexedImage(QPDFObjectHandle image, uint32_t ink, std::string& why) {
    const QPDFObjectHandle none = QPDFObjectHandle::newNull();
    const std::string& name = run_.config.inputInks.at(ink);
    const std::vector<ColorSpec>* colors = entryColors(ink);
    if (colors == nullptr || colors->size() != 1 || colors->front().overprint ||
        colors->front().opacity >= 0) {
        why = "its entry for input ink \"" + name +
              "\" asks for several colours, overprint or an opacity, which only colour "
              "operators can paint";
        return none;
    }
    const ColorSpec& color = colors->front();
    QPDFObjectHandle dict = image.getDict();
    QPDFObjectHandle bitsObject = dict.getKey("/BitsPerComponent");
    // A missing or non-integer entry becomes 0 and is refused with the other depths. 16 bits
    // cannot pass because an indexed space has at most 256 entries.
    const long long bits = bitsObject.isInteger() ? bitsObject.getIntValue() : 0;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) {
        why = "its samples are not of 1, 2, 4 or 8 bits, as an indexed space needs";
        return none;
    }
    if (hasFilter(dict.getKey("/Filter"), "/JPXDecode")) {
        why = "JPEG 2000 images are not changed";
        return none;
    }
    // This is the default for a Separation image: sample 0 is no ink and the highest sample is
    // full ink.
    double decode[2] = {0.0, 1.0};
    QPDFObjectHandle decodeArray = dict.getKey("/Decode");
    if (!decodeArray.isNull()) {
        if (!decodeArray.isArray() || decodeArray.getArrayNItems() != 2 ||
            !decodeArray.getArrayItem(0).isNumber() || !decodeArray.getArrayItem(1).isNumber()) {
            why = "its /Decode array does not have two numbers";
            return none;
        }
        decode[0] = decodeArray.getArrayItem(0).getNumericValue();
        decode[1] = decodeArray.getArrayItem(1).getNumericValue();
    }
    // `count` is the number of bytes one table entry takes, which must equal the number of
    // components of `base`.
    QPDFObjectHandle base;
    size_t count = 1;
    switch (color.kind) {
        case ColorKind::Spot: {
            const InkNames::Ink* target = inks_.ink(color.name);
            if (target == nullptr) {
                why = "its entry names an ink the configuration lacks";
                return none;
            }
            base = target->space;
            break;
        }
        case ColorKind::Cmyk:
            base = QPDFObjectHandle::newName("/DeviceCMYK");
            count = 4;
            break;
        case ColorKind::Rgb:
            base = QPDFObjectHandle::newName("/DeviceRGB");
            count = 3;
            break;
        case ColorKind::Null:
            base = inks_.noneSpace().space;
            break;
        default:
            why = "its entry's colour cannot be used";
            return none;
    }
    // Each sample value as the ink's tint, /Decode applied, and the entry's
    // colour thinned by it.
    const int highest = (1 << bits) - 1;
    // With 2 bits, `highest` is 3 and sample 1 has tint 1/3. With /Decode [1 0], sample 0 gets
    // tint 1 and sample 3 gets tint 0, so an inverted image keeps its look.
    std::string table;
    for (int sample = 0; sample <= highest; ++sample) {
        double tint = decode[0] + (decode[1] - decode[0]) * sample / highest;
        std::vector<double> values = outputColorValues(tintedColor(color, tint));
        // A reader finds an entry by multiplying the sample by `count`, so one entry of another
        // length would shift those after it. An 8-bit image on CMYK gets 256 * 4 = 1024 bytes.
        if (values.size() != count) {
            why = "its entry's colour cannot be used";
            return none;
        }
        for (double value : values) table += static_cast<char>(fractionByte(value));
    }
    QPDFObjectHandle copy = image.copyStream();
    QPDFObjectHandle copyDict = copy.getDict();
    copyDict.replaceKey("/ColorSpace",
                        QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/Indexed"), base,
                                                    QPDFObjectHandle::newInteger(highest),
                                                    QPDFObjectHandle::newString(table)}));
    // The table already has /Decode worked in. Left in place, [0 1] would map the samples to
    // indices between 0 and 1 instead of using them as indices.
    copyDict.removeKey("/Decode");
    return copy;
}

}  // namespace tint
