/*
 * Builds one PEM text of trusted roots by scanning text for BEGIN/END CERTIFICATE markers. A block
 * is kept only when its body is base64 characters, and each distinct block is appended once with a
 * line feed. One std::set of blocks already seen is passed through collect, collect_file and
 * collect_directory, so duplicates are dropped across every file of a call. load_tls_roots chooses
 * the sources, and pem_certificates runs the same filter over one text.
 */
#include "ombrelix/data/grpc/tls_roots.hpp"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/util/env_var.hpp"
#include "ombrelix/util/file_read.hpp"

namespace ombrelix::data {

namespace {

constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

// The bundles of the common Linux distributions, in order of preference.
constexpr const char* kSystemBundles[] = {
    "/etc/ssl/certs/ca-certificates.crt",  // Debian, Ubuntu
    "/etc/pki/tls/certs/ca-bundle.crt",    // Fedora, RHEL
    "/etc/ssl/ca-bundle.pem",              // openSUSE
    "/etc/ssl/cert.pem",                   // Alpine
};

// True only if the body has at least one non-whitespace character and every such character is a
// letter, digit, '+', '/' or '='; padding position and length are not checked.
bool is_base64_body(std::string_view body) {
    bool any = false;
    for (char c : body) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (!ascii::is_letter(c) && !ascii::is_digit(c) && c != '+' && c != '/' && c != '=') return false;
        any = true;
    }
    return any;
}

void collect(const std::string& text, std::set<std::string>& seen, std::string& out) {
    // The search resumes one past the last BEGIN, so with "BEGIN junk BEGIN body END" the outer
    // body contains '-' and is refused, and the inner block is kept.
    for (std::size_t at = text.find(kBegin); at != std::string::npos; at = text.find(kBegin, at + 1)) {
        const std::size_t body = at + kBegin.size();
        const std::size_t end = text.find(kEnd, body);
        // A BEGIN with no END after it ends the scan, so nothing past an unterminated block is
        // kept.
        if (end == std::string::npos) return;
        if (!is_base64_body(std::string_view(text).substr(body, end - body))) continue;
        std::string block = text.substr(at, end + kEnd.size() - at);
        // Duplicates are matched byte for byte: the same certificate with other line endings is
        // kept twice.
        if (!seen.insert(block).second) continue;
        out += block;
        out += '\n';
    }
}

void collect_file(const std::string& path, std::set<std::string>& seen, std::string& out) {
    // A file that cannot be read adds nothing and raises no error.
    if (auto text = util::read_whole_file(path)) collect(*text, seen, out);
}

void collect_directory(const std::string& dir, std::set<std::string>& seen, std::string& out) {
    // With the error_code overload, a missing or unreadable directory gives no entries instead of
    // throwing.
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
    // Sorting makes the output order, and which copy of a duplicate wins, independent of the
    // directory's listing order.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) collect_file(file, seen, out);
}

}  // namespace

std::string pem_certificates(const std::string& text) {
    std::set<std::string> seen;
    std::string out;
    collect(text, seen, out);
    return out;
}

Result<std::string, TransportError> load_tls_roots() {
    std::set<std::string> seen;
    std::string roots;
    const auto file = util::env_var("SSL_CERT_FILE");
    const auto dirs = util::env_var("SSL_CERT_DIR");
    std::string_view where;
    // When either variable is set, the system store is never consulted, even if these sources
    // yield nothing.
    if (file || dirs) {
        where = "SSL_CERT_FILE and SSL_CERT_DIR";
        if (file) collect_file(*file, seen, roots);
        if (dirs) {
            std::string_view list = *dirs;
            // For example "a::b:" scans "a" then "b"; empty pieces are skipped.
            while (!list.empty()) {
                const std::size_t colon = list.find(':');
                const std::string_view dir = list.substr(0, colon);
                if (!dir.empty()) collect_directory(std::string(dir), seen, roots);
                list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
            }
        }
    } else {
        where = "the system's certificate store";
        // The first bundle that yields any certificate wins, and later bundles are not read.
        for (const char* bundle : kSystemBundles) {
            collect_file(bundle, seen, roots);
            if (!roots.empty()) break;
        }
        // The directory is scanned only when no bundle gave a certificate.
        if (roots.empty()) collect_directory("/etc/ssl/certs", seen, roots);
    }
    if (roots.empty())
        return err(TransportError::transport("no usable trusted root certificate in " + std::string(where)));
    return roots;
}

}  // namespace ombrelix::data
