/*
 * Renders a CallOutcome by visiting its variant, with one lambda per alternative.
 */
#include "ombrelix/data/cache/call_outcome.hpp"

#include <fmt/format.h>

#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::data {

std::string CallOutcome::text() const {
    return std::visit(Overloaded{
                          [](const Success& s) {
                              std::string out = fmt::format("Success in {}_ms", s.elapsed_ms);
                              // Success shows the status actually stored with the cached file.
                              if (s.cached) out += fmt::format(" [{} {}]", s.cached->status.text(), s.cached->path);
                              return out;
                          },
                          [](const Failure& f) {
                              std::string out = fmt::format("Failure({}) in {}_ms", f.error, f.elapsed_ms);
                              // A failure with a cache path always shows the status Read, whatever
                              // happened to the file.
                              if (f.cache_path) out += fmt::format(" [Read {}]", *f.cache_path);
                              return out;
                          },
                          [](const Log& l) { return fmt::format("Log in {}_ms", l.elapsed_ms); },
                      },
                      value);
}

}  // namespace ombrelix::data
