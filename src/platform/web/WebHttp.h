#pragma once
// The page's transport: the browser's fetch, asynchronous, on the one thread the page has. The
// server is the page's own origin (no cross-site request, no CORS), and its answers arrive
// between two frames. Status 0 when the server was not reached, the request was refused by the
// browser, or it ran past its connect and read time.
#include <map>
#include <string>

#include "platform/services/HttpTransport.h"

namespace qf {

class WebHttp final : public HttpTransport {
 public:
  WebHttp() = default;
  ~WebHttp() override;

  void Send(Request request, Done done) override;
  // The page cannot wait: true when nothing is on the wire now.
  bool WaitIdle(int timeoutMs) override;
  // The address is the page's origin; the keys come from its "/backend.json", which the server
  // makes from its own keys.
  void LoadSettings(SettingsDone done) override;

  // The origin the page was loaded from: "https://example.com" or "http://127.0.0.1:8080".
  static std::string PageOrigin();
  // From the browser: the answer to request `id` (the body, or the reason when status is 0).
  static void Arrived(int id, int status, std::string body);

 private:
  static std::map<int, Done>& InFlight();
};

}  // namespace qf
