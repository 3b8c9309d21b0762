/*
 * Gives the wallet its stored form: a descriptor naming Wallet's six fields, a custom form for
 * mapping_token_ids, and the read and write of pickled metadata. The mapping form reads either a
 * map from key to issued ids or a sequence of [key, ids] pairs. It writes a map when the mapping
 * is empty or the writer is a MsgpackWriter, and the pair sequence for any other writer. Pickled
 * metadata is written as its bytes alone, and a read succeeds only while PickleReading allows
 * pickles, in which case it is marked admitted.
 */
#include "ombrelix/simulator/wallet_form.hpp"

#include "ombrelix/record/msgpack_writer.hpp"
#include "ombrelix/simulator/pickle_reading.hpp"
#include "ombrelix/uniswap_v3/lp_token_univ3_form.hpp"

namespace ombrelix::simulator {
namespace {

using IssuedIds = std::vector<std::string>;

struct MappingTokenIdsForm {
    static record::Status read(record::Reader& r, MappingTokenIds& out) {
        // The starting depth lets r.fail report an error met inside the entries against this
        // field.
        const std::size_t level = r.depth();
        const record::Token head = OMBRELIX_TRY(r.next(record::Hint::Any));
        // Any other kind is refused with the expectation "a map", even though a sequence is also
        // accepted.
        if (head.kind != record::Kind::Map && head.kind != record::Kind::Seq) {
            return err(r.invalid_type(head, "a map"));
        }
        OMBRELIX_TRY(r.enter(head));
        record::Status status = head.kind == record::Kind::Map ? read_entries(r, out) : read_pairs(r, out);
        if (!status) return err(r.fail(std::move(status).error(), level));
        return {};
    }

    static void write(record::Writer& w, const MappingTokenIds& ids) {
        // An empty mapping is written as an empty map for every writer.
        if (ids.empty() || dynamic_cast<record::MsgpackWriter*>(&w) != nullptr) {
            w.begin_map(ids.size());
            for (const auto& [key, issued] : ids) {
                record::Codec<TokenIdKey>::write(w, key);
                record::Codec<IssuedIds>::write(w, issued);
            }
            w.end_map();
            return;
        }
        w.begin_seq(ids.size());
        for (const auto& [key, issued] : ids) {
            w.begin_seq(2);
            record::Codec<TokenIdKey>::write(w, key);
            record::Codec<IssuedIds>::write(w, issued);
            w.end_seq();
        }
        w.end_seq();
    }

private:
    static record::Status read_entries(record::Reader& r, MappingTokenIds& out) {
        while (OMBRELIX_TRY(r.next_entry())) {
            TokenIdKey key;
            OMBRELIX_TRY(record::Codec<TokenIdKey>::read(r, key));
            IssuedIds issued;
            OMBRELIX_TRY(record::Codec<IssuedIds>::read(r, issued));
            // insert_or_assign makes a repeated key keep its last ids.
            out.insert_or_assign(std::move(key), std::move(issued));
        }
        return {};
    }
    static record::Status read_pairs(record::Reader& r, MappingTokenIds& out) {
        while (OMBRELIX_TRY(r.next_element())) {
            std::pair<TokenIdKey, IssuedIds> entry;
            // The extra parentheses keep the comma in the template arguments from splitting the
            // macro argument.
            OMBRELIX_TRY((record::Codec<std::pair<TokenIdKey, IssuedIds>>::read(r, entry)));
            out.insert_or_assign(std::move(entry.first), std::move(entry.second));
        }
        return {};
    }
};

}  // namespace

record::Status record_read(record::Reader& r, PickledMetadata& out) {
    OMBRELIX_TRY(record::Codec<std::vector<std::uint8_t>>::read(r, out.bytes));
    // The bytes are read before the check, so out.bytes is already filled when the read is
    // refused.
    if (!PickleReading::allowed()) return err(r.error(kPicklesNotAllowedText));
    // This is the only place a read marks metadata as admitted.
    out.admitted = true;
    return {};
}

void record_write(record::Writer& w, const PickledMetadata& metadata) {
    // The admitted flag is not written, so every read of the bytes passes the PickleReading check
    // again.
    record::Codec<std::vector<std::uint8_t>>::write(w, metadata.bytes);
}

const record::RecordDesc& describe(record::Tag<Wallet>) {
    using T = Wallet;
    // The descriptor is built once, on the first call; the names given here are the keys of the
    // saved form, and only mapping_token_ids uses a custom form.
    static const auto desc = record::RecordBuilder<T>("Wallet")
                                 .field("holdings", &T::holdings)
                                 .field("tokens_metadata", &T::tokens_metadata)
                                 .field("erc721_tokens", &T::erc721_tokens)
                                 .field("actor_name", &T::actor_name)
                                 .field("mapping_token_ids", &T::mapping_token_ids, record::with<MappingTokenIdsForm>)
                                 .field("user_metadata_store", &T::user_metadata_store)
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
