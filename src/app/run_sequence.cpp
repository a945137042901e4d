// The fixed sequence of one run and its exit status.
#include "app/run_sequence.h"

#include <cstdio>
#include <new>
#include <stdexcept>

#include "app/command_line.h"
#include "pdf/pdf_document.h"

namespace {

// The steps after the command line; false for a refused input or a failed write.
bool runSteps(PdfDocument& document, const std::string& inputPath, const std::string& configPath,
              const std::string* tablePath, const std::string& outputPath) {
    if (!readInput(document, inputPath, configPath, tablePath)) return false;
    document.recolorContent();
    document.updatePageResources();
    // A failed write is an error of the run: scripts must not mistake it for success.
    return document.writeOutput(outputPath);
}

// Called once the failed step has unwound (its staged file removed): the
// tables go first, so that the message itself finds memory.
void reportOutOfMemory(PdfDocument& document, const std::string& inputPath) {
    document.objectsByOffset.clear();
    document.objectsByNumber.clear();
    document.graphicsStates.clear();
    document.colorSpaces.clear();
    std::fprintf(stderr, "tint_press: Error: Not enough memory to process %s\n", inputPath.c_str());
    try {
        document.run.logMessage(Error, "Not enough memory to process %s", inputPath.c_str());
        document.run.flushLog();
    } catch (const std::bad_alloc&) {
        // Standard error has the message.
    }
}

}  // namespace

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

    if (!document.input.readFile(inputPath, &run.threads)) {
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
    document.run.threads.setThreads(options.threads);
    bool done = false;
    try {
        done = runSteps(document, inputPath, configPath, tablePath, outputPath);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory(document, inputPath);
        return -1;
    } catch (const std::length_error&) {  // a size beyond any memory
        reportOutOfMemory(document, inputPath);
        return -1;
    }
    document.run.flushLog();
    return done ? 0 : -1;
}
