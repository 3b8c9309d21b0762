/*
 * Checks how actor names become wallet addresses and how the address book keeps them.
 * address_from_name gives each name a fixed address. create_wallet stores or replaces a name's
 * wallet and refuses a second name that lands on an owned address. Inserts made through an
 * AddressBook::Ref are recorded in a ChangeLog, and undo_all reverses them.
 */
#include <gtest/gtest.h>

#include "ombrelix/simulator/address_book.hpp"
#include "ombrelix/simulator/address_from_name.hpp"
#include "ombrelix/util/eip55.hpp"
#include "simulator/engine_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

// Each name's EIP-55 text is compared whole, so any change to how names map to addresses fails
// here; the lowercase form differs from the checksummed one only in letter case.
TEST(AddressFromName, FixedAddressesOfNames) {
    struct Case {
        const char* name;
        const char* checksum;
    };
    for (const Case& c : {Case{"alice", "0x1b1B569BC799682257848A97973a27aB021a4CA1"},
                          Case{"bob", "0x373700370E2c3C48A736b9c68BC8B0f0988C4a0C"},
                          Case{"", "0x613d918Ceb77C7E6A058323D439fe7Ffd3127D79"}}) {
        EXPECT_EQ(util::eip55_text(address_from_name(c.name)), c.checksum) << c.name;
    }
    EXPECT_EQ(address_from_name("alice").lower_hex(), "0x1b1b569bc799682257848a97973a27ab021a4ca1");
    // Only the first 32 bytes count.
    const std::string head(32, 'a');
    // Two 33-byte names that share their first 32 bytes get one address, but a 32-byte name and
    // its 31-byte tail do not.
    EXPECT_EQ(address_from_name(head + "x"), address_from_name(head + "y"));
    EXPECT_NE(address_from_name(head), address_from_name(head.substr(1)));
}

TEST(AddressBook, CreateWalletDerivesTheAddressOnceAndReplacesTheWallet) {
    // take() drains earlier log lines, so lines[0] below is the first line this test logs.
    LogCapture::instance().take();
    AddressBook book;
    const auto first = book.create_wallet(ident("alice"), Wallet::from_holdings({}, {}, {}, ident("alice")));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, address_from_name("alice"));
    EXPECT_EQ(book.address_of(ident("alice")), *first);

    Wallet second{.actor_name = ident("alice")};
    second.user_metadata_store.emplace("note", PickledMetadata{{1}});
    // A second create_wallet under the same name returns the same address and replaces the stored
    // wallet instead of adding one, as the size check shows.
    EXPECT_EQ(book.create_wallet(ident("alice"), second).value(), *first);
    EXPECT_EQ(book.wallets.size(), 1u);
    EXPECT_EQ(*book.wallet(*first), second);
    EXPECT_EQ(book.wallet(address_from_name("bob")), nullptr);
    EXPECT_EQ(book.address_of(ident("bob")), std::nullopt);

    const auto lines = LogCapture::instance().take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].level, log::Level::Info);
    EXPECT_EQ(lines[0].target, "simulator::address_book");
    EXPECT_EQ(lines[0].message, "create wallet: actor:alice address:0x1b1B569BC799682257848A97973a27aB021a4CA1");
}

// Both names share their first 32 bytes and so one address; the second create_wallet fails naming
// both actors, the first owner's wallet stays, and the second name gets no address.
TEST(AddressBook, NamesSharingAnAddressAreRefused) {
    const std::string head(32, 'a');
    AddressBook book;
    const auto owner = ident(head + "lice");
    const auto address = book.create_wallet(owner, Wallet::from_holdings({}, {}, {}, owner)).value();
    const auto other = ident(head + "bob");
    const auto refused = book.create_wallet(other, Wallet::from_holdings({}, {}, {}, other));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "Actor " + head + "bob maps to address " + util::eip55_text(address) +
                                             " already used by actor " + head + "lice");
    EXPECT_EQ(book.wallet(address)->actor_name, owner);
    EXPECT_EQ(book.address_of(other), std::nullopt);
}

TEST(AddressBook, InsertedWalletsAreUndoneWithTheTransaction) {
    AddressBook book;
    const auto alice = book.create_wallet(ident("alice"), Wallet{.actor_name = ident("alice")}).value();
    const auto bob = address_from_name("bob");
    core::ChangeLog<AddressBookChange> log;
    {
        // Inserts through the Ref are recorded in the log; insert_wallet returns nothing for a new
        // address and the replaced wallet otherwise.
        AddressBook::Ref ref(book, log.recorder());
        EXPECT_EQ(ref.insert_wallet(bob, Wallet{.actor_name = ident("bob")}), std::nullopt);
        const auto replaced = ref.insert_wallet(alice, Wallet{.actor_name = ident("carol")});
        ASSERT_TRUE(replaced.has_value());
        EXPECT_EQ(replaced->actor_name, ident("alice"));
    }
    EXPECT_EQ(book.wallet(alice)->actor_name, ident("carol"));
    // undo_all reverses both recorded inserts: alice's address gets back the wallet that
    // create_wallet stored outside the Ref, and bob's address has none.
    log.undo_all(book);
    EXPECT_EQ(book.wallet(alice)->actor_name, ident("alice"));
    EXPECT_EQ(book.wallet(bob), nullptr);
}

}  // namespace
}  // namespace ombrelix::simulator
