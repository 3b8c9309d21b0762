/*
 * Renders DataIoError in three forms (display text, source chain and debug text) and combines the
 * first two into the general Error. Each form is one std::visit over an Overloaded set with one
 * lambda per variant of DataIoErrorKinds::Kind. A new variant therefore needs a lambda in all
 * three functions, or the visit no longer compiles.
 */
#include "ombrelix/data/grpc/data_io_error.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/debug_string.hpp"

namespace ombrelix::data {

namespace {

using IoE = DataIoError;

// A bad checksum wins, and hex_error is then ignored even if it is set.
std::string address_text(const IoE::Address& a) { return a.bad_checksum ? "Bad address checksum" : a.hex_error; }

}  // namespace

std::string DataIoError::text() const {
    return std::visit(Overloaded{
                          [](const Io& e) { return "IO error: " + e.message; },
                          [](const Parquet& e) { return "Parquet error: " + e.message; },
                          [](const Common& e) { return "Common error: " + e.error.text(); },
                          [](const Address& e) { return "Address error: " + address_text(e); },
                          [](const Internal& e) { return "Internal error: " + e.message; },
                          [](const Status& e) { return "gRPC status error: " + e.status.text(); },
                          [](const Transport& e) { return "gRPC transport error: " + std::string(e.error.text()); },
                          [](const InvalidArgument& e) { return "Invalid argument: " + e.message; },
                      },
                      kind());
}

std::vector<std::string> DataIoError::source_chain() const {
    return std::visit(Overloaded{
                          [](const Io& e) { return std::vector<std::string>{e.message}; },
                          [](const Parquet& e) { return std::vector<std::string>{e.message}; },
                          [](const Common& e) {
                              // A format error contributes its own text and, when it has one, its
                              // source's text, giving one or two entries.
                              std::vector<std::string> chain{e.error.text()};
                              if (auto inner = e.error.source_text()) chain.push_back(*inner);
                              return chain;
                          },
                          [](const Address& e) {
                              // A bad checksum gives a single entry. Otherwise the decoding text
                              // fills both entries, once as the error and once as its source.
                              if (e.bad_checksum) return std::vector<std::string>{address_text(e)};
                              return std::vector<std::string>{address_text(e), e.hex_error};
                          },
                          [](const Internal&) { return std::vector<std::string>{}; },
                          [](const Status& e) { return std::vector<std::string>{e.status.text()}; },
                          [](const Transport& e) {
                              // Up to two entries: the transport text, then the cause if the error
                              // carries one.
                              std::vector<std::string> chain{std::string(e.error.text())};
                              if (e.error.cause) chain.push_back(*e.error.cause);
                              return chain;
                          },
                          [](const InvalidArgument&) { return std::vector<std::string>{}; },
                      },
                      kind());
}

std::string DataIoError::debug_text() const {
    using core::debug_quoted;
    return std::visit(
        Overloaded{
            [](const Io& e) { return "Io(" + debug_quoted(e.message) + ")"; },
            [](const Parquet& e) { return "Parquet(" + debug_quoted(e.message) + ")"; },
            [](const Common& e) { return "Common(" + e.error.debug_text() + ")"; },
            [](const Address& e) {
                // Starting from std::string makes every + a string concatenation and gives the
                // ternary's branches one type. The result is Address(BadChecksum) or
                // Address(FromHexError(...)) with the quoted text.
                return std::string("Address(") +
                       (e.bad_checksum ? "BadChecksum" : "FromHexError(" + debug_quoted(e.hex_error) + ")") + ")";
            },
            [](const Internal& e) { return "Internal(" + debug_quoted(e.message) + ")"; },
            [](const Status& e) { return "Status(" + e.status.debug_text() + ")"; },
            [](const Transport& e) { return "Transport(" + e.error.debug_text() + ")"; },
            [](const InvalidArgument& e) { return "InvalidArgument(" + debug_quoted(e.message) + ")"; },
        },
        kind());
}

// The chain above becomes the causes, so Internal and InvalidArgument yield an Error without
// causes.
Error DataIoError::to_error() const { return Error::from_source(*this, text(), source_chain()); }

}  // namespace ombrelix::data
