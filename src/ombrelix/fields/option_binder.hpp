#pragma once
// Binding the options of a metric text (the option bag of its parsed field name) to the metric's declared
// parameters, and writing options back behind a metric name. Every built-in parser runs this one procedure;
// the configuration-described parser uses `take` and `finish` with its own numbering and missing rule.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/fields/parameter_binding_error.hpp"
#include "ombrelix/fields/whitelist.hpp"

namespace ombrelix::fields {

// One parameter of a metric. A parameter with a position may also be given as that positional option.
struct Parameter {
    std::string_view name;
    std::optional<std::size_t> position;
    bool required = true;
};

class OptionBinder {
public:
    // The texts stay views into the parsed name; the binder must not outlive it.
    explicit OptionBinder(const core::ComposedIdentifier& name);

    // Claims the parameter's position (if any) and takes its named option out of the working map. Result:
    // the one text given, nothing when neither is given, or DuplicateParameter when both are.
    Result<std::optional<std::string_view>, ParameterBindingError> take(std::string_view name,
                                                                        std::optional<std::size_t> position);
    // `take`, then a missing required parameter fails (MissingNamedPosParameter with a position,
    // MissingNamedParameter without).
    Result<std::optional<std::string_view>, Error> text_of(const Parameter& parameter);

    // Conversions by parameter type. A failed resolution is the option error: "Error in option <name>:",
    // with the resolution's failure as its cause.
    Result<std::optional<WhitelistIndex>, Error> token(const Parameter& parameter, const Whitelist& whitelist);
    Result<std::optional<TokenIdPair>, Error> pair(const Parameter& parameter, const Whitelist& whitelist);
    Result<std::optional<core::SharedStr>, Error> free_text(const Parameter& parameter);

    // The named options nobody claimed (the smallest name is reported), then the first unclaimed position.
    Result<void, ParameterBindingError> finish() const;

private:
    std::vector<std::pair<std::string_view, std::string_view>> named_;  // later repeats replace earlier ones
    std::span<const std::string_view> positional_;
    std::vector<bool> used_positions_;
};

// "Error in option <name>:" holding `cause` (the conversion's failure) as its cause.
Error option_error(std::string_view option, const std::string& cause);

// An option written behind a metric name; options without a value are left out.
struct WrittenOption {
    std::string_view name;
    std::optional<std::string> value;
};

// The metric name, then, when any option has a value, ":{" and the options sorted by name as
// name="value" joined by ", ", and "}". Values are written as they are, without escaping.
void write_metric_with_options(std::string& out, std::string_view metric, std::vector<WrittenOption> options);

}  // namespace ombrelix::fields
