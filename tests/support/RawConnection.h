#pragma once
// A bare TCP connection to a server on loopback, from a chosen loopback address (127.0.0.2 and
// up are all this machine's), for what no well-behaved client sends: half a header, a body that
// never ends, bytes that are not HTTP, or simply nothing at all.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/services/BackendSignature.h"

namespace qf::test {

struct RawAnswer {
  int status = 0;
  std::string head;  // the status line and the headers
  std::string body;
  nlohmann::json json;  // discarded when the body is not JSON
};

class RawConnection {
 public:
  // Connects at once (blocking) unless nonBlocking, which only starts the handshake.
  explicit RawConnection(int port, const std::string& from = "127.0.0.1",
                         bool nonBlocking = false) {
    mFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (mFd < 0) return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    if (::bind(mFd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      Drop();
      return;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    const int r = ::connect(mFd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (r != 0 && !(nonBlocking && errno == EINPROGRESS)) {
      Drop();
      return;
    }
    int one = 1;
    setsockopt(mFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~RawConnection() { Drop(); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Open() const { return mFd >= 0; }
  int Fd() const { return mFd; }

  // Whether a non-blocking connect has completed within the time.
  bool Connected(std::chrono::milliseconds timeout) {
    if (mFd < 0) return false;
    pollfd p{mFd, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1) return false;
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(mFd, SOL_SOCKET, SO_ERROR, &err, &len);
    return err == 0;
  }

  // False once the server has closed (or reset) the connection.
  bool Send(std::string_view bytes) {
    while (!bytes.empty() && mFd >= 0) {
      const ssize_t n = ::send(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return mFd >= 0;
  }

  // True when the server closes the connection within the time (whatever it sent before).
  bool ClosedWithin(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    char buf[4096];
    while (mFd >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{mFd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
      const ssize_t n = ::recv(mFd, buf, sizeof buf, 0);
      if (n <= 0) return true;
      mPending.append(buf, static_cast<size_t>(n));
    }
    return true;
  }

  // One answer: the head, then Content-Length bytes of body; nothing when the time runs out or
  // the connection ends first.
  std::optional<RawAnswer> Read(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const size_t headEnd = mPending.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        RawAnswer a;
        a.head = mPending.substr(0, headEnd);
        a.status = a.head.size() > 12 ? std::atoi(a.head.c_str() + 9) : 0;
        size_t length = 0;
        const size_t cl = Lower(a.head).find("\r\ncontent-length:");
        if (cl != std::string::npos) length = std::strtoul(a.head.c_str() + cl + 17, nullptr, 10);
        if (mPending.size() >= headEnd + 4 + length) {
          a.body = mPending.substr(headEnd + 4, length);
          mPending.erase(0, headEnd + 4 + length);
          a.json = nlohmann::json::parse(a.body, nullptr, false);
          return a;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (mFd < 0 || left.count() <= 0) return std::nullopt;
      pollfd p{mFd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
      char buf[16384];
      const ssize_t n = ::recv(mFd, buf, sizeof buf, 0);
      if (n <= 0) {
        Drop();
        continue;  // what came before the close may still hold a whole answer
      }
      mPending.append(buf, static_cast<size_t>(n));
    }
  }

  std::optional<RawAnswer> Exchange(std::string_view request,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    if (!Send(request)) return std::nullopt;
    return Read(timeout);
  }

 private:
  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  void Drop() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
  }
  int mFd = -1;
  std::string mPending;
};

// A request signed as our client signs it, written out by hand; `headers` come after the
// signature's (for example a Transfer-Encoding or an X-Forwarded-For).
inline std::string SignedRequest(int port, const std::string& method, const std::string& path,
                                 const std::string& query, const std::string& body,
                                 const std::string& appKey, const std::string& clientKey,
                                 const std::string& headers = "") {
  const std::string host = "127.0.0.1:" + std::to_string(port);
  const std::string ts = BackendSignature::FormatIsoMillis(BackendSignature::NowMillis());
  const std::string sig =
      BackendSignature::Sign(clientKey, BackendSignature::CanonicalString(method, host, path, query,
                                                                          ts, body));
  std::string r = method + " " + path + (query.empty() ? "" : "?" + query) + " HTTP/1.1\r\n";
  r += "Host: " + host + "\r\nX-Application-Key: " + appKey + "\r\nX-Timestamp: " + ts +
       "\r\nX-Signature: " + sig + "\r\n" + headers;
  if (!body.empty() && headers.find("Transfer-Encoding") == std::string::npos)
    r +=
        "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  r += "\r\n";
  if (headers.find("Transfer-Encoding") == std::string::npos) r += body;
  return r;
}

}  // namespace qf::test
