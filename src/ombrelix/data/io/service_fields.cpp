/*
 * Narrows block numbers and moments to the data service's 32-bit fields. A wider value becomes the
 * InvalidArgument variant of DataIoError, turned into a general error.
 */
#include "ombrelix/data/io/service_fields.hpp"

#include <limits>
#include <string>
#include <utility>

#include "ombrelix/data/grpc/data_io_error.hpp"

namespace ombrelix::data {
namespace {

Error invalid_argument(std::string text) {
    return DataIoError(DataIoError::InvalidArgument{std::move(text)}).to_error();
}

}  // namespace

Result<std::uint32_t, Error> block_number_field(std::uint64_t number) {
    if (number > std::numeric_limits<std::uint32_t>::max())
        return err(invalid_argument("block number " + std::to_string(number) + " does not fit 32 bits"));
    return static_cast<std::uint32_t>(number);
}

Result<std::uint32_t, Error> timestamp_field(const record::UtcDateTime& moment) {
    // Negative seconds are refused as well, and the fraction is ignored: seconds 4294967295 with
    // any nanoseconds still pass.
    if (moment.seconds < 0 || moment.seconds > std::numeric_limits<std::uint32_t>::max())
        return err(invalid_argument("timestamp " + record::format_rfc3339({moment.seconds, 0}) +
                                    " does not fit 32-bit Unix seconds"));
    return static_cast<std::uint32_t>(moment.seconds);
}

}  // namespace ombrelix::data
