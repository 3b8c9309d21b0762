#pragma once
// The protocol-specific action of a transaction request, held behind this interface: the engine never knows
// its type. Code that knows a payload type reaches it in one way, `payload.get_if<P>()` (the P itself, or
// nullptr when the payload holds another type), and reads or changes it where it lies; TxRequest::payload_as
// takes a whole request apart into a TypedTxRequest<P>. A payload type P joins through PayloadOf<P>, which
// needs P's record form, P::debug_text() and type_tag_of<P>.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/record/value_writer.hpp"
#include "ombrelix/simulator/type_tag.hpp"

namespace ombrelix::simulator {

class TxRequestPayload {
public:
    virtual ~TxRequestPayload() = default;

    virtual std::unique_ptr<TxRequestPayload> clone() const = 0;
    virtual std::string debug_text() const = 0;
    // The payload's own form (what the tagged form holds under the tag).
    virtual void write_record(record::Writer& w) const = 0;
    // The payload as a JSON value; null when it cannot be written as one.
    virtual record::Value json_value() const = 0;
    virtual std::string_view type_tag() const = 0;

    // The payload as a P, or nullptr when it holds another type.
    template <class P>
    const P* get_if() const;
    template <class P>
    P* get_if();
};

template <class P>
class PayloadOf final : public TxRequestPayload {
public:
    explicit PayloadOf(P value) : value_(std::move(value)) {}

    const P& value() const& noexcept { return value_; }
    P& value() & noexcept { return value_; }
    P&& value() && noexcept { return std::move(value_); }

    std::unique_ptr<TxRequestPayload> clone() const override { return std::make_unique<PayloadOf>(value_); }
    std::string debug_text() const override { return value_.debug_text(); }
    void write_record(record::Writer& w) const override { record::Codec<P>::write(w, value_); }
    record::Value json_value() const override {
        record::ValueWriter w(record::ValueLayout{.json_value = true});
        record::Codec<P>::write(w, value_);
        if (w.failure()) return record::Value();
        return w.take();
    }
    std::string_view type_tag() const override { return type_tag_of<P>; }

private:
    P value_;
};

template <class P>
const P* TxRequestPayload::get_if() const {
    const auto* typed = dynamic_cast<const PayloadOf<P>*>(this);
    return typed ? &typed->value() : nullptr;
}

template <class P>
P* TxRequestPayload::get_if() {
    auto* typed = dynamic_cast<PayloadOf<P>*>(this);
    return typed ? &typed->value() : nullptr;
}

template <class P>
std::unique_ptr<TxRequestPayload> make_payload(P value) {
    return std::make_unique<PayloadOf<P>>(std::move(value));
}

}  // namespace ombrelix::simulator
