#include "HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace qf::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<asio::ip::address> ParseAddress(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  boost::system::error_code ec;
  auto a = asio::ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  // an IPv4 peer on a dual-stack socket reads ::ffff:a.b.c.d
  if (a.is_v6() && a.to_v6().is_v4_mapped())
    return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
  return a;
}

bool Trusted(const asio::ip::address& a, const std::vector<asio::ip::address>& trusted) {
  return std::find(trusted.begin(), trusted.end(), a) != trusted.end();
}

std::vector<asio::ip::address> ParseTrusted(const std::vector<std::string>& list) {
  std::vector<asio::ip::address> out;
  for (const auto& s : list) {
    auto a = ParseAddress(s);
    if (!a) throw std::runtime_error("trustedProxies: \"" + s + "\" is not an IP address");
    out.push_back(*a);
  }
  return out;
}

struct Route {
  std::string method;
  std::string pattern;
  HttpServer::Handler handler;
  int pool = -1;
};

// "/v1/classes/*": each '*' stands for one whole, non-empty path segment, captured.
bool MatchPath(const std::string& pattern, const std::string& path,
               std::vector<std::string>& captures) {
  captures.assign(1, path);
  size_t p = 0, at = 0;
  while (p < pattern.size()) {
    if (pattern[p] == '*') {
      const size_t end = std::min(path.find('/', at), path.size());
      if (end == at) return false;
      captures.push_back(path.substr(at, end - at));
      at = end;
      ++p;
    } else {
      if (at >= path.size() || path[at] != pattern[p]) return false;
      ++at;
      ++p;
    }
  }
  return at == path.size();
}

}  // namespace

bool HttpRequest::has_header(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return SameName(h.first, name); });
}

std::string HttpRequest::get_header_value(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (SameName(k, name)) return v;
  return {};
}

std::string HttpServer::Decode(const std::string& text, bool plus) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    int hi, lo;
    if (c == '%' && i + 2 < text.size() + 0 && (hi = HexDigit(text[i + 1])) >= 0 &&
        (lo = HexDigit(text[i + 2])) >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (plus && c == '+') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

class Session;
std::string ClientAddressOf(const std::string& peer, const std::string& forwardedFor,
                            const std::vector<asio::ip::address>& trusted);

std::string HttpServer::ClientAddress(const std::string& peer, const std::string& forwardedFor,
                                      const std::vector<std::string>& trustedProxies) {
  return ClientAddressOf(peer, forwardedFor, ParseTrusted(trustedProxies));
}

struct HttpServer::Impl {
  explicit Impl(Limits l) : limits(std::move(l)), trusted(ParseTrusted(limits.trustedProxies)) {}

  Limits limits;
  std::vector<asio::ip::address> trusted;
  std::vector<Route> routes;
  HttpServer::Handler fallback;
  HeaderCheck check;
  BodyLimit bodyLimit;
  ErrorAnswer errorAnswer;
  Logger logger;

  std::mutex mutex;  // the tallies and the list of sessions
  std::condition_variable allClosed;
  int open = 0;
  std::unordered_map<std::string, int> perAddress;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
  std::atomic<bool> stopping{false};

  // last: their end destroys the handlers still queued, and with them sessions, which report to
  // the tallies above. One event loop for each thread, each connection on one of them: a thread
  // takes its next step from its own queue, not from one that every thread locks and signals.
  static std::vector<std::unique_ptr<asio::io_context>> Loops(int n) {
    std::vector<std::unique_ptr<asio::io_context>> out;
    for (int i = 0; i < std::max(1, n); ++i) out.push_back(std::make_unique<asio::io_context>(1));
    return out;
  }
  std::vector<std::unique_ptr<asio::io_context>> loops{Loops(limits.threads)};
  // the work pools: handlers that wait for the database, each pool apart so one kind of wait
  // (costly queries) never holds up another (commits)
  static std::vector<std::unique_ptr<asio::thread_pool>> Pools(const std::vector<int>& sizes) {
    std::vector<std::unique_ptr<asio::thread_pool>> out;
    for (int n : sizes) out.push_back(std::make_unique<asio::thread_pool>(std::max(1, n)));
    return out;
  }
  std::vector<std::unique_ptr<asio::thread_pool>> pools{Pools(limits.pools)};
  size_t nextLoop = 0;  // the loop of the next connection accepted (on the accept strand)
  asio::strand<asio::io_context::executor_type> acceptStrand{asio::make_strand(*loops[0])};
  tcp::acceptor acceptor{acceptStrand};
  asio::steady_timer acceptPause{acceptStrand};
  std::vector<std::thread> threads;

  void Accept();
  void Forget(Session* s, const std::string& address, bool counted);

  void Answer(int status, HttpResponse& res) const {
    res = HttpResponse{};
    res.status = status;
    if (errorAnswer) errorAnswer(status, res);
  }
  void Log(const HttpRequest& req, const HttpResponse& res, Clock::time_point start) const {
    if (logger) logger(req, res, Clock::now() - start);
  }
};

// One connection, from its accept to its close; every step runs on the connection's strand.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(HttpServer::Impl& server, tcp::socket socket, std::string address, bool counted)
      : mServer(server),
        mStream(std::move(socket)),
        mWaitTimer(mStream.get_executor()),
        mAddress(std::move(address)),
        mCounted(counted),
        mBuffer(server.limits.headerBytes + 4096) {}
  ~Session() { mServer.Forget(this, mAddress, mCounted); }

  void Run() {
    asio::dispatch(mStream.get_executor(), [self = shared_from_this()] { self->WaitForRequest(); });
  }
  // From another thread: ends the connection wherever it is.
  void Close() {
    // a request being answered finishes first: its answer closes the connection
    asio::post(mStream.get_executor(), [self = shared_from_this()] {
      if (!self->mBusy) self->Shut();
    });
  }

 private:
  const HttpServer::Limits& Limits() const { return mServer.limits; }

  // Waits for the first byte of the next request without reading it, so that the time a quiet
  // keep-alive connection sits there counts against the idle limit, not against the header's.
  void WaitForRequest() {
    mBusy = false;
    if (mServer.stopping) return Shut();
    if (mBuffer.size() > 0) return ReadHeader();
    mWaitTimer.expires_after(mFirst ? Limits().headerTimeout : Limits().idleTimeout);
    mWaitTimer.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->Shut();
    });
    mStream.socket().async_wait(tcp::socket::wait_read,
                                [self = shared_from_this()](beast::error_code ec) {
                                  self->mWaitTimer.cancel();
                                  if (ec || self->mClosed) return self->Shut();
                                  self->ReadHeader();
                                });
  }

  void ReadHeader() {
    mFirst = false;
    mStart = Clock::now();
    mReq = HttpRequest{};
    mReq.peer_addr = mAddress;
    mReq.remote_addr = mAddress;
    mParser.emplace();
    mParser->header_limit(static_cast<uint32_t>(Limits().headerBytes));
    mParser->body_limit(Limits().bodyBytes);
    mStream.expires_after(Limits().headerTimeout);
    http::async_read_header(mStream, mBuffer, *mParser,
                            [self = shared_from_this()](beast::error_code ec, size_t) {
                              self->OnHeader(ec);
                            });
  }

  // The status a failed read is answered with, or 0: the peer left, say nothing.
  int FailureStatus(beast::error_code ec, bool anyBytes) const {
    if (ec == http::error::body_limit) return 413;
    if (ec == http::error::header_limit) return 431;
    if (ec == beast::error::timeout) return anyBytes ? 408 : 0;
    if (ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
        ec == asio::error::broken_pipe)
      return 0;
    return 400;
  }

  void OnHeader(beast::error_code ec) {
    if (ec) {
      const int status = FailureStatus(ec, mParser->got_some() || mBuffer.size() > 0);
      if (status == 0) return Shut();
      return Refuse(status);
    }
    const auto& h = mParser->get();
    mReq.method = std::string(h.method_string());
    mReq.target = std::string(h.target());
    for (const auto& f : h) mReq.headers.emplace_back(f.name_string(), f.value());
    const size_t q = mReq.target.find('?');
    mReq.path = HttpServer::Decode(mReq.target.substr(0, q), false);
    if (q != std::string::npos) {
      const std::string query = mReq.target.substr(q + 1);
      size_t at = 0;
      while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string part = query.substr(at, end - at);
        if (!part.empty()) {
          const size_t eq = part.find('=');
          mReq.params.emplace(HttpServer::Decode(part.substr(0, eq), true),
                              eq == std::string::npos
                                  ? std::string()
                                  : HttpServer::Decode(part.substr(eq + 1), true));
        }
        at = end + 1;
      }
    }
    mReq.remote_addr =
        ClientAddressOf(mAddress, mReq.get_header_value("X-Forwarded-For"), mServer.trusted);
    if (mServer.check && !mServer.check(mReq, mRes)) return Respond(false);
    if (mServer.bodyLimit) {
      // a declared length over the limit is refused before a byte of the body is read; a chunked
      // body is cut off by the parser as soon as its chunks pass it
      const size_t most = std::min(mServer.bodyLimit(mReq), Limits().bodyBytes);
      const auto length = mParser->content_length();
      if (length && *length > most) return Refuse(413);
      mParser->body_limit(most);
    }
    if (mParser->is_done()) return Dispatch();
    mStream.expires_after(Limits().bodyTimeout);
    http::async_read(mStream, mBuffer, *mParser,
                     [self = shared_from_this()](beast::error_code e, size_t) {
                       if (e) {
                         const int status = self->FailureStatus(e, true);
                         if (status == 0) return self->Shut();
                         return self->Refuse(status);
                       }
                       self->mReq.body = std::move(self->mParser->get().body());
                       self->Dispatch();
                     });
  }

  void Dispatch() {
    mBusy = true;
    mRes = HttpResponse{};
    const Route* route = nullptr;
    bool pathKnown = false;
    std::vector<std::string> m;
    for (const auto& r : mServer.routes) {
      if (!MatchPath(r.pattern, mReq.path, m)) continue;
      pathKnown = true;
      if (r.method != mReq.method) continue;
      route = &r;
      break;
    }
    if (!route && (pathKnown || !mServer.fallback)) {
      mServer.Answer(pathKnown ? 405 : 404, mRes);
      return Respond(mParser->keep_alive());
    }
    if (route) mReq.matches = std::move(m);
    else mReq.matches.assign(1, mReq.path);
    const HttpServer::Handler& handler = route ? route->handler : mServer.fallback;
    if (route && route->pool >= 0) return OnPool(handler, route->pool);
    Run(handler);
    if (mRes.run_on_pool >= 0) {
      const int pool = mRes.run_on_pool;
      mRes = HttpResponse{};
      mReq.again = true;
      return OnPool(handler, pool);
    }
    Respond(mParser->keep_alive());
  }

  void Run(const HttpServer::Handler& handler) {
    try {
      handler(mReq, mRes);
    } catch (...) {
      mServer.Answer(500, mRes);
    }
  }

  // The handler on a work pool; the answer is written from the connection's own loop again. The
  // connection stays busy meanwhile: nothing else touches the request or the answer.
  void OnPool(const HttpServer::Handler& handler, int pool) {
    if (pool < 0 || pool >= static_cast<int>(mServer.pools.size())) {
      mServer.Answer(500, mRes);
      return asio::dispatch(mStream.get_executor(),
                            [self = shared_from_this()] { self->Respond(false); });
    }
    mReq.pool = pool;
    asio::post(*mServer.pools[static_cast<size_t>(pool)],
               [self = shared_from_this(), &handler, pool] {
                 self->Run(handler);
                 // a handler on one pool may still hand itself on to another
                 const int next = self->mRes.run_on_pool;
                 if (next >= 0 && next != pool) {
                   self->mRes = HttpResponse{};
                   self->mReq.again = true;
                   return self->OnPool(handler, next);
                 }
                 self->mRes.run_on_pool = -1;
                 asio::dispatch(self->mStream.get_executor(),
                                [self] { self->Respond(self->mParser->keep_alive()); });
               });
  }

  // An answer from the connection layer itself; the rest of the request is not read.
  void Refuse(int status) {
    mServer.Answer(status, mRes);
    Respond(false);
  }

  void Respond(bool keepAlive) {
    keepAlive = keepAlive && !mServer.stopping;
    mServer.Log(mReq, mRes, mStart);
    auto out = std::make_shared<http::response<http::string_body>>();
    out->version(11);
    out->result(static_cast<unsigned>(mRes.status));
    if (!mRes.content_type.empty()) out->set(http::field::content_type, mRes.content_type);
    for (const auto& [k, v] : mRes.headers) out->set(k, v);
    if (mReq.method == "HEAD") {
      // the length a GET would carry, and no body
      if (mRes.status != 304) out->content_length(mRes.body.size());
    } else {
      out->body() = std::move(mRes.body);
      out->prepare_payload();
    }
    out->keep_alive(keepAlive);
    mStream.expires_after(Limits().writeTimeout);
    http::async_write(mStream, *out,
                      [self = shared_from_this(), out, keepAlive](beast::error_code ec, size_t) {
                        if (ec) return self->Shut();
                        if (!keepAlive) return self->Linger();
                        self->WaitForRequest();
                      });
  }

  // After a refusal the peer may still be sending a body: read and drop a little of it for a
  // moment, so the answer reaches the peer before the close resets the connection.
  void Linger() {
    beast::error_code ec;
    mStream.socket().shutdown(tcp::socket::shutdown_send, ec);
    mStream.expires_after(std::chrono::milliseconds(500));
    mDrain.resize(16 * 1024);
    mStream.async_read_some(asio::buffer(mDrain),
                            [self = shared_from_this()](beast::error_code e, size_t n) {
                              self->mDrained += n;
                              if (e || self->mDrained > 256 * 1024) return self->Shut();
                              self->Linger();
                            });
  }

  void Shut() {
    if (mClosed) return;
    mClosed = true;
    mWaitTimer.cancel();
    beast::error_code ec;
    mStream.socket().shutdown(tcp::socket::shutdown_both, ec);
    mStream.close();
  }

  HttpServer::Impl& mServer;
  beast::tcp_stream mStream;
  asio::steady_timer mWaitTimer;
  std::string mAddress;
  bool mCounted;
  beast::flat_buffer mBuffer;
  std::optional<http::request_parser<http::string_body>> mParser;
  HttpRequest mReq;
  HttpResponse mRes;
  Clock::time_point mStart = Clock::now();
  bool mFirst = true;
  bool mClosed = false;
  bool mBusy = false;  // a handler runs or its answer is being written
  std::vector<char> mDrain;
  size_t mDrained = 0;
};

std::string ClientAddressOf(const std::string& peer, const std::string& forwardedFor,
                            const std::vector<asio::ip::address>& trusted) {
  auto p = ParseAddress(peer);
  if (!p || !Trusted(*p, trusted) || forwardedFor.empty()) return peer;
  // right to left: each trusted proxy names the one before it; the first address that is not a
  // trusted proxy is the client (anything further left is the client's own claim)
  std::string_view rest = forwardedFor;
  std::string client = peer;
  while (!rest.empty()) {
    const size_t comma = rest.rfind(',');
    const std::string_view item = comma == std::string_view::npos ? rest : rest.substr(comma + 1);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
    auto a = ParseAddress(item);
    if (!a) break;  // unreadable: stop at the last address we could believe
    client = a->to_string();
    if (!Trusted(*a, trusted)) break;
  }
  return client;
}

void HttpServer::Impl::Accept() {
  asio::io_context& loop = *loops[nextLoop++ % loops.size()];
  acceptor.async_accept(asio::make_strand(loop), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (ec) {
      // out of descriptors (or memory): let the queue wait a moment instead of spinning
      acceptPause.expires_after(std::chrono::milliseconds(50));
      acceptPause.async_wait([this](beast::error_code e) {
        if (!e) Accept();
      });
      return;
    }
    beast::error_code e;
    const auto remote = socket.remote_endpoint(e);
    if (e) return Accept();
    auto addr = remote.address();
    if (addr.is_v6() && addr.to_v6().is_v4_mapped())
      addr = asio::ip::make_address_v4(asio::ip::v4_mapped, addr.to_v6());
    const std::string address = addr.to_string();
    const bool counted = !Trusted(addr, trusted);
    bool admitted = false;
    {
      std::lock_guard lock(mutex);
      int& mine = perAddress[address];
      if (!stopping && open < limits.maxConnections &&
          (!counted || mine < limits.maxConnectionsPerAddress)) {
        ++open;
        if (counted) ++mine;
        admitted = true;
      } else if (mine == 0) {
        perAddress.erase(address);
      }
    }
    if (admitted) {
      socket.set_option(tcp::no_delay(true), e);  // small answers must not wait for an ACK
      auto s = std::make_shared<Session>(*this, std::move(socket), address, counted);
      {
        std::lock_guard lock(mutex);
        sessions.emplace(s.get(), s);
      }
      s->Run();
    } else {
      socket.close(e);
    }
    Accept();
  });
}

void HttpServer::Impl::Forget(Session* s, const std::string& address, bool counted) {
  std::lock_guard lock(mutex);
  sessions.erase(s);
  --open;
  if (counted) {
    auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
  }
  if (open == 0) allClosed.notify_all();
}

HttpServer::HttpServer(Limits limits) : mImpl(std::make_unique<Impl>(std::move(limits))) {}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Get(const std::string& pattern, Handler h, int pool) {
  mImpl->routes.push_back({"GET", pattern, std::move(h), pool});
}
void HttpServer::Post(const std::string& pattern, Handler h, int pool) {
  mImpl->routes.push_back({"POST", pattern, std::move(h), pool});
}
void HttpServer::Put(const std::string& pattern, Handler h, int pool) {
  mImpl->routes.push_back({"PUT", pattern, std::move(h), pool});
}
void HttpServer::SetFallback(Handler h) { mImpl->fallback = std::move(h); }
void HttpServer::SetHeaderCheck(HeaderCheck check) { mImpl->check = std::move(check); }
void HttpServer::SetBodyLimit(BodyLimit limit) { mImpl->bodyLimit = std::move(limit); }
void HttpServer::SetErrorAnswer(ErrorAnswer answer) { mImpl->errorAnswer = std::move(answer); }
void HttpServer::SetLogger(Logger logger) { mImpl->logger = std::move(logger); }

int HttpServer::Listen(const std::string& host, int port) {
  const std::string where = host + ":" + std::to_string(port);
  try {
    tcp::endpoint endpoint;
    boost::system::error_code ec;
    auto addr = asio::ip::make_address(host, ec);
    if (!ec) {
      endpoint = tcp::endpoint(addr, static_cast<unsigned short>(port));
    } else {
      tcp::resolver resolver(*mImpl->loops[0]);
      auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive);
      if (found.empty()) throw std::runtime_error("no address for " + host);
      endpoint = *found.begin();
    }
    auto& a = mImpl->acceptor;
    a.open(endpoint.protocol());
    // a port left in TIME_WAIT by the last run may be taken again, but never one that another
    // process listens on (no SO_REUSEPORT: two servers would split the connections)
    a.set_option(asio::socket_base::reuse_address(true));
    a.bind(endpoint);
    a.listen(mImpl->limits.backlog);
    return a.local_endpoint().port();
  } catch (const boost::system::system_error& e) {
    throw std::runtime_error("cannot listen on " + where + ": " + e.code().message());
  }
}

void HttpServer::Start() {
  asio::dispatch(mImpl->acceptStrand, [this] { mImpl->Accept(); });
  // each loop runs until Stop, with or without connections
  for (auto& l : mImpl->loops)
    mImpl->threads.emplace_back([loop = l.get()] {
      auto busy = asio::make_work_guard(*loop);
      loop->run();
    });
}

void HttpServer::Stop() {
  Impl& s = *mImpl;
  if (s.stopping.exchange(true)) return;
  asio::post(s.acceptStrand, [&s] {
    beast::error_code ec;
    s.acceptor.close(ec);
    s.acceptPause.cancel();
  });
  std::vector<std::shared_ptr<Session>> live;
  {
    std::lock_guard lock(s.mutex);
    for (auto& [p, w] : s.sessions)
      if (auto l = w.lock()) live.push_back(std::move(l));
  }
  for (auto& l : live) l->Close();
  live.clear();
  {
    // answers under way get a moment to leave; then everything stops
    std::unique_lock lock(s.mutex);
    s.allClosed.wait_for(lock, std::chrono::milliseconds(500), [&] { return s.open == 0; });
  }
  // a handler still waiting on a pool finishes (its write is answered if its loop still runs)
  for (auto& p : s.pools) p->join();
  for (auto& l : s.loops) l->stop();
  for (auto& t : s.threads) t.join();
  s.threads.clear();
}

}  // namespace qf::server
