/*
 * Walks a Value held in memory as a stream of tokens for the Reader interface. A stack of frames,
 * one for each sequence or map entered, counts how many children each has started. current() picks
 * the node under the cursor from the top frame, or the root when no frame is open. Each reading
 * call stores that node in last_, and consume() then moves past it; in a map it flips between the
 * key and the value of the same entry. enter() must come right after the container's own token was
 * read. next_element() and next_entry() step forward or pop the frame once the children run out,
 * and end_seq() and end_map() pop it after the flavour's leftover check.
 */
#include "ombrelix/record/value_reader.hpp"

#include <fmt/format.h>

namespace ombrelix::record {

ValueReader::ValueReader(const Value& root, ValueFlavor flavor)
    : Reader(flavor.source, Traits{.json_words = flavor.json_words,
                                   .integer_identifiers = true,
                                   .value_like = true,
                                   .empty_map_is_unit = flavor.empty_map_is_unit,
                                   .lenient_flat_keys = false}),
      root_(&root),
      flavor_(flavor) {}

// Scalars copy their payload into the token. Sequences and maps carry only their length, marked
// sized, so the caller must enter them to read the children. The plain flag is copied for every
// kind.
Token ValueReader::token_of(const Value& v) {
    Token t;
    t.kind = v.kind();
    switch (v.kind()) {
        case Kind::Null: break;
        case Kind::Bool: t.boolean = v.as_bool(); break;
        case Kind::U64: t.u = v.as_u64(); break;
        case Kind::I64: t.i = v.as_i64(); break;
        case Kind::U128: t.wide_u = v.as_u128(); break;
        case Kind::I128: t.wide_i = v.as_i128(); break;
        case Kind::F64:
            t.f = v.as_f64();
            t.text = v.text();
            break;
        case Kind::Str:
            t.text = v.text();
            t.utf8 = v.utf8();
            break;
        case Kind::Bytes: t.text = v.text(); break;
        case Kind::Ext:
            t.text = v.text();
            t.ext_type = v.ext_type();
            break;
        case Kind::Seq:
        case Kind::Map:
            t.sized = true;
            t.length = static_cast<std::uint32_t>(v.size());
            break;
    }
    t.plain = v.plain();
    return t;
}

const Value& ValueReader::current() const {
    if (frames_.empty()) return *root_;
    const Frame& f = frames_.back();
    // pos counts the children started, so the child under the cursor is pos-1. For example, after
    // the first next_element() pos is 1 and items()[0] is read; before any step there is no valid
    // child.
    if (f.node->kind() == Kind::Seq) return f.node->items()[f.pos - 1];
    // Within an entry the key comes first; once consume() sets value_next, the same index yields
    // that entry's value.
    return f.value_next ? f.node->value(f.pos - 1) : f.node->key(f.pos - 1);
}

bool ValueReader::reading_key() const {
    // True only inside a map, before the key of the current entry has been read.
    return !frames_.empty() && frames_.back().node->kind() == Kind::Map && !frames_.back().value_next;
}

void ValueReader::consume() {
    // At the top level there is no frame to advance; reading the root only marks it done.
    if (frames_.empty()) {
        root_done_ = true;
        return;
    }
    Frame& f = frames_.back();
    // Sequences advance only through next_element(); here only maps alternate between key and
    // value.
    if (f.node->kind() == Kind::Map) f.value_next = !f.value_next;
}

Result<Token, ReadError> ValueReader::next(Hint hint) {
    const Value& v = current();
    // The check runs before last_ is set and the cursor moves, so a refused key changes neither.
    if (flavor_.str_keys && reading_key() && !v.is_str()) return err(error("dict keys must have type str"));
    last_ = &v;
    consume();
    // A plain scalar wanted as text or as an identifier yields its source text instead of its
    // typed token. For example, a YAML 1.0 read where a string is wanted gives "1.0", not a float.
    if (flavor_.plain_scalars_as_text && v.plain() && (hint == Hint::Str || hint == Hint::Ident))
        return Token::of_str(v.text());
    return token_of(v);
}

Result<bool, ReadError> ValueReader::next_is_null() {
    const Value& v = current();
    // A non-null value stays unread: the cursor does not move and last_ keeps its node.
    if (!v.is_null()) return false;
    last_ = &v;
    consume();
    return true;
}

const Value* ValueReader::held_next() const {
    // Python objects are read through their own flavour all the way down.
    return flavor_.source == SourceKind::Python ? nullptr : &current();
}

Status ValueReader::skip() {
    // A container is passed over whole by one consume(), because it is never entered.
    last_ = &current();
    consume();
    return {};
}

Status ValueReader::enter(const Token& head) {
    // The frame is built on last_, so the head token must be the Seq or Map token this reader has
    // just produced.
    OMBRELIX_CHECK(last_ && (head.kind == Kind::Seq || head.kind == Kind::Map) && last_->kind() == head.kind,
                   "ValueReader::enter without the value just read");
    // A new frame starts at pos 0 with value_next false, so next_element() or next_entry() must
    // run before the first child is read.
    frames_.push_back(Frame{last_});
    return {};
}

Result<bool, ReadError> ValueReader::next_element() {
    Frame& f = frames_.back();
    // Once every child has been started, the frame is popped here and false is returned.
    if (f.pos == f.node->size()) {
        frames_.pop_back();
        return false;
    }
    ++f.pos;
    return true;
}

Status ValueReader::end_seq(std::size_t consumed) {
    const Frame f = frames_.back();
    const std::size_t n = f.node->size();
    // Leftovers exist when fewer children were started than the node holds. For example, a
    // three-element sequence read with consumed 2 reports length 3. The flavour chooses the
    // message; under Ignore the rest is dropped silently.
    if (f.pos < n) {
        switch (flavor_.leftovers) {
            case ValueFlavor::Leftovers::InSequence:
                return err(ReadError(msg::invalid_length(n, msg::elements_in_sequence(consumed))));
            case ValueFlavor::Leftovers::FewerInArray:
                return err(ReadError(msg::invalid_length(n, "fewer elements in array")));
            case ValueFlavor::Leftovers::Ignore: break;
        }
    }
    frames_.pop_back();
    return {};
}

Result<bool, ReadError> ValueReader::next_entry() {
    Frame& f = frames_.back();
    if (f.pos == f.node->size()) {
        frames_.pop_back();
        return false;
    }
    ++f.pos;
    // Each new entry begins with its key.
    f.value_next = false;
    return true;
}

Status ValueReader::end_map(std::size_t consumed) {
    const Frame f = frames_.back();
    const std::size_t n = f.node->size();
    // The leftover rule is the same as in end_seq. The default message counts the consumed
    // entries: 1 gives "1 element in map" and 2 gives "2 elements in map".
    if (f.pos < n && flavor_.leftovers != ValueFlavor::Leftovers::Ignore) {
        if (flavor_.leftovers == ValueFlavor::Leftovers::FewerInArray)
            return err(ReadError(msg::invalid_length(n, "fewer elements in map")));
        return err(
            ReadError(msg::invalid_length(n, fmt::format("{} element{} in map", consumed, consumed == 1 ? "" : "s"))));
    }
    frames_.pop_back();
    return {};
}

ReadError ValueReader::fail(ReadError e, std::size_t) {
    // Errors of a compound take the position of the node read last (the key of a refused or repeated
    // entry, the last value of a map that misses a field).
    if (e.positioned() || !flavor_.positions) return e;
    const Position p = here();
    e.line = p.line;
    e.column = p.column;
    return e;
}

Result<EnumHead, ReadError> ValueReader::enum_head() {
    const Value& v = current();
    last_ = &v;
    consume();
    EnumHead head;
    const bool python = flavor_.source == SourceKind::Python;
    if (v.is_map()) {
        // A tagged enum is a map with exactly one entry, whose key names the variant.
        if (v.map_size() != 1) {
            if (python) return err(error("expected tagged enum dict to have exactly 1 key"));
            return err(invalid_value(token_of(v), "map with a single key"));
        }
        // The frame starts at pos 1 with value_next false, which puts the cursor on the single
        // key. next() reads that key and flips to the value, which the caller reads as the
        // variant's content.
        frames_.push_back(Frame{&v, 1, false});
        head.tagged = true;
        head.name = OMBRELIX_TRY(next(Hint::Ident));
        return head;
    }
    // A bare string, or any plain scalar under plain_scalars_as_text, is a variant without
    // content; no frame is pushed.
    if (v.is_str() || (flavor_.plain_scalars_as_text && v.plain())) {
        head.name = v.is_str() ? token_of(v) : Token::of_str(v.text());
        return head;
    }
    // Python sources get their own messages; every other source gets the generic invalid-type
    // text.
    if (python) return err(error("expected either a str or dict for enum"));
    return err(invalid_type(token_of(v), "string or map"));
}

Status ValueReader::enum_end() {
    frames_.pop_back();
    return {};
}

Reader::Position ValueReader::here() const {
    if (!flavor_.positions) return {};
    // Before anything has been read, the root's position is used.
    const Value* v = last_ ? last_ : root_;
    return Position{v->position().line, v->position().column};
}

}  // namespace ombrelix::record
