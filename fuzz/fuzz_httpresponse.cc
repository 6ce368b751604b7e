// Feeds arbitrary bytes to the HTTP client as the whole answer of a stand-in
// server on the loopback address: status line, headers and body as they
// come. Whatever the answer, the client hands on no more than its size limit,
// nothing before Begin, nothing past an announced length, and takes a body
// only when the status was 200.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/net/http.h"

namespace {

constexpr uint64_t kLimit = 4096;

int Listener(uint16_t& port) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 4) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    __builtin_trap();
  port = ntohs(address.sin_port);
  return listener;
}

// One connection: the request is read to its empty line, the answer sent and
// the connection closed.
void Answer(int listener, const std::string& answer) {
  const int connection = accept(listener, nullptr, nullptr);
  if (connection < 0) return;
  timeval wait{2, 0};
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  std::string request;
  char buffer[1024];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<size_t>(got));
  }
  for (size_t at = 0; at < answer.size();) {
    const ssize_t sent = send(connection, answer.data() + at, answer.size() - at, MSG_NOSIGNAL);
    if (sent <= 0) break;
    at += static_cast<size_t>(sent);
  }
  close(connection);
}

class Checker : public orv::HttpReceiver {
 public:
  void Begin(uint64_t announced) override {
    if (begun || announced > kLimit) __builtin_trap();
    begun = true;
    expected = announced;
  }
  bool Data(const char*, size_t length) override {
    received += length;
    if (!begun || received > kLimit || (expected && received > expected)) __builtin_trap();
    return true;
  }
  bool begun = false;
  uint64_t expected = 0, received = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint16_t port = 0;
  static const int listener = Listener(port);
  const std::string answer(reinterpret_cast<const char*>(data), size);
  std::thread server(Answer, listener, answer);
  orv::HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(port) + "/update/refs/def";
  request.maxBytes = kLimit;
  request.timeoutSeconds = 2;
  Checker checker;
  const orv::HttpResult result = orv::MachineHttpClient().Get(request, checker);
  server.join();
  if (result.status == orv::HttpStatus::kOk &&
      (result.httpCode != 200 || (checker.expected && checker.received != checker.expected)))
    __builtin_trap();
  if (checker.begun && result.httpCode != 200) __builtin_trap();
  return 0;
}
