#pragma once
// The server's connection layer: HTTP/1.1 on a few threads over epoll (Boost.Beast on Asio), so
// that an open connection costs a socket and a buffer, never a thread. Every phase of a request
// has its deadline (the header, the body, the wait between keep-alive requests), each client
// address has a cap on its open connections, and a body is read only after its headers passed
// the caller's check, never past the size limit, whatever its transfer encoding.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::server {

// What a route handler sees of a request.
struct HttpRequest {
  std::string method;
  std::string target;  // as sent: the path and the query, still percent-encoded
  std::string path;    // decoded
  std::vector<std::pair<std::string, std::string>> headers;
  std::multimap<std::string, std::string> params;  // the query, decoded
  std::vector<std::string> matches;  // the path, then the segments the route's '*'s stand for
  std::string body;
  std::string remote_addr;  // the client: the peer, or whom a trusted proxy forwards for
  std::string peer_addr;    // the other end of the socket
  // The handler runs on a work pool, not on an event loop (see HttpResponse::RunOnPool), and
  // `again` when it ran on the loop first and asked for that.
  int pool = -1;
  bool again = false;

  bool has_header(const std::string& name) const;
  // The first header of that name (any case), or "".
  std::string get_header_value(const std::string& name) const;
};

struct HttpResponse {
  int status = 200;
  std::string body;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;

  void set_content(std::string text, const std::string& type) {
    body = std::move(text);
    content_type = type;
  }
  void set_header(const std::string& name, const std::string& value) {
    headers.emplace_back(name, value);
  }
  // From a handler on an event loop: answer nothing yet, and run the handler again on that work
  // pool, where it may wait (for a commit, a costly query) without holding up the loop's other
  // connections. Whatever it filled in meanwhile is dropped.
  void RunOnPool(int pool) { run_on_pool = pool; }
  int run_on_pool = -1;
};

class HttpServer {
 public:
  using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
  // Sees the request before its body is read: false refuses it with the answer it filled in,
  // and the connection closes without reading the body.
  using HeaderCheck = std::function<bool(const HttpRequest&, HttpResponse&)>;
  // A request the connection layer answered itself (unreadable, too large, too slow).
  using ErrorAnswer = std::function<void(int status, HttpResponse&)>;
  // One line per request: the request (whatever was read of it), its answer, and its duration.
  using Logger = std::function<void(const HttpRequest&, const HttpResponse&,
                                    std::chrono::steady_clock::duration)>;

  // The body limit of one request, asked after its header passed the check and before any of its
  // body is read; it may lower Limits::bodyBytes (which is the largest body any request may have).
  using BodyLimit = std::function<size_t(const HttpRequest&)>;

  struct Limits {
    int threads = 32;  // event loops: they read, write and run the quick handlers
    // Threads of each work pool, for handlers that wait: a route given a pool runs there, and
    // any handler may move itself there (HttpResponse::RunOnPool). No event loop waits on them.
    std::vector<int> pools;
    int backlog = 1024;  // connections the kernel queues before they are accepted
    size_t headerBytes = 16 * 1024;
    size_t bodyBytes = 16 * 1024;
    std::chrono::milliseconds headerTimeout{10'000};  // the whole header, from its first byte
    std::chrono::milliseconds bodyTimeout{10'000};
    std::chrono::milliseconds idleTimeout{5'000};  // between keep-alive requests
    std::chrono::milliseconds writeTimeout{10'000};
    int maxConnections = 20'000;
    int maxConnectionsPerAddress = 64;        // trusted proxies have none
    std::vector<std::string> trustedProxies;  // addresses whose X-Forwarded-For is believed
  };

  explicit HttpServer(Limits limits);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Patterns match the decoded path whole; each '*' is one non-empty segment, captured in
  // HttpRequest::matches after the whole path.
  // pool: the work pool (index into Limits::pools) its handler always runs on; -1: the loop.
  void Get(const std::string& pattern, Handler h, int pool = -1);
  void Post(const std::string& pattern, Handler h, int pool = -1);
  void Put(const std::string& pattern, Handler h, int pool = -1);
  // Answers what no route's pattern matches (GET, HEAD and the rest), instead of a 404: the
  // page's files. Routes keep priority, and a route's path with another method stays a 405.
  // It runs on the loop, and may move itself to a pool as any handler may.
  void SetFallback(Handler h);
  void SetHeaderCheck(HeaderCheck check);
  void SetBodyLimit(BodyLimit limit);
  void SetErrorAnswer(ErrorAnswer answer);
  void SetLogger(Logger logger);

  // Binds and listens; port 0 takes a free port. Throws std::runtime_error when the address is
  // taken or unusable: two servers never share a port.
  int Listen(const std::string& host, int port);
  // Serves on the handler threads until Stop.
  void Start();
  // Closes the port and every connection; handlers already running (on a pool too) finish first.
  void Stop();

  // The client an address stands for: the peer itself, or, when the peer is a trusted proxy,
  // the last address of X-Forwarded-For that is not a trusted proxy.
  static std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                                   const std::vector<std::string>& trustedProxies);
  // Percent-decoding; plus: '+' stands for a space (in a query).
  static std::string Decode(const std::string& text, bool plus);

  struct Impl;

 private:
  std::unique_ptr<Impl> mImpl;
};

}  // namespace qf::server
