// The page's read-only status for whoever drives it from outside (the browser test and bench):
// Module.qfStatus() returns the game's status report (platform/core/StatusReport.h) as an object.
// Asking changes nothing.
#include <emscripten.h>

#include <string>

#include "platform/core/StatusReport.h"
#include "platform/web/WebBackend.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* qf_web_status() {
  static std::string line;
  line = qf::StatusReport::Report();
  return line.c_str();
}

EM_JS(void, qf_web_publish_status, (), {
  Module.qfStatus = function() { return JSON.parse(UTF8ToString(_qf_web_status())); };
});

namespace qf {

void PublishWebStatus() { qf_web_publish_status(); }

}  // namespace qf
