#include "ombrelix/data/abi/contract_abi.hpp"

// Only this file reads JSON through nlohmann: the interface text is trusted data built into the module,
// and only names and input types are taken from it.
#include <nlohmann/json.hpp>

#include "ombrelix/data/embedded_texts.hpp"

namespace ombrelix::data {

std::string AbiFunction::signature() const {
    std::string out = name + "(";
    for (std::size_t i = 0; i < input_types.size(); ++i) {
        if (i > 0) out += ',';
        out += input_types[i];
    }
    out += ')';
    return out;
}

namespace {

using nlohmann::json;

Result<std::string, Error> string_member(const json& object, const char* key, std::string_view what) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return err(Error("invalid ABI: " + std::string(what) + " without a string `" + key + "`"));
    return it->get<std::string>();
}

// A parameter's canonical type: "tuple" and "tuple[...]" become their components in parentheses.
Result<std::string, Error> canonical_type(const json& parameter) {
    std::string type = OMBRELIX_TRY(string_member(parameter, "type", "parameter"));
    if (!type.starts_with("tuple")) return type;
    auto components = parameter.find("components");
    if (components == parameter.end() || !components->is_array())
        return err(Error("invalid ABI: tuple parameter without `components`"));
    std::string out = "(";
    for (std::size_t i = 0; i < components->size(); ++i) {
        if (i > 0) out += ',';
        out += OMBRELIX_TRY(canonical_type((*components)[i]));
    }
    return out + ")" + type.substr(5);
}

Result<AbiFunction, Error> read_function(const json& entry) {
    AbiFunction function;
    function.name = OMBRELIX_TRY(string_member(entry, "name", "function"));
    auto inputs = entry.find("inputs");
    if (inputs != entry.end()) {
        if (!inputs->is_array()) return err(Error("invalid ABI: `inputs` of " + function.name + " is not an array"));
        for (const json& parameter : *inputs) {
            if (!parameter.is_object()) return err(Error("invalid ABI: a parameter of " + function.name + " is not an object"));
            function.input_types.push_back(OMBRELIX_TRY(canonical_type(parameter)));
        }
    }
    return function;
}

}  // namespace

Result<ContractAbi, Error> parse_contract_abi(std::string_view text) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        return err(Error(e.what()));
    }
    if (!document.is_array()) return err(Error("invalid ABI: expected an array of entries"));

    ContractAbi abi;
    for (const json& entry : document) {
        if (!entry.is_object()) return err(Error("invalid ABI: an entry is not an object"));
        auto type = entry.find("type");
        // Entries without a type are functions, as the ABI JSON format allows.
        const std::string kind = type != entry.end() && type->is_string() ? type->get<std::string>() : "function";
        if (kind == "function") {
            AbiFunction function = OMBRELIX_TRY(read_function(entry));
            abi.functions[function.name].push_back(std::move(function));
        } else if (kind == "event") {
            abi.event_names.push_back(OMBRELIX_TRY(string_member(entry, "name", "event")));
        } else if (kind == "constructor") {
            abi.has_constructor = true;
        }
    }
    return abi;
}

Result<ContractAbi, Error> uniswap_v3_pool_abi() { return parse_contract_abi(uniswap_v3_pool_abi_json()); }

}  // namespace ombrelix::data
