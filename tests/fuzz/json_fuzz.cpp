// JSON texts: into the generic value and a few stored records, then written and read back.
#include <cstdint>
#include <vector>

#include "fuzz_check.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_calls_row_data.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/simulator/wallet_form.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state_form.hpp"

using namespace ombrelix;

namespace {

template <class T>
void read_and_round_trip(std::string_view text) {
    const auto v = record::from_json<T>(text);
    if (!v.ok()) return;
    fuzz::check_json_round_trip(v.value());
    fuzz::check_msgpack_round_trip(v.value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    read_and_round_trip<record::Value>(text);
    read_and_round_trip<std::vector<data::UniswapV3PoolCallsRowData>>(text);
    read_and_round_trip<uniswap_v3::UniswapV3State>(text);
    read_and_round_trip<simulator::Wallet>(text);
    read_and_round_trip<num::Decimal>(text);
    return 0;
}
