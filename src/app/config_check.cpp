// The configuration report of tint_colors --check.
#include "app/config_check.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "policy/color_policy.h"
#include "run/run_context.h"

namespace tint {

// Turns colour records and the outcome of loading a configuration into plain text for a person to
// read. checkConfiguration hands the loader a local list to fill, prints totals and profiles when
// the loading succeeds, then one line for each entry collected, and derives the exit status from
// the logger's problem count. Loading has to come first, because the totals and the key texts are
// read from run.config afterwards. describeColor also supplies the colour texts of the JSON
// report, so a change to its wording shows there too.
std::string describeColor(const ColorSpec& spec) {
    std::string text;
    switch (spec.kind) {
        case ColorKind::Spot: {
            char tint[64];
            std::snprintf(tint, sizeof tint, " tint %g", double(spec.tint));
            text = "spot " + spec.name + tint;
            break;
        }
        case ColorKind::Cmyk:
            text = "cmyk " + spec.value;
            break;
        case ColorKind::Rgb:
            text = "rgb " + spec.value;
            break;
        case ColorKind::Null:
            text = "no ink";
            break;
        default:
            text = "unresolved";
            break;
    }
    if (spec.overprint) text += " overprint";
    // A negative opacity means there is none to show, whereas 0 is printed as " opacity 0".
    if (spec.opacity >= 0.0f) {
        char opacity[64];
        std::snprintf(opacity, sizeof opacity, " opacity %g", double(spec.opacity));
        text += opacity;
    }
    return text;
}

namespace {

// The log lines of an entry as one clause: "Error: A\nWarning: B\n" -> "A; B".
std::string reasons(const std::string& messages) {
    std::string joined;
    size_t start = 0;
    // For "Error: A\nWarning: B\n" the first pass covers 0 to 8 and leaves "A", the second 9 to 19
    // and leaves "B"; start is then 20, the size, and the loop ends.
    while (start < messages.size()) {
        size_t end = messages.find('\n', start);
        // The last line may lack its line feed; it then runs to the end of the text.
        if (end == std::string::npos) end = messages.size();
        std::string line = messages.substr(start, end - start);
        for (const char* word : {"Error: ", "Warning: "})
            if (line.rfind(word, 0) == 0) line.erase(0, std::string(word).size());
        // A line left empty is skipped, so no stray "; " appears between clauses.
        if (!line.empty()) joined += (joined.empty() ? "" : "; ") + line;
        start = end + 1;
    }
    return joined;
}

std::string mapText(ColorKey key, const ColorConfig& config) {
    // Alpha 0 marks a key of rgbColorMap, which is not tied to one alpha value.
    if (keyAlpha(key) != 0) return keyText(key, true, &config.inputInks) + " (argbColorMap)";
    return keyText(key, false, &config.inputInks) + " at any other alpha (rgbColorMap)";
}

// The conversion's profiles as the run uses them; nothing without them, so
// that the report of a configuration without profiles stays as it was.
void describeProfiles(const ProfileSettings& settings) {
    if (settings.outputPath.empty()) return;
    // The facts come from the bytes the settings already hold; the path only labels the line.
    auto describe = [](const char* role, const std::string& path, const std::string& bytes) {
        ProfileFacts facts;
        if (!readProfileFacts(bytes, facts)) {
            std::printf("%s: %s (not usable)\n", role, path.c_str());
            return;
        }
        std::printf("%s: %s: %s, %s class, \"%s\"\n", role, path.c_str(), facts.colorSpace.c_str(),
                    facts.deviceClass.c_str(), facts.description.c_str());
    };
    describe("Output profile", settings.outputPath, settings.outputBytes);
    if (settings.rgbPath.empty())
        std::printf("RGB profile: sRGB (built in)\n");
    else
        describe("RGB profile", settings.rgbPath, settings.rgbBytes);
    std::printf(
        "Rendering intent: %s; black point compensation: %s; neutral colours to black "
        "ink: %s\n",
        intentName(settings.intent), settings.blackPointCompensation ? "yes" : "no",
        settings.grayToBlack ? "yes" : "no");
}

}  // namespace

int checkConfiguration(RunContext& run, const std::string& configPath,
                       const std::string* tablePath) {
    std::vector<EntryReport> entries;
    RunConfiguration loader = run.configuration();
    // Set before loading, or the list stays empty. The loader points at a local vector, so it must
    // not outlive this function.
    loader.entryReports = &entries;
    bool loaded = loader.loadConfiguration(configPath, tablePath);
    if (loaded) {
        std::printf("Spot colors: %zu\n", run.config.spotColors.size());
        for (const auto& [name, spot] : run.config.spotColors)
            std::printf("  %s = cmyk %g %g %g %g\n", name.c_str(), double(spot.cyan),
                        double(spot.magenta), double(spot.yellow), double(spot.black));
        std::printf("Other colors: %s\n",
                    run.config.cmykConversion ? "converted to CMYK" : "left as they are");
        std::printf("Error color: %s\n", describeColor(run.config.errorColor).c_str());
        describeProfiles(run.config.profiles);
        std::printf("Entries: %zu\n", entries.size());
        if (size_t device = deviceKeyEntries(run.config))
            std::printf("Note: %s\n", lineEngineDeviceKeys(device).c_str());
    }
    // This stands outside the test of the load result, so entries collected before a failure are
    // still listed, without the totals.
    for (const EntryReport& entry : entries) {
        std::string line = "  line " + std::to_string(entry.line) + ": " +
                           (entry.source.empty() ? "(no argbColor)" : entry.source);
        std::string why = reasons(entry.messages);
        // The missing key is tested first, since the other two cases print the key. A key that was
        // not stored belongs to an earlier entry, which stays in force.
        if (!entry.hasKey) {
            line += " -> left out: no input colour";
            if (!why.empty()) line += " (" + why + ")";
        } else if (!entry.stored) {
            line += " -> " + mapText(entry.key, run.config) +
                    ": not used, an earlier entry has this key";
        } else {
            line += " -> " + mapText(entry.key, run.config) + ": ";
            // Here the reasons go before the colours, as in "the error color, because: A; B;
            // paints no ink", so the parentheses below are skipped for such an entry.
            if (entry.errorColor) line += "the error color, because: " + why + "; paints ";
            for (size_t i = 0; i < entry.colors.size(); ++i)
                line += (i ? " + " : "") + describeColor(entry.colors[i]);
            if (!entry.errorColor && !why.empty()) line += " (" + why + ")";
        }
        std::printf("%s\n", line.c_str());
    }
    // Redirected standard output is buffered; flushing it first keeps the report ahead of the
    // closing line on standard error.
    std::fflush(stdout);
    // The count is the logger's, not a tally of the entries above, so the status can be 2 although
    // each entry resolved.
    if (run.log.logger.problems == 0) return 0;
    std::fprintf(stderr, "%s: %d configuration problem%s\n", run.log.logger.program.c_str(),
                 run.log.logger.problems, run.log.logger.problems == 1 ? "" : "s");
    return kExitConfigProblems;
}

}  // namespace tint
