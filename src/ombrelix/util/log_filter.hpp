#pragma once
// The level filter of the log output: comma-separated directives `[target=]level`. A bare level applies to
// every target; a directive with a target applies to that target and its children ("a::b" covers "a::b::c");
// the most specific directive wins.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/util/log.hpp"

namespace ombrelix::log {

class LogFilter {
public:
    // Reads the directives; each invalid one is skipped and described in `notes` ("ignoring `x`: ...").
    // With no valid directive, only errors get through.
    static LogFilter parse(std::string_view text, std::vector<std::string>* notes = nullptr);

    bool enabled(Level level, std::string_view target) const;
    // The most verbose level any directive lets through, or none (everything off).
    std::optional<Level> max_level() const;

private:
    struct Directive {
        std::string target;          // empty: every target
        std::optional<Level> level;  // none: off
    };
    std::vector<Directive> directives_;  // in the order given
};

}  // namespace ombrelix::log
