// The output file: the input's objects with their edits, the objects created by
// the run, one new cross-reference section and a trailer with /Size and /Root.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unordered_map>

#include "output/staged_file.h"
#include "pdf/pdf_document.h"

namespace {

// The largest offset the 10-digit field of a cross-reference entry can hold.
constexpr int64_t kMaxXrefOffset = 9999999999;

// Input objects (keys below the old cross-reference offset) must lie in file
// order inside the input and hold their edits in order, inside their span.
bool editsFit(const PdfDocument& document) {
    uint64_t end = static_cast<uint64_t>(document.inputStartxref);
    if (document.inputStartxref < 0 || end > document.input.size()) return false;
    uint64_t cursor = 0;
    for (const auto& [key, entry] : document.objectsByOffset) {
        if (key == 0 || key >= end) continue;
        if (key < cursor || entry.length < 0 || static_cast<uint64_t>(entry.length) > end - key)
            return false;
        cursor = key;
        uint64_t objectEnd = key + static_cast<uint64_t>(entry.length);
        for (const auto& edit : entry.edits) {
            if (edit.position < cursor || edit.position > objectEnd ||
                edit.removed > objectEnd - edit.position)
                return false;
            cursor = edit.position + edit.removed;
        }
        cursor = objectEnd;
    }
    return true;
}

std::string xrefEntry(int64_t offset) {
    char line[32];
    if (offset == 0) return "0000000000 65535 f \n";
    std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(offset));
    return line;
}

}  // namespace

int32_t PdfDocument::addObject(const std::string& body) {
    // Numbered after the highest number the input lists, so a table with gaps
    // or shared free entries never hands out a number twice.
    int32_t number = objectsByNumber.empty()
                         ? static_cast<int32_t>(std::max<size_t>(objectsByOffset.size(), 1))
                         : objectsByNumber.rbegin()->first + 1;
    uint64_t key = static_cast<uint64_t>(inputStartxref) + static_cast<uint64_t>(number);
    char header[32];
    std::snprintf(header, sizeof header, "%d 0 obj\n", number);
    ObjectEntry& entry = objectsByOffset.try_emplace(key, ObjectEntry{number, 0, 0, {}}).first->second;
    entry.edits.insert(ObjectEdit{static_cast<uint64_t>(inputStartxref), 0,
                                  header + body + "endobj\n", 0});
    objectsByNumber.try_emplace(number, &entry);
    return number;
}

bool PdfDocument::writeOutput(const std::string& path) {
    run.logMessage(Info, "Output: %s", path.c_str());
    if (!editsFit(*this)) {
        run.logMessage(Error, "Edits do not fit the input objects; not writing %s", path.c_str());
        return false;
    }
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        run.logMessage(Error, "Cannot write output file: %s is a directory", path.c_str());
        return false;
    }
    StagedFile out(path, &run.threads);
    if (!out.open()) {
        run.logMessage(Error, "Cannot open output file: %s", path.c_str());
        return false;
    }
    std::string_view in = input;
    uint64_t xrefStart = static_cast<uint64_t>(inputStartxref);
    uint64_t cursor = 0;
    bool tailCopied = false;
    std::unordered_map<ObjectEntry*, int64_t> written;
    for (auto& [key, entry] : objectsByOffset) {
        if (key == 0) continue;  // object 0 and every free entry
        bool created = key >= xrefStart;
        // Bytes between objects, and those before the old cross-reference
        // section, are copied as they stand so every offset stays true.
        uint64_t copyTo = created ? xrefStart : key;
        if (!created || !tailCopied) {
            out.writeStable(in.substr(cursor, copyTo - cursor));
            cursor = copyTo;
            tailCopied = created;
        }
        written[&entry] = out.position();
        if (created) {
            for (const auto& edit : entry.edits) out.writeStable(edit.text);
            continue;
        }
        uint64_t end = key + static_cast<uint64_t>(entry.length);
        for (const auto& edit : entry.edits) {
            out.writeStable(in.substr(cursor, edit.position - cursor));
            out.writeStable(edit.text);
            cursor = edit.position + edit.removed;
        }
        out.writeStable(in.substr(cursor, end - cursor));
        cursor = end;
    }
    if (!tailCopied) out.writeStable(in.substr(cursor, xrefStart - cursor));

    int64_t xref = out.position();
    int32_t size = objectsByNumber.empty() ? 1 : std::max(objectsByNumber.rbegin()->first, 0) + 1;
    char line[64];
    std::snprintf(line, sizeof line, "xref\n0 %d\n", size);
    std::string section = line;
    auto mapped = objectsByNumber.begin();
    bool offsetsFit = xref <= kMaxXrefOffset;
    for (int32_t number = 0; number < size; ++number) {
        while (mapped != objectsByNumber.end() && mapped->first < number) ++mapped;
        int64_t offset = 0;
        if (mapped != objectsByNumber.end() && mapped->first == number) {
            auto found = written.find(mapped->second);
            if (found != written.end()) offset = found->second;
        }
        section += xrefEntry(offset);
        if (section.size() >= (1 << 16)) {
            out.write(section);
            section.clear();
        }
    }
    std::snprintf(line, sizeof line, "trailer\n<< /Size %d\n/Root %d 0 R\n>>\nstartxref\n", size,
                  rootObject);
    section += line;
    std::snprintf(line, sizeof line, "%lld\n%%%%EOF", static_cast<long long>(xref));
    section += line;
    out.write(section);
    if (!offsetsFit || !out.commit()) {
        run.logMessage(Error, "Cannot write output file: %s", path.c_str());
        return false;
    }
    for (auto& [entry, offset] : written) entry->offset = offset;
    return true;
}
