// Following the reader's events down to the items of one section.
#include "config/section_reader.h"

namespace tint {

void SectionReader::open(const XmlElement& element) {
    if (element.kind == XmlNodeKind::Root) {
        open_.push_back(Role::Document);
        return;
    }
    // Only the first PdfConfig and the first section of a name are read.
    Role parent = open_.back();
    Role role = Role::Other;
    if (parent == Role::Document && !configTaken_ && element.name == "PdfConfig") {
        configTaken_ = true;
        role = Role::Config;
    } else if (parent == Role::Config && !sectionTaken_ && element.name == section_) {
        sectionTaken_ = true;
        role = Role::Section;
        section(element);
    } else if (parent == Role::Section && element.name == item_) {
        role = Role::Item;
        item(element);
    } else if (parent == Role::Item && element.name == "Color") {
        role = Role::Color;
        color(element);
    }
    open_.push_back(role);
}

void SectionReader::close(std::optional<std::string_view>) {
    Role role = open_.back();
    open_.pop_back();
    if (role == Role::Item) itemEnd();
}

}  // namespace tint
