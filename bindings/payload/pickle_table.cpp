/*
 * Keeps per-thread tables of pickled objects. A writing scope numbers each distinct object as the
 * record writer meets it, and then splices one dill stream of them into the finished text. A
 * reading scope unpickles that stream once and resolves places against it, across a first and a
 * possible second reading. Each scope installs itself in a thread-local slot and restores the
 * previous one when it ends, so scopes nest but must end in reverse order on the thread that
 * opened them.
 */
#include "bindings/payload/pickle_table.hpp"

#include "bindings/payload/pickled_object.hpp"
#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/record/json_writer.hpp"

namespace ombrelix::bindings {
namespace {

thread_local PickleTableWriting* t_writing = nullptr;
thread_local PickleTableReading* t_reading = nullptr;

// The elements of the table's JSON array, as the document's writer writes a sequence of bytes: "128,4,149".
std::string table_elements(const std::vector<std::uint8_t>& table) {
    std::string json;
    record::JsonWriter w(json);
    write_bytes(w, table);
    // The writer yields the bracketed array "[128,4,149]"; dropping its first and last characters
    // leaves the elements that go between the empty table's brackets.
    return json.substr(1, json.size() - 2);
}

}  // namespace

PickleTableWriting::PickleTableWriting() : previous_(t_writing) { t_writing = this; }
PickleTableWriting::~PickleTableWriting() {
    t_writing = previous_;
    if (objects_.empty()) return;
    // The collected references are dropped under the interpreter lock; a writing that collected
    // nothing skips taking it.
    py::GilAcquire gil;
    objects_.clear();
}
PickleTableWriting* PickleTableWriting::current() { return t_writing; }

std::uint64_t PickleTableWriting::place_of(PyObject* obj) {
    if (const auto found = places_.find(obj); found != places_.end()) return found->second;
    py::GilAcquire gil;
    // Places count from zero in first-seen order, so the third distinct object gets place 2, and a
    // repeated address returns its stored place.
    const std::uint64_t place = objects_.size();
    objects_.push_back(py::Ref::borrow(obj));
    places_.emplace(obj, place);
    return place;
}

Result<void, std::string> PickleTableWriting::seal_into(std::string& text) {
    if (objects_.empty()) return {};
    OMBRELIX_CHECK(table_at_ && *table_at_ <= text.size(), "the table of pickled objects has no place in the text");
    const std::vector<std::uint8_t> table = OMBRELIX_TRY(dill_dumps_all(objects_));
    text.insert(*table_at_, table_elements(table));
    return {};
}

PickleTableReading::PickleTableReading() : previous_(t_reading) { t_reading = this; }
PickleTableReading::~PickleTableReading() { t_reading = previous_; }
PickleTableReading* PickleTableReading::current() { return t_reading; }

Result<HeldObject, std::string> PickleTableReading::object_at(const std::optional<std::vector<std::uint8_t>>& table,
                                                              std::uint64_t place) {
    if (table) {
        if (table_in_this_reading_) return err(std::string("a second table of pickled objects"));
        table_in_this_reading_ = true;
        // A second reading meets the table the first one unpickled.
        if (!objects_) objects_ = OMBRELIX_TRY(dill_loads_all(*table));
    }
    if (!objects_) {
        if (second_reading_) return err(std::string("a pickled object's place before the table of pickled objects"));
        // Remembered so that read_again asks for a second reading; in that reading this same
        // branch is an error instead.
        reference_before_table_ = true;
        return HeldObject();
    }
    if (place >= objects_->size()) {
        return err("no pickled object at place " + std::to_string(place) + ": the table holds " +
                   std::to_string(objects_->size()));
    }
    return (*objects_)[place];
}

Result<HeldObject, std::string> PickleTableReading::object_pickled_alone(const std::vector<std::uint8_t>& bytes) {
    // In the second reading, lone pickles are handed back in the order the first reading unpickled
    // them, so each is unpickled only once.
    if (second_reading_ && alone_taken_ < alone_.size()) return alone_[alone_taken_++];
    HeldObject object = OMBRELIX_TRY(dill_loads(bytes));
    alone_.push_back(object);
    return object;
}

bool PickleTableReading::read_again() {
    if (!reference_before_table_ || second_reading_) return false;
    second_reading_ = true;
    table_in_this_reading_ = false;
    return true;
}

}  // namespace ombrelix::bindings
