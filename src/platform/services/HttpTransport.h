#pragma once
// How the backend client's requests reach the ranking server: one HTTP exchange at a time, its
// answer later. The desktop sends with cpp-httplib on worker threads (NativeHttp.cpp), the page
// with the browser's fetch (platform/web/WebHttp.cpp). What is sent, its signature and what an
// answer means stay in BackendService; a transport only carries bytes.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/BackendService.h"

namespace qf {

class HttpTransport {
 public:
  struct Request {
    std::string method;  // GET, POST or PUT
    std::string origin;  // scheme://host:port
    std::string target;  // the path and the query, encoded exactly as they were signed
    // Host among them: the browser sends its own (the page's origin, which is the server's)
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // JSON for POST and PUT
    int connectTimeoutMs = 3000;
    int readTimeoutMs = 5000;
  };
  struct Reply {
    int status = 0;  // 0: no answer (unreachable, timed out, refused by the browser)
    std::string body;
    std::string error;  // why, when status is 0
  };
  using Done = std::function<void(Reply)>;
  using SettingsDone = std::function<void(std::optional<BackendService::Settings>)>;

  virtual ~HttpTransport() = default;

  // Sends the request; `done` runs once, later: on a worker thread (the desktop) or on the main
  // thread between two frames (the page), never inside Send.
  virtual void Send(Request request, Done done) = 0;
  // Waits until no request is on the wire; false when the time ran out first.
  virtual bool WaitIdle(int timeoutMs) = 0;
  // Drops the kept-alive connections; the next request opens a new one.
  virtual void Disconnect() {}
  // The server's address and keys: the desktop's at once (BackendService::LoadSettings); the
  // page's from the server the page came from, later. Nothing when they could not be had: the
  // requests waiting for them fail, and the next request asks again.
  virtual void LoadSettings(SettingsDone done) { done(BackendService::LoadSettings()); }
};

// The transport of this build.
std::unique_ptr<HttpTransport> MakeHttpTransport();

}  // namespace qf
