#pragma once
// Actor fields of the pseudo-protocol "all": metrics of an actor that belong to no one protocol (its
// wallet holdings of a token, net position, total holding, pnl and total fees).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/fields/field_hasher.hpp"
#include "ombrelix/fields/whitelist.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::fields {

struct ActorAnyProtocolField {
    enum class Kind : std::uint8_t { WalletHoldings, NetPosition, TotalHolding, Pnl, TotalFees };
    static constexpr std::string_view kTypeTag = "ActorAnyProtocolField";
    static constexpr std::string_view kParserTag = "ActorAnyProtocolFieldParser";  // whitelist_field_parser.hpp
    static constexpr std::size_t kVariantCount = 5;

    Kind kind = Kind::NetPosition;
    std::optional<WhitelistIndex> token;  // present exactly for WalletHoldings

    static ActorAnyProtocolField wallet_holdings(WhitelistIndex token) { return {Kind::WalletHoldings, token}; }

    // The variant name ("WalletHoldings") and the metric text ("wallet_holdings") of a kind.
    static std::string_view variant_name(Kind kind) noexcept;
    static std::string_view metric(Kind kind) noexcept;

    void hash_into(FieldHasher& hasher) const noexcept {
        hasher.write_u64(static_cast<std::uint64_t>(kind));
        if (token) token->hash_into(hasher);
    }
    // WalletHoldings { token: WhitelistIndex(..) }, or the bare variant name.
    std::string debug_text() const;
    friend bool operator==(const ActorAnyProtocolField&, const ActorAnyProtocolField&) = default;

    // The field a metric text names (wallet_holdings with its token in `whitelist`), and its metric text again.
    static Result<ActorAnyProtocolField, Error> parse_metric(std::string_view metric,
                                                             const core::ComposedIdentifier& name,
                                                             const Whitelist& whitelist);
    Result<void, Error> write_metric(const Whitelist& whitelist, std::string& out) const;
};

record::Status record_read(record::Reader& r, ActorAnyProtocolField& out);
void record_write(record::Writer& w, const ActorAnyProtocolField& value);

}  // namespace ombrelix::fields
