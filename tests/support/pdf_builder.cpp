// Fixture PDFs built from object bodies.
#include "support/pdf_builder.h"

#include <cstdio>
#include <map>
#include <stdexcept>

#include "pdf/pdf_document.h"

namespace tint {

// Small PDF files are put together as strings, and loadInput hands such a string to a PdfDocument,
// setting bytes and size before the load. A body's place in the builder's list, counted from 1, is
// its object number; minimalPage and pagesDocument write their references by that numbering.
// build() notes each offset as it appends, while withFreshXref finds the offsets in text that
// already holds its objects.
bool loadInput(PdfDocument& document, const std::string& input) {
    document.input = input;
    document.inputSize = static_cast<int64_t>(input.size());
    return document.loadDocument();
}

std::string PdfBuilder::build() const {
    std::string out = header;
    std::vector<size_t> offsets;
    for (size_t i = 0; i < bodies.size(); ++i) {
        // Taken before the header is appended, so the offset points at the object number itself.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "endobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n";
    out += "0000000000 65535 f \n";
    char line[32];
    for (size_t offset : offsets) {
        // Every entry must be exactly 20 bytes, which is why a blank stands before the newline.
        // With the closing null it fits the buffer.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + "\n/Root " +
           std::to_string(root) + " 0 R\n" + trailerExtra + ">>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// This repeats the lengths build() writes, 7 being that of "endobj\n", so the two must change
// together. Object 1 starts right after the header, at 9 for the default one. `number` may go one
// past the last body, which gives the offset of the xref section.
size_t PdfBuilder::offsetOf(int number) const {
    size_t offset = header.size();
    for (int i = 1; i < number; ++i)
        offset += (std::to_string(i) + " 0 obj\n").size() + bodies[i - 1].size() + 7;
    return offset;
}

// /Length counts the content alone, so "q\nQ\n" gives 4. No line break is added before
// "endstream"; content must bring its own.
std::string streamBody(const std::string& content) {
    return "<<\n/Length " + std::to_string(content.size()) + "\n>>\nstream\n" + content +
           "endstream\n";
}

PdfBuilder minimalPage(const std::string& content, const std::string& ca) {
    PdfBuilder builder;
    builder.bodies = {
        "<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n",
        "<<\n/Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\n",
        "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 200 200]\n"
        "/Resources <<\n/ExtGState <<\n/GS0 5 0 R\n>>\n>>\n/Contents 4 0 R\n>>\n",
        streamBody(content),
        "<<\n/Type /ExtGState\n" + (ca.empty() ? std::string() : "/ca " + ca + "\n") + ">>\n",
    };
    return builder;
}

PdfBuilder pagesDocument(const std::vector<std::string>& contents) {
    PdfBuilder builder;
    std::string kids;
    // Three objects come first, so page i, from 0, is object 4 + 2i and its stream 5 + 2i. Two
    // pages give "4 0 R 6 0 R ". The loop below must push page and stream in that order.
    for (size_t i = 0; i < contents.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
    builder.bodies = {"<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n",
                      "<<\n/Type /Pages\n/Kids [" + kids + "]\n/Count " +
                          std::to_string(contents.size()) + "\n>>\n",
                      "<<\n/Type /ExtGState\n/ca 1.0\n>>\n"};
    for (size_t i = 0; i < contents.size(); ++i) {
        builder.bodies.push_back(
            "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 200 200]\n"
            "/Resources <<\n/ExtGState <<\n/GS0 3 0 R\n>>\n>>\n/Contents " +
            std::to_string(5 + 2 * i) + " 0 R\n>>\n");
        builder.bodies.push_back(streamBody(contents[i]));
    }
    return builder;
}

std::string withFreshXref(const std::string& objectsText, int root,
                          const std::string& trailerExtra) {
    std::map<int, size_t> offsets;
    for (size_t lineStart = 0; lineStart < objectsText.size();) {
        size_t lineEnd = objectsText.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = objectsText.size();
        std::string line = objectsText.substr(lineStart, lineEnd - lineStart);
        size_t space = line.find(' ');
        // Only digits may stand before the first blank and nothing after "obj": "12 0 obj" counts,
        // "12 0 R" and "12 0 obj <<" do not.
        bool header = space != std::string::npos && space > 0 && line.substr(space) == " 0 obj" &&
                      line.find_first_not_of("0123456789") == space;
        // emplace keeps the first offset when a number occurs twice.
        if (header) offsets.emplace(std::stoi(line.substr(0, space)), lineStart);
        lineStart = lineEnd + 1;
    }
    // Object 0 gives the table its free entry, and keeps the map from being empty when its last
    // key is read below.
    offsets.emplace(0, 0);
    std::string table;
    // `end` runs ahead while the numbers follow on, then `run` catches up. Objects 0, 1, 2 and 5
    // give the subsections "0 3" and "5 1".
    for (auto run = offsets.begin(); run != offsets.end();) {
        auto end = run;
        int count = 0;
        while (end != offsets.end() && end->first == run->first + count) ++end, ++count;
        table += std::to_string(run->first) + " " + std::to_string(count) + "\n";
        char line[32];
        for (; run != end; ++run) {
            if (run->first == 0)
                table += "0000000000 65535 f \n";
            else {
                std::snprintf(line, sizeof line, "%010zu 00000 n \n", run->second);
                table += line;
            }
        }
    }
    // The highest number plus one, not the count of objects: 0, 1, 2 and 5 give 6.
    int size = offsets.rbegin()->first + 1;
    return objectsText + "xref\n" + table + "trailer\n<< /Size " + std::to_string(size) +
           "\n/Root " + std::to_string(root) + " 0 R\n" + trailerExtra + ">>\nstartxref\n" +
           std::to_string(objectsText.size()) + "\n%%EOF\n";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    // Throwing stops a test from going on with a fixture that was never altered.
    if (at == std::string::npos) throw std::invalid_argument("fixture text lacks: " + from);
    // A replacement of another length shifts the bytes after it, and offsets already in the text
    // are not recomputed.
    return text.replace(at, from.size(), to);
}

}  // namespace tint
