/*
 * Parses the known-tokens CSV text into a map keyed by symbol and answers token and pool lookups
 * from one process-wide copy of it. for_each_table_row hands each row's fields and line number to
 * a lambda, which builds the row with read_token_row and then decides whether to keep it. Every
 * query first goes through known_token_table, so a failed load comes back as the same error from
 * each query. Lookups by symbol hash into the map, while lookups by address and pool matching scan
 * or look up rows as each method needs.
 */
#include "ombrelix/data/tables/known_tokens_table.hpp"

#include <vector>

#include "ombrelix/data/address_parse_error.hpp"
#include "ombrelix/data/embedded_texts.hpp"
#include "ombrelix/data/tables/csv_line.hpp"
#include "ombrelix/data/tables/table_fields.hpp"

namespace ombrelix::data {

// The arguments are positional and name and symbol are both strings, so swapping either these
// arguments or TokenInfo's members would compile and silently exchange the two texts.
TokenInfo KnownTokenRow::to_token_info() const {
    return TokenInfo{address, std::string(name), std::string(symbol), decimals, verified};
}

namespace {

// The column count handed to for_each_table_row for each row of this table.
constexpr std::size_t kColumns = 5;

// Only the bytes 'A' to 'Z' change, and all other bytes, non-ASCII included, are copied as they
// are; for example "TRUE" becomes "true".
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Prefixes the file name and line, giving for example "known_tokens.csv:4: empty symbol".
Error row_fault(std::size_t line, const std::string& rest) {
    return Error("known_tokens.csv:" + std::to_string(line) + ": " + rest);
}

// Indexes fields 0 to 4 directly, so it relies on the caller passing exactly kColumns fields. The
// symbol and name stay views into the loaded text. An empty name is accepted, but an empty symbol
// is not.
Result<KnownTokenRow, Error> read_token_row(const std::vector<std::string_view>& fields, std::size_t line) {
    KnownTokenRow row;
    row.symbol = fields[0];
    if (row.symbol.empty()) return err(row_fault(line, "empty symbol"));
    auto address = parse_hex_address(fields[1]);
    if (!address.ok())
        return err(row_fault(line, "invalid address '" + std::string(fields[1]) + "': " + address.error().text()));
    row.address = *address;
    row.name = fields[2];
    // The value must fit in uint8, so "256" fails here.
    auto decimals = parse_table_integer<std::uint8_t>(fields[3]);
    if (!decimals.ok())
        return err(row_fault(line, "invalid decimals '" + std::string(fields[3]) + "': " + decimals.error().detail));
    row.decimals = *decimals;
    // Accepts "true" or "false" in any ASCII case (for example "True" or "FALSE"); an empty field
    // or anything else fails.
    const std::string verified = ascii_lower(fields[4]);
    if (verified != "true" && verified != "false")
        return err(
            row_fault(line, "invalid verified value '" + std::string(fields[4]) + "', expected 'true' or 'false'"));
    row.verified = verified == "true";
    return row;
}

}  // namespace

Result<KnownTokenTable, Error> load_known_tokens_csv(std::string_view text) {
    KnownTokenTable table;
    auto add_row = [&](const std::vector<std::string_view>& fields, std::size_t line) -> Result<void, Error> {
        KnownTokenRow row = OMBRELIX_TRY(read_token_row(fields, line));
        auto [held, inserted] = table.try_emplace(row.symbol, row);
        // The error fires only when both the kept row and the new row are verified; in every other
        // case the map keeps the first row unchanged.
        if (!inserted && held->second.verified && row.verified)
            return err(row_fault(line, "duplicate verified symbol '" + std::string(row.symbol) +
                                           "' (first at address " + held->second.address.lower_hex() +
                                           ", duplicate at " + row.address.lower_hex() + ")"));
        return {};
    };
    // The first row error stops the load and is returned unchanged.
    OMBRELIX_TRY(for_each_table_row(text, "known_tokens.csv", kColumns, add_row));
    return table;
}

// The function-local static is initialised once, on the first call, and keeps its result (table or
// error) for the rest of the process. The returned pointer is therefore valid for as long as the
// process runs.
Result<const KnownTokenTable*, Error> known_token_table() {
    static const Result<KnownTokenTable, Error> table = load_known_tokens_csv(known_tokens_csv());
    if (!table.ok()) return err(table.error());
    return &table.value();
}

Result<std::optional<TokenInfo>, Error> token_info_by_symbol(std::string_view symbol) {
    const KnownTokenTable* table = OMBRELIX_TRY(known_token_table());
    // The match is by exact bytes, so "usdc" does not find "USDC".
    auto it = table->find(symbol);
    if (it == table->end()) return std::optional<TokenInfo>{};
    return std::optional<TokenInfo>{it->second.to_token_info()};
}

Result<std::optional<TokenInfo>, Error> token_info_by_address(const core::EthAddr& address) {
    const KnownTokenTable* table = OMBRELIX_TRY(known_token_table());
    // This is a linear scan in unordered_map iteration order, so if two symbols share one address,
    // which of them is returned is not defined.
    for (const auto& [symbol, row] : *table)
        if (row.address == address) return std::optional<TokenInfo>{row.to_token_info()};
    return std::optional<TokenInfo>{};
}

Result<std::vector<TokenInfo>, Error> all_token_infos() {
    const KnownTokenTable* table = OMBRELIX_TRY(known_token_table());
    std::vector<TokenInfo> out;
    out.reserve(table->size());
    for (const auto& [symbol, row] : *table) out.push_back(row.to_token_info());
    return out;
}

namespace {

// The size check runs first, so texts of different lengths are rejected without making either
// lowered copy.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

// Whether one requested token matches one side (address and optional symbol) of a pool.
bool side_matches(const KnownTokenTable& table, const TokenDescriptor& token, const core::EthAddr& side,
                  const std::optional<std::string_view>& side_symbol) {
    // An address descriptor compares bytes only and ignores the pool's symbol for that side.
    if (const auto* address = token.address()) return *address == side;
    // Here the descriptor holds the other variant alternative, so symbol() is not null.
    const std::string_view symbol = token.symbol()->text();
    // A symbol the table knows matches only through the table's address. A pool side whose own
    // symbol equals that text, but whose address differs, does not match.
    if (auto known = table.find(symbol); known != table.end()) return known->second.address == side;
    // An unknown symbol falls back to the pool row's own symbol, and a side with no symbol never
    // matches it.
    return side_symbol && equal_ignoring_ascii_case(*side_symbol, symbol);
}

}  // namespace

Result<bool, Error> pool_matches_tokens(const EmbeddedPoolRow& pool, const TokenDescriptor& first,
                                        const std::optional<TokenDescriptor>& second) {
    const KnownTokenTable* table = OMBRELIX_TRY(known_token_table());
    const bool first0 = side_matches(*table, first, pool.token0, pool.token0_symbol);
    const bool first1 = side_matches(*table, first, pool.token1, pool.token1_symbol);
    // With a single token, matching either side is enough.
    if (!second) return first0 || first1;
    const bool second0 = side_matches(*table, *second, pool.token0, pool.token0_symbol);
    const bool second1 = side_matches(*table, *second, pool.token1, pool.token1_symbol);
    // The two tokens must land on opposite sides. For example, if first matches only token1 and
    // second matches only token0, the result is true; if both match only token0, it is false.
    return (first0 && second1) || (first1 && second0);
}

}  // namespace ombrelix::data
