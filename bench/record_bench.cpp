// Rows per second of the record layer: a 100,000-row list of 13-field pool rows (addresses, date-times,
// optional texts, integers, doubles) written and read in JSON and in MessagePack; and a 4 MB object of
// 160,000 members read into a free-form JSON value (a record field) and into the generic value.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ombrelix/record/date_time.hpp"
#include "ombrelix/record/forms.hpp"
#include "ombrelix/record/json_reader.hpp"
#include "ombrelix/record/msgpack_reader.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace bench_rows {

namespace record = ombrelix::record;

// A 20-byte value that the two functions below read and write as one fixed-size bytes field.
struct Address {
    std::array<std::uint8_t, 20> bytes{};
};
// These overloads take the same namespace as Address, so they give Address its form when the
// record layer reads or writes a row.
record::Status record_read(record::Reader& r, Address& a) { return record::read_fixed_bytes(r, a.bytes); }
void record_write(record::Writer& w, const Address& a) { record::write_fixed_bytes(w, a.bytes); }

// Thirteen fields that mix fixed bytes, date-times, optional strings, small integers and doubles,
// so each row touches each kind of field.
struct PairPoolRow {
    Address pool_address;
    record::UtcDateTime created_at;
    Address token0_address;
    std::optional<std::string> token0_symbol;
    std::uint8_t token0_decimals = 0;
    Address token1_address;
    std::optional<std::string> token1_symbol;
    std::uint8_t token1_decimals = 0;
    std::uint32_t fee_tier = 0;
    record::UtcDateTime evaluated_at;
    double total_value_locked_usd = 0;
    double volume_usd = 0;
    double fees_usd = 0;
};

// Built once, on first use, and mapping each of the 13 members to its field name. A member left
// off this list would be neither written nor read.
const record::RecordDesc& describe(record::Tag<PairPoolRow>) {
    static const auto desc = record::RecordBuilder<PairPoolRow>("UniswapV3TokenPairPoolsRowData")
                                 .field("pool_address", &PairPoolRow::pool_address)
                                 .field("created_at", &PairPoolRow::created_at)
                                 .field("token0_address", &PairPoolRow::token0_address)
                                 .field("token0_symbol", &PairPoolRow::token0_symbol)
                                 .field("token0_decimals", &PairPoolRow::token0_decimals)
                                 .field("token1_address", &PairPoolRow::token1_address)
                                 .field("token1_symbol", &PairPoolRow::token1_symbol)
                                 .field("token1_decimals", &PairPoolRow::token1_decimals)
                                 .field("fee_tier", &PairPoolRow::fee_tier)
                                 .field("evaluated_at", &PairPoolRow::evaluated_at)
                                 .field("total_value_locked_usd", &PairPoolRow::total_value_locked_usd)
                                 .field("volume_usd", &PairPoolRow::volume_usd)
                                 .field("fees_usd", &PairPoolRow::fees_usd)
                                 .build();
    return desc;
}

constexpr std::size_t kRows = 100000;

// Built once and shared by every benchmark, so building the rows is never timed.
const std::vector<PairPoolRow>& rows() {
    static const std::vector<PairPoolRow> data = [] {
        std::vector<PairPoolRow> v(kRows);
        for (std::size_t i = 0; i < kRows; ++i) {
            PairPoolRow& r = v[i];
            for (std::size_t k = 0; k < 20; ++k) {
                // The three multipliers make the addresses differ per row and from each other. The
                // casts wrap at 256: for i = 1 and k = 0 the first bytes are 7, 11 and 13.
                r.pool_address.bytes[k] = static_cast<std::uint8_t>(i * 7 + k);
                r.token0_address.bytes[k] = static_cast<std::uint8_t>(i * 11 + k);
                r.token1_address.bytes[k] = static_cast<std::uint8_t>(i * 13 + k);
            }
            r.created_at = record::UtcDateTime{1600000000 + static_cast<std::int64_t>(i) * 12, 0};
            // Half a second of nanoseconds, so the date-times carry a fractional part.
            r.evaluated_at = record::UtcDateTime{1700000000 + static_cast<std::int64_t>(i) * 12, 500000000};
            r.token0_symbol = "WETH";
            // One row in three (i = 0, 3, 6 …) leaves token1_symbol empty, so both the present and
            // the absent optional are exercised.
            if (i % 3) r.token1_symbol = "USDC";
            r.token0_decimals = 18;
            r.token1_decimals = 6;
            r.fee_tier = 3000;
            r.total_value_locked_usd = 1234567.891 + static_cast<double>(i);
            // The volume cycles with i mod 17 and is zero for every seventeenth row, which also
            // makes that row's fees zero.
            r.volume_usd = 98765.4321 * static_cast<double>(i % 17);
            r.fees_usd = 0.003 * r.volume_usd;
        }
        return v;
    }();
    return data;
}

// Counts the rows per round and the bytes of the last text or buffer made, so one benchmark
// reports both rows per second and bytes per second.
void done(benchmark::State& state, std::size_t bytes) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void WriteJsonCompact(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Without a layout argument the JSON is compact, unlike the indented text in
        // WriteJsonPretty.
        std::string text = record::to_json(rows()).value();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    done(state, bytes);
}

void WriteJsonPretty(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = record::to_json(rows(), record::JsonLayout::indented()).value();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    done(state, bytes);
}

void ReadJson(benchmark::State& state) {
    // Made once, before the timing. The read is checked for both success and the full row count.
    const std::string text = record::to_json(rows(), record::JsonLayout::indented()).value();
    for (auto _ : state) {
        auto back = record::from_json<std::vector<PairPoolRow>>(text);
        if (!back.ok() || back->size() != kRows) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(back);
    }
    done(state, text.size());
}

void WriteMsgpack(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        // to_msgpack returns the bytes directly, with no status to check.
        record::Bytes out = record::to_msgpack(rows());
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    done(state, bytes);
}

void ReadMsgpack(benchmark::State& state) {
    const record::Bytes bytes = record::to_msgpack(rows());
    for (auto _ : state) {
        auto back = record::from_msgpack<std::vector<PairPoolRow>>(bytes);
        if (!back.ok() || back->size() != kRows) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(back);
    }
    done(state, bytes.size());
}

// {"member_000000": 0, ...}: 160,000 members, about 4 MB of JSON.
constexpr std::size_t kMembers = 160000;

// Each key is zero-padded to six digits, so i = 42 gives "member_000042":, followed by the value
// 42 × 7,919. A comma separates members and a brace follows the last one. The 32-byte buffer holds
// the 16 characters plus the terminator.
const std::string& big_object() {
    static const std::string text = [] {
        std::string t = "{";
        char key[32];
        for (std::size_t i = 0; i < kMembers; ++i) {
            std::snprintf(key, sizeof key, "\"member_%06zu\":", i);
            t += key;
            t += std::to_string(i * 7919);
            t += i + 1 < kMembers ? "," : "}";
        }
        return t;
    }();
    return text;
}

// Counts members, not rows, for the three object benchmarks.
void members_done(benchmark::State& state, std::size_t bytes) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kMembers));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Reads through the form used for a free-form JSON record field, from a text reader. Checking the
// member count ensures no member was dropped.
void ReadJsonObjectAsJsonValue(benchmark::State& state) {
    const std::string& text = big_object();
    for (auto _ : state) {
        record::JsonTextReader r(text);
        record::Value out;
        if (!record::JsonValueForm::read(r, out).ok() || out.map_size() != kMembers) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out);
    }
    members_done(state, text.size());
}

void ReadMsgpackObjectAsJsonValue(benchmark::State& state) {
    // The bytes are made outside the timing by reading the JSON into a generic value and writing
    // it as MessagePack. The same form then reads them through the MessagePack reader.
    const record::Bytes bytes = record::to_msgpack(record::from_json<record::Value>(big_object()).value());
    for (auto _ : state) {
        record::MsgpackReader r(bytes);
        record::Value out;
        if (!record::JsonValueForm::read(r, out).ok() || out.map_size() != kMembers) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out);
    }
    members_done(state, bytes.size());
}

void ReadJsonObjectAsValue(benchmark::State& state) {
    const std::string& text = big_object();
    for (auto _ : state) {
        // Reads the same text as the generic value, for comparison with the record-field form
        // above.
        auto out = record::from_json<record::Value>(text);
        if (!out.ok() || out->map_size() != kMembers) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out);
    }
    members_done(state, text.size());
}

// All eight report milliseconds per round.
BENCHMARK(WriteJsonCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteJsonPretty)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadJson)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteMsgpack)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadMsgpack)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadJsonObjectAsJsonValue)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadMsgpackObjectAsJsonValue)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadJsonObjectAsValue)->Unit(benchmark::kMillisecond);

}  // namespace bench_rows
