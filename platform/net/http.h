// HTTP GET of one address, its body handed on a piece at a time as it
// arrives: the web update's description file and archive. WinINet on
// Windows, libcurl elsewhere. Addresses are http:// or https://; redirections
// are not followed; only the status 200 counts as an answer, and only whole:
// a body shorter than its announced length, or a chunked one that ends
// without its last chunk, fails.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// An HTTP proxy the request goes through; an empty host goes direct (the
// system's and the environment's proxy settings are never used).
struct HttpProxy {
  std::string host;
  uint16_t port = 0;
};

struct HttpRequest {
  std::string url;
  HttpProxy proxy;
  std::string accept;     // the Accept header; empty sends none of our own
  std::string userAgent;  // empty sends none of our own
  // A body longer than this is cut off and the request ends with kTooLarge;
  // so does an announced length past it, before any of the body is handed on.
  uint64_t maxBytes = UINT64_MAX;
  // Connecting may take this long, and so may any silence of the server
  // while it answers: the request then ends with kTimedOut. So does a request
  // that takes longer as a whole than RequestTimeLimitSeconds, however
  // steadily the server sends.
  int timeoutSeconds = 30;
  // https:// servers are always checked against trusted certificates: the
  // system's, or, when this names a file of PEM certificates, those instead
  // (libcurl only; on Windows the system's certificate store decides).
  std::string trustedCertificates;
};

// Receives what one request brings. Every call comes on the thread that
// called Get.
class HttpReceiver {
 public:
  virtual ~HttpReceiver() = default;
  // The answer begins; `expected` is its announced length, 0 when unknown.
  virtual void Begin(uint64_t expected) {}
  // The next piece of the body. False ends the request with kAborted.
  [[nodiscard]] virtual bool Data(const char* data, size_t length) = 0;
  // A status text of the client ("Connecting to ...", "Connected.").
  virtual void Status(const std::string& text) {}
  // Asked between pieces; true ends the request with kAborted.
  virtual bool AbortRequested() { return false; }
};

enum class HttpStatus {
  kOk,
  kBadAddress,  // neither http:// nor https://, or not an address at all
  kFailed,      // no connection, a broken one, or any other failure
  kHttpError,   // the server answered with a status other than 200
  kTimedOut,
  kTooLarge,    // the body passed HttpRequest::maxBytes
  kAborted,     // the receiver asked for it
};

struct HttpResult {
  HttpStatus status = HttpStatus::kFailed;
  int httpCode = 0;     // the server's status code, 0 when none came
  std::string message;  // the client's own words for a failure, for logs
};

// The slowest average rate a request may have, in bytes a second, over the
// whole of the size limit: a server that sends a few bytes now and then
// cannot hold a request for ever.
constexpr uint64_t kSlowestRate = 64 * 1024;

// The longest one request may take from its start to its last byte, in
// seconds: the time-out (for connecting and the first answer) and the time
// maxBytes takes at kSlowestRate. A request without a size limit has none
// (UINT64_MAX).
uint64_t RequestTimeLimitSeconds(const HttpRequest& request);

// A short English description ("timed out"), for messages.
const char* HttpStatusText(HttpStatus status);

// True when `url` begins with "http://" or "https://" (letter case ignored).
bool IsWebAddress(const std::string& url);

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpResult Get(const HttpRequest& request, HttpReceiver& receiver) = 0;
};

// The client of the machine the program runs on.
HttpClient& MachineHttpClient();

}  // namespace orv
