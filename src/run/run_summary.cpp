// The end-of-run summary.
#include "run/run_summary.h"

#include <cstdio>
#include <string>

#include "run/run_context.h"
#include "text/format_text.h"

namespace tint {

namespace {

std::string counted(size_t count, const char* one, const char* many) {
    return formatText("%zu %s", count, count == 1 ? one : many);
}

}  // namespace

void reportSummary(RunContext& run, const RunSummary& summary) {
    size_t left = summary.colors.keys(Resolution::Left);
    std::string text =
        counted(summary.pages, "page", "pages") + " recoloured, " +
        counted(summary.colors.keys(Resolution::Mapped), "colour", "colours") + " mapped, " +
        formatText("%zu converted, %zu left as %s, ", summary.colors.keys(Resolution::Converted),
                   left, left == 1 ? "it was" : "they were") +
        counted(summary.inks, "ink", "inks") + " written";
    run.log.logMessage(Info, "Summary: %s", text.c_str());
    // With conversion asked for, what still paints RGB is a problem for the printer.
    int32_t level = run.config.cmykConversion ? Warning : Info;
    std::string pages;
    for (const RunSummary::StillRgb& page : summary.stillRgb) {
        std::string parts;
        auto add = [&parts](size_t count, const char* one, const char* many) {
            if (count == 0) return;
            if (!parts.empty()) parts += ", ";
            parts += counted(count, one, many);
        };
        add(page.images, "image", "images");
        add(page.shadings, "shading", "shadings");
        add(page.paintings, "painting operation", "painting operations");
        if (page.paintings > 0) parts += " in colours left by the configuration";
        if (parts.empty()) continue;
        run.log.logMessage(level, "Still RGB on page %lld: %s", static_cast<long long>(page.page),
                           parts.c_str());
        pages +=
            formatText("%spage %lld", pages.empty() ? "" : ", ", static_cast<long long>(page.page));
    }
    if (!pages.empty()) text += "; still RGB on " + pages;
    if (run.log.logger.echo && !run.log.logger.quiet)
        std::fprintf(stderr, "%s: %s\n", run.log.logger.program.c_str(), text.c_str());
}

}  // namespace tint
