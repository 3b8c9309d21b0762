#include "bindings/py/function.hpp"

#include <mutex>

namespace ombrelix::py {

const char* keep_text(std::string text) {
    static std::deque<std::string> texts;  // a deque never moves its elements
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    return texts.emplace_back(std::move(text)).c_str();
}

std::string doc_with_signature(std::string_view name, std::string_view params, std::string_view doc) {
    std::string out(name);
    out += params;
    out += "\n--\n\n";
    out += doc;
    return out;
}

Ref function_object(const PyMethodDef& def, PyObject* module, PyObject* module_name) {
    auto* kept = new PyMethodDef(def);  // the definition must outlive the function object
    return Ref::check(PyCFunction_NewEx(kept, module, module_name));
}

}  // namespace ombrelix::py
