// Runs with a press profile as a prepress user makes them: colours that
// soft-proof close to the input, an output intent, input spaces converted
// from their own profiles, and profiles that cannot be used refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "e2e/external_tools.h"
#include "general/corpus_tools.h"
#include "support/needs.h"
#include "support/pdf_builder.h"
#include "support/profiles.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// Configurations that name a press profile, or leave it out, are run through the tool, and its
// output is judged by soft proofs, output intents, fill operators and log lines. This function
// writes the configuration most tests use, with the profile settings passed in as attribute text;
// without them the tool converts by formula, which serves as the reference to compare with. Each
// run takes place in a temporary directory, where the configuration must be written first. Tests
// that need outside programs or profiles begin by checking that these are present.
std::string conversionConfig(const std::string& mapAttributes) {
    return "<?xml version=\"1.0\"?>\n<PdfConfig><ColorMap defaultColorConversion=\"cmyk\" " +
           mapAttributes + "/></PdfConfig>\n";
}

// A complete attribute, to be used alone or followed by others. Text added after it has to start
// with a space.
const std::string kPress = std::string("outputProfile=\"") + kPressProfile + "\"";

// Reads the number at the start of the proof's output. Text without one gives 0, which would pass
// as a perfect match, so callers check the status first.
double meanDeltaE(const Verdict& proof) {
    return std::strtod(proof.output.c_str(), nullptr);
}

// Splits on line ends and drops empty lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// The fill operators of page 1's content, decoded by qpdf, without the
// comments that name the colours they replace and the black that selecting
// a space sets.
std::vector<std::string> fills(const fs::path& pdf) {
    std::string qdf;
    // The QDF form is uncompressed, which makes the operators readable as text. The whole
    // document's text is searched, so this suits small files with one operator on each line.
    runCommand("qpdf --qdf --object-streams=disable " + pdf.string() + " -", qdf);
    std::vector<std::string> out;
    for (std::string line : lines(qdf)) {
        // The trailing comment is cut first, so that the operator ends the line for the test
        // below. A line without one stays whole.
        line = line.substr(0, line.find(" %"));
        line.erase(0, line.find_first_not_of(' '));
        // Matched by its exact text, so a fill that really is this black and spelt this way is
        // left out too.
        if (line == "0.0000 0.0000 0.0000 1.0000 k") continue;
        // The length is checked before the subtraction. Only the lowercase operator matches, so
        // stroke colours, set with K, are not collected.
        if (line.size() > 2 && line.compare(line.size() - 2, 2, " k") == 0) out.push_back(line);
    }
    return out;
}

}  // namespace

// Soft proofs (Ghostscript's render of the output through the same press
// profile) against the input's render: closer than the formula's, and close.
TEST(PressProfile, SoftProofsCloseToTheInput) {
    // The two texts of what is missing are joined, so one check covers the programs and the
    // profile.
    TINT_NEED(missingJudges() + missingPressProfile());
    struct Case {
        std::string name;
        fs::path input;
        double largestMean;  // delta E
    };
    std::vector<Case> cases = {{"example", fs::path(TINT_EXAMPLES_DIR) / "chart.pdf", 4.0}};
    for (const char* name : {"matplotlib.pdf", "cairo.pdf", "reportlab.pdf"}) {
        // Checked for each file, because each one is made by a different program.
        std::string missing = missingCorpusTools(name);
        TINT_NEED(missing);
        cases.push_back({name, corpusFile(name), 4.0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / "formula.xml", conversionConfig(""));
        writeFile(dir / "press.xml", conversionConfig(kPress));
        // Both configurations convert the same input, and each output takes its configuration's
        // name, formula.pdf or press.pdf. The configuration is thus the only difference between
        // the two proofs.
        for (const char* config : {"formula", "press"}) {
            ToolResult run = runToolBinary(
                {c.input.string(), std::string(config) + ".xml", std::string(config) + ".pdf"},
                dir.path());
            ASSERT_EQ(run.status, 0) << run.log;
            EXPECT_TRUE(errorLines(run.log).empty()) << run.log;
        }
        std::string report;
        // A failure here does not end the test, so the colour figures are still reported.
        EXPECT_TRUE(qpdfCheck(dir / "press.pdf", report)) << report;
        Verdict formula = softProof(c.input, dir / "formula.pdf");
        Verdict press = softProof(c.input, dir / "press.pdf");
        ASSERT_EQ(formula.status, 0) << formula.output;
        ASSERT_EQ(press.status, 0) << press.output;
        // Two separate demands: the profile must do better than the formula, and its own
        // difference must also be small. Beating a poor formula result would not be enough alone.
        EXPECT_LT(meanDeltaE(press), meanDeltaE(formula))
            << "press " << press.output << " formula " << formula.output;
        EXPECT_LT(meanDeltaE(press), c.largestMean) << press.output;
    }
}

TEST(PressProfile, OutputCarriesItsIntentUnlessTheInputHasOne) {
    TINT_NEED(missingJudges() + missingPressProfile());
    TempDir dir;
    writeFile(dir / "press.xml", conversionConfig(kPress));
    writeFile(dir / "formula.xml", conversionConfig(""));
    std::string chart = std::string(TINT_EXAMPLES_DIR) + "/chart.pdf";
    ToolResult first = runToolBinary({chart, "press.xml", "once.pdf"}, dir.path());
    ASSERT_EQ(first.status, 0) << first.log;
    EXPECT_NE(first.log.find("Info: Output intent: Artifex CMYK SWOP Profile"), std::string::npos)
        << first.log;
    Verdict intents = outputIntents(dir / "once.pdf");
    ASSERT_EQ(intents.status, 0) << intents.output;
    // The whole output is compared, so a second intent would fail here as surely as a wrong one.
    EXPECT_EQ(intents.output, "/GTS_PDFX|Artifex CMYK SWOP Profile|4\n");

    // Its own output as input: the intent there is kept, one of them, and named.
    fs::remove(first.logFiles.front());
    ToolResult again = runToolBinary({"once.pdf", "press.xml", "twice.pdf"}, dir.path());
    ASSERT_EQ(again.status, 0) << again.log;
    EXPECT_NE(again.log.find("Info: The input's output intent (Artifex CMYK SWOP Profile) is kept"),
              std::string::npos)
        << again.log;
    // Equal text for both files means the intent was neither lost, replaced nor doubled by the
    // second run.
    EXPECT_EQ(outputIntents(dir / "twice.pdf").output, intents.output);

    // Without a profile no intent is added.
    fs::remove(again.logFiles.front());
    ASSERT_EQ(runToolBinary({chart, "formula.xml", "plain.pdf"}, dir.path()).status, 0);
    // An empty list shows that the intent comes from the configured profile and not from
    // converting to CMYK as such.
    EXPECT_EQ(outputIntents(dir / "plain.pdf").output, "");
}

// The same numbers in DeviceRGB, an ICCBased space (Adobe RGB), a CalRGB
// space, and an ICCBased space whose profile is not one.
TEST(PressProfile, InputSpacesConvertFromTheirOwnProfiles) {
    TINT_NEED(missingCommands({"qpdf"}) + missingPressProfile());
    std::string adobe = readFile(std::string(kGhostscriptProfiles) + "/a98.icc");
    // Six squares with the same three numbers, so the space is the only thing that can make their
    // results differ. /B is used twice in a row, and /A returns at the end after other spaces have
    // been used. The order of the squares is the order of k[0] to k[5] below.
    std::string content =
        "/A cs 0.2 0.6 0.3 sc 0 0 10 10 re f\n"
        "0.2 0.6 0.3 rg 10 0 10 10 re f\n"
        "/C cs 0.2 0.6 0.3 sc 20 0 10 10 re f\n"
        "/B cs 0.2 0.6 0.3 sc 30 0 10 10 re f\n"
        "/B cs 0.2 0.6 0.3 sc 40 0 10 10 re f\n"
        "/A cs 0.2 0.6 0.3 sc 50 0 10 10 re f\n";
    // The objects are written without a cross-reference table; withFreshXref supplies it below, so
    // no offsets have to be kept right by hand. The profile's raw bytes are joined in with their
    // size as /Length, which must match exactly for the stream to be read.
    std::string text =
        "%PDF-1.4\n"
        "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
        "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
        "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 60 10] /Contents 4 0 R "
        "/Resources << /ColorSpace << /A [/ICCBased 5 0 R] /B [/ICCBased 6 0 R] "
        "/C [/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [1.8 1.8 1.8] >>] >> >> >>\nendobj\n"
        "4 0 obj\n" +
        streamBody(content) + "endobj\n" + "5 0 obj\n<< /N 3 /Length " +
        std::to_string(adobe.size()) + " >>\nstream\n" + adobe + "\nendstream\nendobj\n" +
        "6 0 obj\n<< /N 3 /Length 13 >>\nstream\nnot a profile\nendstream\nendobj\n";
    TempDir dir;
    writeFile(dir / "in.pdf", withFreshXref(text));
    writeFile(dir / "press.xml", conversionConfig(kPress));
    ToolResult run = runToolBinary({"in.pdf", "press.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.log;
    // The exact list asks for one warning although /B is selected twice, and for none about /A or
    // /C.
    EXPECT_EQ(linesWith(run.log, "Warning"),
              std::vector<std::string>{"Warning: The ICCBased colour space (object 6) converts as "
                                       "sRGB: Little CMS cannot read its profile"});
    std::vector<std::string> k = fills(dir / "out.pdf");
    std::string shown;
    for (const std::string& line : k) shown += line + "\n";
    // Must hold before the indexing below: each square sets its colour once, so there is one fill
    // operator for each.
    ASSERT_EQ(k.size(), 6u) << shown;
    const std::string& icc = k[0];
    const std::string& device = k[1];
    const std::string& cal = k[2];
    // The DeviceRGB square is the reference. A result equal to it here would mean that the
    // embedded profile had been ignored.
    EXPECT_NE(icc, device) << "Adobe RGB's green is not sRGB's";
    EXPECT_NE(cal, device);
    EXPECT_EQ(k[3], device) << "an unreadable profile converts as sRGB";
    EXPECT_EQ(k[4], device);
    // Using other spaces in between must not change what /A converts to.
    EXPECT_EQ(k[5], icc);
}

// A profile the run cannot use stops it before it writes: one Error each.
TEST(PressProfile, ProfilesThatCannotBeUsedStopTheRun) {
    TINT_NEED(missingPressProfile());
    const std::string display = std::string(kGhostscriptProfiles) + "/srgb.icc";
    struct Case {
        // The start of the expected error; the message may go on after it.
        std::string name, attributes, error;
    };
    const Case cases[] = {
        {"missing file", "outputProfile=\"absent.icc\"",
         "Error: Cannot open output profile: ./absent.icc"},
        {"text file", "outputProfile=\"press.xml\"",
         "Error: The output profile is not an ICC profile: ./press.xml"},
        {"display profile as output", "outputProfile=\"" + display + "\"",
         "Error: The output profile is not a CMYK profile (its colour space is RGB): " + display},
        {"CMYK profile as RGB input", kPress + " rgbProfile=\"" + kPressProfile + "\"",
         std::string("Error: The RGB profile is not an RGB profile (its colour space is CMYK): ") +
             kPressProfile},
        {"unknown intent", kPress + " renderingIntent=\"vivid\"",
         "Error: Configuration line 2: renderingIntent 'vivid' is not relative, perceptual, "
         "saturation or absolute"},
        {"flag neither true nor false", kPress + " grayToBlack=\"yes\"",
         "Error: Configuration line 2: grayToBlack 'yes' is neither true nor false"},
    };
    std::string chart = std::string(TINT_EXAMPLES_DIR) + "/chart.pdf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / "press.xml", conversionConfig(c.attributes));
        ToolResult run = runToolBinary({chart, "./press.xml", "out.pdf"}, dir.path());
        EXPECT_EQ(run.status, 2) << run.log;
        std::vector<std::string> errors = errorLines(run.log);
        // One error and no more: a bad profile must not lead to further messages about the colours
        // that depend on it.
        ASSERT_EQ(errors.size(), 1u) << run.log;
        EXPECT_EQ(errors[0].substr(0, c.error.size()), c.error) << errors[0];
        EXPECT_FALSE(fs::exists(dir / "out.pdf"));
        // The second program must refuse the same configuration with the same status when it only
        // checks it and has no PDF to read.
        ToolResult check =
            runToolBinary({"--check", "./press.xml"}, dir.path(), "", TINT_COLORS_BINARY);
        EXPECT_EQ(check.status, 2) << check.errorText;
    }
}

// A space named as its own base ends as DeviceRGB when its source is looked
// up, as it does without a profile.
TEST(PressProfile, SpacesThatAreTheirOwnBaseConvertAsDeviceRgb) {
    TINT_NEED(missingPressProfile() + missingCommands({"qpdf"}) +
              missingPythonModules({"pikepdf"}));
    TempDir dir;
    std::string made;
    // A script makes the input. Its output is captured so that a failure to make the file explains
    // itself.
    ASSERT_EQ(runCommand("/usr/bin/python3 '" + std::string(TINT_SOURCE_DIR) +
                             "/tests/general/make_faults.py' self-based-spaces '" +
                             (dir / "input.pdf").string() + "'",
                         made),
              0)
        << made;
    writeFile(dir / "press.xml", conversionConfig(kPress));
    ToolResult run = runToolBinary({"input.pdf", "press.xml", "out.pdf"}, dir.path());
    // The run ending at all is part of the result, since following a space to its base would go
    // round for ever here.
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(errorLines(run.log).empty()) << run.log;
    std::string report;
    EXPECT_TRUE(qpdfCheck(dir / "out.pdf", report)) << report;
}

TEST(PressProfile, CheckNamesTheProfile) {
    TINT_NEED(missingPressProfile());
    TempDir dir;
    // The configuration's own RGB colours convert through the profile too:
    // a grey ink goes to black ink only, an rgb output colour to the
    // profile's CMYK, not the formula's 0.0000 0.3333 0.6667 0.4000.
    writeFile(dir / "press.xml",
              "<?xml version=\"1.0\"?>\n<PdfConfig>\n"
              "<SpotColors><SpotColor name=\"Grey\" color=\"rgb(#808080)\"/></SpotColors>\n"
              "<ColorMap defaultColorConversion=\"cmyk\" " +
                  kPress +
                  " renderingIntent=\"perceptual\">\n"
                  "<ColorMapEntry argbColor=\"#FF010203\"><Color type=\"rgb\" "
                  "value=\"#996633\"/></ColorMapEntry>\n"
                  "</ColorMap></PdfConfig>\n");
    ToolResult check = runToolBinary({"--check", "press.xml"}, dir.path(), "", TINT_COLORS_BINARY);
    ASSERT_EQ(check.status, 0) << check.errorText;
    // The configuration sets only the output profile and the intent, so the sRGB profile and the
    // two "yes" values are what the tool uses when nothing is said.
    EXPECT_NE(check.outputText.find(std::string("Output profile: ") + kPressProfile +
                                    ": CMYK, output class, \"Artifex CMYK SWOP Profile\"\n"
                                    "RGB profile: sRGB (built in)\n"
                                    "Rendering intent: perceptual; black point compensation: "
                                    "yes; neutral colours to black ink: yes\n"),
              std::string::npos)
        << check.outputText;
    // Three inks must be exactly zero. The black value is matched only up to "0." because its
    // digits depend on the profile.
    EXPECT_NE(check.outputText.find("  Grey = cmyk 0 0 0 0."), std::string::npos)
        << check.outputText;
    // The formula's result for #996633, which is 0.6, 0.4, 0.2: black is 1 - 0.6 = 0.4, magenta
    // 0.2 / 0.6 and yellow 0.4 / 0.6. Finding it would mean the profile was passed over.
    EXPECT_EQ(check.outputText.find("cmyk 0.0000 0.3333 0.6667 0.4000"), std::string::npos)
        << check.outputText;
    // Shows that the entry is listed with a CMYK value, so the check above cannot pass merely
    // because the line is absent.
    EXPECT_NE(check.outputText.find("(argbColorMap): cmyk 0."), std::string::npos)
        << check.outputText;
}
