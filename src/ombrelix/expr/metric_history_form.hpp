#pragma once
// The written form of a metric history, for owners of conditions that are saved with their run: a list of
// {"field": the field's form, "samples": [{"block", "value"}, ...]} in the history's field order (not
// specified), each field's samples in block order, absent values as the decimal "NaN". Reading records the
// samples again in their order (a sample older than the one before it fails with the history's message);
// the samples' times are computed afresh when first read.
#include "ombrelix/expr/metric_history.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::expr {

const record::RecordDesc& describe(record::Tag<MetricSample>);
record::Status record_read(record::Reader& r, MetricHistory& out);
void record_write(record::Writer& w, const MetricHistory& history);

}  // namespace ombrelix::expr
