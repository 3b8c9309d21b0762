// The main of every benchmark executable: every built-in open-family member joins its registry before any
// benchmark runs, as at the module's start-up.
#include <benchmark/benchmark.h>

#include "ombrelix/config/builtin_families.hpp"

int main(int argc, char** argv) {
    ombrelix::config::register_builtin_families();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
