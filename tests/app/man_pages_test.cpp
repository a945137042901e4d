// The man pages against the option table --help is made from: every option
// of a program has its item there, no other option has one, and every exit
// status is in the exit table.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// The lines of a man page's section, from ".SH NAME" to the next ".SH".
std::vector<std::string> section(const std::string& page, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH ", 0) == 0)
            inside = line == ".SH " + name;
        else if (inside)
            lines.push_back(line);
    }
    return lines;
}

// The options named on the tag lines (the line after each .TP) of OPTIONS.
std::set<std::string> manOptions(const std::string& page) {
    std::vector<std::string> lines = section(page, "OPTIONS");
    std::set<std::string> names;
    const std::regex option(R"((\\-\\-[a-z]+|\\-[a-z])\b)");
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != ".TP") continue;
        const std::string& tag = lines[i + 1];
        for (std::sregex_iterator at(tag.begin(), tag.end(), option), end; at != end; ++at) {
            std::string name = (*at)[1];
            names.insert(std::regex_replace(name, std::regex(R"(\\-)"), "-"));
        }
    }
    return names;
}

// The statuses of the rows of the EXIT STATUS table.
std::set<int> manStatuses(const std::string& page) {
    std::set<int> statuses;
    const std::regex row(R"(^([0-9]+)\t)");
    for (const std::string& line : section(page, "EXIT STATUS")) {
        std::smatch match;
        if (std::regex_search(line, match, row)) statuses.insert(std::stoi(match[1]));
    }
    return statuses;
}

struct ManPageCase {
    const char* file;
    Program program;
};

class ManPageTest : public testing::TestWithParam<ManPageCase> {};

}  // namespace

TEST_P(ManPageTest, NamesEveryOptionAndExitStatusOfTheTable) {
    const std::string page = readFile(std::string(TINT_SOURCE_DIR) + "/man/" + GetParam().file);
    ASSERT_FALSE(page.empty());
    std::vector<std::string> names = optionNames(GetParam().program);
    EXPECT_EQ(manOptions(page), std::set<std::string>(names.begin(), names.end()));
    std::set<int> statuses;
    for (const ExitStatus& exit : kExitStatuses) statuses.insert(exit.status);
    EXPECT_EQ(manStatuses(page), statuses);
}

INSTANTIATE_TEST_SUITE_P(Programs, ManPageTest,
                         testing::Values(ManPageCase{"tint_press.1", Program::Press},
                                         ManPageCase{"tint_colors.1", Program::Colors}),
                         [](const testing::TestParamInfo<ManPageCase>& info) {
                             return std::string(
                                 info.param.program == Program::Press ? "TintPress" : "TintColors");
                         });
