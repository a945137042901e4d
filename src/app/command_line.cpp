// Option parsing: one table of options for both programs.
#include "app/command_line.h"

#include <charconv>
#include <string_view>

namespace {

using Setter = std::string (*)(std::string_view value, RunOptions& options);

struct OptionRule {
    std::string_view name;    // with its dashes
    bool takesValue;          // written as --name=value
    Setter set;
};

std::string setEngine(std::string_view value, RunOptions& options) {
    if (value == "auto") options.engine = EngineChoice::Auto;
    else if (value == "line") options.engine = EngineChoice::Line;
    else if (value == "general") options.engine = EngineChoice::General;
    else return "--engine takes auto, line or general, not '" + std::string(value) + "'";
    return "";
}

std::string setThreads(std::string_view value, RunOptions& options) {
    int count = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
    if (error != std::errc() || end != value.data() + value.size() || count < 1 || count > 64)
        return "--threads takes a number from 1 to 64, not '" + std::string(value) + "'";
    options.threads = count;
    return "";
}

const OptionRule kOptions[] = {
    {"--engine", true, setEngine},
    {"--threads", true, setThreads},
    {"--help", false, [](std::string_view, RunOptions& o) { o.help = true; return std::string(); }},
    {"-h", false, [](std::string_view, RunOptions& o) { o.help = true; return std::string(); }},
    {"--version", false,
     [](std::string_view, RunOptions& o) { o.version = true; return std::string(); }},
};

}  // namespace

std::string parseCommandLine(int argc, char** argv, RunOptions& options) {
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
            if (candidate.name == name) rule = &candidate;
        if (rule == nullptr) return "unknown option '" + std::string(name) + "'";
        if (rule->takesValue != (equals != std::string_view::npos))
            return rule->takesValue ? std::string(name) + " needs a value: " +
                                          std::string(name) + "=..."
                                    : std::string(name) + " takes no value";
        std::string problem =
            rule->set(equals == std::string_view::npos ? "" : argument.substr(equals + 1), options);
        if (!problem.empty()) return problem;
    }
    for (; index < argc; ++index) options.positional.emplace_back(argv[index]);
    return "";
}
