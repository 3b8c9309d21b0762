/*
 * Implements Error's chain operations: wrapping an error under an outer message, and rendering the
 * chain on one line, as indented developer text, or as its innermost message.
 */
#include "ombrelix/base/error.hpp"

namespace ombrelix {

Error Error::context(std::string outer) && {
    std::vector<std::string> chain;
    chain.reserve(causes_.size() + 1);
    chain.push_back(std::move(message_));
    for (auto& c : causes_) chain.push_back(std::move(c));
    // Example: "b" with causes ["c"], wrapped by "a", gives message "a" and causes ["b", "c"].
    Error wrapped(std::move(outer), std::move(chain));
    // The source value and its type key move across too, so source<T>() still finds the value
    // after wrapping.
    wrapped.source_ = std::move(source_);
    wrapped.source_type_ = source_type_;
    return wrapped;
}

std::string Error::full_chain() const {
    std::string out = message_;
    for (const auto& c : causes_) {
        out += ": ";
        out += c;
    }
    return out;
}

std::string Error::debug_text() const {
    std::string out = message_;
    if (causes_.empty()) return out;
    out += "\n\nCaused by:";
    for (std::size_t i = 0; i < causes_.size(); ++i) {
        out += "\n    ";
        // A single cause is shown without a number.
        if (causes_.size() > 1) out += std::to_string(i) + ": ";
        out += causes_[i];
    }
    return out;
}

const std::string& Error::root_cause() const { return causes_.empty() ? message_ : causes_.back(); }

}  // namespace ombrelix
