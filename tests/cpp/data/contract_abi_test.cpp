/*
 * Checks that contract ABI JSON is parsed into functions grouped by name, with names in
 * character-code order and each name's overloads in file order. Each overload yields a canonical
 * signature in which tuples are written as parenthesised component lists. The built-in pool
 * interface is parsed once and handed out by pointer. Malformed text fails with either the JSON
 * reader's message or the ABI checker's own.
 */
#include <gtest/gtest.h>

#include "ombrelix/data/abi/contract_abi.hpp"

namespace ombrelix::data {
namespace {

TEST(ContractAbi, ThePoolInterfaceHasItsFunctionsInNameOrder) {
    // value() yields a pointer to the shared parsed interface, which is expected to have a
    // constructor and nine events.
    const ContractAbi& abi = *uniswap_v3_pool_abi().value();
    EXPECT_TRUE(abi.has_constructor);
    EXPECT_EQ(abi.event_names.size(), 9u);
    std::vector<std::string> signatures;
    // Walking the map visits names in sorted order, so the signature indexes below depend on that
    // order.
    for (const auto& [name, overloads] : abi.functions)
        for (const AbiFunction& f : overloads) signatures.push_back(f.signature());
    ASSERT_EQ(signatures.size(), 26u);
    EXPECT_EQ(signatures.front(), "burn(int24,int24,uint128)");
    EXPECT_EQ(signatures[1], "collect(address,int24,int24,uint128,uint128)");
    EXPECT_EQ(signatures[12], "mint(address,int24,int24,uint128,bytes)");
    EXPECT_EQ(signatures[20], "swap(address,bool,int256,uint160,bytes)");
    EXPECT_EQ(signatures.back(), "token1()");
}

TEST(ContractAbi, ThePoolInterfaceIsParsedOnce) {
    const ContractAbi* first = uniswap_v3_pool_abi().value();
    EXPECT_EQ(uniswap_v3_pool_abi().value(), first);
}

TEST(ContractAbi, ExpandsTuplesAndSortsCapitalsFirst) {
    // The third entry has no type field, yet it is still counted as an overload of b.
    const ContractAbi abi = parse_contract_abi(R"([
        {"type": "function", "name": "b", "inputs": [{"name": "p", "type": "tuple[]",
            "components": [{"type": "uint8"}, {"type": "tuple", "components": [{"type": "bool"}]}]}]},
        {"type": "function", "name": "B", "inputs": []},
        {"name": "b", "inputs": [{"type": "address"}]}
    ])")
                                .value();
    ASSERT_EQ(abi.functions.size(), 2u);
    // Uppercase B sorts before lowercase b because keys compare by character code.
    EXPECT_EQ(abi.functions.begin()->first, "B");
    const auto& overloads = abi.functions.at("b");
    ASSERT_EQ(overloads.size(), 2u);
    EXPECT_EQ(overloads[0].signature(), "b((uint8,(bool))[])");
    EXPECT_EQ(overloads[1].signature(), "b(address)");
}

TEST(ContractAbi, ReportsTextThatIsNoInterface) {
    // A truncated array fails in the JSON reader, whose message gives the line and column.
    EXPECT_EQ(parse_contract_abi("[{").error().message(), "EOF while parsing an object at line 1 column 2");
    EXPECT_EQ(parse_contract_abi("{}").error().message(), "invalid ABI: expected an array of entries");
    EXPECT_EQ(parse_contract_abi(R"([{"type": "function"}])").error().message(),
              "invalid ABI: function without a string `name`");
}

}  // namespace
}  // namespace ombrelix::data
