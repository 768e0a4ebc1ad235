// A page that sends through the browser's transport, as the game's ranking client does: it asks
// its server for the keys, reads the ranking, makes a row, and tries a port nobody listens on.
// Each answer is one line on the console, which check.mjs reads.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "platform/services/BackendSignature.h"
#include "platform/web/WebHttp.h"

namespace qf {
// the desktop's settings are never asked for here: the page's come from its server
BackendService::Settings BackendService::LoadSettings() { return {}; }
}  // namespace qf

using namespace qf;

namespace {

WebHttp* gHttp = nullptr;

HttpTransport::Request Signed(const BackendService::Settings& s, const std::string& method,
                              const std::string& path, const std::string& query,
                              const std::string& body) {
  const std::string host = s.url.substr(s.url.find("://") + 3);
  const std::string ts = BackendSignature::FormatIsoMillis(BackendSignature::NowMillis());
  HttpTransport::Request r;
  r.method = method;
  r.origin = s.url;
  r.target = query.empty() ? path : path + "?" + query;
  r.body = body;
  r.headers = {{"Host", host},
               {"X-Application-Key", s.applicationKey},
               {"X-Timestamp", ts},
               {"X-Signature",
                BackendSignature::Sign(s.clientKey,
                                       BackendSignature::CanonicalString(method, host, path, query,
                                                                         ts, body))}};
  return r;
}

void Report(const char* what, const HttpTransport::Reply& a) {
  std::printf("PROBE %s %d %s\n", what, a.status, a.status ? a.body.c_str() : a.error.c_str());
}

}  // namespace

int main() {
  gHttp = new WebHttp();
  gHttp->LoadSettings([](std::optional<BackendService::Settings> s) {
    if (!s) {
      std::printf("PROBE settings none\n");
      return;
    }
    std::printf("PROBE settings %s\n", s->url.c_str());
    const std::string cls = "/v1/classes/RankingDataClass";
    gHttp->Send(Signed(*s, "GET", cls, "limit=1&count=1&nonce=" + BackendSignature::RandomKey(8),
                       ""),
                [](HttpTransport::Reply a) { Report("find", a); });
    const std::string row =
        R"({"uuid1":1500000000,"uuid2":7,"eng_flg":false,"version_code":2,"ng_flg":false,)"
        R"("penalty_level":0,"total_play_time":1,"total_play_num":1,"total_coin_num":1,)"
        R"("name":"ぺーじ","score":42,"coin":3,"time":9,"info":1000000000})";
    gHttp->Send(Signed(*s, "POST", cls, "", row),
                [](HttpTransport::Reply a) { Report("create", a); });
    HttpTransport::Request closed;
    closed.method = "GET";
    closed.origin = "http://127.0.0.1:9";
    closed.target = "/v1/health";
    gHttp->Send(closed, [](HttpTransport::Reply a) { Report("closed", a); });
  });
  emscripten_exit_with_live_runtime();
}
