#pragma once
// A broken internal expectation. It never crosses into Python as a crash: the binding layer turns it into
// the module's panic exception at the boundary of the call that raised it.
#include <exception>
#include <string>

namespace ombrelix {

class InternalFault : public std::exception {
public:
    explicit InternalFault(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }
    const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
};

[[noreturn]] inline void panic(std::string text) { throw InternalFault(std::move(text)); }

}  // namespace ombrelix

// Checks an invariant in every build (unlike assert): a failure is an InternalFault, never an abort.
#define OMBRELIX_CHECK(cond, text)            \
    do {                                      \
        if (!(cond)) ::ombrelix::panic(text); \
    } while (false)
