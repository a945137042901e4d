// Option parsing: one table of options for both programs.
#include "app/command_line.h"

#include <string_view>

#include "text/number_reading.h"

namespace tint {

namespace {

using Setter = std::string (*)(std::string_view value, RunOptions& options);

struct OptionRule {
    std::string_view name;  // with its dashes
    bool takesValue;        // written as --name=value
    Setter set;
    unsigned programs;  // kPress, kColors or both
};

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
    if (!count || *count < 1 || *count > 64)
        return "--threads takes a number from 1 to 64, not '" + std::string(value) + "'";
    options.threads = static_cast<int>(*count);
    return "";
}

std::string setPages(std::string_view value, RunOptions& options) {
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

template <bool RunOptions::*flag>
std::string setFlag(std::string_view, RunOptions& options) {
    options.*flag = true;
    return "";
}

std::string setLog(std::string_view value, RunOptions& options) {
    if (value.empty()) return "--log needs a file name: --log=PATH";
    options.logPath = std::string(value);
    return "";
}

constexpr unsigned kPress = 1;
constexpr unsigned kColors = 2;
constexpr unsigned kBoth = kPress | kColors;

const OptionRule kOptions[] = {
    {"--engine", true, setEngine, kBoth},
    {"--threads", true, setThreads, kPress},
    {"--pages", true, setPages, kBoth},
    {"--annotations", true, setAnnotations, kBoth},
    {"--log", true, setLog, kPress},
    {"--quiet", false, setFlag<&RunOptions::quiet>, kBoth},
    {"--strict", false, setFlag<&RunOptions::strict>, kPress},
    {"--check", false, setFlag<&RunOptions::check>, kColors},
    {"--help", false, setFlag<&RunOptions::help>, kBoth},
    {"-h", false, setFlag<&RunOptions::help>, kBoth},
    {"--version", false, setFlag<&RunOptions::version>, kBoth},
};

}  // namespace

std::string parseCommandLine(int argc, char** argv, RunOptions& options, Program program) {
    unsigned mask = program == Program::Press ? kPress : kColors;
    int index = 1;
    for (; index < argc; ++index) {
        std::string_view argument = argv[index];
        if (argument == "--") {
            ++index;
            break;
        }
        if (argument.size() < 2 || argument[0] != '-') break;
        size_t equals = argument.find('=');
        std::string_view name = argument.substr(0, equals);
        const OptionRule* rule = nullptr;
        for (const OptionRule& candidate : kOptions)
            if (candidate.name == name && (candidate.programs & mask)) rule = &candidate;
        if (rule == nullptr) return "unknown option '" + std::string(name) + "'";
        if (rule->takesValue != (equals != std::string_view::npos))
            return rule->takesValue
                       ? std::string(name) + " needs a value: " + std::string(name) + "=..."
                       : std::string(name) + " takes no value";
        std::string problem =
            rule->set(equals == std::string_view::npos ? "" : argument.substr(equals + 1), options);
        if (!problem.empty()) return problem;
    }
    for (; index < argc; ++index) options.positional.emplace_back(argv[index]);
    if (options.engine == EngineChoice::Line && !options.pages.firstPageOnly())
        return "--engine=line reads the first page only; other pages need the default engine";
    return "";
}

const char* helpText(Program program) {
    if (program == Program::Colors)
        return "usage: tint_colors [options] <input pdf> [config file] [S-52 color table]\n"
               "       tint_colors --check [options] <config file> [S-52 color table]\n"
               "Lists every input colour of the first page (or of --pages, with their forms\n"
               "and annotations) and, with a configuration, the entry that maps it.\n"
               "  --engine=auto|line|general  as tint_press reads the page: auto and general\n"
               "               (the same) count painting operations and say where; line\n"
               "               counts the runs of the reference mode\n"
               "  --pages=RANGE  the pages to list: 1 (the default), 2-4,7 or all\n"
               "  --annotations=recolor|skip  whether annotations' appearances are listed\n"
               "  --check      report what each colour-map entry resolves to, and every\n"
               "               configuration problem; exit status 2 when there is any\n"
               "  --quiet      keep warnings off standard error\n"
               "  -h, --help   print this text and exit\n"
               "  --version    print the version and exit\n"
               "  --           end of options\n";
    return "usage: tint_press [options] <input pdf> <config file> <output file> [S-52 color "
           "table]\n"
           "Recolours pages of a PDF (the first by default) from an XML colour\n"
           "configuration.\n"
           "The output file may be - (standard output), a FIFO or a device.\n"
           "  --engine=auto|line|general  auto (the default) and general are the same:\n"
           "                     the engine that reads any PDF; line is the reference\n"
           "                     mode, byte for byte, for files in its line layout only\n"
           "  --pages=RANGE      the pages to recolour: 1 (the default), 2-4,7 or all;\n"
           "                     --engine=line takes the first page only\n"
           "  --annotations=recolor|skip  whether annotations' appearances are\n"
           "                     recoloured (the default) or left as they are\n"
           "  --threads=N        use at most N threads (1 to 64)\n"
           "  --log=PATH         write the run log to PATH instead of\n"
           "                     tint-press-YYYYMMDD.HHMMSS.log in the working directory\n"
           "  --quiet            keep warnings off standard error (errors still show)\n"
           "  --strict           stop before reading the input when the configuration\n"
           "                     has any error or warning; exit status 2\n"
           "  -h, --help         print this text and exit\n"
           "  --version          print the version and exit\n"
           "  --                 end of options\n";
}

}  // namespace tint
