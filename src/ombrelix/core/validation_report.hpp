#pragma once
// The explanation of a failed validation: path-and-message entries in the order the checks failed,
// shown one line per entry ("pair.base[0]: does not match pattern /^[^/]+$/").
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ombrelix::core {

class DebugFormatter;

// A record field (a name) or a position (an index; newtype records add index 0).
using PathComponent = std::variant<std::string, std::size_t>;

// The path of the value being checked, built on the stack while a record is walked. Each level points to
// its enclosing level, so nothing is allocated unless a check fails and the path is written out.
class ValidationPath {
public:
    // The path of the outermost value (no component).
    ValidationPath() = default;

    ValidationPath field(std::string_view name) const { return ValidationPath(this, name); }
    ValidationPath index(std::size_t position) const { return ValidationPath(this, position); }

    // The components from the outermost inwards.
    std::vector<PathComponent> components() const;

private:
    ValidationPath(const ValidationPath* parent, std::string_view name)
        : parent_(parent), name_(name), is_name_(true) {}
    ValidationPath(const ValidationPath* parent, std::size_t position) : parent_(parent), index_(position) {}

    const ValidationPath* parent_ = nullptr;
    std::string_view name_;
    std::size_t index_ = 0;
    bool is_name_ = false;
};

class ValidationReport {
public:
    struct Entry {
        std::vector<PathComponent> path;
        std::string message;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    void add(const ValidationPath& path, std::string message);
    void append(ValidationReport other);

    bool empty() const noexcept { return entries_.empty(); }
    const std::vector<Entry>& entries() const noexcept { return entries_; }

    // One line per entry: the path, ": ", the message and a line feed (the message alone for an empty path).
    std::string text() const;
    // ValidationReport("...text..."), the text in its debug form.
    std::string debug_text() const;
    void write_debug(DebugFormatter& f) const;

    friend bool operator==(const ValidationReport&, const ValidationReport&) = default;

private:
    std::vector<Entry> entries_;
};

// The path as written in a report: names joined by ".", indices as "[i]" (for example pair.base[0]).
std::string path_text(const std::vector<PathComponent>& path);

// The message of a failed pattern check: "does not match pattern /" + pattern + "/".
std::string pattern_mismatch_message(std::string_view pattern);

}  // namespace ombrelix::core
