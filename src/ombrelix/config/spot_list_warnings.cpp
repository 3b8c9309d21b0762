/*
 * Turns what each spot entry's reading passed over into user warnings under one target.
 * warn_spot_readings walks the list in order. A historical entry with unused keys gets one warning
 * naming them all, and a gbm or ou entry gets one naming the left-out parameters that make it
 * degenerate. Wgn and custom entries get none. Each text begins with the entry's place in the list
 * and its pair.
 */
#include "ombrelix/config/spot_list_warnings.hpp"

#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>

#include "ombrelix/util/user_warning.hpp"

namespace ombrelix::config {
namespace {

constexpr const char* kTarget = "simulator_config::spot";

// The parameters whose 0 makes a process flat or degenerate: a start at 0, no noise, and an
// Ornstein-Uhlenbeck mean of 0, which is both its level and its rate of reversion. A gbm without `mu` is
// an ordinary driftless process.
constexpr std::array<std::string_view, 2> kGbmDegenerate = {"s0", "vol"};
constexpr std::array<std::string_view, 3> kOuDegenerate = {"s0", "mean", "vol"};

// For list "spot.spot_list" and index 2, this gives "spot.spot_list[2] (<pair>)", the pair shown
// by its text.
std::string entry_text(std::string_view list, std::size_t index, const Spot& entry) {
    return fmt::format("{}[{}] ({})", list, index, entry.name().text());
}

// Builds one comma-joined list in which a key that names a failed kind is followed by that kind's
// message in parentheses, so a single warning covers the whole entry.
void warn_unread_keys(const std::string& entry, const std::vector<SpotEntryReading::UnreadKey>& unread) {
    std::string keys;
    for (const SpotEntryReading::UnreadKey& key : unread) {
        if (!keys.empty()) keys += ", ";
        keys += fmt::format("`{}`", key.key);
        if (!key.why.empty()) keys += fmt::format(" (which does not read: {})", key.why);
    }
    util::warn_user(kTarget, fmt::format("{} is read as a historical entry, priced from the pair's recorded rates "
                                         "through the data service; it ignores {}",
                                         entry, keys));
}

template <std::size_t N>
void warn_taken_as_zero(const std::string& entry, std::string_view kind, const std::vector<std::string>& absent,
                        const std::array<std::string_view, N>& degenerate) {
    // Keeps absent's order but only the degenerate names; count picks the separator and "it" or
    // "them". For example, an ou missing s0 and vol gives "<entry>: ou without `s0`, `vol` takes
    // them as 0", while a gbm missing only mu leaves count at 0 and issues nothing.
    std::string zero;
    std::size_t count = 0;
    for (const std::string& parameter : absent) {
        if (std::find(degenerate.begin(), degenerate.end(), parameter) == degenerate.end()) continue;
        zero += fmt::format("{}`{}`", count++ == 0 ? "" : ", ", parameter);
    }
    if (count == 0) return;
    util::warn_user(kTarget,
                    fmt::format("{}: {} without {} takes {} as 0", entry, kind, zero, count == 1 ? "it" : "them"));
}

}  // namespace

void warn_spot_readings(const std::vector<Spot>& entries, std::string_view list) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Spot& entry = entries[i];
        const SpotEntryReading& reading = entry.reading;
        // An entry holds one kind and its reading is filled only for that kind, so at most one of
        // these three tests applies to it.
        if (std::holds_alternative<HistoricalSpotEntry>(entry) && !reading.unread_keys.empty())
            warn_unread_keys(entry_text(list, i, entry), reading.unread_keys);
        if (std::holds_alternative<GbmSpot>(entry))
            warn_taken_as_zero(entry_text(list, i, entry), "gbm", reading.absent_parameters, kGbmDegenerate);
        if (std::holds_alternative<OuSpot>(entry))
            warn_taken_as_zero(entry_text(list, i, entry), "ou", reading.absent_parameters, kOuDegenerate);
    }
}

}  // namespace ombrelix::config
