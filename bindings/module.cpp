#include <Python.h>

PyMODINIT_FUNC PyInit_ombrelix() {
    static PyModuleDef def = {PyModuleDef_HEAD_INIT, "ombrelix", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};
    return PyModule_Create(&def);
}
