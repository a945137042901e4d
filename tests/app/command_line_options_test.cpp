// Options before the positional arguments: what each command line yields.
#include <gtest/gtest.h>

#include "app/command_line.h"

using namespace tint;

namespace {

// Calls parseCommandLine directly, without starting the tool, and checks the message it returns or
// the options it fills in. A case gives the arguments without the program name, the exact message
// expected, and the values to find when that message is empty. The defaults stand for an untouched
// option, so a case spells out only what differs from them. `program` picks the tool whose options
// apply: --report is unknown to Colors, and --json to Press.
struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string problem;  // empty: accepted
    EngineChoice engine = EngineChoice::Auto;
    int threads = 0;
    std::vector<std::string> positional = {};
    Program program = Program::Press;
};

// GoogleTest finds this by the argument's type and prints the case's name in failure messages
// instead of its raw bytes. It has to stay in the same namespace as OptionCase to be found.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

class OptionTest : public testing::TestWithParam<OptionCase> {};

}  // namespace

TEST_P(OptionTest, Parses) {
    const OptionCase& c = GetParam();
    // The first entry stands where a real argv has the program name, so the case's own arguments
    // start at index 1.
    std::vector<std::string> storage = {"tint_press"};
    storage.insert(storage.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `storage`, which must not grow or change from here on.
    // The loop variable is a non-const reference because argv needs writable characters and the
    // originals, not copies.
    for (std::string& s : storage) argv.push_back(s.data());
    RunOptions options;
    std::string problem =
        parseCommandLine(static_cast<int>(argv.size()), argv.data(), options, c.program);
    // The whole message is compared, so a change of wording in the parser has to be made in the
    // cases too.
    EXPECT_EQ(problem, c.problem);
    // After a refusal the options are not looked at. The engine, thread and positional values in
    // refused cases such as ReportIsForThePress are there only to reach `program`, the last field.
    if (!c.problem.empty()) return;
    // These three fields are what an accepted case compares; for --pages and --annotations it
    // shows that the value is taken without a message.
    EXPECT_EQ(options.engine, c.engine);
    EXPECT_EQ(options.threads, c.threads);
    EXPECT_EQ(options.positional, c.positional);
}

// The cases pin the edges of the syntax. A number must fill its whole value, so '2x' is refused
// like '0'. Options end at '--', which is itself dropped, or at the first positional argument, so
// in 'a.pdf --engine=line' the second word stays positional and the engine stays Auto. The names
// become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, OptionTest,
    testing::Values(
        OptionCase{"NoOptions",
                   {"a.pdf", "c.xml", "o.pdf"},
                   "",
                   EngineChoice::Auto,
                   0,
                   {"a.pdf", "c.xml", "o.pdf"}},
        OptionCase{"EngineLine", {"--engine=line", "a.pdf"}, "", EngineChoice::Line, 0, {"a.pdf"}},
        OptionCase{"EngineGeneral", {"--engine=general"}, "", EngineChoice::General},
        OptionCase{
            "EngineUnknown", {"--engine=fast"}, "--engine takes auto, line or general, not 'fast'"},
        OptionCase{"EngineWithoutValue",
                   {"--engine"},
                   "--engine needs a value: --engine=auto|line|general"},
        OptionCase{"EmptyValue", {"--report="}, "--report needs a value: --report=FILE"},
        OptionCase{"Threads", {"--threads=2", "a.pdf"}, "", EngineChoice::Auto, 2, {"a.pdf"}},
        OptionCase{
            "ThreadsZero", {"--threads=0"}, "--threads takes a number from 1 to 64, not '0'"},
        OptionCase{
            "ThreadsText", {"--threads=2x"}, "--threads takes a number from 1 to 64, not '2x'"},
        OptionCase{"Pages", {"--pages=2-4,7", "a.pdf"}, "", EngineChoice::Auto, 0, {"a.pdf"}},
        OptionCase{"PagesUnreadable",
                   {"--pages=2-"},
                   "--pages takes page numbers and ranges such as 1, 2-4,7 or all, not '2-'"},
        OptionCase{"AnnotationsSkip", {"--annotations=skip"}, ""},
        OptionCase{"AnnotationsUnknown",
                   {"--annotations=hide"},
                   "--annotations takes recolor or skip, not 'hide'"},
        OptionCase{"HelpTakesNoValue", {"--help=yes"}, "--help takes no value"},
        OptionCase{"LineEngineFirstPageOnly",
                   {"--engine=line", "--pages=2"},
                   "--engine=line reads the first page only; other pages need the default "
                   "engine"},
        OptionCase{"ListLineEngineFirstPageOnly",
                   {"--engine=line", "--pages=1-2", "a.pdf"},
                   "--engine=line reads the first page only; other pages need the default "
                   "engine",
                   EngineChoice::Line,
                   0,
                   {},
                   Program::Colors},
        OptionCase{"ReportIsForThePress",
                   {"--report=r.json", "a.pdf"},
                   "unknown option '--report'",
                   EngineChoice::Auto,
                   0,
                   {},
                   Program::Colors},
        OptionCase{"JsonIsForTheList", {"--json"}, "unknown option '--json'"},
        OptionCase{"JsonListsColoursNotTheConfiguration",
                   {"--json", "--check", "c.xml"},
                   "--json lists the colours of a PDF; --check reports a configuration as text",
                   EngineChoice::Auto,
                   0,
                   {},
                   Program::Colors},
        OptionCase{"Unknown", {"--colour=red"}, "unknown option '--colour'"},
        OptionCase{"DashDashEndsOptions",
                   {"--", "--engine=line", "o.pdf"},
                   "",
                   EngineChoice::Auto,
                   0,
                   {"--engine=line", "o.pdf"}},
        OptionCase{"OptionsOnlyBeforePositionals",
                   {"a.pdf", "--engine=line"},
                   "",
                   EngineChoice::Auto,
                   0,
                   {"a.pdf", "--engine=line"}},
        OptionCase{"LoneDashIsAnArgument",
                   {"a.pdf", "c.xml", "-"},
                   "",
                   EngineChoice::Auto,
                   0,
                   {"a.pdf", "c.xml", "-"}}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });
