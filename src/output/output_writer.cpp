// The output file: the input's objects with their edits, the objects created by
// the run, one new cross-reference section and a trailer with /Size and /Root.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <unordered_map>

#include "output/staged_file.h"
#include "pdf/pdf_document.h"
#include "policy/ink_space.h"

namespace tint {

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
                edit.removed > objectEnd - edit.position || edit.copied > edit.position - key)
                return false;
            cursor = edit.position + edit.removed;
        }
        cursor = objectEnd;
    }
    return true;
}

void appendXrefEntry(std::string& section, const ObjectEntry* entry) {
    if (entry == nullptr) {
        section += "0000000000 65535 f \n";
        return;
    }
    char line[32];
    std::snprintf(line, sizeof line, "%010lld %05d n \n", static_cast<long long>(entry->offset),
                  entry->generation);
    section += line;
}

// One subsection per run of consecutive numbers the table has, so a file
// whose numbers have gaps gets a table of the numbers it uses, not of every
// number up to the highest. Object 0 heads the table as a free entry.
void writeXrefSection(const PdfDocument& document, StagedFile& out, std::string& section) {
    const ObjectEntry* freeEntry = nullptr;
    if (!document.objectsByOffset.empty() && document.objectsByOffset.begin()->first == 0)
        freeEntry = &document.objectsByOffset.begin()->second;
    const ObjectsByNumber& byNumber = document.objectsByNumber;
    auto at = byNumber.begin();
    bool zeroMissing = at == byNumber.end() || (*at).first != 0;
    char line[32];
    while (at != byNumber.end() || zeroMissing) {
        int32_t first = zeroMissing ? 0 : (*at).first;
        int32_t next = first;  // the next number to list
        if (zeroMissing) ++next;
        int32_t count = next - first;
        for (auto run = at; run != byNumber.end() && (*run).first == first + count; ++run) ++count;
        std::snprintf(line, sizeof line, "%d %d\n", first, count);
        section += line;
        if (zeroMissing) appendXrefEntry(section, nullptr);
        zeroMissing = false;
        for (; at != byNumber.end() && (*at).first == next; ++at, ++next) {
            const ObjectEntry* entry = (*at).second;
            appendXrefEntry(section, entry == freeEntry ? nullptr : entry);
            if (section.size() >= (1 << 16)) {
                out.write(section);
                section.clear();
            }
        }
    }
}

}  // namespace

int32_t PdfDocument::addObject(std::string_view body) {
    return addCreatedObject(CreatedObject{nullptr, createdTexts.store(body)});
}

int32_t PdfDocument::addCreatedObject(const CreatedObject& object) {
    // Numbered after the highest number the input lists, so a table with gaps
    // or shared free entries never hands out a number twice.
    int32_t number = objectsByNumber.empty()
                         ? static_cast<int32_t>(std::max<size_t>(objectsByOffset.size(), 1))
                         : objectsByNumber.lastNumber() + 1;
    if (createdObjects.empty()) firstCreatedNumber = number;
    uint64_t key = static_cast<uint64_t>(inputStartxref) + static_cast<uint64_t>(number);
    auto stored = objectsByOffset.try_emplace(key, ObjectEntry{number, 0, 0, 0, {}}).first;
    createdObjects.push_back(object);
    objectsByNumber.add(number,
                        static_cast<size_t>(std::distance(objectsByOffset.begin(), stored)));
    return number;
}

std::string PdfDocument::createdObjectText(int32_t number) const {
    int64_t index = static_cast<int64_t>(number) - firstCreatedNumber;
    if (index < 0 || static_cast<uint64_t>(index) >= createdObjects.size()) return {};
    const CreatedObject& object = createdObjects[static_cast<size_t>(index)];
    char header[32];
    std::snprintf(header, sizeof header, "%d 0 obj\n", number);
    std::string text = header;
    if (object.ink)
        text += inkSpaceBody(*object.ink);
    else
        text += createdTexts.text(object.text);
    text += "endobj\n";
    return text;
}

bool PdfDocument::writeOutput(const std::string& path) {
    run.log.logMessage(Info, "Output: %s", path.c_str());
    // The log has the run so far even when a signal cuts the writing short.
    run.log.flushLog();
    if (!editsFit(*this)) {
        run.log.logMessage(Error, "Edits do not fit the input objects; not writing %s",
                           path.c_str());
        return false;
    }
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        run.log.logMessage(Error, "Cannot write output file: %s is a directory", path.c_str());
        return false;
    }
    StagedFile out(path, &run.threads);
    if (!out.open()) {
        run.log.logFileError(out.error(), "Cannot open output file: %s", path.c_str());
        return false;
    }
    StableBytes in = input.stable();
    uint64_t xrefStart = static_cast<uint64_t>(inputStartxref);
    uint64_t cursor = 0;
    bool tailCopied = false;
    // Each entry takes its output offset as it is written; a failed write
    // puts the input's offsets back.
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
        entry.offset = out.position();
        if (created) {
            out.write(createdObjectText(entry.number));
            continue;
        }
        uint64_t end = key + static_cast<uint64_t>(entry.length);
        for (const auto& edit : entry.edits) {
            out.writeStable(in.substr(cursor, edit.position - cursor));
            out.writeStable(edit.stableText());
            if (edit.copied > 0 || !edit.after.empty()) {
                out.writeStable(in.substr(edit.position - edit.copied, edit.copied));
                out.writeStable(edit.stableAfter());
            }
            cursor = edit.position + edit.removed;
        }
        out.writeStable(in.substr(cursor, end - cursor));
        cursor = end;
    }
    if (!tailCopied) out.writeStable(in.substr(cursor, xrefStart - cursor));

    int64_t xref = out.position();
    int32_t size = objectsByNumber.empty() ? 1 : std::max(objectsByNumber.lastNumber(), 0) + 1;
    std::string section = "xref\n";
    writeXrefSection(*this, out, section);
    auto root = objectsByNumber.find(rootObject);
    int32_t rootGeneration = root == objectsByNumber.end() ? 0 : root->second->generation;
    char line[96];
    std::snprintf(line, sizeof line, "trailer\n<< /Size %d\n/Root %d %d R\n>>\nstartxref\n", size,
                  rootObject, rootGeneration);
    section += line;
    std::snprintf(line, sizeof line, "%lld\n%%%%EOF", static_cast<long long>(xref));
    section += line;
    out.write(section);
    if (xref > kMaxXrefOffset || !out.commit()) {
        for (auto& [key, entry] : objectsByOffset) entry.offset = key < xrefStart ? key : 0;
        run.log.logFileError(out.error(), "Cannot write output file: %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace tint
