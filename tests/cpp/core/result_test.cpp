/*
 * Checks Result and Error. OMBRELIX_TRY unwraps a value or returns the error at once. Reading the
 * wrong side of a Result throws an InternalFault. err() separates an error from a value when both
 * have the same type. Error contexts build a chain from the outside in.
 */
#include <string>

#include <gtest/gtest.h>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"

namespace ombrelix {
namespace {

Result<int, std::string> parse_positive(int x) {
    // Zero counts as not positive and fails along with the negatives.
    if (x <= 0) return err(std::string("not positive"));
    return x;
}

Result<int, std::string> doubled(int x) {
    // On an error this returns from doubled with that error. Traced: 4 → 4 → 8; -1 → "not
    // positive".
    int v = OMBRELIX_TRY(parse_positive(x));
    return v * 2;
}

TEST(Result, TryPropagatesValueAndError) {
    EXPECT_EQ(doubled(4).value(), 8);
    EXPECT_EQ(doubled(-1).error(), "not positive");
}

TEST(Result, WrongAccessIsAnInternalFaultNotAnAbort) {
    Result<int, std::string> r = err(std::string("e"));
    EXPECT_THROW((void)r.value(), InternalFault);
    // A default Result<void> holds success, so asking for its error throws.
    Result<void, std::string> ok;
    EXPECT_THROW((void)ok.error(), InternalFault);
}

TEST(Result, SameValueAndErrorTypes) {
    Result<std::string, std::string> v = std::string("v");
    // err() marks the string as the error; without it the same string becomes the value, as v
    // shows.
    Result<std::string, std::string> e = err(std::string("e"));
    EXPECT_TRUE(v.ok());
    EXPECT_EQ(e.error(), "e");
}

TEST(Error, FullChainJoinsOuterFirst) {
    // Each context wraps the one before it: message() is the outermost, root_cause() the
    // innermost, and full_chain joins them from the outside in with ": ".
    Error e = Error("C").context("B").context("A");
    EXPECT_EQ(e.full_chain(), "A: B: C");
    EXPECT_EQ(e.message(), "A");
    EXPECT_EQ(e.root_cause(), "C");
}

}  // namespace
}  // namespace ombrelix
