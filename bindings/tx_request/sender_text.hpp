#pragma once
// The EIP-55 text of a request's sender as Python code gets it, kept per address: a run hands the same few
// senders to Python protocols again and again, and the checksum's Keccak digest would otherwise be the
// largest part of a request's crossing.
#include <string>

#include "ombrelix/core/eth_addr.hpp"

namespace ombrelix::bindings {

// util::eip55_text(address), from the process's table of texts made so far (at most a few thousand
// addresses are kept; the table starts again when full). Any thread.
std::string sender_text(const core::EthAddr& address);

}  // namespace ombrelix::bindings
