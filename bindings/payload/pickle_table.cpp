#include "bindings/payload/pickle_table.hpp"

#include "bindings/payload/pickled_object.hpp"

namespace ombrelix::bindings {
namespace {

thread_local PickleTableWriting* t_writing = nullptr;
thread_local PickleTableReading* t_reading = nullptr;

}  // namespace

PickleTableWriting::PickleTableWriting() : previous_(t_writing) { t_writing = this; }
PickleTableWriting::~PickleTableWriting() {
    t_writing = previous_;
    if (objects_.empty()) return;
    py::GilAcquire gil;
    objects_.clear();
}
PickleTableWriting* PickleTableWriting::current() { return t_writing; }

std::optional<std::uint64_t> PickleTableWriting::place_of(PyObject* obj) {
    if (const auto found = places_.find(obj); found != places_.end()) return found->second;
    if (sealed_) return std::nullopt;
    py::GilAcquire gil;
    const std::uint64_t place = objects_.size();
    objects_.push_back(py::Ref::borrow(obj));
    places_.emplace(obj, place);
    return place;
}

Result<void, std::string> PickleTableWriting::seal() {
    sealed_ = true;
    std::vector<std::uint8_t> pickled;
    {
        py::GilAcquire gil;
        py::Ref list = py::Ref::check(PyList_New(static_cast<Py_ssize_t>(objects_.size())));
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), py::Ref(objects_[i]).release());
        }
        pickled = OMBRELIX_TRY(dill_dumps(list.get()));
    }
    table_ = std::move(pickled);
    return {};
}

PickleTableReading::PickleTableReading() : previous_(t_reading) { t_reading = this; }
PickleTableReading::~PickleTableReading() { t_reading = previous_; }
PickleTableReading* PickleTableReading::current() { return t_reading; }

Result<HeldObject, std::string> PickleTableReading::object_at(const std::optional<std::vector<std::uint8_t>>& table,
                                                              std::uint64_t place) {
    if (table) {
        if (table_) return err(std::string("a second table of pickled objects"));
        table_ = OMBRELIX_TRY(dill_loads(*table));
    }
    if (!table_) return err(std::string("a pickled object's place before the table of pickled objects"));
    py::GilAcquire gil;
    PyObject* list = table_->get();
    if (!PyList_Check(list)) return err(std::string("the table of pickled objects is no list"));
    const auto size = static_cast<std::uint64_t>(PyList_GET_SIZE(list));
    if (place >= size) {
        return err("no pickled object at place " + std::to_string(place) + ": the table holds " + std::to_string(size));
    }
    return HeldObject::borrow(PyList_GET_ITEM(list, static_cast<Py_ssize_t>(place)));
}

}  // namespace ombrelix::bindings
