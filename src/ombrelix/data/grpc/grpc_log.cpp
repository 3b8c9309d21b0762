#include "ombrelix/data/grpc/grpc_log.hpp"

#include <grpc/support/log.h>

#include <mutex>

#include "ombrelix/util/log.hpp"

namespace ombrelix::data {

namespace {

constexpr std::string_view kTarget = "grpc";

void forward(gpr_log_func_args* args) {
    const log::Level level = args->severity == GPR_LOG_SEVERITY_ERROR  ? log::Level::Error
                             : args->severity == GPR_LOG_SEVERITY_INFO ? log::Level::Info
                                                                       : log::Level::Debug;
    if (log::enabled(level, kTarget)) log::emit(level, kTarget, args->message);
}

}  // namespace

void route_grpc_logs() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Set before the library's start, which would otherwise take its level from GRPC_VERBOSITY; the
        // facade's filter decides what is kept.
        gpr_set_log_verbosity(GPR_LOG_SEVERITY_DEBUG);
        gpr_set_log_function(&forward);
    });
}

}  // namespace ombrelix::data
