// The main of every C++ test executable: every built-in open-family member joins its registry before any test
// runs, as at the module's start-up, so no test registers a member of its own.
#include <gtest/gtest.h>

#include "ombrelix/config/builtin_families.hpp"

int main(int argc, char** argv) {
    ombrelix::config::register_builtin_families();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
