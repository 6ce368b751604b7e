// One GET with the machine's HTTP client, for the HTTP client tests:
// orv_http_get URL MAXBYTES TIMEOUT prints the outcome, the status code and
// the number of body bytes handed on, and exits with 0 for an answer taken.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/net/http.h"

namespace {

class Counter : public orv::HttpReceiver {
 public:
  bool Data(const char*, size_t length) override {
    bytes += length;
    return true;
  }
  unsigned long long bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: orv_http_get URL MAXBYTES TIMEOUT\n");
    return 2;
  }
  orv::HttpRequest request;
  request.url = argv[1];
  request.maxBytes = std::strtoull(argv[2], nullptr, 10);
  request.timeoutSeconds = std::atoi(argv[3]);
  Counter counter;
  const orv::HttpResult result = orv::MachineHttpClient().Get(request, counter);
  std::printf("status: %s\ncode: %d\nbytes: %llu\nmessage: %s\n", orv::HttpStatusText(result.status),
              result.httpCode, counter.bytes, result.message.c_str());
  return result.status == orv::HttpStatus::kOk ? 0 : 1;
}
