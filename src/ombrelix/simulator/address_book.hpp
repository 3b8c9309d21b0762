#pragma once
// Every wallet of a simulation, stored under a 20-byte address, and the address given to each actor's
// name. An actor's address is derived from its name the first time a wallet is created for it, so the
// same name has the same address in every run.
#include <optional>
#include <string>
#include <variant>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/revertible_map.hpp"
#include "ombrelix/core/revertible_ref.hpp"
#include "ombrelix/simulator/wallet.hpp"

namespace ombrelix::simulator {

// Hashed: every request and every observation of an actor looks its wallet up, and nothing is computed in their
// order (the saved form and the listings give them in the order of their keys).
using ActorAddrs = core::RevertibleMap<core::Identifier, core::EthAddr>;
using Wallets = core::RevertibleMap<core::EthAddr, Wallet>;

// One recorded change of the address book: of an actor's address, or of the wallets (a wallet stored or
// dropped, or a change of one wallet under its address).
struct AddressBookChange {
    struct ActorAddrsEntry {
        core::ChangeOf<ActorAddrs> change;
    };
    struct WalletsEntry {
        core::ChangeOf<Wallets> change;
    };
    std::variant<ActorAddrsEntry, WalletsEntry> kind;
};

struct AddressBook {
    using Change = AddressBookChange;
    using Ref = core::RevertibleRef<AddressBook>;

    ActorAddrs actor_addrs;
    Wallets wallets;

    // Stores `wallet` for `actor` and returns its address: the actor's known address, or the one derived
    // from its name (then recorded). A wallet already stored for the same actor is replaced. A name whose
    // derived address already belongs to another actor is refused: the two would share one wallet.
    Result<core::EthAddr, Error> create_wallet(const core::Identifier& actor, Wallet wallet);

    const Wallet* wallet(const core::EthAddr& address) const;
    Wallet* wallet(const core::EthAddr& address);
    std::optional<core::EthAddr> address_of(const core::Identifier& actor) const;

    void revert(AddressBookChange&& change);

    // AddressBook { actor_addrs: {...}, wallets: {...} }.
    std::string debug_text() const;

    friend bool operator==(const AddressBook&, const AddressBook&) = default;
};

}  // namespace ombrelix::simulator

// The recorded writes of an address book inside a transaction: through its wallets.
template <>
class ombrelix::core::RevertibleRef<ombrelix::simulator::AddressBook>
    : public ombrelix::core::RevertibleRefBase<ombrelix::simulator::AddressBook> {
public:
    using RevertibleRefBase::RevertibleRefBase;

    // A reference to the wallet at `address`, whose records become wallet changes under that address, or
    // none when no wallet is stored there. It must not outlive this reference.
    std::optional<RevertibleRef<simulator::Wallet>> wallet_mut(const EthAddr& address) &;
    // Stores `wallet` at `address` and records the wallet it replaced, or that there was none; returns a
    // copy of the replaced wallet.
    std::optional<simulator::Wallet> insert_wallet(const EthAddr& address, simulator::Wallet wallet) &;
};
