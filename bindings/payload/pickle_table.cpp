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
    return json.substr(1, json.size() - 2);
}

}  // namespace

PickleTableWriting::PickleTableWriting() : previous_(t_writing) { t_writing = this; }
PickleTableWriting::~PickleTableWriting() {
    t_writing = previous_;
    if (objects_.empty()) return;
    py::GilAcquire gil;
    objects_.clear();
}
PickleTableWriting* PickleTableWriting::current() { return t_writing; }

std::uint64_t PickleTableWriting::place_of(PyObject* obj) {
    if (const auto found = places_.find(obj); found != places_.end()) return found->second;
    py::GilAcquire gil;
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
        if (objects_) return err(std::string("a second table of pickled objects"));
        objects_ = OMBRELIX_TRY(dill_loads_all(*table));
    }
    if (!objects_) return err(std::string("a pickled object's place before the table of pickled objects"));
    if (place >= objects_->size()) {
        return err("no pickled object at place " + std::to_string(place) + ": the table holds " +
                   std::to_string(objects_->size()));
    }
    return (*objects_)[place];
}

}  // namespace ombrelix::bindings
