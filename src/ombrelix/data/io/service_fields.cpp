#include "ombrelix/data/io/service_fields.hpp"

#include <limits>
#include <string>

#include "ombrelix/data/errors/data_io_error.hpp"

namespace ombrelix::data {
namespace {

Error does_not_fit(const std::string& what) {
    return DataIoError(DataIoError::InvalidArgument{what + " does not fit 32 bits"}).to_error();
}

}  // namespace

Result<std::uint32_t, Error> block_number_field(std::uint64_t number) {
    if (number > std::numeric_limits<std::uint32_t>::max())
        return err(does_not_fit("block number " + std::to_string(number)));
    return static_cast<std::uint32_t>(number);
}

Result<std::uint32_t, Error> timestamp_field(const record::UtcDateTime& moment) {
    if (moment.seconds < 0 || moment.seconds > std::numeric_limits<std::uint32_t>::max())
        return err(does_not_fit("timestamp " + std::to_string(moment.seconds)));
    return static_cast<std::uint32_t>(moment.seconds);
}

}  // namespace ombrelix::data
