// Reading an S-52 colour table: ";"-separated records giving each colour
// token its RGB value.
#include <cerrno>
#include <cstdio>

#include "config/run_configuration.h"
#include "text/number_reading.h"
#include "text/tokenizer.h"
#include "xml/file_bytes.h"

namespace tint {

namespace {

constexpr size_t kRecordFields = 10;
constexpr size_t kFieldsNeeded = 9;

}  // namespace

bool RunConfiguration::loadS52Table(const std::string& path) {
    config.s52Table.clear();
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        log.logFileError(errno, "Cannot open S-52 color table: %s", path.c_str());
        return false;
    }
    // Only whether a size can be taken counts; the reading never trusts it.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return false;
    }
    std::string text = readRemainingBytes(file);
    std::fclose(file);

    Tokenizer tokenizer(text, ";", "\n", kRecordFields);
    for (;;) {
        Record record = readRecord(tokenizer);
        // A last line without its line feed is never complete, so it is not used.
        if (record.atEnd) break;
        if (record.fields.size() < kFieldsNeeded) continue;
        uint32_t red = static_cast<uint32_t>(readInt32(record.fields[5]));
        uint32_t green = static_cast<uint32_t>(readInt32(record.fields[6]));
        uint32_t blue = static_cast<uint32_t>(readInt32(record.fields[7]));
        // Components are not masked: out-of-range values spill into the next byte.
        config.s52Table.emplace(record.fields[0], (((red << 8) | green) << 8) | blue);
    }
    return true;
}

}  // namespace tint
