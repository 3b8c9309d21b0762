#pragma once
// The registry of type tags of an open family (field objects, field parsers, and the engine's generators,
// protocols, states and payloads): each member type registers a reader under its tag, and a member is
// written and read as a one-entry map {tag: own form}. The registry is built once, on the first read, from
// the registrations made before; it never changes afterwards and is read without locks.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    // `family` names it in messages ("dyn " + family); `members` are the registrations known at build time.
    TypeRegistry(std::string_view family, std::vector<Registration> members)
        : description_("dyn " + std::string(family)), builtin_(std::move(members)) {}
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;
    ~TypeRegistry() {
        for (const Table* t = table_.load(); t != nullptr;) delete std::exchange(t, t->replaced);
        for (Node* n = head_.load(); n != nullptr;) delete std::exchange(n, n->next);
    }

    // Adds a member registered from outside the family's own list (a higher layer, at module start-up).
    // A read may already have built the table of tags: the next read builds it again with the new member,
    // and the old table stays alive for readers still holding it.
    void add(Registration member) {
        const std::lock_guard lock(build_mutex_);
        head_.store(new Node{member, head_.load(std::memory_order_relaxed)}, std::memory_order_release);
        if (const Table* old = table_.exchange(nullptr, std::memory_order_acq_rel)) {
            old->replaced = retired_;
            retired_ = old;
        }
    }

    const std::string& description() const noexcept { return description_; }
    // Every registered tag, ascending by bytes (a tag registered twice is listed twice).
    const std::vector<std::string_view>& tags() const { return table().tags; }

    // Reads {tag: own form}: a map with one entry whose key is a registered tag.
    Result<Pointer, record::ReadError> read(record::Reader& r) const {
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
    struct Node {
        Registration member;
        Node* next;
    };
    struct Table {
        std::map<std::string, ReadFn, std::less<>> readers;  // nullptr: the tag is registered twice
        std::vector<std::string_view> tags;
        mutable const Table* replaced = nullptr;  // the chain of tables replaced since, freed with the registry
    };

    Result<Pointer, record::ReadError> read_entry(record::Reader& r) const {
        if (!OMBRELIX_TRY(r.next_entry())) return err(r.error("expected externally tagged " + description_));
        const record::Token key = OMBRELIX_TRY(r.next(record::Hint::Ident));
        if (key.kind != record::Kind::Str || !key.utf8) return err(r.invalid_type(key, description_));
        const Table& t = table();
        const auto found = t.readers.find(key.text);
        if (found == t.readers.end()) return err(r.error(record::msg::unknown_variant(key.text, t.tags)));
        if (found->second == nullptr) {
            return err(r.error("non-unique tag of " + description_ + ": " + core::debug_quoted(key.text)));
        }
        return found->second(r);
    }

    const Table& table() const {
        if (const Table* built = table_.load(std::memory_order_acquire)) return *built;
        const std::lock_guard lock(build_mutex_);
        if (const Table* built = table_.load(std::memory_order_acquire)) return *built;
        auto* fresh = new Table;
        const auto enter = [&](const Registration& m) {
            const auto [it, inserted] = fresh->readers.emplace(std::string(m.tag), m.read);
            if (!inserted) it->second = nullptr;
            fresh->tags.push_back(m.tag);
        };
        for (const auto& m : builtin_) enter(m);
        for (const Node* n = head_.load(std::memory_order_acquire); n != nullptr; n = n->next) enter(n->member);
        std::sort(fresh->tags.begin(), fresh->tags.end());
        fresh->replaced = std::exchange(retired_, nullptr);
        table_.store(fresh, std::memory_order_release);
        return *fresh;
    }

    std::string description_;
    std::vector<Registration> builtin_;
    std::atomic<Node*> head_{nullptr};
    mutable std::atomic<const Table*> table_{nullptr};
    mutable std::mutex build_mutex_;          // orders building the table against adding members
    mutable const Table* retired_ = nullptr;  // tables replaced before the next one was built
};

}  // namespace ombrelix::fields
