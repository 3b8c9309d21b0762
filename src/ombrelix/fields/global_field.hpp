#pragma once
// Global fields: the base fields of a simulation, named without any protocol (current_time, last_update).
#include <cstdint>
#include <string>
#include <string_view>

#include "ombrelix/fields/field_hasher.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::fields {

struct GlobalField {
    enum class Kind : std::uint8_t { CurrentTime, LastUpdate };
    static constexpr std::string_view kTypeTag = "GlobalField";

    Kind kind = Kind::CurrentTime;

    // "CurrentTime" or "LastUpdate".
    std::string_view variant_name() const noexcept;
    // "current_time" or "last_update".
    std::string_view metric() const noexcept;

    void hash_into(FieldHasher& hasher) const noexcept { hasher.write_u64(static_cast<std::uint64_t>(kind)); }
    std::string debug_text() const { return std::string(variant_name()); }
    friend bool operator==(const GlobalField&, const GlobalField&) = default;
};

record::Status record_read(record::Reader& r, GlobalField& out);
void record_write(record::Writer& w, const GlobalField& value);

}  // namespace ombrelix::fields
