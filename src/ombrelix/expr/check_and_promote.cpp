/*
 * Walks a freshly parsed condition tree once, replacing each raw identifier with a resolved field
 * or local and checking that calls and aggregations name known functions. Promotion's boolean and
 * value methods recurse through the two expression layers and return false at the first failure,
 * which fail stores in the object; result then hands that error out. resolve_identifier matches a
 * bare name against the locals first, then formats the identifier back to text and parses it
 * against the simulator registry.
 */
#include "ombrelix/expr/check_and_promote.hpp"

#include <optional>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/expr/metric_functions.hpp"
#include "ombrelix/expr/scalar_functions.hpp"

namespace ombrelix::expr {
namespace {

// One walk; the recursion returns only whether to go on (the first error is kept here), so that each
// level of a deep tree costs little stack.
class Promotion {
public:
    Promotion(const LocalNames& locals, const SealedParameters& sealed) : locals_(locals), sealed_(sealed) {}

    // The && stops the walk at the first false, so nodes to the right of a failure stay untouched;
    // a literal has nothing to check.
    [[gnu::noinline]] bool boolean(BooleanExpression& node) {
        if (auto* v = std::get_if<BooleanExpression::Comparison>(&node.node))
            return value(*v->left) && value(*v->right);
        if (auto* v = std::get_if<BooleanExpression::Logical>(&node.node))
            return boolean(*v->left) && boolean(*v->right);
        if (auto* v = std::get_if<BooleanExpression::Not>(&node.node)) return boolean(*v->operand);
        return true;
    }

    // Rvalue-qualified so that the stored error can be moved out; the result is empty when every
    // check passed.
    Result<void, ExprError> result() && {
        if (error_) return err(std::move(*error_));
        return {};
    }

private:
    [[gnu::noinline]] bool value(Expression& node) {
        if (auto* v = std::get_if<Expression::Arithmetic>(&node.node)) return value(*v->left) && value(*v->right);
        // Arguments are checked before the call's own name, so an error inside an argument is
        // reported instead of an unknown function.
        if (auto* v = std::get_if<Expression::Call>(&node.node)) {
            for (Expression& argument : v->arguments) {
                if (!value(argument)) return false;
            }
            return check_call(*v);
        }
        if (auto* v = std::get_if<Expression::Identifier>(&node.node)) return promote(v->identifier);
        if (auto* v = std::get_if<Expression::Aggregation>(&node.node)) return aggregation(*v);
        return true;
    }

    [[gnu::noinline]] bool check_call(const Expression::Call& node) {
        const std::size_t count = node.arguments.size();
        // Scalar functions are looked up first, then custom ones from the sealed parameters, both
        // by name and argument count.
        if (find_scalar_function(node.function, count) != nullptr) return true;
        if (find_custom_function(node.function, count, sealed_.internal()) != nullptr) return true;
        return fail(ExprError::undefined_function(node.function, count));
    }

    [[gnu::noinline]] bool aggregation(Expression::Aggregation& node) {
        // The metric's identifier is promoted before the local check, since only a resolved
        // identifier can tell whether it is local.
        IdentifierKind& identifier = node.metric.identifier();
        if (!promote(identifier)) return false;
        if (identifier.local()) return fail(ExprError::local_aggregation());
        if (auto function = lookup_metric_function(node.function); !function) return fail(std::move(function).error());
        return true;
    }

    // Rewrites the identifier in place; on failure it stays raw and the error is wrapped as a
    // field-parse error.
    [[gnu::noinline]] bool promote(IdentifierKind& identifier) {
        const RawIdentifier* raw = identifier.unchecked();
        OMBRELIX_CHECK(raw != nullptr, "the type check met an identifier that is already resolved");
        auto resolved = resolve_identifier(*raw, locals_, sealed_.internal().registry);
        if (!resolved) return fail(ExprError(ExprError::FieldParse{std::move(resolved).error()}));
        identifier = std::move(resolved).value();
        return true;
    }

    // Only the first failure reaches here, because every false return ends the walk.
    bool fail(ExprError error) {
        error_ = std::move(error);
        return false;
    }

    const LocalNames& locals_;
    const SealedParameters& sealed_;
    std::optional<ExprError> error_;
};

}  // namespace

Result<void, ExprError> check_and_promote(BooleanExpression& tree, const LocalNames& locals,
                                          const SealedParameters& sealed) {
    Promotion promotion(locals, sealed);
    (void)promotion.boolean(tree);
    return std::move(promotion).result();
}

std::string identifier_text(const RawIdentifier& raw) {
    if (raw.options.empty()) return raw.name;
    std::string out = raw.name + ":{";
    for (std::size_t i = 0; i < raw.options.size(); ++i) {
        if (i > 0) out += ", ";
        const RawOption& option = raw.options[i];
        if (option.name) out += *option.name + "=";
        out += "\"" + option.value + "\"";
    }
    return out + "}";
}

Result<IdentifierKind, fields::ContextualFieldParseError> resolve_identifier(
    const RawIdentifier& raw, const LocalNames& locals, const fields::SimulatorRegistry& registry) {
    // A name with options is never treated as local, even if it matches one; an empty set skips
    // the lookup.
    if (!locals.empty() && raw.options.empty() && locals.contains(raw.name)) {
        return IdentifierKind(IdentifierKind::Local{raw.name});
    }
    const std::string text = identifier_text(raw);
    // Built lazily, so the message is only assembled on a failure path.
    auto context = [&] { return "'" + text + "' starting at position " + std::to_string(raw.position); };
    // The text is reparsed as a composed identifier and then resolved against the registry; each
    // step's failure gets its own error kind.
    auto parsed = core::parse_composed_identifier(text);
    if (!parsed) {
        return err(
            fields::ContextualFieldParseError{context(), fields::FieldParseError::invalid_identifier(parsed.error())});
    }
    auto field = fields::SimulationField::from_composed_identifier(registry, *parsed);
    if (!field) {
        return err(
            fields::ContextualFieldParseError{context(), fields::FieldParseError::bad_identifier(field.error())});
    }
    return IdentifierKind(IdentifierKind::Field{std::move(field).value()});
}

}  // namespace ombrelix::expr
