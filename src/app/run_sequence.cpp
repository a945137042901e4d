// The fixed sequence of one run and its exit status.
#include "app/run_sequence.h"

#include <cstdio>

#include "app/command_line.h"
#include "general/general_engine.h"
#include "pdf/pdf_document.h"

void startRun(RunContext& run, const std::string& inputPath, const std::string& configPath,
              const std::string* tablePath) {
    run.openLog();
    run.logMessage(Info, "Version: %0.1f", kProgramVersion);
    run.logMessage(Info, "Input: %s", inputPath.c_str());
    run.logMessage(Info, "Config: %s", configPath.c_str());
    run.logMessage(Info, "S-52 color table: %s", tablePath ? tablePath->c_str() : "none");
    run.flushLog();

    run.loadConfiguration(configPath, tablePath);
}

bool loadInputFile(PdfDocument& document, const std::string& inputPath) {
    if (!document.input.readFile(inputPath)) {
        document.run.logMessage(Error, "Cannot open input file: %s", inputPath.c_str());
        return false;
    }
    document.inputSize = static_cast<int64_t>(document.input.size());
    return document.loadDocument();
}

bool readInput(PdfDocument& document, const std::string& inputPath,
               const std::string& configPath, const std::string* tablePath) {
    startRun(document.run, inputPath, configPath, tablePath);
    return loadInputFile(document, inputPath);
}

namespace {

// The line engine's run on a loaded input.
int runLineEngine(PdfDocument& document, const std::string& outputPath) {
    document.recolorContent();
    document.updatePageResources();
    // A failed write is an error of the run: scripts must not mistake it for success.
    bool written = document.writeOutput(outputPath);
    document.run.flushLog();
    return written ? 0 : -1;
}

// Runs the engine the options ask for; in auto mode the line engine takes
// only inputs in its line layout, and the general engine everything else.
int runEngines(PdfDocument& document, EngineChoice engine, const std::string& inputPath,
               const std::string& outputPath) {
    RunContext& run = document.run;
    if (engine == EngineChoice::General) {
        run.logMessage(Info, "Engine: general (chosen on the command line)");
    } else {
        document.logRefusal = engine == EngineChoice::Line;
        bool loaded = loadInputFile(document, inputPath);
        if (engine == EngineChoice::Line || (!loaded && document.refusal.empty())) {
            if (!loaded) {
                run.flushLog();
                return -1;
            }
            run.logMessage(Info, "Engine: line");
            return runLineEngine(document, outputPath);
        }
        std::string reason = loaded ? std::string() : document.refusal;
        if (reason.empty()) {
            run.logMessage(Info, "Engine: line");
            return runLineEngine(document, outputPath);
        }
        run.logMessage(Info, "Engine: general (not in the line layout: %s)", reason.c_str());
        document.input = InputBytes();  // the general engine reads the file itself
    }
    int status = runGeneralEngine(run, inputPath, outputPath);
    run.flushLog();
    return status;
}

}  // namespace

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
    startRun(document.run, inputPath, configPath, tablePath);
    return runEngines(document, options.engine, inputPath, outputPath);
}
