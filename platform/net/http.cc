/*
 * Status texts, the whole-request time limit and the http/https address check that the HTTP
 * clients share.
 */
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
  // Reached only for a value outside the listed enumerators.
  return "";
}

uint64_t RequestTimeLimitSeconds(const HttpRequest& request) {
  if (request.maxBytes == UINT64_MAX) return UINT64_MAX;
  // A time-out of 0 or less counts as 1 second. Bytes are divided by kSlowestRate and rounded up:
  // a 30 s time-out with maxBytes 1,000,000 gives 30 + 15 + 1 = 46 seconds.
  const uint64_t timeout = request.timeoutSeconds > 0 ? static_cast<uint64_t>(request.timeoutSeconds) : 1;
  return timeout + request.maxBytes / kSlowestRate + (request.maxBytes % kSlowestRate != 0);
}

bool IsWebAddress(const std::string& url) {
  return StartsWithText(url, "http://") || StartsWithText(url, "https://");
}

}  // namespace orv
