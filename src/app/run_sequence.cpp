// The fixed sequence of one run and its exit status.
#include "app/run_sequence.h"

#include <cstdio>

#include "pdf/pdf_document.h"

bool readInput(PdfDocument& document, const std::string& inputPath,
               const std::string& configPath, const std::string* tablePath) {
    RunContext& run = document.run;
    run.openLog();
    run.logMessage(Info, "Version: %0.1f", kProgramVersion);
    run.logMessage(Info, "Input: %s", inputPath.c_str());
    run.logMessage(Info, "Config: %s", configPath.c_str());
    run.logMessage(Info, "S-52 color table: %s", tablePath ? tablePath->c_str() : "none");
    run.flushLog();

    run.loadConfiguration(configPath, tablePath);

    std::FILE* file = std::fopen(inputPath.c_str(), "rb");
    if (!file) {
        run.logMessage(Error, "Cannot open input file: %s", inputPath.c_str());
        return false;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        run.logMessage(Error, "Cannot read input file: %s", inputPath.c_str());
        return false;
    }
    document.inputSize = size;
    document.input.assign(static_cast<size_t>(size), '\0');
    size_t got = size > 0 ? std::fread(document.input.data(), 1, document.input.size(), file) : 0;
    std::fclose(file);
    if (got != document.input.size()) {
        run.logMessage(Error, "Cannot read input file: %s", inputPath.c_str());
        return false;
    }
    return document.loadDocument();
}

int runTool(int argc, char** argv) {
    if (argc < 4) {
        std::fputs(kUsageText, stderr);
        return -1;
    }
    std::string inputPath = argv[1];
    std::string configPath = argv[2];
    std::string outputPath = argv[3];
    std::string tablePath = argc == 5 ? argv[4] : "";

    PdfDocument document;
    if (!readInput(document, inputPath, configPath, argc == 5 ? &tablePath : nullptr)) {
        document.run.flushLog();
        return -1;
    }
    document.recolorContent();
    document.updatePageResources();
    // A failed write is an error of the run: scripts must not mistake it for success.
    bool written = document.writeOutput(outputPath);
    document.run.flushLog();
    return written ? 0 : -1;
}
