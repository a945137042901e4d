// The image deflater: what it writes inflates to what it was given, whatever
// the sizes of the writes, and a sample of the data chooses the level.
#include "general/image_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <qpdf/Pl_String.hh>
#include <random>

using namespace tint;

namespace {

std::string inflated(const std::string& deflated) {
    z_stream stream{};
    EXPECT_EQ(inflateInit(&stream), Z_OK);
    std::string out;
    unsigned char buffer[4096];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    stream.avail_in = static_cast<uInt>(deflated.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(reinterpret_cast<char*>(buffer), sizeof buffer - stream.avail_out);
    }
    EXPECT_EQ(status, Z_STREAM_END);
    inflateEnd(&stream);
    return out;
}

std::string noise(size_t size, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(random());
    return data;
}

// A gradient: deflates much smaller at the default level than at the fastest.
std::string smooth(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i / 4096 + (i % 64) / 8) & 0xFF);
    return data;
}

// Rows of noise, each twice: repeats that the fastest level finds as well as
// the default one, and that Huffman coding alone does not use.
std::string repeatedRows(size_t size) {
    std::string data;
    for (unsigned row = 0; data.size() < size; ++row) {
        std::string noisy = noise(4096, row);
        data += noisy + noisy;
    }
    return data;
}

}  // namespace

TEST(ImageDeflate, InflatesToItsInputAndChoosesItsLevelBySample) {
    struct Case {
        const char* name;
        std::string data;
        size_t chunk;  // the size of each write
        int level;
        bool huffmanOnly;
    };
    const Case cases[] = {
        {"Empty", "", 1, 1, false},
        {"SmallerThanTheSample", smooth(1000), 7, 6, false},
        {"NoiseInOddWrites", noise(700 * 1024), 100003, 1, true},
        {"SmoothInOneWrite", smooth(900 * 1024), 900 * 1024, 6, false},
        {"SmoothByteByByteAroundTheSampleEnd", smooth(300 * 1024), 1, 6, false},
        {"RepeatedRowsKeepTheirRepeats", repeatedRows(600 * 1024), 65536, 1, false},
    };
    for (const Case& c : cases) {
        std::string out;
        Pl_String into("out", nullptr, out);
        ImageDeflate deflate(&into);
        for (size_t at = 0; at < c.data.size(); at += c.chunk)
            deflate.write(reinterpret_cast<const unsigned char*>(c.data.data()) + at,
                          std::min(c.chunk, c.data.size() - at));
        deflate.finish();
        EXPECT_EQ(deflate.level(), c.level) << c.name;
        EXPECT_EQ(deflate.huffmanOnly(), c.huffmanOnly) << c.name;
        EXPECT_TRUE(inflated(out) == c.data) << c.name;
    }
}
