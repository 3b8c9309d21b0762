/*
 * Checks the display, source-chain and debug texts of the data-layer errors. Each DataIoError
 * variant prefixes its inner message. A converted Error keeps the DataIoError as its source and
 * lists its causes. Debug forms name the variant, with strings quoted and escaped. gRPC statuses
 * render the code's description plus message and metadata, and the query and blockchain helpers
 * wrap their subject in fixed messages.
 */
#include <gtest/gtest.h>

#include "ombrelix/data/blockchain.hpp"
#include "ombrelix/data/grpc/data_io_error.hpp"
#include "ombrelix/data/io/query_errors.hpp"

namespace ombrelix::data {
namespace {

TEST(DataIoError, DisplaysPrefixesNestedWithoutPunctuation) {
    struct Case {
        DataIoError error;
        std::string text;
    };
    // An address error with the checksum flag set ignores its text and shows a fixed checksum
    // message. Status and Transport show only their own summaries, so details such as the URI stay
    // out of the top text.
    const Case cases[] = {
        {{DataIoError::Io{"No such file or directory (os error 2)"}},
         "IO error: No such file or directory (os error 2)"},
        {{DataIoError::Parquet{"bad page"}}, "Parquet error: bad page"},
        {{DataIoError::Common{DataFormatError::schema("no column x")}}, "Common error: Schema error: no column x"},
        {{DataIoError::Common{{DataFormatError::Kind::FromHexError, "Odd number of digits"}}},
         "Common error: Hex error: Odd number of digits"},
        {{DataIoError::Common{DataFormatError::conversion("u64")}}, "Common error: Conversion error: u64"},
        {{DataIoError::Address{true, ""}}, "Address error: Bad address checksum"},
        {{DataIoError::Address{false, "Invalid string length"}}, "Address error: Invalid string length"},
        {{DataIoError::Internal{"oops"}}, "Internal error: oops"},
        {{DataIoError::Status{{StatusCode::Unknown, "", {}}}}, "gRPC status error: status: 'Unknown error'"},
        {{DataIoError::Transport{{TransportError::Kind::Transport, "invalid URI"}}},
         "gRPC transport error: transport error"},
        {{DataIoError::InvalidArgument{"limit"}}, "Invalid argument: limit"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error.text(), c.text);
}

TEST(DataIoError, KeepsItsSourceChainBehindTheDisplayedText) {
    const DataIoError io{DataIoError::Transport{{TransportError::Kind::Transport, "invalid URI"}}};
    // to_error turns the variant into the general Error. Its message is the top text, and its
    // causes run from the transport summary down to the innermost detail.
    const Error transport = io.to_error();
    ASSERT_NE(transport.source<DataIoError>(), nullptr);
    EXPECT_EQ(*transport.source<DataIoError>(), io);
    EXPECT_EQ(transport.message(), "gRPC transport error: transport error");
    EXPECT_EQ(transport.causes(), (std::vector<std::string>{"transport error", "invalid URI"}));
    // Causes follow a blank line and a Caused by heading, each indented and numbered from 0.
    EXPECT_EQ(transport.debug_text(),
              "gRPC transport error: transport error\n\nCaused by:\n    0: transport error\n    1: invalid URI");
    // An internal error has no deeper source, while a checksum failure has exactly one cause.
    EXPECT_TRUE((DataIoError{DataIoError::Internal{"x"}}.source_chain().empty()));
    EXPECT_EQ((DataIoError{DataIoError::Address{true, ""}}.source_chain()),
              (std::vector<std::string>{"Bad address checksum"}));
    EXPECT_EQ(Error("only").debug_text(), "only");
    // With a single cause, no index is printed.
    EXPECT_EQ(Error("outer", {"inner"}).debug_text(), "outer\n\nCaused by:\n    inner");
}

TEST(DataIoError, DebugTextNamesTheVariant) {
    // Strings in the debug form are quoted, with an inner quote escaped by a backslash.
    EXPECT_EQ((DataIoError{DataIoError::Common{DataFormatError::schema("a\"b")}}.debug_text()),
              "Common(Schema(\"a\\\"b\"))");
    // A missing transport source prints as None.
    EXPECT_EQ((DataIoError{DataIoError::Transport{{TransportError::Kind::Transport, std::nullopt}}}.debug_text()),
              "Transport(Error { kind: Transport, source: None })");
    EXPECT_EQ((DataIoError{DataIoError::Status{{StatusCode::InvalidArgument, "invalid api key", {}}}}.debug_text()),
              "Status(Status { code: InvalidArgument, message: \"invalid api key\", metadata: {} })");
}

TEST(GrpcStatus, ShowsCodeMessageAndMetadataInArrivalOrder) {
    // A non-empty message adds a self part after the code's description.
    EXPECT_EQ((GrpcStatus{StatusCode::InvalidArgument, "invalid api key", {}}.text()),
              "status: 'Client specified an invalid argument', self: \"invalid api key\"");
    const GrpcStatus with_metadata{
        StatusCode::Internal, "a\"b\n", {{"zz", "1"}, {"trace-bin", std::string("\0\1\2", 3)}, {"aa", "x\ty"}}};
    EXPECT_EQ(with_metadata.text(),
              "status: 'Internal error', self: \"a\\\"b\\n\", metadata: {\"zz\": \"1\", "
              "\"trace-bin\": <3 bytes>, \"aa\": \"x\\ty\"}");
    // An Ok status with an empty message and no metadata prints just the description.
    EXPECT_EQ((GrpcStatus{StatusCode::Ok, "", {}}.text()), "status: 'The operation completed successfully'");
    EXPECT_EQ(status_code_description(StatusCode::Unauthenticated),
              "The request does not have valid authentication credentials");
    // Integers outside the known codes, such as 17 or -1, map to Unknown.
    EXPECT_EQ(status_code_from_int(17), StatusCode::Unknown);
    EXPECT_EQ(status_code_from_int(-1), StatusCode::Unknown);
    EXPECT_EQ(status_code_from_int(12), StatusCode::Unimplemented);
}

TEST(QueryErrors, WrapTheirSubjectInFixedTexts) {
    const DataIoError status{DataIoError::Status{{StatusCode::Unknown, "down", {}}}};
    // The gRPC query error prefixes the full status text, self part included.
    EXPECT_EQ(grpc_status_error(status).message(),
              "gRPC error: gRPC status error: status: 'Unknown error', self: \"down\"");
    // This message shows whole seconds only, so the 500 ms is dropped and {-2, 500000000} prints
    // as -2.
    EXPECT_EQ(no_block_for_timestamp_error({0, 500'000'000}).message(), "No block found for timestamp 0");
    EXPECT_EQ(no_block_for_timestamp_error({-2, 500'000'000}).message(), "No block found for timestamp -2");
    // The before-timestamp message prints the full UTC time instead, adding a .500 fraction only
    // when the nanoseconds are non-zero.
    EXPECT_EQ(no_block_before_timestamp_error({0, 500'000'000}).message(),
              "No block found before timestamp 1970-01-01 00:00:00.500 UTC");
    EXPECT_EQ(no_block_before_timestamp_error({1, 0}).message(),
              "No block found before timestamp 1970-01-01 00:00:01 UTC");
    core::EthAddr token;
    // Only the last byte is set, giving an address that ends in ab.
    token.bytes[19] = 0xab;
    EXPECT_EQ(no_pool_error(token).message(),
              "no pool for Asset { address: 0x00000000000000000000000000000000000000ab }");
}

TEST(Blockchain, ReadsOnlyTheExactName) {
    // Parsing is exact: a different case, an empty string or a leading space all fail with the
    // same message naming the input.
    EXPECT_EQ(parse_blockchain("Ethereum").value(), Blockchain::Ethereum);
    EXPECT_EQ(blockchain_text(Blockchain::Ethereum), "Ethereum");
    EXPECT_EQ(parse_blockchain("ethereum").error().message(), "Cannot convert string 'ethereum' into Blockchain id");
    EXPECT_EQ(parse_blockchain("").error().message(), "Cannot convert string '' into Blockchain id");
    EXPECT_EQ(parse_blockchain(" Ethereum").error().message(), "Cannot convert string ' Ethereum' into Blockchain id");
}

}  // namespace
}  // namespace ombrelix::data
