/*
 * Turns a cache file back into a result: the whole file is read, its three header lines are split
 * off and checked against the call text, and the body is decoded by the format the third line
 * names. Each step fails with its own error text.
 */
#include "ombrelix/data/cache/cache_file_reader.hpp"

#include "ombrelix/data/cache/cache_body.hpp"
#include "ombrelix/record/utf8.hpp"
#include "ombrelix/util/file_read.hpp"
#include "ombrelix/util/os_error.hpp"

namespace ombrelix::data {

std::optional<HeaderLine> next_header_line(std::string_view bytes) {
    const std::size_t end = bytes.find('\n');
    // A last line with no line feed is not a header line, so a file cut short inside its header
    // reads as invalid.
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = bytes.substr(0, end);
    if (!record::valid_utf8(line)) return std::nullopt;
    return HeaderLine{line, end + 1};
}

Result<CacheFormat, Error> parse_data_delimiter(std::string_view line) {
    constexpr std::string_view kOpen = "__DATA(";
    constexpr std::string_view kClose = ")__";
    if (!line.starts_with(kOpen)) return err(Error("Invalid DATA delimiter"));
    // The size check keeps the length passed to substr below from underflowing.
    if (line.size() < kOpen.size() + kClose.size() || !line.ends_with(kClose))
        return err(Error("Invalid DATA delimiter"));
    const std::string_view name = line.substr(kOpen.size(), line.size() - kOpen.size() - kClose.size());
    if (auto format = parse_cache_format(name)) return *format;
    return err(Error("Invalid DATA format: Matching variant not found"));
}

Error cache_read_error(const std::string& path, int code) {
    return Error("Error reading cache file '" + path + "': " + util::os_error_text(code));
}

Result<CacheFileBody, Error> split_cache_file(std::string_view file, std::string_view call) {
    const auto first = next_header_line(file);
    if (!first) return err(Error("Invalid header from cache file"));
    // Any difference in the arguments' text makes the file belong to another call.
    if (first->line != call) return err(Error("Inconsistent function call from cache file"));
    file.remove_prefix(first->used);
    // A missing or non-UTF-8 count line leaves the view unmoved, so the delimiter lookup below
    // fails on the same bytes and the header reads as invalid.
    if (const auto count_line = next_header_line(file)) file.remove_prefix(count_line->used);
    const auto delimiter = next_header_line(file);
    if (!delimiter) return err(Error("Invalid header from cache file"));
    const CacheFormat format = OMBRELIX_TRY(parse_data_delimiter(delimiter->line));
    file.remove_prefix(delimiter->used);
    return CacheFileBody{format, file};
}

template <CacheResult T>
Result<T, Error> read_cache_entry(std::string_view call, const std::string& path) {
    auto file = util::read_whole_file(path);
    if (!file) {
        // Only a file that could not be opened names the path; a failure after opening carries
        // just the system text.
        if (!file.error().opened) return err(cache_read_error(path, file.error().code));
        return err(Error(util::os_error_text(file.error().code)));
    }
    const CacheFileBody found = OMBRELIX_TRY(split_cache_file(*file, call));
    auto decoded = found.format == CacheFormat::JSON
                       ? decode_json_body<T>(found.body)
                       : decode_msgpack_body<T>(
                             std::span(reinterpret_cast<const std::uint8_t*>(found.body.data()), found.body.size()));
    // Only the decoder's text survives; the ReadError is rewrapped as a plain Error to fit the
    // common result type.
    if (!decoded) return err(Error(decoded.error().text()));
    return std::move(decoded).value();
}

#define OMBRELIX_DEFINE_CACHE_READER(T) \
    template Result<T, Error> read_cache_entry<T>(std::string_view, const std::string&);
OMBRELIX_FOR_EACH_CACHE_RESULT(OMBRELIX_DEFINE_CACHE_READER)
#undef OMBRELIX_DEFINE_CACHE_READER

}  // namespace ombrelix::data
