/*
 * Reads ABI JSON into a ContractAbi. The text is parsed into a generic Value, and then each entry
 * is classified by its `type`. Functions are read with their inputs reduced to canonical type
 * texts, events give only their names, and a constructor only sets a flag. The first malformed
 * entry stops the whole parse with an error. The embedded pool interface is parsed once into a
 * function-local static.
 */
#include "ombrelix/data/abi/contract_abi.hpp"

#include "ombrelix/data/embedded_texts.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::data {

std::string AbiFunction::signature() const {
    // Type texts are joined by commas with no spaces, for example "burn(int24,int24,uint128)".
    std::string out = name + "(";
    for (std::size_t i = 0; i < input_types.size(); ++i) {
        if (i > 0) out += ',';
        out += input_types[i];
    }
    out += ')';
    return out;
}

namespace {

using record::Value;

Result<std::string, Error> string_member(const Value& object, const char* key, std::string_view what) {
    const Value* member = object.find(key);
    // A missing member and a member that is not a string give the same message.
    if (!member || !member->is_str())
        return err(Error("invalid ABI: " + std::string(what) + " without a string `" + key + "`"));
    return member->text();
}

// A parameter's canonical type: "tuple" and "tuple[...]" become their components in parentheses.
Result<std::string, Error> canonical_type(const Value& parameter) {
    std::string type = OMBRELIX_TRY(string_member(parameter, "type", "parameter"));
    // Any type whose text begins with "tuple" is expanded from its components.
    if (!type.starts_with("tuple")) return type;
    const Value* components = parameter.find("components");
    if (!components || !components->is_seq()) return err(Error("invalid ABI: tuple parameter without `components`"));
    std::string out = "(";
    for (std::size_t i = 0; i < components->items().size(); ++i) {
        if (i > 0) out += ',';
        out += OMBRELIX_TRY(canonical_type(components->items()[i]));
    }
    // substr(5) keeps whatever follows "tuple". A "tuple[2]" with components uint256 and address
    // becomes "(uint256,address)[2]", and nested tuples expand through the recursive call.
    return out + ")" + type.substr(5);
}

Result<AbiFunction, Error> read_function(const Value& entry) {
    AbiFunction function;
    function.name = OMBRELIX_TRY(string_member(entry, "name", "function"));
    // A function without `inputs` has no parameters. An `inputs` that is present but is not an
    // array is an error.
    if (const Value* inputs = entry.find("inputs")) {
        if (!inputs->is_seq()) return err(Error("invalid ABI: `inputs` of " + function.name + " is not an array"));
        for (const Value& parameter : inputs->items()) {
            if (!parameter.is_map())
                return err(Error("invalid ABI: a parameter of " + function.name + " is not an object"));
            function.input_types.push_back(OMBRELIX_TRY(canonical_type(parameter)));
        }
    }
    return function;
}

}  // namespace

Result<ContractAbi, Error> parse_contract_abi(std::string_view text) {
    auto document = record::from_json<Value>(text);
    if (!document) return err(Error(document.error().text()));
    if (!document->is_seq()) return err(Error("invalid ABI: expected an array of entries"));

    ContractAbi abi;
    for (const Value& entry : document->items()) {
        if (!entry.is_map()) return err(Error("invalid ABI: an entry is not an object"));
        const Value* type = entry.find("type");
        // Entries without a type are functions, as the ABI JSON format allows.
        const std::string kind = type && type->is_str() ? type->text() : "function";
        if (kind == "function") {
            AbiFunction function = OMBRELIX_TRY(read_function(entry));
            // Overloads of one name are appended in document order under that name.
            abi.functions[function.name].push_back(std::move(function));
        } else if (kind == "event") {
            abi.event_names.push_back(OMBRELIX_TRY(string_member(entry, "name", "event")));
        } else if (kind == "constructor") {
            abi.has_constructor = true;
        }
    }
    return abi;
}

Result<const ContractAbi*, Error> uniswap_v3_pool_abi() {
    // Initialised on the first call (thread-safe for function-local statics). A failed parse is
    // cached as well, and the returned pointer stays valid for the rest of the program.
    static const Result<ContractAbi, Error> abi = parse_contract_abi(uniswap_v3_pool_abi_json());
    if (!abi.ok()) return err(abi.error());
    return &abi.value();
}

}  // namespace ombrelix::data
