#pragma once
// The engine's general error value: a message and an ordered chain of causes (outermost first). An error
// made from a component's own error value keeps that value, so that a caller further up can take it back
// by its type (`source<T>()`), whatever context was added on the way.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ombrelix {

class Error {
public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)) {}
    Error(std::string message, std::vector<std::string> causes)
        : message_(std::move(message)), causes_(std::move(causes)) {}

    // An error whose message is `message` (and causes `causes`), holding `value` for source<T>().
    template <class T>
    static Error from_source(T value, std::string message, std::vector<std::string> causes = {}) {
        Error e(std::move(message), std::move(causes));
        e.source_ = std::make_shared<const T>(std::move(value));
        e.source_type_ = &source_type_key<T>;
        return e;
    }

    // Returns a new error whose message is `outer`, with this error's whole chain as its causes (and its
    // source value).
    Error context(std::string outer) &&;

    // The value this error was made from, when it is a T.
    template <class T>
    const T* source() const noexcept {
        return source_type_ == &source_type_key<T> ? static_cast<const T*>(source_.get()) : nullptr;
    }

    const std::string& message() const { return message_; }
    const std::vector<std::string>& causes() const { return causes_; }
    // The message then every cause, joined by ": ".
    std::string full_chain() const;
    // The innermost message (the message itself when there is no cause).
    const std::string& root_cause() const;
    // The developer form: the message, then a blank line, "Caused by:" and the causes, each on its own
    // indented line (numbered from 0 when there are several).
    std::string debug_text() const;

    // By texts: the source value is not compared.
    friend bool operator==(const Error& a, const Error& b) {
        return a.message_ == b.message_ && a.causes_ == b.causes_;
    }

private:
    template <class T>
    static constexpr char source_type_key = 0;

    std::string message_;
    std::vector<std::string> causes_;
    std::shared_ptr<const void> source_;
    const void* source_type_ = nullptr;
};

}  // namespace ombrelix
