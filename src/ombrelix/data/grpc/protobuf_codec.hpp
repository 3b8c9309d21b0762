#pragma once
// Our one Protocol Buffers codec (proto3 wire format) for every message of the data service. A message is a
// plain struct that declares its fields once (`MessageDesc<M>`: name, then number, name and member of each
// field in ascending number); the member's type says how the field is written and read:
//   std::uint32_t, std::int32_t, std::uint64_t   varint, low bits kept, skipped when 0 (int32 not zig-zag)
//   std::optional<std::uint32_t / uint64_t>      varint with presence: written whenever set, also when 0
//   Bytes, std::string                           length-delimited, skipped when empty (a string must be UTF-8)
//   std::optional<Bytes / std::string>           length-delimited with presence
//   std::vector<Bytes>                           repeated bytes, one field per element
//   std::optional<M2>, std::vector<M2>           an embedded message (repeats merge), repeated messages
// Decoding follows the reference runtime's rules and texts: "failed to decode Protobuf message: ", then each
// message.field the failure passed on its way out (innermost first), then the description.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ombrelix/base/result.hpp"

namespace ombrelix::data::proto {

using Bytes = std::vector<std::uint8_t>;

enum class WireType : std::uint8_t {
    Varint = 0,
    SixtyFourBit = 1,
    LengthDelimited = 2,
    StartGroup = 3,
    EndGroup = 4,
    ThirtyTwoBit = 5,
};

// "Varint", "SixtyFourBit", "LengthDelimited", "StartGroup", "EndGroup", "ThirtyTwoBit".
std::string_view wire_type_name(WireType type);

class DecodeError {
public:
    explicit DecodeError(std::string description) : description_(std::move(description)) {}

    // Records the message and field the failure passes on its way out.
    void push(std::string_view message, std::string_view field) { stack_.emplace_back(message, field); }

    const std::string& description() const { return description_; }
    std::string text() const;

private:
    std::string description_;
    std::vector<std::pair<std::string_view, std::string_view>> stack_;
};

using DecodeStatus = Result<void, DecodeError>;

// Nesting budget of a top-level message: embedded messages and skipped groups together.
inline constexpr int kRecursionLimit = 100;

template <class M, class V>
struct FieldDesc {
    std::uint32_t number;
    std::string_view name;
    V M::* member;
};

template <class M, class V>
constexpr FieldDesc<M, V> field(std::uint32_t number, std::string_view name, V M::* member) {
    return {number, name, member};
}

// Specialised next to each message: `static constexpr std::string_view name` and `static constexpr auto
// fields = std::tuple{field(...), ...}`.
template <class M>
struct MessageDesc;

template <class M>
concept Message = requires {
    MessageDesc<M>::name;
    MessageDesc<M>::fields;
};

// The wire primitives, reading from a buffer that embedded messages share with their parent.
class WireReader {
public:
    explicit WireReader(std::span<const std::uint8_t> bytes) : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    std::size_t remaining() const { return static_cast<std::size_t>(end_ - pos_); }

    Result<std::uint64_t, DecodeError> varint() {
        // Fast path: a one-byte varint.
        if (pos_ != end_ && *pos_ < 0x80) return std::uint64_t{*pos_++};
        return slow_varint();
    }
    // A key: field number and wire type, checked as the reference runtime does.
    Result<std::pair<std::uint32_t, WireType>, DecodeError> key();
    // The length of a length-delimited field, checked against the bytes left ("buffer underflow").
    Result<std::size_t, DecodeError> length();
    std::span<const std::uint8_t> take(std::size_t n) {
        std::span<const std::uint8_t> out(pos_, n);
        pos_ += n;
        return out;
    }
    DecodeStatus skip_field(WireType type, std::uint32_t number, int depth);

private:
    Result<std::uint64_t, DecodeError> slow_varint();

    const std::uint8_t* pos_;
    const std::uint8_t* end_;
};

class WireWriter {
public:
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            out_.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<std::uint8_t>(v));
    }
    void key(std::uint32_t number, WireType type) {
        varint((std::uint64_t{number} << 3) | static_cast<std::uint8_t>(type));
    }
    void bytes(std::span<const std::uint8_t> b) {
        varint(b.size());
        out_.insert(out_.end(), b.begin(), b.end());
    }
    Bytes& buffer() { return out_; }

private:
    Bytes out_;
};

DecodeStatus check_wire_type(WireType expected, WireType actual);
DecodeStatus check_utf8(std::string& text);

template <Message M>
DecodeStatus merge_field(WireReader& r, M& message, int depth);
template <Message M>
void encode_message(WireWriter& w, const M& message);

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class V>
DecodeStatus read_scalar(WireReader& r, WireType type, V& out) {
    if constexpr (std::is_same_v<V, std::uint32_t> || std::is_same_v<V, std::int32_t> ||
                  std::is_same_v<V, std::uint64_t>) {
        if (auto s = check_wire_type(WireType::Varint, type); !s) return s;
        const std::uint64_t v = OMBRELIX_TRY(r.varint());
        out = static_cast<V>(v);
        return {};
    } else if constexpr (std::is_same_v<V, Bytes>) {
        if (auto s = check_wire_type(WireType::LengthDelimited, type); !s) return s;
        const std::size_t n = OMBRELIX_TRY(r.length());
        const auto bytes = r.take(n);
        out.assign(bytes.begin(), bytes.end());
        return {};
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (auto s = check_wire_type(WireType::LengthDelimited, type); !s) return s;
        const std::size_t n = OMBRELIX_TRY(r.length());
        const auto bytes = r.take(n);
        out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return check_utf8(out);
    } else {
        static_assert(sizeof(V) == 0, "not a scalar field type of the codec");
    }
}

// An embedded message: decoded in place from the shared buffer up to its length, as the reference runtime
// does, so that a field running past that end is "delimited length exceeded".
template <Message M>
DecodeStatus read_embedded(WireReader& r, WireType type, M& out, int depth) {
    if (auto s = check_wire_type(WireType::LengthDelimited, type); !s) return s;
    if (depth == 0) return err(DecodeError("recursion limit reached"));
    const std::size_t n = OMBRELIX_TRY(r.length());
    const std::size_t limit = r.remaining() - n;
    while (r.remaining() > limit) {
        if (auto s = merge_field(r, out, depth - 1); !s) return s;
    }
    if (r.remaining() != limit) return err(DecodeError("delimited length exceeded"));
    return {};
}

template <class V>
DecodeStatus read_field(WireReader& r, WireType type, V& out, int depth) {
    if constexpr (IsOptional<V>::value) {
        using Inner = typename V::value_type;
        // Present from the first occurrence on; a repeated embedded message merges into the first.
        if (!out) out.emplace();
        if constexpr (Message<Inner>)
            return read_embedded(r, type, *out, depth);
        else
            return read_scalar(r, type, *out);
    } else if constexpr (IsVector<V>::value && !std::is_same_v<V, Bytes>) {
        using Inner = typename V::value_type;
        Inner element{};
        if constexpr (Message<Inner>) {
            if (auto s = read_embedded(r, type, element, depth); !s) return s;
        } else {
            if (auto s = read_scalar(r, type, element); !s) return s;
        }
        out.push_back(std::move(element));
        return {};
    } else {
        (void)depth;
        return read_scalar(r, type, out);
    }
}

template <class V>
void write_value(WireWriter& w, std::uint32_t number, const V& v) {
    if constexpr (std::is_same_v<V, std::uint32_t> || std::is_same_v<V, std::uint64_t>) {
        w.key(number, WireType::Varint);
        w.varint(v);
    } else if constexpr (std::is_same_v<V, std::int32_t>) {
        w.key(number, WireType::Varint);
        w.varint(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));  // negative: ten bytes
    } else if constexpr (std::is_same_v<V, Bytes>) {
        w.key(number, WireType::LengthDelimited);
        w.bytes(v);
    } else if constexpr (std::is_same_v<V, std::string>) {
        w.key(number, WireType::LengthDelimited);
        w.bytes({reinterpret_cast<const std::uint8_t*>(v.data()), v.size()});
    } else if constexpr (Message<V>) {
        WireWriter inner;
        encode_message(inner, v);
        w.key(number, WireType::LengthDelimited);
        w.bytes(inner.buffer());
    } else {
        static_assert(sizeof(V) == 0, "not a field type of the codec");
    }
}

template <class V>
void write_field(WireWriter& w, std::uint32_t number, const V& v) {
    if constexpr (IsOptional<V>::value) {
        if (v) write_value(w, number, *v);
    } else if constexpr (IsVector<V>::value && !std::is_same_v<V, Bytes>) {
        for (const auto& element : v) write_value(w, number, element);
    } else if constexpr (std::is_arithmetic_v<V>) {
        if (v != 0) write_value(w, number, v);
    } else {
        if (!v.empty()) write_value(w, number, v);
    }
}

}  // namespace detail

// Reads one field (key and value) into `message`; a field the message does not define is skipped.
template <Message M>
DecodeStatus merge_field(WireReader& r, M& message, int depth) {
    const auto [number, type] = OMBRELIX_TRY(r.key());
    DecodeStatus status;
    const auto try_field = [&](const auto& f) {
        if (f.number != number) return false;
        status = detail::read_field(r, type, message.*(f.member), depth);
        if (!status) status.error().push(MessageDesc<M>::name, f.name);
        return true;
    };
    const bool known = std::apply([&](const auto&... f) { return (try_field(f) || ...); }, MessageDesc<M>::fields);
    if (!known) return r.skip_field(type, number, depth);
    return status;
}

template <Message M>
void encode_message(WireWriter& w, const M& message) {
    std::apply([&](const auto&... f) { (detail::write_field(w, f.number, message.*(f.member)), ...); },
               MessageDesc<M>::fields);
}

template <Message M>
Result<M, DecodeError> decode(std::span<const std::uint8_t> bytes) {
    M message{};
    WireReader r(bytes);
    while (r.remaining() > 0) {
        if (auto s = merge_field(r, message, kRecursionLimit); !s) return err(std::move(s).error());
    }
    return message;
}

template <Message M>
Bytes encode(const M& message) {
    WireWriter w;
    encode_message(w, message);
    return std::move(w.buffer());
}

}  // namespace ombrelix::data::proto
