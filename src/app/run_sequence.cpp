// The fixed sequence of one run and its exit status.
#include "app/run_sequence.h"

#include <cerrno>
#include <cstdio>

#include "app/color_inventory.h"
#include "app/command_line.h"
#include "app/run_report.h"
#include "general/general_engine.h"
#include "output/interrupt_cleanup.h"
#include "pdf/pdf_document.h"
#include "policy/color_policy.h"
#include "run/run_summary.h"

namespace tint {

const char* programVersion() {
    return TINT_VERSION;
}

void startRun(RunContext& run, const std::string& inputPath, const std::string& configPath,
              const std::string* tablePath, size_t ignoredArguments) {
    run.log.openLog();
    noteInterruptsInLog(run.log.logger.path, run.log.logger.program, run.log.logger.quiet);
    run.log.logMessage(Info, "Version: %s", programVersion());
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
int runLineEngine(PdfDocument& document, const std::string& outputPath, RunSummary& summary,
                  bool recordUses) {
    // Content the line engine would misrecolour is refused, with its Error line.
    if (!document.recolorContent()) {
        document.run.log.flushLog();
        return -1;
    }
    PageSummary& page = summary.pages.emplace_back();
    page.number = 1;
    page.leftPaintings = document.tally.paintings(Resolution::Left);
    page.errorColorPaintings = document.tally.rgbErrorPaintings();
    if (recordUses) page.uses = lineEngineUses(document);
    summary.countsRuns = true;
    summary.colors = document.tally;
    for (const ColorSpaceRecord& space : document.colorSpaces)
        summary.inks.push_back(space.ink->name);
    reportSummary(document.run, summary);
    document.updatePageResources();
    // A failed write is an error of the run: scripts must not mistake it for success.
    bool written = document.writeOutput(outputPath);
    document.run.log.flushLog();
    return written ? 0 : -1;
}

// The general engine unless the reference mode is asked for: one meaning for
// every file, whatever its layout. `engine` names the one that ran.
int runEngines(PdfDocument& document, const RunOptions& options, const std::string& inputPath,
               const std::string& outputPath, RunSummary& summary, const char*& engine) {
    RunContext& run = document.run;
    const bool report = !options.reportPath.empty();
    if (options.engine == EngineChoice::Line) {
        if (!readInputFile(document, inputPath)) {
            run.log.flushLog();
            return -1;
        }
        engine = "line";
        run.log.logMessage(Info, "Engine: line (the reference mode)");
        if (size_t entries = deviceKeyEntries(run.config))
            run.log.logMessage(Warning, "%s", lineEngineDeviceKeys(entries).c_str());
        if (run.conversion.usesProfile())
            run.log.logMessage(
                Warning, "The line engine converts by the formula: outputProfile is not used");
        return runLineEngine(document, outputPath, summary, report);
    }
    engine = "general";
    int status = runGeneralEngine(run, inputPath, outputPath, options.pages, options.annotations,
                                  report ? &summary : nullptr, options.strict);
    run.log.flushLog();
    return status;
}

// Writes the report the command line asks for; the run's status, or a
// failure when the report cannot be written.
int finishWithReport(RunContext& run, const RunOptions& options, const RunSummary& summary,
                     const char* engine, int status) {
    if (options.reportPath.empty()) return status;
    const std::vector<std::string>& arguments = options.positional;
    ReportFacts facts;
    facts.input = arguments[0];
    facts.configuration = &arguments[1];
    facts.output = &arguments[2];
    facts.colorTable = arguments.size() == 4 ? &arguments[3] : nullptr;
    facts.engine = engine;
    facts.pages = options.pages.text();
    facts.annotations = options.annotations;
    facts.status = status & 0xFF;
    bool written = writeReport(run.log, options.reportPath, reportText(run, summary, facts));
    run.log.flushLog();
    return written ? status : -1;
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
        std::fputs(helpText(Program::Press).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tint_press %s\n", programVersion());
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
    if (options.reportPath == "-" && outputPath == "-") {
        std::fprintf(stderr,
                     "tint_press: --report=- and the output file - would both be standard "
                     "output\n%s",
                     kUsageText);
        return -1;
    }
    // A table only with exactly four arguments; more are ignored.
    const std::string* tablePath = arguments.size() == 4 ? &arguments[3] : nullptr;

    PdfDocument document;
    Logger& log = document.run.log.logger;
    log.echo = true;
    log.quiet = options.quiet;
    log.requestedPath = options.logPath;
    document.run.log.keepProblems = !options.reportPath.empty();
    document.run.threads.setThreads(options.threads);
    size_t ignored = arguments.size() > 4 ? arguments.size() - 3 : 0;
    try {
        RunSummary summary;
        const char* engine = nullptr;
        startRun(document.run, inputPath, configPath, tablePath, ignored);
        int status = 0;
        if (document.run.config.profiles.failed) {
            // A wrong profile would give wrong colours on every page.
            document.run.log.logMessage(Info,
                                        "No output written: the colour profiles cannot be used");
            document.run.log.flushLog();
            status = kExitConfigProblems;
        } else if (options.strict && log.problems > 0) {
            document.run.log.logMessage(
                Error, "--strict: stopping on %d configuration problem%s; no output written",
                log.problems, log.problems == 1 ? "" : "s");
            document.run.log.flushLog();
            status = kExitConfigProblems;
        } else {
            status = runEngines(document, options, inputPath, outputPath, summary, engine);
        }
        return finishWithReport(document.run, options, summary, engine, status);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory(document, inputPath);
    } catch (const std::length_error&) {  // a size beyond any memory
        reportOutOfMemory(document, inputPath);
    }
    return -1;
}

}  // namespace tint
