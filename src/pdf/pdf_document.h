// The run's model of the input PDF: its bytes, the object table, the facts of
// the first page, and the page resources that the run extends.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/edit_list.h"
#include "pdf/input_bytes.h"
#include "pdf/object_table.h"
#include "run/run_context.h"

class ObjectDictionary;
struct ColorRun;

// A named page resource: a graphics state or a colour space.
struct ResourceRecord {
    int32_t objectNumber = 0;
    std::string resourceName;
    std::string text;  // a graphics state's dictionary; empty for a colour space
    float opacity = 1.0f;
};

class PdfDocument {
public:
    int64_t inputSize = 0;
    InputBytes input;
    int64_t inputStartxref = 0;
    int32_t rootObject = 0;
    int32_t pageObject = 0;
    int32_t contentsObject = 0;
    RunContext run;
    ObjectsByOffset objectsByOffset;
    ObjectsByNumber objectsByNumber{objectsByOffset};
    std::map<std::string, ResourceRecord> graphicsStates;
    std::map<std::string, ResourceRecord> colorSpaces;

    // Names the page's own /ColorSpace dictionary already uses (without "/"),
    // so new colour spaces never take one of them.
    std::set<std::string> pageColorSpaceNames;
    // Next number to try for a "CS%d" colour-space name.
    int32_t nextColorSpaceNumber = 0;

    // The colour keys the recolouring mapped, converted and left, and how
    // many runs it left in RGB, for the end-of-run summary.
    struct Tally {
        std::set<uint32_t> mapped, converted, left;
        size_t leftRuns = 0;
    } tally;

    // Why loadDocument refused the input, and whether it logs that as an Error.
    std::string refusal;
    bool logRefusal = true;

    // The bytes of an object of the table (empty when the number is unknown).
    std::string_view objectText(int32_t number) const;

    // Reading (pdf/).
    bool loadDocument();

    // Recolouring (recolor/).
    std::vector<ColorRun> collectColorRuns(ObjectDictionary& contentDictionary);
    bool recolorContent();

    // Output (output/).
    std::string deriveGraphicsState(const std::string& baseName, const ColorSpec& color);
    std::string separationColorSpace(const std::string& name, float cyan, float magenta,
                                      float yellow, float black);
    bool updatePageResources();
    int32_t addObject(const std::string& body);
    bool writeOutput(const std::string& path);
};
