#pragma once
// The actor parser of the pseudo-protocol "all". Its whitelist starts empty and is extended with the common
// tokens of the observables when the simulator is set up.
#include "ombrelix/fields/field_parser.hpp"
#include "ombrelix/fields/whitelist.hpp"

namespace ombrelix::fields {

class ActorAnyProtocolFieldParser final : public FieldParser {
public:
    static constexpr std::string_view kTypeTag = "ActorAnyProtocolFieldParser";

    ActorAnyProtocolFieldParser() = default;
    explicit ActorAnyProtocolFieldParser(Whitelist whitelist) : whitelist_(std::move(whitelist)) {}

    const Whitelist& whitelist() const noexcept { return whitelist_; }
    Whitelist& whitelist() noexcept { return whitelist_; }

    std::string_view type_tag() const noexcept override { return kTypeTag; }
    // ActorAnyProtocolFieldParser { whitelist: Whitelist([..]) }.
    std::string debug_text() const override;
    std::unique_ptr<FieldParser> clone() const override { return std::make_unique<ActorAnyProtocolFieldParser>(*this); }
    void write_record(record::Writer& w) const override;
    static Result<std::unique_ptr<FieldParser>, record::ReadError> read_record(record::Reader& r);
    Result<DynField, Error> parse(std::string_view metric, const core::ComposedIdentifier& name) const override;
    Result<void, Error> write_metric_text(const Field& field, std::string& out) const override;

private:
    Whitelist whitelist_;
};

}  // namespace ombrelix::fields
