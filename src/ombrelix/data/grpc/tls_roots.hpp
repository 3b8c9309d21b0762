#pragma once
// The trusted root certificates of https endpoints, as one PEM text for the transport: the certificates of
// the file named by SSL_CERT_FILE and of every file in the directories SSL_CERT_DIR lists (colon-separated)
// when either is set, else those of the system's bundle. The transport reads neither variable itself.
#include <string>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/grpc/transport_error.hpp"

namespace ombrelix::data {

// Fails with a transport error when no certificate is found.
Result<std::string, TransportError> load_tls_roots();

// The PEM certificate blocks of a text, each once, joined by line feeds (other blocks and text dropped).
std::string pem_certificates(const std::string& text);

}  // namespace ombrelix::data
