// The HTTP client over libcurl.
#include <curl/curl.h>

#include <climits>
#include <cstdio>
#include <string>

#include "platform/net/http.h"

namespace orv {
namespace {

struct Transfer {
  CURL* curl = nullptr;
  const HttpRequest* request = nullptr;
  HttpReceiver* receiver = nullptr;
  uint64_t received = 0;
  uint64_t expected = 0;  // the announced length, 0 when none
  bool begun = false;
  HttpStatus stoppedBy = HttpStatus::kOk;  // why a callback ended the transfer
};

// The answer's status line and headers have all come before the first piece
// of the body: its status code and announced length are known then.
bool BeginBody(Transfer& t) {
  t.begun = true;
  long code = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &code);
  if (code != 200) {
    t.stoppedBy = HttpStatus::kHttpError;
    return false;
  }
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  const uint64_t expected = length > 0 ? static_cast<uint64_t>(length) : 0;
  if (expected > t.request->maxBytes) {
    t.stoppedBy = HttpStatus::kTooLarge;
    return false;
  }
  t.receiver->Status("Connected.");
  t.expected = expected;
  t.receiver->Begin(expected);
  return true;
}

size_t OnData(char* data, size_t size, size_t count, void* context) {
  Transfer& t = *static_cast<Transfer*>(context);
  const size_t length = size * count;
  if (!t.begun && !BeginBody(t)) return 0;
  if (length > t.request->maxBytes - t.received) {
    t.stoppedBy = HttpStatus::kTooLarge;
    return 0;
  }
  t.received += length;
  if (!t.receiver->Data(data, length) || t.receiver->AbortRequested()) {
    t.stoppedBy = HttpStatus::kAborted;
    return 0;
  }
  return length;
}

int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  Transfer& t = *static_cast<Transfer*>(context);
  if (!t.receiver->AbortRequested()) return 0;
  t.stoppedBy = HttpStatus::kAborted;
  return 1;
}

class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }

  HttpResult Get(const HttpRequest& request, HttpReceiver& receiver) override {
    HttpResult result;
    if (!IsWebAddress(request.url)) {
      result.status = HttpStatus::kBadAddress;
      return result;
    }
    CURL* curl = curl_easy_init();
    if (!curl) return result;
    Transfer t;
    t.curl = curl;
    t.request = &request;
    t.receiver = &receiver;
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    if (!request.accept.empty()) headers = curl_slist_append(headers, ("Accept: " + request.accept).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!request.userAgent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
    // An empty proxy text turns off the environment's proxy variables too.
    const std::string proxy =
        request.proxy.host.empty() ? std::string()
                                   : "http://" + request.proxy.host + ":" + std::to_string(request.proxy.port);
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    // The server's certificate and name are always checked.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.trustedCertificates.empty())
      curl_easy_setopt(curl, CURLOPT_CAINFO, request.trustedCertificates.c_str());
    const long timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : 1;
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    // A server that sends nothing for the time-out is given up.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    // Nor may one that sends a little now and then take for ever.
    const uint64_t limit = RequestTimeLimitSeconds(request);
    if (limit < static_cast<uint64_t>(LONG_MAX)) curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(limit));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    receiver.Status("Connecting to " + request.url);
    const CURLcode code = curl_easy_perform(curl);
    long httpCode = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &httpCode);
    result.httpCode = static_cast<int>(httpCode);
    // An answer without a body still has to be 200.
    if (code == CURLE_OK && !t.begun && !BeginBody(t)) {
      result.status = t.stoppedBy;
    } else if (code == CURLE_OK && t.expected && t.received != t.expected) {
      // libcurl refuses a cut answer itself; should it ever pass one, it is
      // refused here all the same.
      result.status = HttpStatus::kFailed;
      std::snprintf(error, sizeof error, "the answer ended after %llu of %llu bytes",
                    static_cast<unsigned long long>(t.received), static_cast<unsigned long long>(t.expected));
    } else if (code == CURLE_OK) {
      result.status = HttpStatus::kOk;
    } else if (t.stoppedBy != HttpStatus::kOk) {
      result.status = t.stoppedBy;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      result.status = HttpStatus::kTimedOut;
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT) {
      result.status = HttpStatus::kBadAddress;
    } else {
      result.status = HttpStatus::kFailed;
    }
    if (result.status != HttpStatus::kOk)
      result.message = error[0] ? error : curl_easy_strerror(code);
    if (result.status == HttpStatus::kHttpError) result.message = "HTTP status " + std::to_string(httpCode);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
  }
};

}  // namespace

HttpClient& MachineHttpClient() {
  static CurlHttpClient client;
  return client;
}

}  // namespace orv
