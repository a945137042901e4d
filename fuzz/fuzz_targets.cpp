// The bodies of the fuzz targets; kept free of libFuzzer so the test suite
// can replay every corpus file through exactly the same code.
#include "fuzz_targets.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pdf/pdf_document.h"
#include "xml/xml_path.h"
#include "xml/xml_reader.h"

namespace {

std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = fuzzScratchDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace

const std::string& fuzzScratchDir() {
    static const std::string dir = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("tint-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return dir;
}

void fuzzXmlReader(const uint8_t* data, size_t size) {
    XmlDocument document = parseXmlText(std::string(reinterpret_cast<const char*>(data), size));
    if (!document.root) return;
    for (const XmlNode* entry : selectNodes(*document.root, "PdfConfig/ColorMap/ColorMapEntry")) {
        attributeText(*entry, "argbColor");
        selectNodes(*entry, "Color");
    }
    selectNode(*document.root, "PdfConfig/SpotColors/SpotColor");
}

void fuzzS52Table(const uint8_t* data, size_t size) {
    RunContext run;
    run.loadS52Table(writeScratch("table.txt", data, size));
}

void fuzzConfiguration(const uint8_t* data, size_t size) {
    RunContext run;
    std::string table = std::string(TINT_SOURCE_DIR) + "/examples/s52-colors.txt";
    run.loadConfiguration(writeScratch("config.xml", data, size), &table);
}

void fuzzDocumentLoader(const uint8_t* data, size_t size) {
    PdfDocument document;
    document.input.assign(reinterpret_cast<const char*>(data), size);
    document.inputSize = static_cast<int64_t>(size);
    document.loadDocument();
}

void fuzzWholeRun(const uint8_t* data, size_t size) {
    // The configuration is loaded once; every input runs against a copy of it.
    static const ColorConfig configured = [] {
        RunContext run;
        std::string table = std::string(TINT_SOURCE_DIR) + "/examples/s52-colors.txt";
        run.loadConfiguration(std::string(TINT_SOURCE_DIR) + "/examples/chart-config.xml", &table);
        return static_cast<ColorConfig>(run);
    }();
    PdfDocument document;
    static_cast<ColorConfig&>(document.run) = configured;
    document.input.assign(reinterpret_cast<const char*>(data), size);
    document.inputSize = static_cast<int64_t>(size);
    if (!document.loadDocument()) return;
    document.recolorContent();
    document.updatePageResources();
    document.writeOutput(fuzzScratchDir() + "/out.pdf");
}
