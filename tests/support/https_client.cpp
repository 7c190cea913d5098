/*
 * Makes one blocking HTTPS request with a fresh libcurl handle and gathers the answer in a Reply.
 * The libcurl callbacks append body bytes and store parsed header lines straight into that Reply
 * while the transfer runs. The status is filled in last and only after a complete transfer, so a
 * timeout can leave status 0 beside a partial body or headers.
 */
#include "support/https_client.hpp"

#include <algorithm>

#include <curl/curl.h>

#include "dev_paths.hpp"

namespace {

size_t on_body(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// libcurl calls this once per header line. The status line has no colon and is skipped; "Location:
// /x\r\n" is stored as "location" with value "/x". A repeated name keeps its last value.
size_t on_header(char* data, size_t size, size_t count, void* out) {
  std::string line(data, size * count);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    // For a blank value find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string
    // is erased.
    value.erase(value.find_last_not_of(" \t\r\n") + 1);
    (*static_cast<std::map<std::string, std::string>*>(out))[name] = value;
  }
  // Any other count would make libcurl abort the transfer.
  return size * count;
}

}  // namespace

Reply https(const std::string& url, const std::vector<std::string>& headers, const std::optional<std::string>& body) {
  return https_from("", url, headers, body);
}

Reply https_from(const std::string& source, const std::string& url, const std::vector<std::string>& headers,
                 const std::optional<std::string>& body) {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  Reply reply;
  CURL* curl = ready ? curl_easy_init() : nullptr;
  if (!curl) return reply;
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, dev::ca_pem);
  // Clears libcurl's built-in certificate directory, which would otherwise be consulted besides
  // the CA file.
  curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  // The "host!" prefix makes libcurl read the rest as an address or host name, never as an
  // interface name.
  if (!source.empty()) curl_easy_setopt(curl, CURLOPT_INTERFACE, ("host!" + source).c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  if (body) {
    // The explicit size lets an empty body or one with NUL bytes go out whole. libcurl does not
    // copy POSTFIELDS, so `body` must live until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
  }
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return reply;
}
