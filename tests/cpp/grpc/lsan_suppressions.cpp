// The DNS library under the gRPC transport keeps a few bytes of its own set-up until the process ends, and
// OpenSSL keeps the state of the TLS tests' credentials (only its own frames, none of ours, in the reports);
// LeakSanitizer reads this list in the sanitizer build (the function is unused elsewhere).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libcares.so\nleak:libcrypto.so\n";
}
