// The Separation spaces of one run, and the pattern spaces uncoloured patterns
// are painted in: one object each, under one name in every resources that
// uses it, so that equal colour texts mean equal inks.
#pragma once

#include <map>
#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

#include "config/color_records.h"
#include "policy/color_operators.h"

namespace tint {

class RunContext;

class InkNames {
  public:
    InkNames(QPDF& pdf, RunContext& run) : pdf_(pdf), run_(run) {}

    struct Ink {
        std::string name;  // resource name, without "/"
        QPDFObjectHandle space;
    };
    // The ink's space, made on first use; null when the configuration lacks it.
    const Ink* ink(const std::string& spotName);
    // The pattern colour space an uncoloured pattern is painted in with
    // `color` (null: converted), made on first use; null for an ink the
    // configuration lacks.
    const Ink* patternSpace(const ColorSpec* color);
    // The Separation space of the colorant None, which never marks.
    const Ink& noneSpace();
    // A name no ink has, nor will have.
    std::string spareName() { return "CS" + std::to_string(next_++); }

    size_t written() const { return inks_.size(); }
    // The spot colours made, by name.
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (const auto& [name, ink] : inks_) names.push_back(name);
        return names;
    }

  private:
    QPDF& pdf_;
    RunContext& run_;
    std::map<std::string, Ink> inks_;
    std::map<std::pair<PatternBase, std::string>, Ink> patternSpaces_;  // by base and ink name
    Ink none_;
    int next_ = 0;
};

}  // namespace tint
