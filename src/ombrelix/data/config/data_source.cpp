/*
 * Tells the record reader how the TOML tables map onto `EndpointDescriptor` and `DataSource`, and
 * turns a reader failure into a plain `Error`. Also hands out either endpoint or a
 * missing-configuration error, and builds a debug text that never shows a key. Each `describe`
 * builds its description once, in a function-local static, and returns that same reference on
 * every call.
 */
#include "ombrelix/data/config/data_source.hpp"

#include "ombrelix/core/debug_string.hpp"
#include "ombrelix/data/config/endpoint_secrets.hpp"
#include "ombrelix/record/toml.hpp"

namespace ombrelix::data {

const record::RecordDesc& describe(record::Tag<EndpointDescriptor>) {
    using E = EndpointDescriptor;
    // Because "enable-compression" is defaulted, an endpoint table without it keeps false; any
    // unknown key fails the read.
    static const auto desc = record::RecordBuilder<E>("EndpointDescriptor")
                                 .field("url", &E::url)
                                 .field("api-key", &E::api_key)
                                 .field("enable-compression", &E::enable_compression, record::defaulted)
                                 .deny_unknown_fields()
                                 .full_sequence()  // an array gives the api key, and may leave off the flag
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<DataSource>) {
    static const auto desc = record::RecordBuilder<DataSource>("DataSource")
                                 .field("grpc", &DataSource::grpc)
                                 .field("eth-rpc", &DataSource::eth_rpc)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

Result<DataSource, Error> parse_data_source_toml(std::string_view text) {
    auto read = record::from_toml<DataSource>(text);
    // Only the reader's text survives; its error object is dropped.
    if (!read.ok()) return err(Error(read.error().text()));
    return std::move(read).value();
}

Result<const EndpointDescriptor*, Error> DataSource::grpc_endpoint() const {
    if (!grpc) return err(Error("gRPC configuration missing"));
    // The pointer refers into this `DataSource`'s optional, so it is valid only while the
    // `DataSource` lives and `grpc` is not reassigned.
    return &*grpc;
}

Result<const EndpointDescriptor*, Error> DataSource::eth_rpc_endpoint() const {
    if (!eth_rpc) return err(Error("eth RPC configuration missing"));
    return &*eth_rpc;
}

namespace {

// A node's URL may carry its key (`redacted_url`); the data service's carries none.
std::string endpoint_debug_text(const std::optional<EndpointDescriptor>& endpoint, bool node) {
    if (!endpoint) return "None";
    // A present key shows only as Some("<redacted>"), so the text reveals whether a key exists but
    // never its value.
    return "Some(EndpointDescriptor { url: " + core::debug_quoted(node ? redacted_url(endpoint->url) : endpoint->url) +
           ", api_key: " + (endpoint->api_key ? "Some(\"<redacted>\")" : "None") +
           ", enable_compression: " + (endpoint->enable_compression ? "true" : "false") + " })";
}

}  // namespace

std::string DataSource::debug_text() const {
    // `grpc` passes false and `eth_rpc` passes true, so only the node's URL goes through
    // `redacted_url`.
    return "DataSource { grpc: " + endpoint_debug_text(grpc, false) +
           ", eth_rpc: " + endpoint_debug_text(eth_rpc, true) + " }";
}

}  // namespace ombrelix::data
