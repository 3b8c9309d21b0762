/*
 * Writes the punctuation and layout of debug texts: a DebugFormatter method writes a compound's
 * name or opening bracket and returns a Compound, whose items each go between begin_item and
 * end_item, which raise and lower the depth so line_break indents the item, and finish writes the
 * closing part.
 */
#include "ombrelix/core/debug_formatter.hpp"

namespace ombrelix::core {

void DebugFormatter::write(DebugRaw raw) {
    if (!multi_line()) {
        out_ += raw.text;
        return;
    }
    // Each later line goes through line_break and so is indented at the current depth; an empty
    // line gets only the newline: "a\n\nb" at depth 1 gives "a\n\n    b".
    for (std::size_t start = 0;;) {
        const std::size_t end = raw.text.find('\n', start);
        out_ += raw.text.substr(start, end - start);
        if (end == std::string_view::npos) return;
        start = end + 1;
        const bool blank = start == raw.text.size() || raw.text[start] == '\n';
        if (blank) {
            out_ += '\n';  // no trailing spaces on an empty line
        } else {
            line_break();
        }
    }
}

DebugFormatter::Compound DebugFormatter::tuple(std::string_view name) {
    out_ += name;
    return Compound(*this, Compound::Kind::tuple);
}

DebugFormatter::Compound DebugFormatter::record(std::string_view name) {
    out_ += name;
    return Compound(*this, Compound::Kind::record);
}

DebugFormatter::Compound DebugFormatter::list() {
    out_ += '[';
    return Compound(*this, Compound::Kind::list);
}

DebugFormatter::Compound DebugFormatter::map() {
    out_ += '{';
    return Compound(*this, Compound::Kind::map);
}

void DebugFormatter::line_break() {
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth_) * 4, ' ');
}

void DebugFormatter::Compound::begin_item() {
    const bool first = !any_;
    any_ = true;
    if (first) {
        // The opening '(' or " { " waits for the first item, so a tuple or record without fields
        // stays its bare name.
        if (kind_ == Kind::tuple) f_.out_ += '(';
        if (kind_ == Kind::record) f_.out_ += f_.multi_line() ? " {" : " { ";
    } else if (!f_.multi_line()) {
        f_.out_ += ", ";
    }
    if (f_.multi_line()) {
        ++f_.depth_;
        f_.line_break();
    }
}

void DebugFormatter::Compound::end_item() {
    if (!f_.multi_line()) return;
    // In the multi-line form every item, the last included, is followed by a comma; the depth
    // returns to the opener's so the closing line is not indented further.
    f_.out_ += ',';
    --f_.depth_;
}

void DebugFormatter::Compound::finish() {
    // Lists and maps always close, so an empty one reads [] or {} on one line in either layout.
    if (kind_ == Kind::list || kind_ == Kind::map) {
        if (any_ && f_.multi_line()) f_.line_break();
        f_.out_ += kind_ == Kind::list ? ']' : '}';
        return;
    }
    if (!any_) return;  // a tuple or record without fields is its name alone
    if (f_.multi_line()) {
        f_.line_break();
        f_.out_ += kind_ == Kind::tuple ? ")" : "}";
    } else {
        f_.out_ += kind_ == Kind::tuple ? ")" : " }";
    }
}

}  // namespace ombrelix::core
