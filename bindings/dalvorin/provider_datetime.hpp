#pragma once
// Date-times the data provider returns: aware UTC datetimes, microseconds truncated. (Its datetime
// arguments are read with `a.get<record::UtcDateTime>(i)`: tzinfo must equal datetime.timezone.utc.)
#include "bindings/py/convert.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::bindings {

// A leap second (nanoseconds of 1,000,000,000 or more) stays in its :59 second, with the UserWarning
// "ignored leap-second, `datetime` does not support leap-seconds" (reported as unraisable when warnings
// are errors).
py::Ref provider_datetime(record::UtcDateTime t);

}  // namespace ombrelix::bindings
