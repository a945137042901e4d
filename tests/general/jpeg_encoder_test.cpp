// The streaming CMYK JPEG encoder: what it writes is a CMYK JPEG of the rows
// it was given (read back by PIL), however the rows arrive, without an Adobe
// marker or a JFIF header; a short image and a failing next pipeline end in
// an exception, never in a half-written file passed as whole.
#include "general/jpeg_encoder.h"

#include <gtest/gtest.h>

#include <qpdf/Pl_String.hh>
#include <stdexcept>

#include "e2e/external_tools.h"
#include "support/needs.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// CMYK rows: cyan rises along a row, black down the rows.
std::string rows(unsigned width, unsigned height) {
    std::string data;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            data += static_cast<char>(x * 255 / width);
            data += '\0';
            data += '\x40';
            data += static_cast<char>(y * 255 / height);
        }
    return data;
}

std::string encoded(const std::string& data, unsigned width, unsigned height, size_t chunk) {
    std::string out;
    Pl_String into("out", nullptr, out);
    JpegEncoder encoder(&into, width, height, 90);
    for (size_t at = 0; at < data.size(); at += chunk)
        encoder.write(reinterpret_cast<const unsigned char*>(data.data()) + at,
                      std::min(chunk, data.size() - at));
    encoder.finish();
    return out;
}

class Refusing : public Pipeline {
  public:
    Refusing() : Pipeline("refusing", nullptr) {}
    void write(unsigned char const*, size_t) override { throw std::runtime_error("disk full"); }
    void finish() override {}
};

}  // namespace

TEST(JpegEncoder, WritesTheRowsAsACmykJpeg) {
    TINT_NEED(missingPythonModules({"PIL"}));
    const unsigned width = 301, height = 77;
    const std::string data = rows(width, height);
    const std::string whole = encoded(data, width, height, data.size());
    // Bytes beyond the last row are ignored; odd writes change nothing.
    EXPECT_TRUE(encoded(data + "extra", width, height, 997) == whole);
    ASSERT_GT(whole.size(), 4u);
    EXPECT_EQ(whole.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(whole.find("JFIF"), std::string::npos);
    EXPECT_EQ(whole.find("Adobe"), std::string::npos);

    TempDir dir;
    writeFile(dir / "out.jpg", whole);
    writeFile(dir / "in.raw", data);
    // PIL takes every CMYK JPEG for Adobe's inverted channels, so its values
    // are the encoded ones inverted.
    std::string output;
    int status = runCommand(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; import numpy\n"
        "im = Image.open(sys.argv[1]); assert im.mode == 'CMYK', im.mode\n"
        "assert im.size == (301, 77), im.size\n"
        "a = 255 - numpy.asarray(im, dtype=numpy.int16)\n"
        "b = numpy.frombuffer(open(sys.argv[2], 'rb').read(), dtype=numpy.uint8)"
        ".reshape(77, 301, 4).astype(numpy.int16)\n"
        "d = int(abs(a - b).max()); assert d <= 8, d\" '" +
            (dir / "out.jpg").string() + "' '" + (dir / "in.raw").string() + "' 2>&1",
        output);
    EXPECT_EQ(status, 0) << output;
}

TEST(JpegEncoder, ShortImagesAndFailingOutputThrow) {
    const std::string data = rows(64, 64);
    std::string out;
    Pl_String into("out", nullptr, out);
    JpegEncoder shortOne(&into, 64, 64, 90);
    shortOne.write(reinterpret_cast<const unsigned char*>(data.data()), data.size() / 2);
    EXPECT_THROW(shortOne.finish(), std::runtime_error);

    Refusing refusing;
    EXPECT_THROW(
        {
            JpegEncoder encoder(&refusing, 64, 64, 90);
            encoder.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
            encoder.finish();
        },
        std::runtime_error);
    // libjpeg's own errors become exceptions too: an image of no width.
    EXPECT_THROW(JpegEncoder(&into, 0, 64, 90), std::runtime_error);
}
