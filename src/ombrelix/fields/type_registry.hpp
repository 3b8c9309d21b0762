#pragma once
// The registry of type tags of an open family (field objects, field parsers, and the engine's generators,
// protocols, states and payloads): each member type registers a reader under its tag, and a member is
// written and read as a one-entry map {tag: own form}.
//
// A registry is a plain table filled at start-up: the family's own members when it is built, the members of
// higher layers through `add` (config::register_builtin_families, before anything is read). Its first read
// closes it, and from then on it is read without locks. Adding a member after that is an internal fault:
// whatever was read before would not have known the member.
#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/debug_string.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::fields {

// `Pointer` is what the family's readers return: an owned or shared handle to a new member.
template <class Pointer>
class TypeRegistry {
public:
    using ReadFn = Result<Pointer, record::ReadError> (*)(record::Reader&);
    struct Registration {
        std::string_view tag;
        ReadFn read;
    };

    // `family` names it in messages ("dyn " + family); `members` are the family's own members.
    TypeRegistry(std::string_view family, const std::vector<Registration>& members)
        : description_("dyn " + std::string(family)) {
        for (const Registration& m : members) enter(m);
    }
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // Adds a member of a higher layer, at start-up; an internal fault once the registry was read.
    void add(Registration member) {
        OMBRELIX_CHECK(
            !closed_.load(std::memory_order_relaxed),
            "the tag " + core::debug_quoted(member.tag) + " joins " + description_ + " after its first read");
        enter(member);
    }

    const std::string& description() const noexcept { return description_; }
    // Every registered tag, ascending by bytes (a tag registered twice is listed twice).
    const std::vector<std::string_view>& tags() const {
        close();
        return tags_;
    }

    // Reads {tag: own form}: a map with one entry whose key is a registered tag.
    Result<Pointer, record::ReadError> read(record::Reader& r) const {
        close();
        const std::size_t level = r.depth();
        const record::Token head = OMBRELIX_TRY(r.next(record::Hint::Any));
        if (head.kind != record::Kind::Map) return err(r.invalid_type(head, description_));
        OMBRELIX_TRY(r.enter(head));
        auto member = read_entry(r);
        if (!member.ok()) return err(r.fail(std::move(member).error(), level));
        auto end = r.end_map(1);
        if (!end.ok()) return err(r.fail(std::move(end).error(), level));
        return member;
    }

    // Writes {tag: own form}, the form written by `write_own(w)`.
    template <class F>
    static void write(record::Writer& w, std::string_view tag, F&& write_own) {
        w.begin_map(1);
        w.str(tag);
        std::forward<F>(write_own)(w);
        w.end_map();
    }

private:
    void enter(const Registration& m) {
        const auto [it, inserted] = readers_.emplace(std::string(m.tag), m.read);
        if (!inserted) it->second = nullptr;
        tags_.insert(std::upper_bound(tags_.begin(), tags_.end(), m.tag), m.tag);
    }

    // Only the first read writes the flag, so that readers on several threads do not contend for it.
    void close() const {
        if (!closed_.load(std::memory_order_relaxed)) closed_.store(true, std::memory_order_relaxed);
    }

    Result<Pointer, record::ReadError> read_entry(record::Reader& r) const {
        if (!OMBRELIX_TRY(r.next_entry())) return err(r.error("expected externally tagged " + description_));
        const record::Token key = OMBRELIX_TRY(r.next(record::Hint::Ident));
        if (key.kind != record::Kind::Str || !key.utf8) return err(r.invalid_type(key, description_));
        const auto found = readers_.find(key.text);
        if (found == readers_.end()) return err(r.error(record::msg::unknown_variant(key.text, tags_)));
        if (found->second == nullptr) {
            return err(r.error("non-unique tag of " + description_ + ": " + core::debug_quoted(key.text)));
        }
        return found->second(r);
    }

    std::string description_;
    std::map<std::string, ReadFn, std::less<>> readers_;  // nullptr: the tag is registered twice
    std::vector<std::string_view> tags_;                  // ascending by bytes
    mutable std::atomic<bool> closed_{false};
};

}  // namespace ombrelix::fields
