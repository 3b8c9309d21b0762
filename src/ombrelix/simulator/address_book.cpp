/*
 * Keeps the wallets by address and the actor addresses by name, and reverts recorded changes.
 * create_wallet reuses an actor's known address or derives one from its name, refuses an address
 * already owned by another actor, and then stores the wallet. The RevertibleRef specialization
 * lets code inside a transaction change wallets while reporting each change to its recorder as an
 * AddressBookChange. revert undoes one such change by handing it to the map it touched. debug_text
 * lists both maps.
 */
#include "ombrelix/simulator/address_book.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/simulator/address_from_name.hpp"
#include "ombrelix/util/eip55.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::simulator {
namespace {

// Wraps a change of one wallet as an Update of the Wallets map at `address`. wallet_mut uses it so
// that changes made through a wallet reference reach the address book's recorder.
AddressBookChange lift_wallet(const core::EthAddr& address, WalletChange&& change) {
    return {AddressBookChange::WalletsEntry{
        core::ChangeOf<Wallets>(core::ChangeOf<Wallets>::Update{address, std::move(change)})}};
}

// The actor other than `actor` that already owns `address`, if any. An actor's wallet is stored at its address
// when the actor is named, and no wallet is ever taken away, so only an address that holds a wallet needs the
// search: naming many actors stays linear.
const core::Identifier* other_owner(const AddressBook& book, const core::Identifier& actor,
                                    const core::EthAddr& address) {
    if (book.wallet(address) == nullptr) return nullptr;
    for (const auto& [name, owned] : book.actor_addrs) {
        // The `name != actor` test keeps the asking actor from being reported as the owner of its
        // own address.
        if (owned == address && name != actor) return &name;
    }
    return nullptr;
}

}  // namespace

Result<core::EthAddr, Error> AddressBook::create_wallet(const core::Identifier& actor, Wallet wallet) {
    core::EthAddr address;
    // A known actor keeps its recorded address, so creating a wallet for it again only replaces
    // the wallet, with no derivation or ownership check.
    if (const auto known = actor_addrs.find(actor); known != actor_addrs.end()) {
        address = known->second;
    } else {
        // Only the first 32 bytes of the name count, so two long names that share them derive the
        // same address, and the second is refused just below.
        address = address_from_name(actor.text());
        if (const auto* owner = other_owner(*this, actor, address)) {
            return err(Error("Actor " + std::string(actor.text()) + " maps to address " + util::eip55_text(address) +
                             " already used by actor " + std::string(owner->text())));
        }
        // The name is recorded only after the check passes, so a refused actor leaves actor_addrs
        // unchanged.
        actor_addrs.emplace(actor, address);
    }
    // Replaces any wallet already stored at this address.
    wallets.insert_or_assign(address, std::move(wallet));
    OMBRELIX_INFO("simulator::address_book", "create wallet: actor:{} address:{}", actor.text(),
                  util::eip55_text(address));
    return address;
}

// Returns null for an address that holds no wallet; the non-const overload below does the same.
const Wallet* AddressBook::wallet(const core::EthAddr& address) const {
    const auto entry = wallets.find(address);
    return entry == wallets.end() ? nullptr : &entry->second;
}

Wallet* AddressBook::wallet(const core::EthAddr& address) {
    const auto entry = wallets.find(address);
    return entry == wallets.end() ? nullptr : &entry->second;
}

std::optional<core::EthAddr> AddressBook::address_of(const core::Identifier& actor) const {
    const auto entry = actor_addrs.find(actor);
    if (entry == actor_addrs.end()) return std::nullopt;
    return entry->second;
}

// Each change kind goes to core::revert_change for the map it was recorded against.
void AddressBook::revert(AddressBookChange&& change) {
    std::visit(
        Overloaded{
            [&](AddressBookChange::ActorAddrsEntry& c) { core::revert_change(actor_addrs, std::move(c.change)); },
            [&](AddressBookChange::WalletsEntry& c) { core::revert_change(wallets, std::move(c.change)); },
        },
        change.kind);
}

std::string AddressBook::debug_text() const {
    std::string out = "AddressBook { actor_addrs: {";
    bool first = true;
    for (const auto& [actor, address] : actor_addrs) {
        out += (first ? "" : ", ") + actor.debug_text() + ": " + address.debug_text();
        first = false;
    }
    out += "}, wallets: {";
    first = true;
    for (const auto& [address, wallet] : wallets) {
        out += (first ? "" : ", ") + address.debug_text() + ": " + wallet.debug_text();
        first = false;
    }
    return out + "} }";
}

}  // namespace ombrelix::simulator

namespace ombrelix::core {

// Returns none, and records nothing, when no wallet is stored at `address`. Otherwise each
// WalletChange made through the returned reference is lifted by lift_wallet, using the entry's
// key, into this reference's recorder.
std::optional<RevertibleRef<simulator::Wallet>> RevertibleRef<simulator::AddressBook>::wallet_mut(
    const EthAddr& address) & {
    auto& wallets = value_->wallets;
    const auto entry = wallets.find(address);
    if (entry == wallets.end()) return std::nullopt;
    // The key in the map's node lives as long as the entry, which outlives the returned reference.
    return RevertibleRef<simulator::Wallet>(
        entry->second,
        ChangeRecorder<simulator::WalletChange>::lifting<&simulator::lift_wallet>(recorder_, entry->first));
}

std::optional<simulator::Wallet> RevertibleRef<simulator::AddressBook>::insert_wallet(const EthAddr& address,
                                                                                      simulator::Wallet wallet) & {
    auto& wallets = value_->wallets;
    // Stays empty when the address is new, so the recorded Set holds either the replaced wallet or
    // nothing.
    std::optional<simulator::Wallet> previous;
    const auto entry = wallets.find(address);
    if (entry == wallets.end()) {
        wallets.emplace(address, std::move(wallet));
    } else {
        // std::exchange puts the new wallet in place and returns the old one.
        previous = std::exchange(entry->second, std::move(wallet));
    }
    using Set = ChangeOf<simulator::Wallets>::Set;
    // The change is recorded after the write, both for a new address and for a replaced wallet.
    recorder_.record(simulator::AddressBookChange{simulator::AddressBookChange::WalletsEntry{Set{address, previous}}});
    return previous;
}

}  // namespace ombrelix::core
