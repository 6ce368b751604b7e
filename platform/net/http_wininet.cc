// The HTTP client over WinINet, which XP has: a session of our own (never
// the system's proxy settings), the proxy of the request, time-outs, and the
// body read a piece at a time so that the receiver can abort between pieces.
#include <windows.h>
#include <wininet.h>

#include <string>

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
    DWORD timeout = static_cast<DWORD>(request.timeoutSeconds > 0 ? request.timeoutSeconds : 1) * 1000;
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                         INTERNET_OPTION_RECEIVE_TIMEOUT})
      InternetSetOptionA(session.get(), option, &timeout, sizeof timeout);

    std::string headers;
    if (!request.accept.empty()) headers = "Accept: " + request.accept + "\r\n";
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                  INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;
    if (StartsWithText(request.url, "https://")) flags |= INTERNET_FLAG_SECURE;
    receiver.Status("Connecting to " + request.url);
    InternetHandle file(InternetOpenUrlA(session.get(), request.url.c_str(),
                                         headers.empty() ? nullptr : headers.c_str(),
                                         headers.empty() ? 0 : static_cast<DWORD>(-1), flags, 0));
    if (!file.get()) return Failure(StatusOfError(GetLastError()), "InternetOpenUrl");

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
      DWORD read = 0;
      if (!InternetReadFile(file.get(), buffer, sizeof buffer, &read))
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
