/*
 * Writes a result to its cache file at most once. A path that already exists ends the write, the
 * body is encoded in the chosen format, and the three-line header is put before it.
 * util::create_file_once then publishes header and body together. Every failure ends as an ERROR
 * log event rather than a returned value.
 */
#include "ombrelix/data/cache/cache_file_writer.hpp"

#include <sys/stat.h>

#include <fmt/format.h>

#include "ombrelix/data/cache/cache_body.hpp"
#include "ombrelix/util/file_write.hpp"
#include "ombrelix/util/log.hpp"
#include "ombrelix/util/os_error.hpp"

namespace ombrelix::data {
namespace {

constexpr std::string_view kTarget = "dalvorin_cache";

bool path_exists(const std::string& path) {
    struct stat info{};
    // lstat does not follow links, so a dangling symbolic link still counts as existing and blocks
    // the write.
    return ::lstat(path.c_str(), &info) == 0;
}

void report_open_failure(std::string_view call, const std::string& path, int code) {
    OMBRELIX_ERROR(kTarget, "Error opening file for {} in '{}': {}", call, path, util::io_error_kind_text(code));
}

void write_cache_file(std::string_view call, const std::string& path, std::uint64_t count, std::string_view body,
                      CacheFormat format) {
    // The size field is the body's byte count, measured after encoding; for example, a 42-byte
    // JSON body written with count 0 gives the line "count=0, size=42".
    const std::string header = cache_file_header(call, count, body.size(), format);
    auto written = util::create_file_once(path, {header, body});
    if (written) return;
    const util::FileWriteError failure = written.error();
    // A file that could not be created, or not be named without the risk of replacing another, was never
    // opened as far as the caller can tell; only a failed write is one of the data.
    if (failure.step == util::FileWriteError::Step::Write)
        OMBRELIX_ERROR(kTarget, "Error serializing data for {} in '{}': {}", call, path,
                       util::os_error_text(failure.code));
    else
        report_open_failure(call, path, failure.code);
}

std::string_view bytes_text(const record::Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::string cache_file_header(std::string_view call, std::uint64_t count, std::size_t body_size, CacheFormat format) {
    return fmt::format("{}\ncount={}, size={}\n__DATA({})__\n", call, count, body_size, cache_format_text(format));
}

template <CacheResult T>
void write_cache_entry(std::string_view call, const std::string& path, std::uint64_t count, const T& result,
                       CacheFormat format) {
    // The check comes before encoding, so an existing file costs no serialization; publishing
    // without replacing still covers a file that appears after this check.
    if (path_exists(path)) return;  // an existing file stays as it is, silently
    // MessagePack encoding returns bytes, not a result, so only the JSON path has an encoding
    // error to report.
    if (format == CacheFormat::MessagePack) {
        return write_cache_file(call, path, count, bytes_text(encode_msgpack_body(result)), format);
    }
    const auto body = encode_json_body(result);
    if (!body.ok()) {
        // A JSON failure logs the same message as a failed write, with the encoder's text, and no
        // file is made.
        OMBRELIX_ERROR(kTarget, "Error serializing data for {} in '{}': {}", call, path, body.error().text());
        return;
    }
    write_cache_file(call, path, count, body.value(), format);
}

template <CacheResult T>
void write_json_file(std::string_view call, const std::string& path, const T& result) {
    write_cache_entry(call, path, 0, result, CacheFormat::JSON);
}

#define OMBRELIX_DEFINE_CACHE_WRITER(T)                                                                             \
    template void write_cache_entry<T>(std::string_view, const std::string&, std::uint64_t, const T&, CacheFormat); \
    template void write_json_file<T>(std::string_view, const std::string&, const T&);
OMBRELIX_FOR_EACH_CACHE_RESULT(OMBRELIX_DEFINE_CACHE_WRITER)
#undef OMBRELIX_DEFINE_CACHE_WRITER

}  // namespace ombrelix::data
