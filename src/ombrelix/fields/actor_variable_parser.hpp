#pragma once
// The actor parser of a registry entry named "variables": it knows, for each actor, the names of the
// variables that actor possesses, and reads the three parts of the field name itself.
#include <map>
#include <set>
#include <string_view>

#include "ombrelix/core/identifier.hpp"
#include "ombrelix/fields/field_parser.hpp"

namespace ombrelix::fields {

// Orders identifiers by their text and finds them by a plain text.
struct IdentifierTextLess {
    using is_transparent = void;
    static std::string_view text(const core::Identifier& id) noexcept { return id.text(); }
    static std::string_view text(std::string_view s) noexcept { return s; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const noexcept {
        return text(a) < text(b);
    }
};

class ActorVariableParser final : public FieldParser {
public:
    static constexpr std::string_view kTypeTag = "ActorVariableParser";
    using Variables = std::map<core::Identifier, std::set<core::Identifier, IdentifierTextLess>, IdentifierTextLess>;

    ActorVariableParser() = default;
    explicit ActorVariableParser(Variables variables) : variables_(std::move(variables)) {}

    const Variables& variables() const noexcept { return variables_; }

    std::string_view type_tag() const noexcept override { return kTypeTag; }
    // ActorVariableParser { variables: {Identifier(..): {Identifier(..), ..}} }.
    std::string debug_text() const override;
    std::unique_ptr<FieldParser> clone() const override { return std::make_unique<ActorVariableParser>(*this); }
    void write_record(record::Writer& w) const override;
    static Result<std::unique_ptr<FieldParser>, record::ReadError> read_record(record::Reader& r);
    Result<DynField, Error> parse(std::string_view metric, const core::ComposedIdentifier& name) const override;
    // The variable's name alone.
    Result<void, Error> write_metric_text(const Field& field, std::string& out) const override;

private:
    Variables variables_;
};

}  // namespace ombrelix::fields
