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

    if (!document.input.readFile(inputPath)) {
        run.logMessage(Error, "Cannot open input file: %s", inputPath.c_str());
        return false;
    }
    document.inputSize = static_cast<int64_t>(document.input.size());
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
