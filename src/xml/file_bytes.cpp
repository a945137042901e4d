// Chunked whole-file reading for the configuration and S-52 table readers.
#include "xml/file_bytes.h"

#include <sys/stat.h>

#include <cerrno>

namespace tint {

namespace {

// Room for the rest of a regular file, so a large one is not held twice
// while its buffer grows; none for anything else.
size_t expectedSize(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    long at = std::ftell(file);
    if (at < 0 || status.st_size <= at) return 0;
    return static_cast<size_t>(status.st_size - at);
}

}  // namespace

std::string readRemainingBytes(std::FILE* file) {
    std::string bytes;
    bytes.reserve(expectedSize(file));
    char chunk[65536];
    for (;;) {
        size_t got = std::fread(chunk, 1, sizeof chunk, file);
        bytes.append(chunk, got);
        if (got < sizeof chunk) return bytes;
    }
}

std::optional<std::string> readFileBytes(const std::string& path, int& openError) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        openError = errno;
        return std::nullopt;
    }
    std::string text = readRemainingBytes(file);
    if (std::ferror(file)) text.clear();
    std::fclose(file);
    return text;
}

}  // namespace tint
