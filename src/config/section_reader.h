// One section of the configuration (the first PdfConfig's first SpotColors,
// CustomColors or ColorMap), told item by item as the XML reader meets it.
#pragma once

#include <string_view>
#include <vector>

#include "xml/xml_parser.h"

namespace tint {

class SectionReader : public XmlHandler {
  public:
    // Items are the section's children named `item`; an item's colours are
    // its children named Color. Names of any kind of node count, as they
    // always have.
    SectionReader(std::string_view section, std::string_view item)
        : section_(section), item_(item) {}

    void open(const XmlElement& element) final;
    void close(std::optional<std::string_view> text) final;

  protected:
    virtual void section(const XmlElement&) {}
    virtual void item(const XmlElement&) {}
    virtual void color(const XmlElement&) {}
    virtual void itemEnd() {}

  private:
    enum class Role : int8_t { Document, Other, Config, Section, Item, Color };

    std::string_view section_;
    std::string_view item_;
    std::vector<Role> open_;
    bool configTaken_ = false;
    bool sectionTaken_ = false;
};

}  // namespace tint
