// Writing the output intent of a run with an output profile.
#include "general/output_intent.h"

#include "general/deflated_stream.h"
#include "run/run_context.h"

namespace tint {

namespace {

// A missing or non-string value becomes an empty string, which the caller logs as "no condition
// named".
std::string textOf(QPDFObjectHandle value) {
    return value.isString() ? value.getUTF8Value() : std::string();
}

}  // namespace

// Uses the first existing intent only for comparison and leaves the catalog untouched if there is
// one; otherwise builds the profile stream, then the intent that refers to it.
void addOutputIntent(QPDF& pdf, RunContext& run) {
    const ProfileSettings& settings = run.config.profiles;
    if (!run.conversion.usesProfile()) return;
    ProfileFacts facts;
    readProfileFacts(settings.outputBytes, facts);
    std::string condition = facts.description;
    // A profile without a description is named by its file: "/icc/press.icc" gives "press.icc",
    // and a path without a slash is used whole.
    if (condition.empty()) {
        size_t slash = settings.outputPath.rfind('/');
        condition = slash == std::string::npos ? settings.outputPath
                                               : settings.outputPath.substr(slash + 1);
    }
    QPDFObjectHandle root = pdf.getRoot();
    QPDFObjectHandle intents = root.getKey("/OutputIntents");
    // An empty array counts as no intent and is replaced below.
    if (intents.isArray() && intents.getArrayNItems() > 0) {
        QPDFObjectHandle first = intents.getArrayItem(0);
        std::string theirs = first.isDictionary()
                                 ? textOf(first.getKey("/OutputConditionIdentifier"))
                                 : std::string();
        // Only a matching condition is harmless enough for Info: with another one, the file
        // declares a different press condition from the one its colours were converted for.
        run.log.logMessage(theirs == condition ? Info : Warning,
                           "The input's output intent (%s) is kept; colours were converted for %s",
                           theirs.empty() ? "no condition named" : theirs.c_str(),
                           condition.c_str());
        return;
    }
    QPDFObjectHandle profile = pdf.newStream();
    setDeflated(profile, settings.outputBytes);
    // /N is the number of the profile's colour components, four for CMYK; a reader needs it to
    // match the embedded profile.
    profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(4));
    QPDFObjectHandle intent = QPDFObjectHandle::newDictionary();
    intent.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
    intent.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFX"));
    intent.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newUnicodeString(condition));
    intent.replaceKey("/Info", QPDFObjectHandle::newUnicodeString(condition));
    intent.replaceKey("/DestOutputProfile", profile);
    // The intent becomes an object of its own, and the array holding the reference sits directly
    // in the catalog.
    root.replaceKey("/OutputIntents", QPDFObjectHandle::newArray({pdf.makeIndirectObject(intent)}));
    run.log.logMessage(Info, "Output intent: %s", condition.c_str());
}

}  // namespace tint
