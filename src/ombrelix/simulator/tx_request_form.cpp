/*
 * Describes the stored forms of a request and of the legacy mem pool. Each description is a
 * function-local static, built on the first call and returned by every later call.
 */
#include "ombrelix/simulator/tx_request_form.hpp"

#include "ombrelix/record/forms.hpp"
#include "ombrelix/simulator/open_families.hpp"

namespace ombrelix::simulator {

const record::RecordDesc& describe(record::Tag<TxRequest>) {
    using T = TxRequest;
    // Only order and payload have their own forms: order goes through record::NullAsNaN and
    // payload through TaggedPayload. Protocol, source and sender use their types' own forms.
    static const auto desc = record::RecordBuilder<T>("TxRequest")
                                 .field("protocol", &T::protocol)
                                 .field("source", &T::source)
                                 .field("sender", &T::sender)
                                 .field("order", &T::order, record::with<record::NullAsNaN>)
                                 .field("payload", &T::payload, record::with<TaggedPayload>)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<LegacySimulatorMemPool>) {
    // The legacy mem pool is stored as a record with one field, tx.
    static const auto desc = record::RecordBuilder<LegacySimulatorMemPool>("LegacySimulatorMemPool")
                                 .field("tx", &LegacySimulatorMemPool::tx)
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
