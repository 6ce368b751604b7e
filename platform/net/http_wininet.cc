// The HTTP client over WinINet, which XP has: a session of our own (never
// the system's proxy settings), the proxy of the request, time-outs, and the
// body read a piece at a time so that the receiver can abort between pieces.
// WinINet's own time-outs only count silence. The request's time limit is
// kept by sending it on a thread of its own, given up when the status line
// and headers have not all come in time, and by looking at the clock between
// pieces of the body.
#include <windows.h>
#include <wininet.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/net/http.h"
#include "platform/threads.h"

namespace orv {
namespace {

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_) InternetCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
};

HttpStatus StatusOfError(DWORD error) {
  switch (error) {
    case ERROR_INTERNET_TIMEOUT: return HttpStatus::kTimedOut;
    case ERROR_INTERNET_INVALID_URL:
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME: return HttpStatus::kBadAddress;
    default: return HttpStatus::kFailed;
  }
}

HttpResult Failure(HttpStatus status, const std::string& what) {
  HttpResult result;
  result.status = status;
  result.message = what + " failed, error " + std::to_string(GetLastError());
  return result;
}

HttpResult TimeLimitPassed(uint64_t seconds) {
  HttpResult result;
  result.status = HttpStatus::kTimedOut;
  result.message = "the request took longer than " + std::to_string(seconds) + " s";
  return result;
}

void SetTimeouts(HINTERNET handle, int seconds) {
  DWORD timeout = static_cast<DWORD>(seconds > 0 ? seconds : 1) * 1000;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                       INTERNET_OPTION_RECEIVE_TIMEOUT})
    InternetSetOptionA(handle, option, &timeout, sizeof timeout);
}

class WinInetHttpClient : public HttpClient {
 public:
  HttpResult Get(const HttpRequest& request, HttpReceiver& receiver) override {
    if (!IsWebAddress(request.url)) {
      HttpResult result;
      result.status = HttpStatus::kBadAddress;
      return result;
    }
    const std::string proxy =
        request.proxy.host.empty() ? std::string()
                                   : request.proxy.host + ":" + std::to_string(request.proxy.port);
    InternetHandle session(InternetOpenA(request.userAgent.empty() ? nullptr : request.userAgent.c_str(),
                                         proxy.empty() ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY,
                                         proxy.empty() ? nullptr : proxy.c_str(), nullptr, 0));
    if (!session.get()) return Failure(HttpStatus::kFailed, "InternetOpen");
    SetTimeouts(session.get(), request.timeoutSeconds);
    return Fetch(request, receiver, session.get());
  }

 private:
  // The request on the session: `connection` and `file` take its handles,
  // closed by the caller.
  static HttpResult Fetch(const HttpRequest& request, HttpReceiver& receiver, HINTERNET session) {
    // The address in its parts: the request is opened on a connection of its
    // own so that its Accept header is ours.
    char host[256] = {}, path[2048] = {};
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path;
    if (!InternetCrackUrlA(request.url.c_str(), 0, 0, &parts) || !host[0])
      return Failure(HttpStatus::kBadAddress, "InternetCrackUrl");
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    receiver.Status("Connecting to " + request.url);
    InternetHandle connection(
        InternetConnectA(session, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection.get()) return Failure(StatusOfError(GetLastError()), "InternetConnect");
    // "text/html, */*" is sent as the two types it names.
    std::vector<std::string> types;
    for (size_t at = 0; at < request.accept.size();) {
      size_t comma = request.accept.find(',', at);
      if (comma == std::string::npos) comma = request.accept.size();
      const std::string type = Trim(request.accept.substr(at, comma - at));
      if (!type.empty()) types.push_back(type);
      at = comma + 1;
    }
    std::vector<const char*> typePointers;
    for (const std::string& type : types) typePointers.push_back(type.c_str());
    typePointers.push_back(nullptr);
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                  INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;
    if (secure) flags |= INTERNET_FLAG_SECURE;
    // HTTP/1.0: a server may not answer it in chunks. WinINet takes a chunked
    // answer cut before its last chunk for a whole one, so such an answer is
    // refused below.
    InternetHandle file(HttpOpenRequestA(connection.get(), "GET", path[0] ? path : "/", "HTTP/1.0", nullptr,
                                         types.empty() ? nullptr : typePointers.data(), flags, 0));
    if (!file.get()) return Failure(StatusOfError(GetLastError()), "HttpOpenRequest");
    // Handles do not take the session's time-outs on every system: each
    // gets them itself.
    SetTimeouts(connection.get(), request.timeoutSeconds);
    SetTimeouts(file.get(), request.timeoutSeconds);
    // A server that sends its headers a byte now and then holds the call
    // for as long as it likes: it runs on a thread of its own, which is left
    // to end by itself when the time is up (closing the handles ends it on
    // Windows; Wine's WinINet goes on until the server stops). It owns
    // nothing but its copy of the handle and its result.
    const uint64_t limit = RequestTimeLimitSeconds(request);
    const DWORD started = GetTickCount();
    auto timeIsUp = [&] { return limit < UINT64_MAX / 1000 && GetTickCount() - started >= limit * 1000; };
    struct Sent {
      BOOL ok = FALSE;
      DWORD error = 0;
    };
    auto sent = std::make_shared<Sent>();
    const HINTERNET handle = file.get();
    const unsigned long wait = limit >= 0xFFFFFFFEu / 1000 ? 0xFFFFFFFEu : static_cast<unsigned long>(limit * 1000);
    if (!RunWithTimeLimit(
            [sent, handle] {
              sent->ok = HttpSendRequestA(handle, nullptr, 0, nullptr, 0);
              sent->error = GetLastError();
            },
            wait))
      return TimeLimitPassed(limit);
    if (!sent->ok) {
      SetLastError(sent->error);
      return Failure(StatusOfError(sent->error), "HttpSendRequest");
    }

    HttpResult result;
    DWORD code = 0;
    DWORD size = sizeof code;
    if (!HttpQueryInfoA(file.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size, nullptr))
      return Failure(HttpStatus::kFailed, "HttpQueryInfo");
    result.httpCode = static_cast<int>(code);
    if (code != 200) {
      result.status = HttpStatus::kHttpError;
      result.message = "HTTP status " + std::to_string(code);
      return result;
    }
    char encoding[64] = {};
    DWORD encodingSize = sizeof encoding - 1;
    if (HttpQueryInfoA(file.get(), HTTP_QUERY_TRANSFER_ENCODING, encoding, &encodingSize, nullptr)) {
      result.status = HttpStatus::kFailed;
      result.message = "an answer in chunks (Transfer-Encoding: " + std::string(encoding) + ") to an HTTP/1.0 request";
      return result;
    }
    // The announced length as text: a number too long for 32 bits is still
    // read whole, so that a body of gigabytes is refused before it comes.
    uint64_t expected = 0;
    char lengthText[32] = {};
    DWORD lengthSize = sizeof lengthText - 1;
    if (HttpQueryInfoA(file.get(), HTTP_QUERY_CONTENT_LENGTH, lengthText, &lengthSize, nullptr)) {
      for (const char* p = lengthText; *p >= '0' && *p <= '9' && expected < UINT64_MAX / 10; ++p)
        expected = expected * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (expected > request.maxBytes) {
      result.status = HttpStatus::kTooLarge;
      return result;
    }
    receiver.Status("Connected.");
    receiver.Begin(expected);
    uint64_t received = 0;
    char buffer[16384];
    for (;;) {
      if (receiver.AbortRequested()) {
        result.status = HttpStatus::kAborted;
        return result;
      }
      if (timeIsUp()) return TimeLimitPassed(limit);
      // What has come, not a full buffer: InternetReadFile waits for all it
      // is asked for, and a server may send a byte at a time.
      DWORD available = 0;
      if (!InternetQueryDataAvailable(file.get(), &available, 0, 0))
        return Failure(StatusOfError(GetLastError()), "InternetQueryDataAvailable");
      if (available == 0) break;
      DWORD read = 0;
      if (!InternetReadFile(file.get(), buffer, available < sizeof buffer ? available : sizeof buffer, &read))
        return Failure(StatusOfError(GetLastError()), "InternetReadFile");
      if (read == 0) break;
      if (read > request.maxBytes - received) {
        result.status = HttpStatus::kTooLarge;
        return result;
      }
      received += read;
      if (!receiver.Data(buffer, read)) {
        result.status = HttpStatus::kAborted;
        return result;
      }
    }
    // A connection closed before the announced end leaves WinINet at an
    // end of data like any other.
    if (expected && received != expected) {
      result.status = HttpStatus::kFailed;
      result.message = "the answer ended after " + std::to_string(received) + " of " + std::to_string(expected) +
                       " bytes";
      return result;
    }
    result.status = HttpStatus::kOk;
    return result;
  }

};

}  // namespace

HttpClient& MachineHttpClient() {
  static WinInetHttpClient client;
  return client;
}

}  // namespace orv
