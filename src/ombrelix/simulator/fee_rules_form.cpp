// The forms of the two fee models (fee_rules.hpp). Their doubles are the user's and are kept exactly, the
// non-finite ones included: a NaN fee is reported where a negative infinity is skipped.
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/forms.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/fee_rules.hpp"

namespace ombrelix::simulator {

// Record "Constant" with one field, read through ExactF64, so NaN and infinities survive a save
// and load.
const record::RecordDesc& describe(record::Tag<ConstantGasPrice>) {
    static const auto desc = record::RecordBuilder<ConstantGasPrice>("Constant")
                                 .field("gwei", &ConstantGasPrice::gwei, record::with<record::ExactF64>)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<Eip1559GasPrice>) {
    using P = Eip1559GasPrice;
    // Fields are written in this order: base fee, then tip.
    static const auto desc = record::RecordBuilder<P>("Eip1559")
                                 .field("base_fee_gwei", &P::base_fee_gwei, record::with<record::ExactF64>)
                                 .field("priority_tip_gwei", &P::priority_tip_gwei, record::with<record::ExactF64>)
                                 .build();
    return desc;
}

namespace {

const record::EnumDesc& gas_price_desc() {
    // The variant tags wrap the inner record, e.g. {"Constant": {"gwei": 20}}.
    static const auto desc = record::EnumBuilder<GasPriceModel>("GasPriceModel")
                                 .struct_variant<ConstantGasPrice>("Constant")
                                 .struct_variant<Eip1559GasPrice>("Eip1559")
                                 .build();
    return desc;
}

// Adapter used by with<GasPriceForm> so the gas_price field reads and writes through the enum
// description above.
struct GasPriceForm {
    static Result<GasPriceModel, record::ReadError> read(record::Reader& r, record::Tag<GasPriceModel>) {
        return record::read_enum<GasPriceModel>(r, gas_price_desc());
    }
    static void write(record::Writer& w, const GasPriceModel& value) {
        record::write_enum(w, gas_price_desc(), &value);
    }
};

// The arguments of FeeModel.gas and FeeModel.constant, in their order.
struct GasFeeRecord {
    // The field order here matches the describe() order below and the script's argument order.
    std::uint64_t gas_units;
    GasPriceModel gas_price;
    double eth_usd_price;
    core::TokenSymbol fee_token;
};
struct ConstantFeeRecord {
    double amount;
    core::TokenSymbol fee_token;
};

const record::RecordDesc& describe(record::Tag<GasFeeRecord>) {
    using T = GasFeeRecord;
    // gas_units takes its default integer form. The other doubles are exact, as in the gas price
    // records.
    static const auto desc = record::RecordBuilder<T>("GasFee")
                                 .field("gas_units", &T::gas_units)
                                 .field("gas_price", &T::gas_price, record::with<GasPriceForm>)
                                 .field("eth_usd_price", &T::eth_usd_price, record::with<record::ExactF64>)
                                 .field("fee_token", &T::fee_token)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<ConstantFeeRecord>) {
    using T = ConstantFeeRecord;
    static const auto desc = record::RecordBuilder<T>("ConstantFee")
                                 .field("amount", &T::amount, record::with<record::ExactF64>)
                                 .field("fee_token", &T::fee_token)
                                 .build();
    return desc;
}

}  // namespace

void GasFee::write_record(record::Writer& w) const {
    // The constructor takes its arguments in a different order from the record, so both sides
    // reorder explicitly by field.
    record::Codec<GasFeeRecord>::write(w, GasFeeRecord{gas_units_, gas_price_, eth_usd_price_, fee_token_});
}

void ConstantFee::write_record(record::Writer& w) const {
    record::Codec<ConstantFeeRecord>::write(w, ConstantFeeRecord{amount_, fee_token_});
}

Result<std::unique_ptr<FeeModel>, record::ReadError> read_gas_fee(record::Reader& r) {
    // Any read error returns at once through OMBRELIX_TRY, before a GasFee is built.
    GasFeeRecord saved = OMBRELIX_TRY(record::read_new<GasFeeRecord>(r));
    // The arguments are mapped back to the constructor's order: price, token, units, USD price.
    return std::unique_ptr<FeeModel>(
        std::make_unique<GasFee>(saved.gas_price, std::move(saved.fee_token), saved.gas_units, saved.eth_usd_price));
}

Result<std::unique_ptr<FeeModel>, record::ReadError> read_constant_fee(record::Reader& r) {
    // Same pattern as the gas fee: the record is read whole, then converted.
    ConstantFeeRecord saved = OMBRELIX_TRY(record::read_new<ConstantFeeRecord>(r));
    return std::unique_ptr<FeeModel>(std::make_unique<ConstantFee>(std::move(saved.fee_token), saved.amount));
}

}  // namespace ombrelix::simulator
