/*
 * Declares the two field parsers of a Uniswap V3 pool; the pool parser's tag matches
 * FieldUniswapV3::kParserTag. Each owns its own whitelist, and clone copies the whole parser,
 * whitelist included. The fields a parser produces hold token positions into that whitelist.
 * Writing their metric text back therefore needs a parser with the same list of symbols.
 */
#pragma once
// The field parsers of one Uniswap V3 pool: `UniswapV3Parser` for the pool's own metrics and
// `ActorUniswapV3Parser` for the metrics of an actor on the pool. Both carry the pool's two tokens.
#include "ombrelix/fields/field_parser.hpp"
#include "ombrelix/fields/whitelist.hpp"

namespace ombrelix::fields {

class UniswapV3Parser final : public FieldParser {
public:
    static constexpr std::string_view kTypeTag = "UniswapV3Parser";

    // Takes the whitelist by value and moves it in, so a caller can hand over an owned whitelist
    // without copying it.
    explicit UniswapV3Parser(Whitelist whitelist) : whitelist_(std::move(whitelist)) {}
    const Whitelist& whitelist() const noexcept { return whitelist_; }

    std::string_view type_tag() const noexcept override { return kTypeTag; }
    std::string debug_text() const override;
    std::unique_ptr<FieldParser> clone() const override { return std::make_unique<UniswapV3Parser>(*this); }
    void write_record(record::Writer& w) const override;
    // Static, with the shape of TypeRegistry's ReadFn for std::unique_ptr<FieldParser>, so it can
    // be registered as the reader under kTypeTag.
    static Result<std::unique_ptr<FieldParser>, record::ReadError> read_record(record::Reader& r);
    Result<DynField, Error> parse(std::string_view metric, const core::ComposedIdentifier& name) const override;
    Result<void, Error> write_metric_text(const Field& field, std::string& out) const override;

private:
    // No member function changes this list after construction, so positions handed out by parse
    // stay meaningful.
    Whitelist whitelist_;
};

class ActorUniswapV3Parser final : public FieldParser {
public:
    static constexpr std::string_view kTypeTag = "ActorUniswapV3Parser";

    explicit ActorUniswapV3Parser(Whitelist whitelist) : whitelist_(std::move(whitelist)) {}
    const Whitelist& whitelist() const noexcept { return whitelist_; }

    std::string_view type_tag() const noexcept override { return kTypeTag; }
    std::string debug_text() const override;
    std::unique_ptr<FieldParser> clone() const override { return std::make_unique<ActorUniswapV3Parser>(*this); }
    void write_record(record::Writer& w) const override;
    static Result<std::unique_ptr<FieldParser>, record::ReadError> read_record(record::Reader& r);
    Result<DynField, Error> parse(std::string_view metric, const core::ComposedIdentifier& name) const override;
    Result<void, Error> write_metric_text(const Field& field, std::string& out) const override;

private:
    Whitelist whitelist_;
};

}  // namespace ombrelix::fields
