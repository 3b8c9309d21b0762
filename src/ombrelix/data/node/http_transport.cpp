#include "ombrelix/data/node/http_transport.hpp"

#include <charconv>
#include <limits>
#include <mutex>
#include <new>

#include <curl/curl.h>
#include <fmt/format.h>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/data/node/canonical_json.hpp"
#include "ombrelix/data/node/node_url.hpp"
#include "ombrelix/util/env_var.hpp"

namespace ombrelix::data::node {
namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr const char* kMaxBodyVariable = "OMBRELIX_RPC_MAX_BODY_BYTES";
// How much of an HTTP error's body its text shows.
constexpr std::size_t kExcerpt = 200;

struct Exchange {
    std::string body;
    std::size_t max_body = 0;
    bool over_limit = false;     // the answer grew beyond `max_body`
    bool out_of_memory = false;  // the answer could not be held
    std::optional<std::uint32_t> retry_after;
    const std::stop_token* stop = nullptr;
};

// The body as it arrives, inflated when the node compressed it. Refusing a piece (returning less than its
// size) ends the transfer at once, so an answer beyond the limit is never held whole; nothing may be thrown
// through curl.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    if (length > exchange.max_body - exchange.body.size()) {
        exchange.over_limit = true;
        return 0;
    }
    try {
        exchange.body.append(data, length);
    } catch (const std::bad_alloc&) {
        exchange.out_of_memory = true;
        return 0;
    }
    return length;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    std::string_view line(data, size * count);
    constexpr std::string_view kName = "retry-after:";
    if (line.size() > kName.size()) {
        std::string lower(line.substr(0, kName.size()));
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (lower == kName) {
            std::string_view value = line.substr(kName.size());
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            std::uint32_t seconds = 0;
            if (std::from_chars(value.data(), value.data() + value.size(), seconds).ec == std::errc())
                static_cast<Exchange*>(user)->retry_after = seconds;
        }
    }
    return size * count;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const std::stop_token* stop = static_cast<Exchange*>(user)->stop;
    return stop != nullptr && stop->stop_requested() ? 1 : 0;
}

// Every string of `value`, member names too, scrubbed; whether any changed.
bool scrub_strings(record::Value& value, const EndpointSecrets& secrets) {
    bool changed = false;
    if (value.is_str()) {
        std::string scrubbed = secrets.scrub(value.text());
        if (scrubbed != value.text()) {
            value = record::Value::str(std::move(scrubbed));
            changed = true;
        }
    }
    for (record::Value& child : value.children()) changed = scrub_strings(child, secrets) || changed;
    return changed;
}

// A node's error answer may echo the request (its URL holds the key): its message and its data are kept
// only without the URL's secrets. The data is raw JSON, whose strings may write them with any escapes: it is
// read, and written anew when one of its strings held one.
void scrub_error_answer(RpcResponse& response, const EndpointSecrets& secrets) {
    if (response.ok()) return;
    auto& error = std::get<RpcErrorPayload>(response.outcome);
    error.message = secrets.scrub(error.message);
    if (!error.data) return;
    auto data = parse_json(*error.data);
    if (data && scrub_strings(*data, secrets))
        error.data = compact_json(*data);
    else
        error.data = secrets.scrub(*error.data);
}

// The scheme of `url` in lower case (the text before its first colon; empty without one).
std::string scheme_of(std::string_view url) {
    const std::size_t colon = url.find(':');
    std::string scheme(colon == std::string_view::npos ? std::string_view() : url.substr(0, colon));
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return scheme;
}

}  // namespace

struct HttpTransport::Handle {
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    ~Handle() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
};

HttpSettings HttpSettings::from_env() {
    HttpSettings settings;
    settings.attempt_timeout = util::env_milliseconds("OMBRELIX_RPC_TIMEOUT_MS", settings.attempt_timeout);
    settings.max_body_bytes =
        util::env_count(kMaxBodyVariable, "bytes", settings.max_body_bytes, std::numeric_limits<std::size_t>::max());
    return settings;
}

HttpTransport::HttpTransport(std::string url, const std::optional<std::string>& api_key, HttpSettings settings)
    : url_(std::move(url)), secrets_(EndpointSecrets::of_url(url_, api_key)), settings_(settings) {
    init_curl_once();
}

HttpTransport::~HttpTransport() = default;

std::unique_ptr<HttpTransport::Handle> HttpTransport::take_handle() {
    std::lock_guard lock(idle_mutex_);
    if (idle_.empty()) return std::make_unique<Handle>();
    auto handle = std::move(idle_.back());
    idle_.pop_back();
    return handle;
}

void HttpTransport::give_back(std::unique_ptr<Handle> handle) {
    std::lock_guard lock(idle_mutex_);
    idle_.push_back(std::move(handle));
}

Result<ResponsePacket, TransportError> HttpTransport::call(const RequestPacket& request, std::stop_token stop) {
    const std::string body = std::visit(Overloaded{[](const RpcRequest& r) { return r.serialized; },
                                                   [](const std::vector<RpcRequest>& batch) {
                                                       std::string out = "[";
                                                       for (const auto& r : batch)
                                                           out += (out.size() > 1 ? "," : "") + r.serialized;
                                                       return out + "]";
                                                   }},
                                        request);
    auto handle = take_handle();
    if (handle->curl == nullptr) return err(TransportError::make(TransportError::Kind::Connection, "out of memory"));
    CURL* curl = handle->curl;
    curl_easy_reset(curl);
    Exchange exchange;
    exchange.max_body = settings_.max_body_bytes;
    exchange.stop = &stop;
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    // The node speaks HTTP: no other protocol is ever attempted, neither for the URL nor for a redirect.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle->headers);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connect_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.attempt_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t connected_after = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected_after);
    give_back(std::move(handle));

    using Kind = TransportError::Kind;
    if (code == CURLE_ABORTED_BY_CALLBACK) return err(TransportError::make(Kind::Cancelled, "request abandoned"));
    if (code == CURLE_OPERATION_TIMEDOUT) {
        if (connected_after == 0)
            return err(TransportError::make(Kind::Timeout, fmt::format("HTTP connection timed out after {} ms",
                                                                       settings_.connect_timeout.count())));
        return err(TransportError::make(
            Kind::Timeout, fmt::format("HTTP request timed out after {} ms", settings_.attempt_timeout.count())));
    }
    if (exchange.over_limit)
        return err(TransportError::make(Kind::TooLarge, fmt::format("the node's answer exceeds {} bytes ({})",
                                                                    exchange.max_body, kMaxBodyVariable)));
    if (exchange.out_of_memory) return err(TransportError::make(Kind::Connection, "out of memory"));
    // curl reports an answer in no protocol it speaks (taken for HTTP/0.9, which it refuses) with the code of an
    // unsupported scheme: only a URL of another scheme is told as one.
    const std::string scheme = scheme_of(url_);
    if (code == CURLE_UNSUPPORTED_PROTOCOL && scheme != "http" && scheme != "https")
        return err(TransportError::make(Kind::Refused, unsupported_scheme_text(scheme)));
    if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_WEIRD_SERVER_REPLY)
        return err(TransportError::make(Kind::Deserialization, "the node's answer is not HTTP"));
    if (code != CURLE_OK) return err(TransportError::make(Kind::Connection, curl_easy_strerror(code)));
    if (status < 200 || status > 299) {
        TransportError e = TransportError::make(
            Kind::HttpStatus, fmt::format("HTTP error {}: {}", status, secrets_.scrub_prefix(exchange.body, kExcerpt)),
            static_cast<int>(status));
        if (status == 429) e.retry_after_seconds = exchange.retry_after;
        return err(std::move(e));
    }
    auto packet = parse_response_body(exchange.body);
    if (!packet) return err(TransportError::make(Kind::Deserialization, secrets_.scrub(packet.error())));
    std::visit(Overloaded{[&](RpcResponse& single) { scrub_error_answer(single, secrets_); },
                          [&](std::vector<RpcResponse>& batch) {
                              for (RpcResponse& r : batch) scrub_error_answer(r, secrets_);
                          }},
               *packet);
    return std::move(packet).value();
}

}  // namespace ombrelix::data::node
