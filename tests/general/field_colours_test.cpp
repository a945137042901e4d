// Form fields that a reader redraws from their default appearance (/DA) and
// appearance characteristics (/MK): their colours follow the same policy as
// the appearance streams, read back by qpdf from the output.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "e2e/external_tools.h"
#include "support/needs.h"
#include "support/tool_runner.h"

using namespace tint;

namespace {

// Blue to half the spot Ink, every other colour converted.
const char* kConfig =
    "<PdfConfig><SpotColors><SpotColor name='Ink' color='cmyk(1,0.5,0,0)'/></SpotColors>"
    "<ColorMap defaultColorConversion='cmyk'><ColorMapEntry argbColor='#0000FF'>"
    "<Color type='spot' name='Ink' tint='0.5'/></ColorMapEntry></ColorMap></PdfConfig>";

struct FieldCase {
    const char* name;
    int widget;        // its place in the page's /Annots
    const char* path;  // "/DA", "/MK/BC", ...
    const char* expected;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

// The value at `path` below `object`, unparsed, or "none".
std::string valueAt(QPDFObjectHandle object, const std::string& path) {
    size_t from = 0;
    while (from < path.size()) {
        size_t next = path.find('/', from + 1);
        std::string key =
            path.substr(from, next == std::string::npos ? std::string::npos : next - from);
        object = object.getKey(key);
        if (object.isNull()) return "none";
        from = next == std::string::npos ? path.size() : next;
    }
    return object.isString() ? object.getStringValue() : object.unparse();
}

class FieldColours : public testing::TestWithParam<FieldCase> {};

}  // namespace

TEST_P(FieldColours, FollowThePolicy) {
    const FieldCase& c = GetParam();
    TINT_NEED(missingPythonModules({"pikepdf"}));
    TempDir dir;
    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 '" + std::string(TINT_SOURCE_DIR) +
                             "/tests/general/make_faults.py' widget-fields '" +
                             (dir / "in.pdf").string() + "'",
                         output),
              0)
        << output;
    writeFile(dir / "config.xml", kConfig);
    ToolResult result = runToolBinary({"in.pdf", "config.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.log;
    QPDF out;
    out.processFile((dir / "out.pdf").string().c_str());
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(out).getAllPages().front();
    QPDFObjectHandle widget = page.getObjectHandle().getKey("/Annots").getArrayItem(c.widget);
    QPDFObjectHandle root = c.widget < 0 ? out.getRoot() : widget;
    EXPECT_EQ(valueAt(root, c.path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldColours,
    testing::Values(
        FieldCase{"OwnDefaultAppearanceMappedToAProcessColour", 0, "/DA",
                  "/Helv 12 Tf 0.5000 0.2500 0.0000 0.0000 k"},
        FieldCase{"BorderConverted", 0, "/MK/BC", "[ 0.0000 1.0000 1.0000 0.0000 ]"},
        FieldCase{"BackgroundConverted", 0, "/MK/BG", "[ 1.0000 0.0000 1.0000 0.0000 ]"},
        // The field's /DA comes down to the widget, recoloured; the field keeps its own.
        FieldCase{"InheritedDefaultAppearanceSetOnTheWidget", 1, "/DA",
                  "0.5000 0.2500 0.0000 0.0000 k /Helv 10 Tf"},
        FieldCase{"FieldKeepsItsDefaultAppearance", 1, "/Parent/DA", "0 0 1 rg /Helv 10 Tf"},
        FieldCase{"InheritedWidgetsBackgroundConverted", 1, "/MK/BG",
                  "[ 0.0000 0.0000 1.0000 0.0000 ]"},
        FieldCase{"GreyOfTheFormLeft", -1, "/AcroForm/DA", "/Helv 0 Tf 0 g"}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });
