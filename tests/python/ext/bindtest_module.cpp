#include <Python.h>
PyMODINIT_FUNC PyInit__ombrelix_bindtest() { static PyModuleDef def = {PyModuleDef_HEAD_INIT, "_ombrelix_bindtest", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr}; return PyModule_Create(&def); }
