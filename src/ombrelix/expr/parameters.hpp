#pragma once
// What a condition is checked and evaluated against: the time of the run's first block (the origin of
// its year counts), the custom functions it may call, and the field-parser registry through which its
// identifiers become simulation fields. Sealed once, the parameters carry a signature; a condition keeps
// the signature it was checked against and is refused with any other parameters.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "ombrelix/base/result.hpp"
#include "ombrelix/expr/custom_function.hpp"
#include "ombrelix/expr/expr_error.hpp"
#include "ombrelix/fields/simulator_registry.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::expr {

using CustomFunctions = std::unordered_map<std::string, CustomFunction>;

struct Parameters {
    record::UtcDateTime start_date;
    CustomFunctions custom_functions;  // the owner of an event's condition leaves it empty
    fields::SimulatorRegistry registry;
};

class SealedParameters {
public:
    // The signature is a SipHash-1-3 (keys 0, 0) of the start date and of every custom function in the
    // order of their names, fed structurally: equal parameters give equal signatures in every process.
    static SealedParameters seal(CustomFunctions custom_functions, fields::SimulatorRegistry registry,
                                 const record::UtcDateTime& start_date);

    const Parameters& internal() const noexcept { return internal_; }
    std::uint64_t signature() const noexcept { return signature_; }

private:
    SealedParameters(Parameters internal, std::uint64_t signature)
        : internal_(std::move(internal)), signature_(signature) {}

    Parameters internal_;
    std::uint64_t signature_;
};

// The custom function stored under `name` with `arguments` parameters, else null.
const CustomFunction* find_custom_function(std::string_view name, std::size_t arguments, const Parameters& parameters);
// The same, else "Undefined custom scalar function 'NAME' (with N arguments)".
Result<const CustomFunction*, ExprError> lookup_custom_function(std::string_view name, std::size_t arguments,
                                                                const Parameters& parameters);

}  // namespace ombrelix::expr
