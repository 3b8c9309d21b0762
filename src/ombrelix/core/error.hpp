#pragma once
// The engine's general error value: a message and an ordered chain of causes (outermost first).
#include <string>
#include <vector>

namespace ombrelix {

class Error {
public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)) {}
    Error(std::string message, std::vector<std::string> causes)
        : message_(std::move(message)), causes_(std::move(causes)) {}

    // Returns a new error whose message is `outer`, with this error's whole chain as its causes.
    Error context(std::string outer) &&;

    const std::string& message() const { return message_; }
    const std::vector<std::string>& causes() const { return causes_; }
    // The message then every cause, joined by ": ".
    std::string full_chain() const;
    // The innermost message (the message itself when there is no cause).
    const std::string& root_cause() const;
    // The developer form: the message, then a blank line, "Caused by:" and the causes, each on its own
    // indented line (numbered from 0 when there are several).
    std::string debug_text() const;

    friend bool operator==(const Error&, const Error&) = default;

private:
    std::string message_;
    std::vector<std::string> causes_;
};

}  // namespace ombrelix
