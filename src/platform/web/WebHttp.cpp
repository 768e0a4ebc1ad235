/*
 * Sends the game's requests through the browser's fetch and brings each answer back to the
 * callback that waits for it. Send files the callback under a fresh number, the script copies the
 * answer into a buffer taken from qf_web_http_buffer, and qf_web_http_arrived frees that buffer
 * and passes the bytes to Arrived. The table of waiting callbacks is shared by every WebHttp, so
 * an answer needs only its number, not the object that sent the request.
 */
#include "platform/web/WebHttp.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

#include <nlohmann/json.hpp>

namespace qf {

namespace {

int gNextId = 1;

// fetch with the request's headers (the browser sets Host, the page's own), the body copied out
// of the wasm memory, and an abort when the connect and read time has passed; the answer goes
// back through qf_web_http_buffer and qf_web_http_arrived.
// clang-format off
EM_JS(void, qf_web_http_send, (int id, const char* method, const char* url, const char* headers,
                               const char* body, int bodyLength, int timeoutMs), {
  const init = {method: UTF8ToString(method), headers: JSON.parse(UTF8ToString(headers)),
                cache: 'no-store', credentials: 'same-origin', redirect: 'error'};
  if (bodyLength > 0) init.body = HEAPU8.slice(body, body + bodyLength);
  const abort = typeof AbortController === 'function' ? new AbortController() : null;
  if (abort) init.signal = abort.signal;
  const timer = abort && timeoutMs > 0 ? setTimeout(function() { abort.abort(); }, timeoutMs) : 0;
  const deliver = function(status, bytes) {
    // The timer runs until the whole body has been read, so a slow body is cut off as well as a
    // slow connection.
    if (timer) clearTimeout(timer);
    // Take the buffer before naming HEAPU8: an allocation that grows the wasm memory replaces that
    // view.
    const at = _qf_web_http_buffer(bytes.length);
    HEAPU8.set(bytes, at);
    _qf_web_http_arrived(id, status, at, bytes.length);
  };
  const text = function(s) { return new TextEncoder().encode(String(s)); };
  let started;
  try {
    started = fetch(UTF8ToString(url), init);
  } catch (e) {
    // A fetch that throws at once is turned into a rejected promise, so it ends in the same catch
    // as a network failure.
    started = Promise.reject(e);
  }
  started.then(function(response) {
    return response.arrayBuffer().then(function(buffer) {
      deliver(response.status, new Uint8Array(buffer));
    });
  }).catch(function(e) {
    deliver(0, text(e && e.name === 'AbortError' ? 'timed out' : (e && e.message) || e));
  });
});

EM_JS(int, qf_web_origin, (char* out, int capacity), {
  const origin = String(location.origin);
  stringToUTF8(origin, out, capacity);
  return lengthBytesUTF8(origin);
});
// clang-format on

}  // namespace

extern "C" {
// Room for an answer's bytes, taken back by qf_web_http_arrived.
EMSCRIPTEN_KEEPALIVE void* qf_web_http_buffer(int length) {
  // The extra byte keeps the size above zero for an empty answer, for which malloc could otherwise
  // return null.
  return std::malloc(static_cast<size_t>(length) + 1);
}
EMSCRIPTEN_KEEPALIVE void qf_web_http_arrived(int id, int status, char* bytes, int length) {
  std::string body(bytes, static_cast<size_t>(length));
  std::free(bytes);
  WebHttp::Arrived(id, status, std::move(body));
}
}

std::map<int, HttpTransport::Done>& WebHttp::InFlight() {
  static std::map<int, Done> inFlight;
  return inFlight;
}

WebHttp::~WebHttp() = default;

void WebHttp::Send(Request request, Done done) {
  const int id = gNextId++;
  InFlight()[id] = std::move(done);
  nlohmann::json headers = nlohmann::json::object();
  for (const auto& [name, value] : request.headers)
    if (name != "Host") headers[name] = value;  // the browser's own: the page's origin
  if (request.method != "GET") headers["Content-Type"] = "application/json";
  const std::string url = request.origin + request.target;
  // The script copies the strings and the body before this call returns, so the request and the
  // temporary header text may die afterwards. The two limits become one timer: 5000 and 10000 give
  // 15000 ms.
  qf_web_http_send(id, request.method.c_str(), url.c_str(), headers.dump().c_str(),
                   request.body.data(), static_cast<int>(request.body.size()),
                   request.connectTimeoutMs + request.readTimeoutMs);
}

void WebHttp::Arrived(int id, int status, std::string body) {
  auto it = InFlight().find(id);
  if (it == InFlight().end()) return;
  // The callback leaves the table before it runs, so it may send another request, and WaitIdle no
  // longer counts this one.
  Done done = std::move(it->second);
  InFlight().erase(it);
  Reply reply;
  reply.status = status;
  if (status == 0) reply.error = std::move(body);
  else reply.body = std::move(body);
  if (done) done(std::move(reply));
}

bool WebHttp::WaitIdle(int) { return InFlight().empty(); }

std::string WebHttp::PageOrigin() {
  char buf[512];
  const int n = qf_web_origin(buf, sizeof buf);
  // The length returned is that of the full origin, even when the copy was cut. 511 bytes still
  // fit with the terminator; from 512 on the result is empty rather than a shortened origin.
  return n > 0 && n < static_cast<int>(sizeof buf) ? std::string(buf, static_cast<size_t>(n))
                                                   : std::string();
}

void WebHttp::LoadSettings(SettingsDone done) {
  const std::string origin = PageOrigin();
  Request r;
  r.method = "GET";
  r.origin = origin;
  r.target = "/backend.json";
  Send(std::move(r), [done = std::move(done), origin](Reply reply) {
    // With exceptions off, a body that is not JSON gives a discarded value, which fails
    // is_object() below and ends in nullopt.
    nlohmann::json j = nlohmann::json::parse(reply.body, nullptr, false);
    if (reply.status != 200 || !j.is_object() || !j.contains("applicationKey") ||
        !j["applicationKey"].is_string() || !j.contains("clientKey") || !j["clientKey"].is_string())
      return done(std::nullopt);
    BackendService::Settings s;
    s.url = origin;
    s.applicationKey = j["applicationKey"].get<std::string>();
    s.clientKey = j["clientKey"].get<std::string>();
    done(std::move(s));
  });
}

std::unique_ptr<HttpTransport> MakeHttpTransport() { return std::make_unique<WebHttp>(); }

}  // namespace qf
