// Entry points shared by the libFuzzer targets and the corpus replay tests:
// each feeds arbitrary bytes to one reader of outside input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tint {

// A scratch directory for targets that need files; created once per process.
const std::string& fuzzScratchDir();

void fuzzXmlReader(const uint8_t* data, size_t size);
void fuzzS52Table(const uint8_t* data, size_t size);
void fuzzConfiguration(const uint8_t* data, size_t size);
void fuzzDocumentLoader(const uint8_t* data, size_t size);
// Load, recolour, update resources and write, with the example's configuration.
void fuzzWholeRun(const uint8_t* data, size_t size);
// Lex a content stream to its end; aborts when a token breaks the lexer's promises.
void fuzzContentLexer(const uint8_t* data, size_t size);
// The general engine's whole run on a file holding the bytes, with the
// example's configuration and conversion to CMYK.
void fuzzGeneralRun(const uint8_t* data, size_t size);

}  // namespace tint
