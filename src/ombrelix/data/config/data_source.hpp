#pragma once
// The data-source configuration: where the historical data service (gRPC) and an Ethereum node (JSON-RPC)
// are, as read from the TOML data-source file.
#include <optional>
#include <string>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::data {

struct EndpointDescriptor {
    std::string url;
    std::optional<std::string> api_key;
    bool enable_compression = false;

    friend bool operator==(const EndpointDescriptor&, const EndpointDescriptor&) = default;
};
const record::RecordDesc& describe(record::Tag<EndpointDescriptor>);

struct DataSource {
    std::optional<EndpointDescriptor> grpc;
    std::optional<EndpointDescriptor> eth_rpc;

    // The "grpc" endpoint, or "gRPC configuration missing".
    Result<const EndpointDescriptor*, Error> grpc_endpoint() const;
    // The "eth-rpc" endpoint, or "eth RPC configuration missing".
    Result<const EndpointDescriptor*, Error> eth_rpc_endpoint() const;

    // The developer form, with every API key shown as "<redacted>": keys never reach logs or messages.
    std::string debug_text() const;

    friend bool operator==(const DataSource&, const DataSource&) = default;
};
const record::RecordDesc& describe(record::Tag<DataSource>);

// Reads a TOML document into a DataSource. Unknown keys are refused at both levels; a failure's text gives
// the record reader's message and the position in the document.
Result<DataSource, Error> parse_data_source_toml(std::string_view text);

}  // namespace ombrelix::data
