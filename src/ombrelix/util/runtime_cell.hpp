#pragma once
// A process-wide cell of one async runtime, built on first use and kept until the process ends. The outcome
// of the build, the runtime or the failure, is stored once: a failure is never retried, and every later
// call gets a new error with the stored text. A build that throws stores nothing (the next call builds
// again). A forked child starts with an empty cell: its parent's runtime has no threads there.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/util/async_runtime.hpp"

namespace ombrelix::util {

class RuntimeCell {
public:
    using Outcome = Result<std::shared_ptr<AsyncRuntime>, Error>;
    using Builder = std::function<Outcome()>;
    // The error kept for the builder's error.
    using FailureText = std::function<Error(const Error&)>;

    RuntimeCell(Builder builder, FailureText failure) : builder_(std::move(builder)), failure_(std::move(failure)) {}

    // A new handle of the runtime, or a new error with the stored failure's text.
    Outcome get();

private:
    Builder builder_;
    FailureText failure_;
    std::mutex mutex_;
    std::optional<Outcome> outcome_;
    std::uint64_t generation_ = 0;  // of the process the outcome belongs to
};

}  // namespace ombrelix::util
