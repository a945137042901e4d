// The page's resources as the general engine reads and extends them: colour
// spaces and graphics states by name, new Separation spaces and derived states.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <map>
#include <set>
#include <string>

#include "config/color_records.h"

class RunContext;

enum class SpaceKind : uint8_t { Gray, Rgb, Cmyk, Pattern, Other };

struct StateFacts {
    bool known = false;        // the name is in the page's /ExtGState
    double fillOpacity = -1;   // its /ca, or -1 when it sets none
};

class ResourceSet {
public:
    ResourceSet(QPDF& pdf, QPDFPageObjectHelper page, RunContext& run);

    // What a colour-space operand (a name without "/") selects.
    SpaceKind colorSpace(const std::string& name);
    StateFacts graphicsState(const std::string& name);

    // The resource name of a spot colour's Separation space, made on first
    // use; empty when the configuration does not define the ink.
    std::string separation(const std::string& spotName);

    // The state to paint `color` in when `baseName` is in force (empty: no
    // state was set); the base name itself when the colour asks for nothing new.
    std::string derivedState(const std::string& baseName, const ColorSpec& color);

    // Puts what was made into the page's own resources; shared dictionaries
    // are copied for the page first, never changed in place.
    void install();

    size_t inksWritten() const { return separations_.size(); }

private:
    QPDFObjectHandle resourceDictionary(const char* key);

    QPDF& pdf_;
    QPDFPageObjectHelper page_;
    RunContext& run_;
    QPDFObjectHandle resources_;
    std::map<std::string, SpaceKind> spaces_;
    std::map<std::string, StateFacts> states_;
    std::map<std::string, std::string> separations_;       // ink name -> resource name
    std::map<std::string, QPDFObjectHandle> newSpaces_;    // resource name -> object
    std::map<std::string, QPDFObjectHandle> newStates_;    // resource name -> object
    std::set<std::string> usedSpaceNames_;
    int nextSpaceNumber_ = 0;
};
