// Placeholders until the configuration readers land.
#include "app/run_context.h"

// Every function here ignores its arguments and gives a fixed answer: false or an empty list,
// except resolveColors, which reports success and leaves the list untouched.
bool RunContext::parseColorSpec(const XmlNode&, ColorSpec&) { return false; }
std::vector<ColorSpec> RunContext::parseColorList(const XmlNode&, bool) { return {}; }
bool RunContext::loadS52Table(const std::string&) { return false; }
bool RunContext::resolveColors(std::vector<ColorSpec>&) { return true; }
bool RunContext::loadConfiguration(const std::string&, const std::string*) { return false; }
