// The HTTP client over WinINet, which XP has: a session of our own (never
// the system's proxy settings), the proxy of the request, time-outs, and the
// body read a piece at a time so that the receiver can abort between pieces.
#include <windows.h>
#include <wininet.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "platform/net/http.h"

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
    InternetHandle connection(nullptr), file(nullptr);
    HttpResult result;
    {
      const uint64_t limit = RequestTimeLimitSeconds(request);
      Watchdog watchdog(session.get(), limit);
      result = Fetch(request, receiver, session.get(), connection, file);
      if (watchdog.Stop()) {
        connection.Forget();
        file.Forget();
        session.Forget();
        if (result.status != HttpStatus::kOk) {
          result.status = HttpStatus::kTimedOut;
          result.message = "the request took longer than " + std::to_string(limit) + " s";
        }
      }
    }
    return result;
  }

 private:
  // The request on the session: `connection` and `file` take its handles,
  // closed by the caller once the watchdog has stopped.
  static HttpResult Fetch(const HttpRequest& request, HttpReceiver& receiver, HINTERNET session,
                          InternetHandle& connection, InternetHandle& file) {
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
    connection.Reset(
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
    file.Reset(HttpOpenRequestA(connection.get(), "GET", path[0] ? path : "/", nullptr, nullptr,
                                types.empty() ? nullptr : typePointers.data(), flags, 0));
    if (!file.get()) return Failure(StatusOfError(GetLastError()), "HttpOpenRequest");
    // Handles do not take the session's time-outs on every system: each
    // gets them itself.
    SetTimeouts(connection.get(), request.timeoutSeconds);
    SetTimeouts(file.get(), request.timeoutSeconds);
    if (!HttpSendRequestA(file.get(), nullptr, 0, nullptr, 0))
      return Failure(StatusOfError(GetLastError()), "HttpSendRequest");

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
