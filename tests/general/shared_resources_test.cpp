// Only the first page changes: resources it shares with other pages are
// copied for it before anything is added, and the other pages keep theirs.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "support/tool_runner.h"

using namespace tint;

namespace {

// Two pages painting red, both naming one indirect /Resources dictionary
// whose /ExtGState is indirect too.
void writeTwoPages(const fs::path& path) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle states =
        pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /GS0 << /ca 0.5 >> >>"));
    QPDFObjectHandle resources = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    resources.replaceKey("/ExtGState", states);
    QPDFPageDocumentHelper pages(pdf);
    for (int i = 0; i < 2; ++i) {
        QPDFObjectHandle page =
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>");
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents",
                        QPDFObjectHandle::newStream(&pdf, "/GS0 gs 1 0 0 rg 0 0 50 50 re f\n"));
        pages.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    // The writer keeps the name's pointer until it writes.
    std::string name = path.string();
    QPDFWriter writer(pdf, name.c_str());
    writer.write();
}

}  // namespace

TEST(GeneralEngine, SharedResourcesAreCopiedForTheFirstPage) {
    TempDir dir;
    writeTwoPages(dir / "in.pdf");
    writeFile(dir / "config.xml",
              "<PdfConfig><SpotColors><SpotColor name='Ink' color='cmyk(0,1,0,0)'/></SpotColors>"
              "<ColorMap><ColorMapEntry argbColor='#FF0000'><Color type='spot' name='Ink' "
              "op='true'/></ColorMapEntry></ColorMap></PdfConfig>");
    ToolResult result =
        runToolBinary({"--engine=general", "in.pdf", "config.xml", "out.pdf"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.log;

    QPDF out;
    out.processFile((dir / "out.pdf").string().c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(out).getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    QPDFObjectHandle first = pages[0].getAttribute("/Resources", false);
    QPDFObjectHandle second = pages[1].getAttribute("/Resources", false);
    EXPECT_TRUE(first.getKey("/ColorSpace").isDictionary());
    EXPECT_TRUE(first.getKey("/ExtGState").hasKey("/GS0_op"));
    EXPECT_FALSE(second.hasKey("/ColorSpace"));
    EXPECT_EQ(second.getKey("/ExtGState").getKeys(), std::set<std::string>{"/GS0"});
    EXPECT_EQ(pages[1].getObjectHandle().getKey("/Contents").getStreamData()->getSize(),
              std::string("/GS0 gs 1 0 0 rg 0 0 50 50 re f\n").size());
}
