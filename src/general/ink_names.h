// The Separation spaces of one run: one object per ink, under one name in
// every resources that uses it, so that equal colour texts mean equal inks.
#pragma once

#include <map>
#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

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
    int next_ = 0;
};

}  // namespace tint
