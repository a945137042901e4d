// The fixed sequence of one run and its exit status.
#include "app/run_sequence.h"

#include <cstdio>

#include "app/command_line.h"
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
    RunOptions options;
    std::string problem = parseCommandLine(argc, argv, options);
    if (!problem.empty()) {
        std::fprintf(stderr, "tint_press: %s\n%s", problem.c_str(), kUsageText);
        return -1;
    }
    if (options.help) {
        std::fputs(kUsageText, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tint_press %0.1f\n", kProgramVersion);
        return 0;
    }
    const std::vector<std::string>& arguments = options.positional;
    if (arguments.size() < 3) {
        std::fputs(kUsageText, stderr);
        return -1;
    }
    const std::string& inputPath = arguments[0];
    const std::string& configPath = arguments[1];
    const std::string& outputPath = arguments[2];
    // A table only with exactly four arguments; more are ignored.
    const std::string* tablePath = arguments.size() == 4 ? &arguments[3] : nullptr;

    PdfDocument document;
    if (!readInput(document, inputPath, configPath, tablePath)) {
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
