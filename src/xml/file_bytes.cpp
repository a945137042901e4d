// Chunked whole-file reading for the configuration and S-52 table readers.
#include "xml/file_bytes.h"

std::string readRemainingBytes(std::FILE* file) {
    std::string bytes;
    char chunk[65536];
    for (;;) {
        size_t got = std::fread(chunk, 1, sizeof chunk, file);
        bytes.append(chunk, got);
        if (got < sizeof chunk) return bytes;
    }
}
