// The fixed sequence of one run and its exit status.
#include "app/run_sequence.h"

#include <cerrno>
#include <cstdio>

#include "app/command_line.h"
#include "general/general_engine.h"
#include "pdf/pdf_document.h"
#include "recolor/layout_check.h"
#include "run/run_summary.h"

void startRun(RunContext& run, const std::string& inputPath, const std::string& configPath,
              const std::string* tablePath, size_t ignoredArguments) {
    run.log.openLog();
    run.log.logMessage(Info, "Version: %0.1f", kProgramVersion);
    run.log.logMessage(Info, "Input: %s", inputPath.c_str());
    run.log.logMessage(Info, "Config: %s", configPath.c_str());
    run.log.logMessage(Info, "S-52 color table: %s", tablePath ? tablePath->c_str() : "none");
    if (ignoredArguments > 0)
        run.log.logMessage(Warning,
                           "%zu arguments after the output file: no S-52 color table is used, as "
                           "the table is read only when it is the last of exactly four arguments",
                           ignoredArguments);
    run.log.flushLog();
    run.loadConfiguration(configPath, tablePath);
}

bool readInputFile(PdfDocument& document, const std::string& inputPath) {
    errno = 0;
    if (!document.input.readFile(inputPath, &document.run.threads)) {
        document.run.log.logFileError(errno, "Cannot open input file: %s", inputPath.c_str());
        return false;
    }
    document.inputSize = static_cast<int64_t>(document.input.size());
    return document.loadDocument();
}

bool readInput(PdfDocument& document, const std::string& inputPath, const std::string& configPath,
               const std::string* tablePath) {
    startRun(document.run, inputPath, configPath, tablePath, 0);
    return readInputFile(document, inputPath);
}

namespace {

// Called once the failed step has unwound (its staged file removed): the
// input and the resource tables go first, so that the message finds memory.
void reportOutOfMemory(PdfDocument& document, const std::string& inputPath) {
    document.graphicsStates.clear();
    document.colorSpaces.clear();
    document.input = InputBytes();
    std::fprintf(stderr, "tint_press: Error: Not enough memory to process %s\n", inputPath.c_str());
    try {
        document.run.log.logger.echo = false;  // standard error has the line already
        document.run.log.logMessage(Error, "Not enough memory to process %s", inputPath.c_str());
        document.run.log.flushLog();
    } catch (const std::bad_alloc&) {
        // Standard error has the message.
    }
}

// The line engine's run on a loaded input.
int runLineEngine(PdfDocument& document, const std::string& outputPath) {
    // Content the line engine would misrecolour is refused, with its Error line.
    if (!document.recolorContent()) {
        document.run.log.flushLog();
        return -1;
    }
    const PdfDocument::Tally& tally = document.tally;
    RunSummary summary;
    summary.pages = 1;
    summary.mapped = tally.mapped.size();
    summary.converted = tally.converted.size();
    summary.left = tally.left.size();
    summary.inks = document.colorSpaces.size();
    if (tally.leftRuns > 0) summary.stillRgb.push_back({1, 0, 0, tally.leftRuns});
    reportSummary(document.run, summary);
    document.updatePageResources();
    // A failed write is an error of the run: scripts must not mistake it for success.
    bool written = document.writeOutput(outputPath);
    document.run.log.flushLog();
    return written ? 0 : -1;
}

// Runs the engine the options ask for; in auto mode the line engine takes
// only inputs in its line layout, and the general engine everything else.
int runEngines(PdfDocument& document, const RunOptions& options, const std::string& inputPath,
               const std::string& outputPath) {
    RunContext& run = document.run;
    EngineChoice engine = options.engine;
    if (engine == EngineChoice::General) {
        run.log.logMessage(Info, "Engine: general (chosen on the command line)");
    } else if (!options.pages.firstPageOnly()) {
        run.log.logMessage(Info,
                           "Engine: general (pages other than the first are to be recoloured)");
    } else {
        document.logRefusal = engine == EngineChoice::Line;
        bool loaded = readInputFile(document, inputPath);
        // A file that cannot be read at all is no case for the general engine either.
        if (!loaded && (engine == EngineChoice::Line || document.refusal.empty())) {
            run.log.flushLog();
            return -1;
        }
        std::string reason;
        if (engine == EngineChoice::Auto)
            reason = loaded ? lineLayoutMisreading(document) : document.refusal;
        if (reason.empty()) {
            run.log.logMessage(Info, "Engine: line");
            return runLineEngine(document, outputPath);
        }
        run.log.logMessage(Info, "Engine: general (not in the line layout: %s)", reason.c_str());
        document.input = InputBytes();  // the general engine reads the file itself
    }
    int status = runGeneralEngine(run, inputPath, outputPath, options.pages, options.annotations);
    run.log.flushLog();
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
        std::fputs(helpText(Program::Press), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tint_press %0.1f\n", kProgramVersion);
        return 0;
    }
    if (options.engine == EngineChoice::Line && !options.pages.firstPageOnly()) {
        std::fprintf(stderr,
                     "tint_press: --engine=line recolours the first page only; other pages "
                     "need --engine=general or auto\n%s",
                     kUsageText);
        return -1;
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
    Logger& log = document.run.log.logger;
    log.echo = true;
    log.quiet = options.quiet;
    log.requestedPath = options.logPath;
    document.run.threads.setThreads(options.threads);
    size_t ignored = arguments.size() > 4 ? arguments.size() - 3 : 0;
    try {
        startRun(document.run, inputPath, configPath, tablePath, ignored);
        if (options.strict && log.problems > 0) {
            document.run.log.logMessage(
                Error, "--strict: stopping on %d configuration problem%s; no output written",
                log.problems, log.problems == 1 ? "" : "s");
            document.run.log.flushLog();
            return kExitConfigProblems;
        }
        return runEngines(document, options, inputPath, outputPath);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory(document, inputPath);
    } catch (const std::length_error&) {  // a size beyond any memory
        reportOutOfMemory(document, inputPath);
    }
    return -1;
}
