// The DNS library under the gRPC transport keeps a few bytes of its own set-up until the process ends;
// LeakSanitizer reads this list in the sanitizer build (the function is unused elsewhere).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libcares.so\n"; }
