/*
 * Converts the one Blockchain value to and from its name; parsing is exact, and its error quotes
 * the rejected text.
 */
#include "ombrelix/data/blockchain.hpp"

#include <string>

namespace ombrelix::data {

std::string_view blockchain_text(Blockchain chain) {
    switch (chain) {
        case Blockchain::Ethereum: return "Ethereum";
    }
    return "";
}

Result<Blockchain, Error> parse_blockchain(std::string_view text) {
    if (text == "Ethereum") return Blockchain::Ethereum;
    return err(Error("Cannot convert string '" + std::string(text) + "' into Blockchain id"));
}

}  // namespace ombrelix::data
