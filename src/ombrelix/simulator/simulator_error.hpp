#pragma once
// The engine's error: one variant per kind of failure of the engine, its data adapters, the spot oracle
// and the generators. It converts into the general error (its display text as the message, the value kept
// as the error's source) and back.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/variant_error.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/core/validation_report.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/simulator/asset.hpp"
#include "ombrelix/simulator/spot/spot_oracle_error.hpp"
#include "ombrelix/util/env_var.hpp"

namespace ombrelix::simulator {

using util::EnvVarError;

// A failed input or output operation of the operating system.
struct IoError {
    std::string message;
    friend bool operator==(const IoError&, const IoError&) = default;
};

// A task of the async runtime that did not complete (it failed or was cancelled).
struct JoinError {
    std::string message;
    friend bool operator==(const JoinError&, const JoinError&) = default;
};

class SimulatorError;

struct SimulatorErrorKinds {
    struct EnvironmentVariable {
        EnvVarError source;
        std::string name;
    };
    struct UnderRangeBlockRetrieve {};
    struct PoolNotFound {
        Asset asset;
    };
    struct IO {
        IoError error;
    };
    struct Async {
        JoinError error;
    };
    struct Connection {
        Error error;
    };
    struct Generic {
        Error error;
    };
    struct Generics {
        std::vector<SimulatorError> errors;
    };
    struct Dalvorin {
        Error error;
    };
    struct UnvalidatedField {
        core::ValidationReport report;
    };
    struct Proxy {};
    struct Json {
        record::ReadError error;
    };
    struct Spot {
        SpotOracleError error;
    };
    struct UnknownActor {
        core::SharedStr name;
    };
    struct InvalidTimeStamp {
        std::int64_t timestamp;
    };
    struct MismatchedBlockIntervalBounds {};
    struct ContractNotFoundAtBlock {
        Asset asset;
        std::uint64_t block;
    };
    struct BlockNotFound {
        std::uint64_t block;
    };
    // A generator's failure read back from an engine document (a block whose gathering an interrupt stopped):
    // only its debug text is kept, which is all that the block's failure shows of it.
    struct Recorded {
        std::string debug_text;
    };

    using Kind =
        std::variant<EnvironmentVariable, UnderRangeBlockRetrieve, PoolNotFound, IO, Async, Connection, Generic,
                     Generics, Dalvorin, UnvalidatedField, Proxy, Json, Spot, UnknownActor, InvalidTimeStamp,
                     MismatchedBlockIntervalBounds, ContractNotFoundAtBlock, BlockNotFound, Recorded>;
};

class SimulatorError : public VariantError<SimulatorErrorKinds> {
public:
    using VariantError::VariantError;

    // The general error wrapped as Generic.
    static SimulatorError generic(Error error) { return SimulatorError(Generic{std::move(error)}); }
    static SimulatorError generic(std::string message) { return generic(Error(std::move(message))); }

    // "Generic error: ...", "Block not found: 42", ...
    std::string text() const;
    // The variant's name and its payload: BlockNotFound(42), Generics([Proxy, BlockNotFound(3)]), ...
    std::string debug_text() const;
    void write_debug(core::DebugFormatter& f) const;

    // The general error whose message is text(); the value stays reachable through from_error.
    Error into_error() &&;
    // The engine error an error was made from, if any (context added on the way does not hide it).
    static const SimulatorError* from_error(const Error& error) noexcept { return error.source<SimulatorError>(); }
};

}  // namespace ombrelix::simulator
