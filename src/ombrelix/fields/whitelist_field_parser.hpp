#pragma once
// The field parsers whose only state is a token whitelist, one class for the four of them: a Uniswap V3
// pool's metrics (`UniswapV3Parser`) and an actor's metrics on the pool (`ActorUniswapV3Parser`), both over
// the pool's two tokens; the pseudo-protocol "common" (`CommonFieldParser`) and the actor parser of "all"
// (`ActorAnyProtocolFieldParser`), whose whitelists start empty and are extended with the common tokens of
// the observables when the simulator is set up. They differ only in the field type F they produce, which
// gives the parser's type tag (`F::kParserTag`, its name in stored forms and debug texts), reads a metric text
// (`F::parse_metric`) and writes it again (`f.write_metric`). The stored form, the record {whitelist} named
// after the tag, is in parser_form.cpp, which instantiates the four parsers.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ombrelix/fields/actor_any_protocol_field.hpp"
#include "ombrelix/fields/actor_uniswap_v3_field.hpp"
#include "ombrelix/fields/common_field.hpp"
#include "ombrelix/fields/field_parser.hpp"
#include "ombrelix/fields/uniswap_v3_field.hpp"
#include "ombrelix/fields/whitelist.hpp"

namespace ombrelix::fields {

template <class F>
class WhitelistFieldParser final : public FieldParser {
public:
    static constexpr std::string_view kTypeTag = F::kParserTag;

    WhitelistFieldParser() = default;
    explicit WhitelistFieldParser(Whitelist whitelist) : whitelist_(std::move(whitelist)) {}

    const Whitelist& whitelist() const noexcept { return whitelist_; }
    Whitelist& whitelist() noexcept { return whitelist_; }

    std::string_view type_tag() const noexcept override { return kTypeTag; }
    // <tag> { whitelist: Whitelist([..]) }.
    std::string debug_text() const override {
        return std::string(kTypeTag) + " { whitelist: " + whitelist_.debug_text() + " }";
    }
    std::unique_ptr<FieldParser> clone() const override { return std::make_unique<WhitelistFieldParser>(*this); }
    void write_record(record::Writer& w) const override;
    static Result<std::unique_ptr<FieldParser>, record::ReadError> read_record(record::Reader& r);

    Result<DynField, Error> parse(std::string_view metric, const core::ComposedIdentifier& name) const override {
        F field = OMBRELIX_TRY(F::parse_metric(metric, name, whitelist_));
        return DynField::make(std::move(field));
    }
    Result<void, Error> write_metric_text(const Field& field, std::string& out) const override {
        const F* typed = field.as<F>();
        if (typed == nullptr) return err(parser_switched());
        return typed->write_metric(whitelist_, out);
    }

private:
    Whitelist whitelist_;
};

using UniswapV3Parser = WhitelistFieldParser<FieldUniswapV3>;
extern template class WhitelistFieldParser<FieldUniswapV3>;
using ActorUniswapV3Parser = WhitelistFieldParser<FieldActorUniswapV3>;
extern template class WhitelistFieldParser<FieldActorUniswapV3>;
using CommonFieldParser = WhitelistFieldParser<CommonField>;
extern template class WhitelistFieldParser<CommonField>;
using ActorAnyProtocolFieldParser = WhitelistFieldParser<ActorAnyProtocolField>;
extern template class WhitelistFieldParser<ActorAnyProtocolField>;

}  // namespace ombrelix::fields
