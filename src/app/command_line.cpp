// Option parsing: one table of options for both programs.
#include "app/command_line.h"

#include <algorithm>
#include <string_view>

#include "text/number_reading.h"

namespace tint {

namespace {

using Setter = std::string (*)(std::string_view value, RunOptions& options);

// A row of the option table. An empty value marks a flag, which decides both how the argument is
// parsed and how --help labels it. The same name may have one row per program with different help,
// so a lookup must check programs too.
struct OptionRule {
    std::string_view name;   // with its dashes
    std::string_view alias;  // another spelling ("-h"), or empty
    std::string_view value;  // what --name=value takes, for the help; empty: a flag
    // Stores the value in the options and returns an empty string, or returns the message for the
    // user.
    Setter set;
    unsigned programs;      // kPress, kColors or both
    std::string_view help;  // its lines in --help
};

// The words must match exactly, case included. A refused value leaves the engine as it was.
std::string setEngine(std::string_view value, RunOptions& options) {
    if (value == "auto")
        options.engine = EngineChoice::Auto;
    else if (value == "line")
        options.engine = EngineChoice::Line;
    else if (value == "general")
        options.engine = EngineChoice::General;
    else
        return "--engine takes auto, line or general, not '" + std::string(value) + "'";
    return "";
}

std::string setThreads(std::string_view value, RunOptions& options) {
    std::optional<int64_t> count = wholeInteger(value);
    // The range is tested on the 64-bit value before it is narrowed, so a huge number is refused
    // instead of wrapping. Both 1 and 64 are accepted.
    if (!count || *count < 1 || *count > 64)
        return "--threads takes a number from 1 to 64, not '" + std::string(value) + "'";
    options.threads = static_cast<int>(*count);
    return "";
}

std::string setPages(std::string_view value, RunOptions& options) {
    // The parser reports problems the way a setter does, so its text is passed straight on.
    return options.pages.parse(value);
}

std::string setAnnotations(std::string_view value, RunOptions& options) {
    if (value == "recolor")
        options.annotations = true;
    else if (value == "skip")
        options.annotations = false;
    else
        return "--annotations takes recolor or skip, not '" + std::string(value) + "'";
    return "";
}

// The member is a template argument, so each instance is a plain function that fits the Setter
// pointer. The value is unused, because the parser gives flags an empty one.
template <bool RunOptions::*flag>
std::string setFlag(std::string_view, RunOptions& options) {
    options.*flag = true;
    return "";
}

// The path is stored as given, and a repeated option replaces the earlier path. Nothing is opened
// or checked here.
template <std::string RunOptions::*path>
std::string setPath(std::string_view value, RunOptions& options) {
    options.*path = std::string(value);
    return "";
}

// One bit per program, so a row can belong to both (1 | 2 = 3) and a single & tests membership.
constexpr unsigned kPress = 1;
constexpr unsigned kColors = 2;
constexpr unsigned kBoth = kPress | kColors;

// One table for parsing, --help and the man pages (a test holds them to it).
const OptionRule kOptions[] = {
    {"--engine", "", "auto|line|general", setEngine, kPress,
     "auto (the default) and general are the same: the engine that "
     "reads any PDF; line is the reference mode, byte for byte, for "
     "files in its line layout only"},
    {"--engine", "", "auto|line|general", setEngine, kColors,
     "as tint_press reads the pages: auto and general (the same) "
     "count painting operations and say where; line counts the runs "
     "of the reference mode"},
    {"--pages", "", "RANGE", setPages, kPress,
     "the pages to recolour: 1 (the default), 2-4,7 or all; "
     "--engine=line takes the first page only"},
    {"--pages", "", "RANGE", setPages, kColors,
     "the pages to list: 1 (the default), 2-4,7 or all; "
     "--engine=line takes the first page only"},
    {"--annotations", "", "recolor|skip", setAnnotations, kPress,
     "whether annotations' appearances are recoloured (the "
     "default) or left as they are"},
    {"--annotations", "", "recolor|skip", setAnnotations, kColors,
     "whether annotations' appearances are listed (the default)"},
    {"--threads", "", "N", setThreads, kPress, "use at most N threads (1 to 64)"},
    {"--log", "", "PATH", setPath<&RunOptions::logPath>, kPress,
     "write the run log to PATH instead of "
     "tint-press-YYYYMMDD.HHMMSS.log in the working directory"},
    {"--report", "", "FILE", setPath<&RunOptions::reportPath>, kPress,
     "also write a JSON report of the run to FILE (- for standard "
     "output, when the output file is not -)"},
    {"--json", "", "", setFlag<&RunOptions::json>, kColors,
     "print the list as a JSON report, as tint_press --report writes"},
    {"--check", "", "", setFlag<&RunOptions::check>, kColors,
     "report what each colour-map entry resolves to, and every "
     "configuration problem; exit status 2 when there is any"},
    {"--quiet", "", "", setFlag<&RunOptions::quiet>, kBoth,
     "keep warnings off standard error (errors still show)"},
    {"--strict", "", "", setFlag<&RunOptions::strict>, kPress,
     "stop before reading the input when the configuration has any "
     "error or warning (exit status 2), and refuse a signed input (255)"},
    {"--help", "-h", "", setFlag<&RunOptions::help>, kBoth, "print this text and exit"},
    {"--version", "", "", setFlag<&RunOptions::version>, kBoth, "print the version and exit"},
};

unsigned programMask(Program program) {
    return program == Program::Press ? kPress : kColors;
}

// Lines of --help: the label at `indent`, its text from `column` on, wrapped
// into 80 columns; a label too long for that gets its text on the next line.
void addHelpLines(std::string& text, const std::string& label, std::string_view help,
                  size_t indent = 2, size_t column = 21) {
    constexpr size_t kWidth = 80;
    std::string line(indent, ' ');
    line += label;
    // Two spaces must remain between label and text. With the default indent 2 and column 21, a
    // label of up to 17 characters shares the line; --engine=auto|line|general has 26 and stands
    // alone.
    if (line.size() + 2 > column) {
        text += line + "\n";
        line.clear();
    }
    // Pads either the label or the line just cleared, so the text starts at the same column in
    // both cases.
    line.resize(column, ' ');
    size_t start = column;
    while (!help.empty()) {
        size_t space = help.find(' ');
        std::string_view word = help.substr(0, space);
        // A line of exactly 80 characters is kept. The first test demands a word on the line
        // already, so a word too long for the width is written anyway instead of leaving an empty
        // line before it.
        if (line.size() > start && line.size() + 1 + word.size() > kWidth) {
            text += line + "\n";
            line.assign(column, ' ');
        }
        if (line.size() > start) line += ' ';
        line += word;
        // The last word has no space after it. Adding 1 to npos would wrap to 0 and start the same
        // text again without end.
        help = space == std::string_view::npos ? std::string_view() : help.substr(space + 1);
    }
    text += line + "\n";
}

}  // namespace

// The signal rows follow the shell's convention of 128 plus the signal number: 1 for SIGHUP, 2 for
// SIGINT, 13 for SIGPIPE and 15 for SIGTERM.
const std::vector<ExitStatus> kExitStatuses = {
    {0,
     "done: the output was written (tint_press), the list or the report printed "
     "(tint_colors); configuration problems without --strict still give 0"},
    {2,
     "configuration problems: --strict stopped before reading the input and "
     "wrote nothing; tint_colors --check found an error or a warning"},
    {129, "hung up (SIGHUP); no output is left behind"},
    {130, "interrupted (SIGINT, Ctrl-C); no output is left behind"},
    {141, "standard output was closed before everything was written (SIGPIPE)"},
    {143, "terminated (SIGTERM); no output is left behind"},
    {255,
     "failure: a wrong command line, an input that cannot be read or is "
     "refused, an output or report that cannot be written, or memory ran out"},
};

// Reads options up to the first argument that is not one and takes everything from there on as
// positional, so an option written after a file name is treated as a file name. It returns at the
// first problem, with the options read so far already stored.
std::string parseCommandLine(int argc, char** argv, RunOptions& options, Program program) {
    unsigned mask = programMask(program);
    int index = 1;
    for (; index < argc; ++index) {
        std::string_view argument = argv[index];
        // The marker itself is skipped, so a file whose name begins with a dash can follow it.
        if (argument == "--") {
            ++index;
            break;
        }
        // A lone dash is too short to be an option and stays positional; tint_press takes it as
        // standard output.
        if (argument.size() < 2 || argument[0] != '-') break;
        size_t equals = argument.find('=');
        // Splits at the first equals sign, so --log=a=b has the value a=b. Without one, equals is
        // npos and the name is the whole argument.
        std::string_view name = argument.substr(0, equals);
        const OptionRule* rule = nullptr;
        // The mask comes into play here: --engine has two rows, and each program must find its
        // own. An option of the other program alone ends up as unknown.
        for (const OptionRule& candidate : kOptions)
            if ((candidate.name == name || (!candidate.alias.empty() && candidate.alias == name)) &&
                (candidate.programs & mask) && rule == nullptr)
                rule = &candidate;
        if (rule == nullptr) return "unknown option '" + std::string(name) + "'";
        const bool takesValue = !rule->value.empty();
        // Refuses --quiet=1 as well as a bare --pages. A value is never taken from the next
        // argument, so "--pages 2" fails here too.
        if (takesValue != (equals != std::string_view::npos))
            return takesValue ? std::string(name) + " needs a value: " + std::string(name) + "=" +
                                    std::string(rule->value)
                              : std::string(name) + " takes no value";
        std::string_view value = takesValue ? argument.substr(equals + 1) : "";
        // An argument such as --log= passes the test above because it has the equals sign, so the
        // empty value is caught here and setters are not given one.
        if (takesValue && value.empty())
            return std::string(name) + " needs a value: " + std::string(name) + "=" +
                   std::string(rule->value);
        std::string problem = rule->set(value, options);
        if (!problem.empty()) return problem;
    }
    for (; index < argc; ++index) options.positional.emplace_back(argv[index]);
    // Combinations are checked only after the loop, so the order does not matter: --pages=all
    // --engine=line is refused just like the reverse.
    if (options.engine == EngineChoice::Line && !options.pages.firstPageOnly())
        return "--engine=line reads the first page only; other pages need the default engine";
    if (options.json && options.check)
        return "--json lists the colours of a PDF; --check reports a configuration as text";
    return "";
}

std::string helpText(Program program) {
    std::string text =
        program == Program::Colors
            ? "usage: tint_colors [options] <input pdf> [config file] [S-52 color table]\n"
              "       tint_colors --check [options] <config file> [S-52 color table]\n"
              "Lists every input colour of the first page (or of --pages, with their forms\n"
              "and annotations) and, with a configuration, the entry that maps it.\n"
            : "usage: tint_press [options] <input pdf> <config file> <output file> [S-52 color "
              "table]\n"
              "Recolours pages of a PDF (the first by default) from an XML colour\n"
              "configuration.\n"
              "The output file may be - (standard output), a FIFO or a device.\n";
    const unsigned mask = programMask(program);
    // Walks the table the parser uses, so an option added there shows up here without further
    // work.
    for (const OptionRule& rule : kOptions) {
        if (!(rule.programs & mask)) continue;
        // Gives labels such as "-h, --help" and "--pages=RANGE".
        std::string label = rule.alias.empty() ? "" : std::string(rule.alias) + ", ";
        label += rule.name;
        if (!rule.value.empty()) label += "=" + std::string(rule.value);
        addHelpLines(text, label, rule.help);
    }
    addHelpLines(text, "--", "end of options");
    text += "Exit status:\n";
    // Column 8 is enough for a three-digit status: indent 2, three digits and the two spaces make
    // 7, so the meaning starts on the same line.
    for (const ExitStatus& exit : kExitStatuses)
        addHelpLines(text, std::to_string(exit.status), exit.meaning, 2, 8);
    return text;
}

// Lists the aliases and names one program accepts, in table order with an alias before its name. A
// name already listed is skipped, so two rows for one option would still give it once.
std::vector<std::string> optionNames(Program program) {
    std::vector<std::string> names;
    for (const OptionRule& rule : kOptions) {
        if (!(rule.programs & programMask(program))) continue;
        for (std::string_view name : {rule.alias, rule.name})
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                names.emplace_back(name);
    }
    return names;
}

}  // namespace tint
