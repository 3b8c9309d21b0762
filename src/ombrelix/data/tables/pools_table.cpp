/*
 * Parses the pools CSV text into a map keyed by pool address and keeps one process-wide copy
 * loaded on first use. for_each_table_row passes each row's fields and line to read_pool_row.
 * read_pool_row reads every needed column through PoolRowReader, which runs the right parser and,
 * on failure, builds a message naming the line, the column's label and the raw field text. Symbols
 * and other views in each row point into the loaded text.
 */
#include "ombrelix/data/tables/pools_table.hpp"

#include <string>
#include <vector>

#include "ombrelix/data/address_parse_error.hpp"
#include "ombrelix/data/embedded_texts.hpp"
#include "ombrelix/data/tables/csv_line.hpp"

namespace ombrelix::data {

namespace {

// Every row must have 18 fields. Only the columns named in Column are read, so columns 9 to 14 are
// ignored.
constexpr std::size_t kColumns = 18;

enum Column : std::size_t {
    kPool = 0,
    kToken0 = 1,
    kToken0Symbol = 2,
    kToken0Decimals = 3,
    kToken1 = 4,
    kToken1Symbol = 5,
    kToken1Decimals = 6,
    kFee = 7,
    kTickSpacing = 8,
    kTvlUsd = 15,
    kBlockNumber = 16,
    kDate = 17,
};

// Reads the fields of one row line, naming the line and the column in its failures.
class PoolRowReader {
public:
    PoolRowReader(const std::vector<std::string_view>& fields, std::size_t line) : fields_(fields), line_(line) {}

    // Deduces the value type from the parser's Result. The parser's error type must be one that
    // reason_text accepts (DataFormatError or AddressParseError), or the call does not compile.
    template <class Parse>
    auto field(std::size_t column, std::string_view name, Parse parse)
        -> Result<typename decltype(parse(std::string_view{}))::value_type, Error> {
        auto parsed = parse(fields_[column]);
        if (!parsed.ok()) return err(fault(column, name, reason_text(parsed.error())));
        return std::move(parsed).value();
    }

    Result<core::EthAddr, Error> address(std::size_t column, std::string_view name) {
        return field(column, name, parse_hex_address);
    }

    // An empty field becomes no symbol rather than an empty string.
    std::optional<std::string_view> symbol(std::size_t column) const {
        if (fields_[column].empty()) return std::nullopt;
        return fields_[column];
    }

private:
    // The overload matching the parser's error type supplies the reason text.
    static std::string reason_text(const DataFormatError& e) { return e.detail; }
    static std::string reason_text(const AddressParseError& e) { return e.text(); }

    // For example "uniswap_v3_pools.csv:4: invalid token0_decimals '300': number too large to fit
    // in target type".
    Error fault(std::size_t column, std::string_view name, const std::string& reason) const {
        return Error("uniswap_v3_pools.csv:" + std::to_string(line_) + ": invalid " + std::string(name) + " '" +
                     std::string(fields_[column]) + "': " + reason);
    }

    // This is a reference to the caller's vector, so a reader must not outlive the fields it was
    // built on.
    const std::vector<std::string_view>& fields_;
    std::size_t line_;
};

// Columns are checked in this order, and the first failure is the one reported. For example, a row
// with a bad token1 address and a bad fee reports only token1. Both addresses are read before the
// symbols, even though the symbols sit between them in the file.
Result<EmbeddedPoolRow, Error> read_pool_row(const std::vector<std::string_view>& fields, std::size_t line) {
    PoolRowReader r(fields, line);
    EmbeddedPoolRow row;
    row.pool = OMBRELIX_TRY(r.address(kPool, "pool address"));
    row.token0 = OMBRELIX_TRY(r.address(kToken0, "token0 address"));
    row.token1 = OMBRELIX_TRY(r.address(kToken1, "token1 address"));
    row.token0_symbol = r.symbol(kToken0Symbol);
    row.token1_symbol = r.symbol(kToken1Symbol);
    row.token0_decimals = OMBRELIX_TRY(r.field(kToken0Decimals, "token0_decimals", parse_table_integer<std::uint8_t>));
    row.token1_decimals = OMBRELIX_TRY(r.field(kToken1Decimals, "token1_decimals", parse_table_integer<std::uint8_t>));
    row.fee = OMBRELIX_TRY(r.field(kFee, "fee", parse_table_integer<std::uint32_t>));
    row.tick_spacing = OMBRELIX_TRY(r.field(kTickSpacing, "tick_spacing", parse_table_integer<std::int64_t>));
    row.tvl_usd = OMBRELIX_TRY(r.field(kTvlUsd, "tvl_usd", parse_table_float));
    row.block_number = OMBRELIX_TRY(r.field(kBlockNumber, "block_number", parse_table_integer<std::uint64_t>));
    row.date = OMBRELIX_TRY(r.field(kDate, "date", parse_table_date));
    return row;
}

}  // namespace

// The map holds views into `text`, so the text must outlive the table.
Result<PoolTable, Error> load_uniswap_v3_pools_csv(std::string_view text) {
    PoolTable table;
    auto add_row = [&](const std::vector<std::string_view>& fields, std::size_t line) -> Result<void, Error> {
        EmbeddedPoolRow row = OMBRELIX_TRY(read_pool_row(fields, line));
        table.insert_or_assign(row.pool, row);
        return {};
    };
    // The first row error stops the load and is returned unchanged.
    OMBRELIX_TRY(for_each_table_row(text, "uniswap_v3_pools.csv", kColumns, add_row));
    return table;
}

Result<const PoolTable*, Error> uniswap_v3_pool_table() {
    // This is initialised once, on the first call. The result, whether table or error, is kept for
    // the process, and the returned pointer stays valid for the process too.
    static const Result<PoolTable, Error> table = load_uniswap_v3_pools_csv(uniswap_v3_pools_csv());
    if (!table.ok()) return err(table.error());
    return &table.value();
}

}  // namespace ombrelix::data
