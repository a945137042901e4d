// Converting RGB images to CMYK.
#include "general/image_recolor.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "general/cmyk_rows.h"
#include "general/collect_pipeline.h"
#include "general/content_writer.h"
#include "general/image_deflate.h"
#include "general/inline_image.h"
#include "general/input_profiles.h"
#include "general/jpeg_encoder.h"
#include "general/resource_set.h"
#include "run/run_context.h"

namespace tint {

namespace {

// Close to the size of what cameras and generators write, a fourth channel
// and no chroma subsampling notwithstanding.
constexpr int kJpegQuality = 90;
// An image larger than this is left as it is rather than held decoded.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
// Limits what is set aside up front, 64 MiB; a buffer can still grow past it.
constexpr size_t kMaxReserve = size_t(64) << 20;

// The same rows to a JPEG encoder and, while it stays small enough to win,
// to a lossless one.
class Tee : public Pipeline {
  public:
    // Tee has no next pipeline in qpdf's sense: it forwards to two, held by reference, which must
    // outlive it.
    Tee(Pipeline& first, Pipeline& second, const Collect& secondOut)
        : Pipeline("tee", nullptr), first_(first), second_(second), secondOut_(secondOut) {}
    void write(unsigned char const* data, size_t length) override {
        first_.write(data, length);
        // Once the lossless output is over its limit it gets no more rows. What it holds is then
        // cut short, and convertStream has to throw it away.
        if (!secondOut_.over()) second_.write(data, length);
    }
    void finish() override {
        first_.finish();
        second_.finish();
    }

  private:
    Pipeline& first_;
    Pipeline& second_;
    const Collect& secondOut_;
};

// Zero, negative numbers and anything that is not an integer are refused, and the output is then
// left alone.
bool positiveInteger(QPDFObjectHandle value, uint64_t& number) {
    if (!value.isInteger() || value.getIntValue() <= 0) return false;
    number = static_cast<uint64_t>(value.getIntValue());
    return true;
}

// The lookup table of an Indexed space on an RGB base as CMYK entries.
std::string cmykLookup(const std::string& rgb, size_t entries, CmykConversion& conversion,
                       ColorSource source) {
    // Three bytes in and four out for each entry: 4 entries read 12 bytes and give 16. A table
    // that is too short leaves the rest at 0, and surplus bytes are ignored. A byte of 51 becomes
    // 0.2, one of 255 becomes 1.
    std::string cmyk(entries * 4, '\0');
    std::vector<float> row(entries * 3, 0.0f);
    for (size_t i = 0; i < row.size() && i < rgb.size(); ++i)
        row[i] = static_cast<unsigned char>(rgb[i]) / 255.0f;
    conversion.row(row.data(), entries, reinterpret_cast<uint8_t*>(cmyk.data()), source);
    return cmyk;
}

// The bytes move into the store and the stream keeps only a function to fetch them. That function
// shares ownership of the store, so the data lasts as long as the stream does. qpdf expects it to
// finish the sink after writing.
QPDFObjectHandle storedStream(QPDF& pdf, const std::shared_ptr<PieceStore>& store,
                              std::string bytes, const char* filter) {
    size_t piece = store->add(std::move(bytes));
    auto provide = [store, piece](Pipeline* sink) {
        store->write(piece, *sink);
        sink->finish();
    };
    QPDFObjectHandle stream = pdf.newStream();
    stream.replaceStreamData(std::function<void(Pipeline*)>(provide),
                             QPDFObjectHandle::newName(filter), QPDFObjectHandle::newNull());
    return stream;
}

}  // namespace

// /Filter may be a single name or an array of them: [/ASCII85Decode /DCTDecode] contains
// /DCTDecode. A missing filter gives false.
bool hasFilter(QPDFObjectHandle filter, const char* name) {
    if (filter.isName()) return filter.getName() == name;
    if (!filter.isArray()) return false;
    for (QPDFObjectHandle item : filter.aitems())
        if (item.isName() && item.getName() == name) return true;
    return false;
}

ImageRecolor::ImageRecolor(QPDF& pdf, RunContext& run, std::shared_ptr<PieceStore> store)
    : pdf_(pdf), run_(run), store_(std::move(store)) {}

// For RGB images that cannot be converted. Images that are not RGB return an empty result instead,
// with no warning.
ImageRecolor::Result ImageRecolor::leave(const std::string& what, const std::string& reason) {
    run_.log.logMessage(Warning, "%s is left in RGB: %s", what.c_str(), reason.c_str());
    return {Outcome::Left, QPDFObjectHandle::newNull()};
}

// The result is kept by object number, a refusal included, so an image used on many pages is
// converted, or warned about, once. A direct image has no number to remember it by.
ImageRecolor::Result ImageRecolor::convert(QPDFObjectHandle image) {
    if (!image.isIndirect()) return convertStream(image, "An image");
    auto found = done_.find(image.getObjGen());
    if (found != done_.end()) return found->second;
    Result result =
        convertStream(image, "Image (object " + std::to_string(image.getObjectID()) + ")");
    done_.emplace(image.getObjGen(), result);
    return result;
}

// The inline image is made into a stream first, so it passes the same checks as any other.
ImageRecolor::Result ImageRecolor::convertInline(QPDFObjectHandle dictionary,
                                                 const std::string& data) {
    return convertStream(inlineImageStream(pdf_, dictionary, data), "An inline image");
}

// An Indexed image gets a new table and keeps its data; any other is decoded, converted row by row
// and encoded again. All checks that need only the dictionary come before decoding, and the
// original image is never changed.
ImageRecolor::Result ImageRecolor::convertStream(QPDFObjectHandle image, const std::string& what) {
    QPDFObjectHandle dict = image.getDict();
    QPDFObjectHandle space = dict.getKey("/ColorSpace");
    bool indexed = false;
    // An Indexed space has four parts: its name (/I in inline images), the base space, the highest
    // index and the table.
    if (space.isArray() && space.getArrayNItems() == 4 && space.getArrayItem(0).isName() &&
        (space.getArrayItem(0).getName() == "/Indexed" ||
         space.getArrayItem(0).getName() == "/I")) {
        if (kindOfSpaceObject(space.getArrayItem(1)) != SpaceKind::Rgb) return {};
        indexed = true;
    } else if (kindOfSpaceObject(space) != SpaceKind::Rgb) {
        return {};
    }

    if (indexed) {
        // The indices stay; only the table they look up changes.
        QPDFObjectHandle high = space.getArrayItem(2);
        QPDFObjectHandle table = space.getArrayItem(3);
        // The bound keeps the new table small: at most 4096 entries, or 16384 bytes.
        if (!high.isInteger() || high.getIntValue() < 0 || high.getIntValue() > 4095)
            return leave(what, "its Indexed colour space has no valid highest index");
        std::string rgb;
        try {
            if (table.isString())
                rgb = table.getStringValue();
            else if (table.isStream()) {
                std::shared_ptr<Buffer> data = table.getStreamData(qpdf_dl_all);
                rgb.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            } else
                return leave(what, "its Indexed colour space has no lookup table");
        } catch (const std::exception& e) {
            return leave(what, std::string("its lookup table cannot be read: ") + e.what());
        }
        // The highest index is itself valid, so 255 means 256 entries.
        size_t entries = static_cast<size_t>(high.getIntValue()) + 1;
        QPDFObjectHandle newSpace = QPDFObjectHandle::newArray(
            {QPDFObjectHandle::newName("/Indexed"), QPDFObjectHandle::newName("/DeviceCMYK"),
             QPDFObjectHandle::newInteger(high.getIntValue()),
             QPDFObjectHandle::newString(
                 cmykLookup(rgb, entries, run_.conversion, colorSourceOf(space, run_)))});
        // The copy gets the new colour space, while the original may still be used by pages
        // outside the selection.
        QPDFObjectHandle copy = image.copyStream();
        copy.getDict().replaceKey("/ColorSpace", newSpace);
        return {Outcome::Converted, copy};
    }

    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (hasFilter(filter, "/JPXDecode")) return leave(what, "JPEG 2000 images are not decoded");
    uint64_t width = 0, height = 0, bits = 0;
    if (!positiveInteger(dict.getKey("/Width"), width) ||
        !positiveInteger(dict.getKey("/Height"), height))
        return leave(what, "it has no valid /Width and /Height");
    if (!positiveInteger(dict.getKey("/BitsPerComponent"), bits) ||
        (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16))
        return leave(what, "it has no valid /BitsPerComponent");
    // Each side is tested alone first, so the product cannot overflow: two sides of at most 2^28
    // give at most 2^56. An image of 16384 by 16384 is exactly at the limit and passes.
    if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels)
        return leave(what, "it is too large to convert");
    QPDFObjectHandle colourKey = dict.getKey("/Mask");
    // Such a mask is compared with the samples themselves, which change here. A /Mask that is a
    // stream is independent of them and is copied with the other entries.
    if (colourKey.isArray()) return leave(what, "its colour-key /Mask names RGB sample values");
    // The default maps each of the three components to 0 to 1; a /Decode array replaces all six
    // numbers.
    double decode[6] = {0, 1, 0, 1, 0, 1};
    QPDFObjectHandle decodeArray = dict.getKey("/Decode");
    if (decodeArray.isArray()) {
        if (decodeArray.getArrayNItems() != 6)
            return leave(what, "its /Decode array does not have six numbers");
        for (int i = 0; i < 6; ++i) {
            QPDFObjectHandle item = decodeArray.getArrayItem(i);
            if (!item.isNumber()) return leave(what, "its /Decode array does not have six numbers");
            decode[i] = item.getNumericValue();
        }
    }

    const bool jpeg = hasFilter(filter, "/DCTDecode");
    QPDFObjectHandle length = dict.getKey("/Length");
    // Without a usable /Length, the size is taken as three bytes a pixel.
    size_t rawSize = length.isInteger() && length.getIntValue() > 0
                         ? static_cast<size_t>(length.getIntValue())
                         : static_cast<size_t>(width * height * 3);
    // A JPEG of 400,000 bytes at 1000 by 1000 pixels reserves 600,000: one and a half times its
    // size, below both 4,000,000 and the fixed bound.
    std::string jpegBytes, flateBytes;
    // Grown by doubling, a buffer would touch twice its memory; the output
    // is near the input's size in the encoding that wins. The declared size
    // is not trusted beyond a bound.
    (jpeg ? jpegBytes : flateBytes)
        .reserve(std::min(
            {rawSize + rawSize / 2, static_cast<size_t>(width * height * 4), kMaxReserve}));
    bool decoded = false;
    bool complete = false;
    try {
        // For a JPEG, the lossless version may grow to twice the original's size before it is
        // given up; for other images it is the only output and has no limit.
        Collect flateOut(flateBytes, jpeg ? rawSize * 2 : SIZE_MAX);
        ImageDeflate flate(&flateOut);
        Collect jpegOut(jpegBytes, SIZE_MAX);
        std::unique_ptr<JpegEncoder> dct;
        std::unique_ptr<Tee> tee;
        Pipeline* target = &flate;
        // Only a JPEG source gets a JPEG encoder, so an image stored without loss never gains
        // artefacts from this step.
        if (jpeg) {
            dct = std::make_unique<JpegEncoder>(&jpegOut, static_cast<unsigned>(width),
                                                static_cast<unsigned>(height), kJpegQuality);
            tee = std::make_unique<Tee>(*dct, flate, flateOut);
            target = tee.get();
        }
        CmykRows rows(target, width, height, static_cast<int>(bits), decode, run_.conversion,
                      colorSourceOf(space, run_));
        bool attempted = false;
        // qpdf_dl_all also undoes lossy filters such as DCT: CmykRows needs plain samples, not
        // encoded data.
        decoded = image.pipeStreamData(&rows, &attempted, 0, qpdf_dl_all, true, false);
        complete = rows.complete();
        // An encoder given too few rows would fail; it is only finished with all of them.
        if (decoded && complete) rows.end();
        // Emptying the cut-off data is also the sign, in the choice below, that only the JPEG can
        // be used.
        if (jpeg && flateOut.over()) flateBytes.clear();
    } catch (const std::exception& e) {
        return leave(what, std::string("it cannot be converted: ") + e.what());
    }
    if (!decoded) return leave(what, "its data cannot be decoded");
    if (!complete) return leave(what, "its data ends before its last row");

    // The smaller one wins, and on a tie the lossless one does.
    bool useJpeg = jpeg && (flateBytes.empty() || jpegBytes.size() < flateBytes.size());
    QPDFObjectHandle copy = storedStream(pdf_, store_, std::move(useJpeg ? jpegBytes : flateBytes),
                                         useJpeg ? "/DCTDecode" : "/FlateDecode");
    QPDFObjectHandle copyDict = copy.getDict();
    // Entries such as /SMask and /Interpolate carry over. /Length, /Filter and /DecodeParms
    // describe the old data, and /Decode was already given to CmykRows, so keeping it would apply
    // it twice.
    for (const std::string& key : dict.getKeys())
        if (key != "/Length" && key != "/Filter" && key != "/DecodeParms" && key != "/Decode")
            copyDict.replaceKey(key, dict.getKey(key));
    // Set after the loop, which has just copied the old colour space and bit depth.
    copyDict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceCMYK"));
    copyDict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    return {Outcome::Converted, copy};
}

}  // namespace tint
