/*
 * Walks a type-checked condition tree and records every non-global simulation field it reads,
 * together with the aggregation windows each field is read over. It then turns that record into a
 * list that the simulation can use. Collection recurses through boolean and value nodes, and into
 * the body of each custom function that a call reaches, writing into a FieldWindowMap. The map
 * keeps fields in order of first reading and indexes them by field. collect_fields checks the
 * parameter signature before walking, and required_fields maps each collected field to Instant or
 * Timeseries.
 */
#include "ombrelix/expr/collect_fields.hpp"

#include <algorithm>
#include <unordered_set>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/expr/scalar_functions.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::expr {
namespace {

// A field counts as global when its underlying field is a GlobalField. Both identifier and
// aggregation skip such fields, so they never reach the map.
bool is_global(const fields::SimulationField& field) { return field.field().as<fields::GlobalField>() != nullptr; }

// One walk over the condition and the bodies of the custom functions it reaches, each body walked once
// (so functions that call each other end).
class Collection {
public:
    Collection(const Parameters& parameters, FieldWindowMap& out) : parameters_(parameters), out_(out) {}

    // Comparisons descend into both value sides, logical nodes into both operands and negation
    // into its operand; a literal reads no field and falls through. Both operands of And and Or
    // are always visited, unlike evaluation, which short-circuits, so fields behind a branch that
    // might not run are still collected.
    [[gnu::noinline]] void boolean(const BooleanExpression& node) {
        if (const auto* comparison = std::get_if<BooleanExpression::Comparison>(&node.node)) {
            value(*comparison->left);
            value(*comparison->right);
        } else if (const auto* logical = std::get_if<BooleanExpression::Logical>(&node.node)) {
            boolean(*logical->left);
            boolean(*logical->right);
        } else if (const auto* negation = std::get_if<BooleanExpression::Not>(&node.node)) {
            boolean(*negation->operand);
        }
    }

private:
    // Literals fall through without effect. Call arguments are walked before the callee's body, so
    // fields read in the arguments come first in the map's order.
    [[gnu::noinline]] void value(const Expression& node) {
        if (const auto* arithmetic = std::get_if<Expression::Arithmetic>(&node.node)) {
            value(*arithmetic->left);
            value(*arithmetic->right);
        } else if (const auto* call = std::get_if<Expression::Call>(&node.node)) {
            for (const Expression& argument : call->arguments) value(argument);
            custom_function_body(*call);
        } else if (const auto* name = std::get_if<Expression::Identifier>(&node.node)) {
            identifier(name->identifier);
        } else if (const auto* aggregation_node = std::get_if<Expression::Aggregation>(&node.node)) {
            aggregation(*aggregation_node);
        }
    }

    // The metric's identifier is first recorded as a plain read, and only then is its window
    // added. So a field read once inside one aggregation and once directly ends up as a single
    // entry holding that one window.
    [[gnu::noinline]] void aggregation(const Expression::Aggregation& node) {
        const IdentifierKind& identifier = node.metric.identifier();
        this->identifier(identifier);
        if (const auto* field = identifier.field(); field && !is_global(*field)) out_.add_window(*field, node.window);
    }

    // Identifiers must already have been resolved by the type check, and an unresolved one trips
    // an internal fault check. A local name has no field and adds nothing.
    [[gnu::noinline]] void identifier(const IdentifierKind& identifier) {
        OMBRELIX_CHECK(identifier.unchecked() == nullptr, "field collection met an identifier that was never checked");
        if (const auto* field = identifier.field(); field && !is_global(*field)) out_.add_field(*field);
    }

    // The body of the custom function a call names, once per collection; a scalar function has none.
    [[gnu::noinline]] void custom_function_body(const Expression::Call& node) {
        const std::size_t count = node.arguments.size();
        // Lookup goes by name and argument count, in the same order as evaluation's apply: a
        // scalar function of that arity wins, so a custom function with the same name and arity is
        // never walked. An unknown function is skipped here rather than reported.
        if (find_scalar_function(node.function, count) != nullptr) return;
        const CustomFunction* function = find_custom_function(node.function, count, parameters_);
        // walked_ is keyed by the function's address, so the second call to the same custom
        // function, from anywhere in the walk, adds nothing.
        if (function == nullptr || !walked_.insert(function).second) return;
        statements(function->statements);
    }

    // Every statement and both branches of each if-else are walked, including statements after a
    // return. The result therefore covers every path, whichever branch would run.
    void statements(const std::vector<Statement>& body) {
        for (const Statement& statement : body) {
            std::visit(Overloaded{
                           [&](const Statement::Assign& v) { value(v.value); },
                           [&](const Statement::Return& v) { value(v.value); },
                           [&](const Statement::IfElse& v) {
                               boolean(v.condition);
                               statements(v.then_branch);
                               statements(v.else_branch);
                           },
                       },
                       statement.node);
        }
    }

    // parameters_ is used only to look up custom functions; out_ receives every field found;
    // walked_ lasts for the whole collection.
    const Parameters& parameters_;
    FieldWindowMap& out_;
    std::unordered_set<const CustomFunction*> walked_;
};

}  // namespace

FieldWindowMap::Entry& FieldWindowMap::entry(const fields::SimulationField& field) {
    // index_ maps a field to its position in entries_, and a new field gets the next position and
    // is appended. Entries therefore stay in first-reading order without scanning entries_.
    // try_emplace leaves an existing index untouched, so a repeated field returns its existing
    // entry.
    const auto [found, inserted] = index_.try_emplace(field, entries_.size());
    if (inserted) entries_.push_back(Entry{field, {}});
    return entries_[found->second];
}

// Creating the entry is the whole effect; a field already present is left as it is.
void FieldWindowMap::add_field(const fields::SimulationField& field) { (void)entry(field); }

void FieldWindowMap::add_window(const fields::SimulationField& field, const Window& window) {
    std::vector<Window>& windows = entry(field).windows;
    // Windows are deduplicated by a linear search using Window equality, so adding the same window
    // twice keeps it once.
    if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
}

// Consumes the map, moving each field out. Only the first window added survives, with a warning
// logged when there are more; a field with no windows comes out without one.
std::vector<CollectedField> FieldWindowMap::into_vec() && {
    std::vector<CollectedField> out;
    out.reserve(entries_.size());
    for (Entry& entry : entries_) {
        if (entry.windows.size() > 1) {
            OMBRELIX_WARN("ombrelix::expr", "Naive implementation of CollectSimulatorFields::into_vec may need update");
        }
        std::optional<Window> window;
        if (!entry.windows.empty()) window = entry.windows.front();
        out.push_back(CollectedField{std::move(entry.field), std::move(window)});
    }
    return out;
}

Result<std::vector<CollectedField>, ExprError> collect_fields(const Condition& condition,
                                                              const SealedParameters& sealed) {
    // A condition checked against other parameters is rejected before any walk, returning the
    // invalid-signature error.
    if (condition.parameter_signature != sealed.signature()) return err(ExprError::invalid_signature());
    FieldWindowMap map;
    // The walk looks up custom functions in the parameters held inside the sealed ones.
    Collection(sealed.internal(), map).boolean(condition.tree);
    return std::move(map).into_vec();
}

std::vector<RequiredField> required_fields(const std::vector<CollectedField>& collected) {
    std::vector<RequiredField> out;
    out.reserve(collected.size());
    for (const CollectedField& item : collected) {
        // Whether a window is present is all that decides the kind; order and count match the
        // input.
        out.push_back({item.window ? RequiredField::Kind::Timeseries : RequiredField::Kind::Instant, item.field});
    }
    return out;
}

}  // namespace ombrelix::expr
