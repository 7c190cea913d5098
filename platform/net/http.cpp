// The HTTPS client on libcurl. Every easy handle gets the same fixed configuration; copies of a
// ServiceClient share one CURLSH (connections, TLS sessions, DNS) guarded by mutexes.
#include "platform/net/http.hpp"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

namespace net {

namespace {

constexpr std::size_t read_buffer = 65'536;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl writes TLS session secrets to the file named by SSLKEYLOGFILE when that variable is
// set; the launcher stores no secret in the clear and reads no variable but HOME.
CURLcode no_key_log(CURL*, void* ssl_ctx, void*) {
  SSL_CTX_set_keylog_callback(static_cast<SSL_CTX*>(ssl_ctx), nullptr);
  return CURLE_OK;
}

// True when the text holds one PEM certificate and no second one.
bool one_pem_certificate(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return false;
  X509* first = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  bool ok = first != nullptr;
  if (ok) {
    X509* second = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    if (second) {
      ok = false;
      X509_free(second);
    }
  }
  X509_free(first);
  BIO_free(bio);
  ERR_clear_error();  // the failed read of a second certificate leaves its error queued
  return ok;
}

bool is_https(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return true;
}

}  // namespace

struct ServiceClient::Shared {
  std::string origin;
  std::string trust_root;
  Limits limits;
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  Shared(const Settings& settings, const Limits& limits)
      : origin(settings.service_origin), trust_root(settings.trust_root), limits(limits) {}
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
  ~Shared() {
    if (share) curl_share_cleanup(share);
  }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Shared*>(self)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) { static_cast<Shared*>(self)->locks[data].unlock(); }
};

Result<ServiceClient, SetupError> ServiceClient::create(const Settings& settings, const Limits& limits) {
  if (!one_pem_certificate(settings.trust_root)) return fail(SetupError::trust_root);
  init_curl_once();
  auto shared = std::make_shared<Shared>(settings, limits);
  shared->share = curl_share_init();
  if (!shared->share) return fail(SetupError::no_share);
  curl_share_setopt(shared->share, CURLSHOPT_LOCKFUNC, &Shared::lock);
  curl_share_setopt(shared->share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
  curl_share_setopt(shared->share, CURLSHOPT_USERDATA, shared.get());
  curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  ServiceClient client;
  client.shared_ = std::move(shared);
  return client;
}

bool append_up_to(std::string& body, std::span<const std::uint8_t> chunk, std::size_t limit) {
  std::size_t take = std::min(chunk.size(), limit - body.size());
  body.append(reinterpret_cast<const char*>(chunk.data()), take);
  return body.size() < limit;
}

std::pair<std::string, std::string> bearer(std::string_view ticket) {
  return {"Authorization", "Bearer " + std::string(ticket)};
}

const std::string& ServiceClient::service_origin() const { return shared_->origin; }

namespace {

// State of one transfer, seen by the libcurl callbacks.
struct Transfer {
  CURL* easy;
  const BodySink& sink;
  bool status_sent = false;
  bool stopped = false;

  // Called once the response head is complete.
  bool report_status() {
    if (status_sent) return true;
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200) return true;  // interim 1xx answers are not the response
    status_sent = true;
    if (sink.on_status && !sink.on_status(code)) {
      stopped = true;
      return false;
    }
    return true;
  }

  // One "Name: value" line to the sink; interim 1xx heads are skipped by the status check.
  void report_header(std::string_view line) {
    if (!sink.on_header || line.starts_with("HTTP/")) return;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    sink.on_header(line.substr(0, colon), value);
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::size_t n = size * count;
    bool blank = (n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n');
    if (blank && !t->report_status()) return 0;
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    if (!blank && code >= 200) t->report_header({data, n});
    return n;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::size_t n = size * count;
    if (!t->report_status()) return 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    for (std::size_t at = 0; at < n; at += read_buffer) {
      std::size_t len = std::min(read_buffer, n - at);
      if (t->sink.on_chunk && !t->sink.on_chunk({bytes + at, len})) {
        t->stopped = true;
        return 0;
      }
    }
    return n;
  }
};

struct EasyHandle {
  CURL* easy = curl_easy_init();
  curl_slist* headers = nullptr;
  ~EasyHandle() {
    curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }
};

}  // namespace

Result<long, Failure> ServiceClient::perform(const Request& request, const BodySink& sink) const {
  // Refused before libcurl sees it, so nothing is resolved or connected.
  if (!is_https(request.url)) return fail(Failure::no_response);
  EasyHandle h;
  if (!h.easy) return fail(Failure::no_response);
  CURL* e = h.easy;
  Transfer transfer{e, sink};

  curl_blob ca{const_cast<char*>(shared_->trust_root.data()), shared_->trust_root.size(), CURL_BLOB_COPY};
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 0L);
  curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &ca);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &no_key_log);
  // No proxy from the environment: the launcher reads no variable but HOME.
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SHARE, shared_->share);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, static_cast<long>(read_buffer));
  const Limits& limits = shared_->limits;
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  if (request.until_stalled) {
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 0L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, limits.stall_floor);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_time.count()));
  } else {
    auto limit = request.timeout ? *request.timeout : limits.whole_call;
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
  }
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);

  for (const auto& [name, value] : request.headers) {
    std::string line = name + ": " + value;
    curl_slist* next = curl_slist_append(h.headers, line.c_str());
    if (!next) return fail(Failure::no_response);
    h.headers = next;
  }
  if (request.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    // An empty Expect keeps small bodies in one round trip.
    curl_slist* next = curl_slist_append(h.headers, "Expect:");
    if (next) h.headers = next;
  } else if (request.method != "GET") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, h.headers);

  CURLcode rc = curl_easy_perform(e);
  if (transfer.stopped) return fail(Failure::stopped);
  // libcurl takes a connection closed inside the response head for a complete answer; without
  // the blank line that ends the head there was no response.
  if (!transfer.status_sent) return fail(Failure::no_response);
  if (rc != CURLE_OK) return fail(Failure::read_error);
  long code = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

Result<ServiceClient::Answer, Failure> ServiceClient::fetch(const Request& request, std::size_t cap) const {
  Answer answer;
  BodySink sink;
  sink.on_status = [&](long status) {
    answer.status = status;
    return true;
  };
  sink.on_chunk = [&](std::span<const std::uint8_t> chunk) { return append_up_to(answer.body, chunk, cap + 1); };
  answer.status = TRY(perform(request, sink));
  return answer;
}

}  // namespace net
