/*
 * Parses a comma-separated filter text of directives, each a level alone or target=level, into a
 * list that decides for each event whether its level and target pass, and finds the most verbose
 * level any directive allows. parse builds the list, enabled picks one directive per target, and
 * max_level scans them all for the global fast check.
 */
#include "ombrelix/util/log_filter.hpp"

#include <algorithm>
#include <cctype>

namespace ombrelix::log {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// What a directive's level text names: a level, "off", or nothing known.
struct LevelText {
    enum class Kind { Level, Off, Unknown };
    Kind kind = Kind::Unknown;
    Level level = Level::Error;  // for Kind::Level
};

// Case-insensitive, compared against level_name's texts: "Warn" gives Level::Warn, while "warning"
// gives Unknown.
LevelText parse_level(std::string_view text) {
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "off") return {LevelText::Kind::Off};
    for (Level l : {Level::Error, Level::Warn, Level::Info, Level::Debug, Level::Trace}) {
        if (lower == level_name(l)) return {LevelText::Kind::Level, l};
    }
    return {};
}

// A target is covered only at a whole path segment: "net" covers "net" and "net::rpc" but not
// "network"; an empty directive target covers every target.
bool covers(std::string_view directive_target, std::string_view target) {
    if (directive_target.empty()) return true;
    if (target.substr(0, directive_target.size()) != directive_target) return false;
    return target.size() == directive_target.size() || target.substr(directive_target.size(), 2) == "::";
}

bool valid_target(std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-';
    });
}

}  // namespace

LogFilter LogFilter::parse(std::string_view text, std::vector<std::string>* notes) {
    LogFilter filter;
    auto note = [&](std::string_view d, std::string_view why) {
        if (notes) notes->push_back("ignoring `" + std::string(d) + "`: " + std::string(why));
    };
    while (!text.empty()) {
        auto comma = text.find(',');
        auto directive = trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // Empty pieces, as in "a,,b" or a trailing comma, are skipped without a note.
        if (directive.empty()) continue;
        auto eq = directive.find('=');
        // Without '=', the whole directive is a level for the empty target, which covers
        // everything.
        auto target = eq == std::string_view::npos ? std::string_view{} : trim(directive.substr(0, eq));
        auto level_text = eq == std::string_view::npos ? directive : trim(directive.substr(eq + 1));
        if (eq != std::string_view::npos && !valid_target(target)) {
            note(directive, "invalid target");
            continue;
        }
        const LevelText level = parse_level(level_text);
        if (level.kind == LevelText::Kind::Unknown) {
            note(directive, "invalid level");
            continue;
        }
        const bool off = level.kind == LevelText::Kind::Off;
        filter.directives_.push_back({std::string(target), off ? std::nullopt : std::optional<Level>(level.level)});
    }
    // Nothing usable (empty text, or every directive invalid) leaves errors only, for every
    // target.
    if (filter.directives_.empty()) filter.directives_.push_back({"", Level::Error});
    return filter;
}

bool LogFilter::enabled(Level level, std::string_view target) const {
    // The most specific directive covering the target decides; among equally specific ones, the last.
    const Directive* chosen = nullptr;
    for (const auto& d : directives_) {
        // The >= lets a later directive of equal length win: "info,debug" enables debug.
        if (covers(d.target, target) && (!chosen || d.target.size() >= chosen->target.size())) chosen = &d;
    }
    // An off directive (no level) disables its targets, and a target no directive covers is
    // disabled too.
    return chosen && chosen->level && level <= *chosen->level;
}

std::optional<Level> LogFilter::max_level() const {
    std::optional<Level> max;
    for (const auto& d : directives_) {
        if (d.level && (!max || *d.level > *max)) max = d.level;
    }
    return max;
}

}  // namespace ombrelix::log
