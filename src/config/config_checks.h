// Checks that turn the configuration's silent fallbacks into messages: what
// the file holds that no rule reads, and values outside their range.
#pragma once

#include <string_view>

#include "xml/xml_parser.h"

namespace tint {

class RunLog;

// The XML reader's problems, elements and attributes that are not read, and a
// missing PdfConfig or ColorMap, from one reading of the file's bytes.
// Messages carry the file's line numbers.
void checkConfigurationShape(RunLog& run, std::string_view source);

// A tint or opacity: a number from 0 to 1.
void checkUnitValue(RunLog& run, const XmlElement& element, std::string_view attribute,
                    std::string_view text);

// Every number of a CMYK text ("c,m,y,k", or the arguments of cmyk(...)) from 0 to 1.
void checkCmykComponents(RunLog& run, const XmlElement& element, std::string_view text);

// A flag that reads as true or false; anything else counts as false.
void checkFlag(RunLog& run, const XmlElement& element, std::string_view attribute,
               std::string_view text);

}  // namespace tint
