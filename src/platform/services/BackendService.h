#pragma once
// The backend data service as the game sees it: objects of named classes with typed columns,
// saved, found and counted asynchronously. Each request is signed here and carried by the build's
// HttpTransport (cpp-httplib on worker threads with connect and read timeouts on the desktop, the
// browser's fetch in the page); its answer is handed to its callback on the main thread, at the
// start of a later frame, never inside the frame that asked. The wire format and the request
// signature are those of quilbyfardon-server (see the README).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/BackendObject.h"
#include "platform/services/BackendQuery.h"

namespace qf {

class HttpTransport;

// What went wrong: status 0 when no answer came (unreachable, timed out, not configured).
struct BackendError {
  int status = 0;
  std::string code;
  std::string message;
};

class BackendService {
 public:
  struct Settings {
    std::string url;  // http://host:port
    std::string applicationKey;
    std::string clientKey;
    int connectTimeoutMs = 3000;
    int readTimeoutMs = 5000;
  };

  using SaveCallback =
      std::function<void(const std::optional<BackendError>&, const BackendObject&)>;
  using FindCallback =
      std::function<void(const std::optional<BackendError>&, const std::vector<BackendObject>&)>;
  using CountCallback = std::function<void(const std::optional<BackendError>&, int)>;
  using BytesCallback =
      std::function<void(const std::optional<BackendError>&, const std::vector<uint8_t>&)>;

  static BackendService& Instance();
  // The address and keys, from the first of: --server, QF_SERVER_URL / QF_APP_KEY / QF_CLIENT_KEY,
  // and the file "backend.json" in the persistent data folder ({"server", "applicationKey",
  // "clientKey"}). The desktop reads them at first use; the page asks the server it came from
  // (its origin, and the keys in its "/backend.json"). Configure replaces them.
  static Settings LoadSettings();
  void Configure(Settings settings);
  bool IsConfigured() const;

  // Creates the object when it has no id yet, otherwise sends its changed columns.
  void SaveAsync(const BackendObject& object, SaveCallback callback);
  void FindAsync(const BackendQuery& query, FindCallback callback);
  void CountAsync(const BackendQuery& query, CountCallback callback);
  // Reads what a signed GET of `path` (from "/v1/") answers as plain bytes (a row's run), with
  // `params` as its query, each name and value encoded here. Only a 200 is an answer; anything
  // else is an error with the server's code (404 RUN_NOT_FOUND: the row keeps no run).
  void GetBytesAsync(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& params,
                     BytesCallback callback);

  // Runs the callbacks of the answers that have arrived. The engine calls it at the start of
  // every frame; tests without an engine may call it themselves.
  void DeliverAnswers();
  // Requests asked for and not yet delivered.
  int Pending() const;
  // Waits (for tests and the end of the program) until no request is on the wire.
  bool WaitIdle(int timeoutMs);
  // Closes the kept-alive connections (they open again with the next request).
  void Disconnect();
  // Carries the requests over another transport (tests); the next request asks it for the
  // address and keys again.
  void UseTransport(std::unique_ptr<HttpTransport> transport);

  ~BackendService();

 private:
  BackendService();
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace qf
