/*
 * Defines the written record form of a metric history and converts between that form and a live
 * history. A history is written as a list of per-field records, each holding the field and a copy
 * of its samples. When read, that list is replayed into a fresh history: each field is added, then
 * its samples are recorded in their stored order. The caller's history is replaced only when every
 * sample has been accepted.
 */
#include "ombrelix/expr/metric_history_form.hpp"

#include <vector>

#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::expr {

const record::RecordDesc& describe(record::Tag<MetricSample>) {
    // The local static is built once, on the first call, and later calls return that same
    // description; the field names given here are the keys of the written form.
    static const auto desc = record::RecordBuilder<MetricSample>("MetricSample")
                                 .field("block", &MetricSample::block)
                                 .field("value", &MetricSample::value)
                                 .build();
    return desc;
}

namespace {

struct SavedFieldHistory {
    fields::SimulationField field;
    std::vector<MetricSample> samples;
};

const record::RecordDesc& describe(record::Tag<SavedFieldHistory>) {
    // The record is written under the name "FieldHistory", not under the name of the C++ struct.
    static const auto desc = record::RecordBuilder<SavedFieldHistory>("FieldHistory")
                                 .field("field", &SavedFieldHistory::field)
                                 .field("samples", &SavedFieldHistory::samples)
                                 .build();
    return desc;
}

}  // namespace

record::Status record_read(record::Reader& r, MetricHistory& out) {
    // A failed read returns its error at once through OMBRELIX_TRY, and `out` is not touched.
    std::vector<SavedFieldHistory> saved = OMBRELIX_TRY(record::read_new<std::vector<SavedFieldHistory>>(r));
    MetricHistory history;
    for (const SavedFieldHistory& field : saved) {
        history.add_field(field.field);
        for (const MetricSample& sample : field.samples) {
            // Recording can refuse a sample, for instance one older than the sample before it; the
            // history's message is passed on through the reader's error.
            if (auto recorded = history.record(field.field, sample.block, sample.value); !recorded.ok()) {
                return err(r.error(recorded.error().text()));
            }
        }
    }
    // `out` is assigned only after every field and sample has been replayed, so a failed read
    // leaves the caller's history as it was.
    out = std::move(history);
    return {};
}

void record_write(record::Writer& w, const MetricHistory& history) {
    std::vector<SavedFieldHistory> saved;
    saved.reserve(history.fields().size());
    for (const auto& [field, samples] : history.fields()) {
        // The samples are copied into the saved vector, so the written list does not refer back to
        // the history.
        const auto recorded = samples.samples();
        saved.push_back({field, {recorded.begin(), recorded.end()}});
    }
    record::Codec<std::vector<SavedFieldHistory>>::write(w, saved);
}

}  // namespace ombrelix::expr
