/*
 * Turns a chain of stack-allocated ValidationPath levels into a list of components only when an
 * entry is added. Reports keep those copies together with their messages and render them as text.
 */
#include "ombrelix/core/validation_report.hpp"

#include <algorithm>

#include "ombrelix/core/debug_formatter.hpp"

namespace ombrelix::core {

std::vector<PathComponent> ValidationPath::components() const {
    std::vector<PathComponent> path;
    // Walks from the innermost level outwards and stops at the root, whose parent_ is null, so the
    // root adds no component. The collected order is reversed afterwards.
    for (const ValidationPath* level = this; level->parent_ != nullptr; level = level->parent_) {
        if (level->is_name_) {
            path.emplace_back(std::string(level->name_));
        } else {
            path.emplace_back(level->index_);
        }
    }
    std::reverse(path.begin(), path.end());
    return path;
}

void ValidationReport::add(const ValidationPath& path, std::string message) {
    // The path is copied into owned components here because its string_views and parent pointers
    // are valid only while the walk's stack frames exist.
    entries_.push_back(Entry{path.components(), std::move(message)});
}

void ValidationReport::append(ValidationReport other) {
    for (auto& entry : other.entries_) entries_.push_back(std::move(entry));
}

std::string path_text(const std::vector<PathComponent>& path) {
    std::string text;
    for (const auto& component : path) {
        if (const auto* name = std::get_if<std::string>(&component)) {
            // A dot goes only before a name that follows something, and an index is appended
            // directly. So ["pair","base",0] gives "pair.base[0]", and [0,"x"] gives "[0].x".
            if (!text.empty()) text += '.';
            text += *name;
        } else {
            text += '[' + std::to_string(std::get<std::size_t>(component)) + ']';
        }
    }
    return text;
}

std::string ValidationReport::text() const {
    std::string text;
    for (const auto& entry : entries_) {
        if (!entry.path.empty()) text += path_text(entry.path) + ": ";
        text += entry.message;
        text += '\n';
    }
    return text;
}

std::string ValidationReport::debug_text() const { return debug_string(*this); }
// The whole report text, line feeds included, becomes the single field of the tuple.
void ValidationReport::write_debug(DebugFormatter& f) const { f.tuple("ValidationReport").field(text()).finish(); }

std::string pattern_mismatch_message(std::string_view pattern) {
    return "does not match pattern /" + std::string(pattern) + "/";
}

}  // namespace ombrelix::core
