#include "platform/net/http.h"

#include "base/text.h"

namespace orv {

const char* HttpStatusText(HttpStatus status) {
  switch (status) {
    case HttpStatus::kOk: return "ok";
    case HttpStatus::kBadAddress: return "not an http:// or https:// address";
    case HttpStatus::kFailed: return "the request failed";
    case HttpStatus::kHttpError: return "the server answered with an error";
    case HttpStatus::kTimedOut: return "the server did not answer in time";
    case HttpStatus::kTooLarge: return "the answer is larger than allowed";
    case HttpStatus::kAborted: return "aborted";
  }
  return "";
}

bool IsWebAddress(const std::string& url) {
  return StartsWithText(url, "http://") || StartsWithText(url, "https://");
}

}  // namespace orv
