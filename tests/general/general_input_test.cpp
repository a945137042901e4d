// Files as qpdf sees them, through the whole run in auto mode: what the
// general engine processes (repaired, encrypted without a password) and what
// it refuses, with one Error line, status 255 and no output.
#include <gtest/gtest.h>

#include "e2e/external_tools.h"
#include "support/allocation_limit.h"
#include "support/needs.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

const char kConvert[] = "<PdfConfig><ColorMap defaultColorConversion='cmyk'/></PdfConfig>";

struct InputCase {
    const char* name;
    // Shell command run in the test folder that makes input.pdf from chart.pdf.
    std::string make;
    std::string error;       // empty: processed
    std::string warning;     // a Warning line beginning with this text is expected
    std::string setup = "";  // shell commands run before the tool, as "ulimit -v ..."
    // Text the output's content holds, read back by qpdf; its streams are
    // written Flate-compressed.
    std::string converted = "";
};

// A file of tests/general/make_faults.py as input.pdf.
std::string madeFault(const std::string& name) {
    return "/usr/bin/python3 '" + std::string(TINT_SOURCE_DIR) + "/tests/general/make_faults.py' " +
           name + " input.pdf";
}

void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class GeneralInput : public testing::TestWithParam<InputCase> {};

}  // namespace

TEST_P(GeneralInput, ProcessedOrRefusedCleanly) {
    const InputCase& c = GetParam();
    TINT_NEED(missingCommands({"qpdf"}));
    if (c.make.find("make_faults.py") != std::string::npos)
        TINT_NEED(missingPythonModules({"pikepdf"}));
#ifdef TINT_TEST_SANITIZED
    if (!c.setup.empty()) GTEST_SKIP() << "the sanitizers reserve more address space than a limit";
#endif
    TempDir dir;
    fs::copy_file(fs::path(TINT_EXAMPLES_DIR) / "chart.pdf", dir / "chart.pdf");
    writeFile(dir / "convert.xml", kConvert);
    std::string output;
    runCommand("cd '" + dir.path().string() + "' && " + c.make, output);
    ASSERT_TRUE(fs::exists(dir / "input.pdf")) << output;

    ToolResult result = runToolBinary({"input.pdf", "convert.xml", "out.pdf"}, dir.path(), c.setup);
    std::vector<std::string> errors = errorLines(result.log);
    if (!c.error.empty()) {
        EXPECT_EQ(result.status, 255);
        ASSERT_EQ(errors.size(), 1u) << result.log;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        EXPECT_FALSE(fs::exists(dir / "out.pdf"));
        if (c.error.find("Not enough memory") != std::string::npos) {
            EXPECT_EQ(result.log.find("bad_alloc"), std::string::npos) << result.log;
        }
        return;
    }
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_TRUE(errors.empty()) << result.log;
    EXPECT_NE(result.log.find("Info: Engine: general"), std::string::npos) << result.log;
    if (!c.warning.empty()) {
        EXPECT_NE(result.log.find("Warning: " + c.warning), std::string::npos) << result.log;
    }
    std::string report;
    EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;
    if (!c.converted.empty()) {
        runCommand("qpdf --qdf --object-streams=disable '" + (dir / "out.pdf").string() + "' -",
                   output);
        EXPECT_NE(output.find(c.converted), std::string::npos) << output;
        EXPECT_NE(readFile(dir / "out.pdf").find("/FlateDecode"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralInput,
    testing::Values(
        InputCase{"ObjectAndCrossReferenceStreams",
                  "qpdf --object-streams=generate --compress-streams=y chart.pdf input.pdf", "",
                  ""},
        InputCase{"EncryptedWithoutUserPassword",
                  "qpdf --encrypt '' owner 256 -- chart.pdf input.pdf", "", ""},
        InputCase{"NeedsAPassword", "qpdf --encrypt user owner 256 -- chart.pdf input.pdf",
                  "is encrypted and needs a password", ""},
        InputCase{"NotAPdf", "printf 'just text\\n' > input.pdf", "Cannot read PDF file", ""},
        InputCase{"EmptyFile", ": > input.pdf", "Cannot read PDF file", ""},
        InputCase{"CrossReferenceOffsetsWrong",
                  "sed 's/^0000000\\([0-9]\\)/0000001\\1/' chart.pdf > input.pdf", "", "Repaired"},
        InputCase{"NoPages",
                  "printf '%%PDF-1.4\\n1 0 obj\\n<< /Type /Catalog /Pages 2 0 R >>\\nendobj\\n2 0 "
                  "obj\\n<< /Type /Pages /Kids [] /Count 0 >>\\nendobj\\ntrailer\\n<< /Root 1 0 R "
                  ">>\\n%%%%EOF\\n' > input.pdf",
                  "has no pages", "Repaired"},
        // Found by fuzzing: the signature check asked for the root first.
        InputCase{"NoRootDictionary",
                  "printf '%%PDF-1.4\\n1 0 obj\\n<< /Type /Catalog >>\\nendobj\\ntrailer\\n<< "
                  "/Size 2 >>\\n%%%%EOF\\n' > input.pdf",
                  "unable to find /Root dictionary", ""},
        InputCase{"ContentThatDoesNotDecode",
                  "printf '%%PDF-1.4\\n1 0 obj\\n<< /Type /Catalog /Pages 2 0 R >>\\nendobj\\n2 0 "
                  "obj\\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\\nendobj\\n3 0 obj\\n<< /Type "
                  "/Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents 4 0 R >>\\nendobj\\n4 0 "
                  "obj\\n<< /Length 12 /Filter /FlateDecode >>\\nstream\\nnot "
                  "deflated\\nendstream\\nendobj\\ntrailer\\n<< /Root 1 0 R >>\\n%%%%EOF\\n' > "
                  "input.pdf",
                  "cannot decode the content stream", "Repaired"},
        // Every filter qpdf decodes is read, RunLengthDecode too.
        InputCase{"RunLengthContent", madeFault("runlength-page"), "", "", "",
                  "0.0000 1.0000 1.0000 0.0000 k"},
        InputCase{"RunLengthForm", madeFault("runlength-form"), "", "", "",
                  "0.0000 1.0000 1.0000 0.0000 k"},
        // Content inflating to gigabytes is read a window at a time and
        // refused where no place divides it, within a gigabyte of memory.
        InputCase{"DecompressionBomb", madeFault("flate-bomb"),
                  "the content has no place to divide it within 64 MiB", "", "ulimit -v 1048576"},
        // Rewriting breaks a signature: said, and the page is recoloured.
        InputCase{"Signed", madeFault("signed"), "", "The input is signed (field Signature1)"},
        // Found in review: a space named as its own base was followed for ever.
        InputCase{"SpacesThatAreTheirOwnBase", madeFault("self-based-spaces"), "", ""},
        // A few kilobytes of forms painted in states that multiply with depth.
        InputCase{"FormsPaintedInEverNewWays", madeFault("nested-forms"),
                  "is painted in too many different ways to recolour", "", "ulimit -v 1048576"}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

TEST(GeneralInput, StrictRefusesASignedInput) {
    TINT_NEED(missingPythonModules({"pikepdf"}));
    TempDir dir;
    writeFile(dir / "convert.xml", kConvert);
    std::string output;
    runCommand("cd '" + dir.path().string() + "' && " + madeFault("signed"), output);
    ASSERT_TRUE(fs::exists(dir / "input.pdf")) << output;
    ToolResult result =
        runToolBinary({"--strict", "input.pdf", "convert.xml", "out.pdf"}, dir.path());
    EXPECT_EQ(result.status, 255);
    std::vector<std::string> errors = errorLines(result.log);
    ASSERT_EQ(errors.size(), 1u) << result.log;
    EXPECT_NE(errors[0].find("--strict: the input is signed (field Signature1); no output written"),
              std::string::npos)
        << errors[0];
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

TEST(GeneralOutput, EncryptedInputGivesAnEncryptedOutput) {
    TINT_NEED(missingCommands({"qpdf"}));
    TempDir dir;
    fs::copy_file(fs::path(TINT_EXAMPLES_DIR) / "chart.pdf", dir / "chart.pdf");
    writeFile(dir / "convert.xml", kConvert);
    std::string output;
    runCommand(
        "cd '" + dir.path().string() + "' && qpdf --encrypt '' owner 256 -- chart.pdf in.pdf",
        output);
    ToolResult result = runToolBinary({"in.pdf", "convert.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.log;
    runCommand("qpdf --show-encryption '" + (dir / "out.pdf").string() + "'", output);
    EXPECT_NE(output.find("R = 6"), std::string::npos) << output;
}

// qpdf is asked for its fixed test ID and the tool puts a digest of the
// output in its place: a qpdf that writes the ID differently would leave the
// fixed one in every file.
TEST(GeneralOutput, IdIsMadeFromTheOutputAndKeepsTheInputsFirstHalf) {
    TINT_NEED(missingCommands({"qpdf"}));
    TempDir dir;
    fs::copy_file(fs::path(TINT_EXAMPLES_DIR) / "chart.pdf", dir / "chart.pdf");
    fs::copy_file(fs::path(TINT_EXAMPLES_DIR) / "chart-config.xml", dir / "config.xml");
    std::string output;
    runCommand("cd '" + dir.path().string() + "' && qpdf --deterministic-id chart.pdf with-id.pdf",
               output);
    for (const char* input : {"chart.pdf", "with-id.pdf"}) {
        ToolResult result = runToolBinary(
            {"--engine=general", input, "config.xml", std::string("out-") + input}, dir.path());
        ASSERT_EQ(result.status, 0) << result.log;
        EXPECT_EQ(result.log.find("/ID"), std::string::npos) << result.log;
    }
    auto idOf = [](const std::string& pdf) {
        size_t key = pdf.rfind("/ID [");
        return key == std::string::npos ? std::string() : pdf.substr(key + 5, 68);
    };
    std::string plain = idOf(readFile(dir / "out-chart.pdf"));
    std::string kept = idOf(readFile(dir / "out-with-id.pdf"));
    std::string input = idOf(readFile(dir / "with-id.pdf"));
    ASSERT_EQ(plain.size(), 68u);
    EXPECT_EQ(plain.find("31415926535897932384626433832795"), std::string::npos) << plain;
    EXPECT_EQ(plain.substr(0, 34), plain.substr(34));
    EXPECT_EQ(kept.substr(0, 34), input.substr(0, 34));
    EXPECT_NE(kept.substr(34), input.substr(34));
    EXPECT_NE(kept.substr(34), plain.substr(34));
}

TEST(GeneralOutput, SameInputAndConfigurationGiveTheSameBytes) {
    TINT_NEED(missingCommands({"qpdf"}));
    TempDir dir;
    fs::copy_file(fs::path(TINT_EXAMPLES_DIR) / "chart.pdf", dir / "chart.pdf");
    fs::copy_file(fs::path(TINT_EXAMPLES_DIR) / "chart-config.xml", dir / "config.xml");
    for (const char* out : {"a.pdf", "b.pdf"})
        ASSERT_EQ(
            runToolBinary({"--engine=general", "chart.pdf", "config.xml", out}, dir.path()).status,
            0);
    EXPECT_EQ(readFile(dir / "a.pdf"), readFile(dir / "b.pdf"));
}
