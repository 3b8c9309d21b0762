// JSON texts: into the generic value and a few stored records, then written and read back.
#include <cstdint>
#include <vector>

#include "fuzz_check.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_calls_row_data.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/simulator/wallet_form.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state_form.hpp"

using namespace ombrelix;

// libFuzzer calls this once per input; it must return 0, because other return values are reserved
// by libFuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    // The same text is read as each of five unrelated types in turn, so one input exercises every
    // reader. Each result goes to check_round_trips whether the read succeeded or not.
    fuzz::check_round_trips(record::from_json<record::Value>(text));
    fuzz::check_round_trips(record::from_json<std::vector<data::UniswapV3PoolCallsRowData>>(text));
    fuzz::check_round_trips(record::from_json<uniswap_v3::UniswapV3State>(text));
    fuzz::check_round_trips(record::from_json<simulator::Wallet>(text));
    fuzz::check_round_trips(record::from_json<num::Decimal>(text));
    return 0;
}
