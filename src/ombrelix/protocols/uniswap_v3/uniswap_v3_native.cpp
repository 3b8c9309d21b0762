#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"

#include <mutex>
#include <variant>

#include "ombrelix/protocols/uniswap_v3/pool_dispatch.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_error_value.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_observables.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "ombrelix/simulator/uniswap_v3_state_member.hpp"
#include "ombrelix/uniswap_v3/actions/user_or_raw.hpp"

namespace ombrelix::protocols {
namespace {

Result<std::unique_ptr<simulator::Protocol>, record::ReadError> read_protocol(record::Reader& r) {
    UniswapV3 pool = OMBRELIX_TRY(record::read_new<UniswapV3>(r));
    auto protocol = UniswapV3Native::create(std::move(pool));
    if (!protocol.ok()) return err(r.error(protocol.error().message()));
    return std::unique_ptr<simulator::Protocol>(std::move(protocol).value());
}

}  // namespace

Result<std::unique_ptr<UniswapV3Native>, Error> UniswapV3Native::create(UniswapV3 pool) {
    const uniswap_v3::PoolParameters parameters = pool.parameters();
    OMBRELIX_TRY(uniswap_v3::PoolParameters::check(parameters.fee, parameters.tick_spacing).map_error(pool_error));
    return std::unique_ptr<UniswapV3Native>(new UniswapV3Native(std::move(pool), parameters));
}

std::unique_ptr<simulator::Protocol> UniswapV3Native::clone() const {
    return std::unique_ptr<simulator::Protocol>(new UniswapV3Native(*this));
}

void UniswapV3Native::write_record(record::Writer& w) const { record_write(w, pool_); }

std::unique_ptr<simulator::ProtocolState> UniswapV3Native::new_state() const {
    return simulator::make_protocol_state(pool_.initial_state);
}

Result<simulator::TxRequest, Error> UniswapV3Native::build_tx_payload(core::SharedStr source,
                                                                      const core::EthAddr& sender,
                                                                      const record::Value& args) const {
    auto action = record::from_value<uniswap_v3::UserOrRaw>(args, record::ValueFlavor::json_value());
    if (!action.ok()) return err(Error(action.error().text()));
    auto payload = std::visit([](auto&& a) { return simulator::make_payload(std::move(a)); },
                              static_cast<uniswap_v3::UserOrRaw::variant&&>(std::move(action).value()));
    return simulator::TxRequest{pool_.id, std::move(source), sender, 0.0, std::move(payload)};
}

Result<void, Error> UniswapV3Native::execute_tx(const simulator::SimulationTime& time, std::uint64_t block,
                                                simulator::SharedStateCtx& ctx, simulator::TxRequest&& request) const {
    return execute_pool_transaction(pool_, parameters_, time, block, ctx, std::move(request));
}

Result<std::optional<fields::ObservableRegistration>, Error> UniswapV3Native::registration() const {
    return std::optional(pool_registration(pool_));
}

Result<fields::ObservableDescription, Error> UniswapV3Native::describe(
    const fields::SimulatorRegistry& registry) const {
    return simulator::standard_protocol_description(pool_.id, registry);
}

Result<simulator::ObservedValues, Error> UniswapV3Native::observe(
    std::optional<std::span<const fields::SimulationField>> requested, const simulator::SimulationTime& time,
    std::uint64_t block, const simulator::SharedStateRef& shared) const {
    return observe_pool(pool_, requested, time, block, shared);
}

void register_uniswap_v3_protocol_type() {
    static std::once_flag once;
    std::call_once(once, [] { simulator::register_protocol_type(UniswapV3Native::kTypeTag, &read_protocol); });
}

}  // namespace ombrelix::protocols
