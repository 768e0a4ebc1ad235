// The ranking client's transport in a page built without the browser's own one: every request
// is answered, between two frames as any answer is, with "no answer" (status 0), as the desktop
// answers when the server cannot be reached. The game keeps its cached lists, as it does offline.
#include <emscripten.h>

#include <memory>
#include <utility>

#include "platform/services/HttpTransport.h"

namespace qf {

namespace {

class OfflineHttp final : public HttpTransport {
 public:
  void Send(Request, Done done) override {
    // never inside Send: the answer comes from the page's next turn
    auto* pending = new Done(std::move(done));
    ++onTheWire_;
    emscripten_async_call(&OfflineHttp::Answer, pending, 0);
  }
  bool WaitIdle(int) override { return onTheWire_ == 0; }

 private:
  static void Answer(void* arg) {
    std::unique_ptr<Done> done(static_cast<Done*>(arg));
    --onTheWire_;
    Reply reply;
    reply.error = "this page has no way to reach the ranking server";
    (*done)(std::move(reply));
  }
  static inline int onTheWire_ = 0;
};

}  // namespace

std::unique_ptr<HttpTransport> MakeHttpTransport() { return std::make_unique<OfflineHttp>(); }

}  // namespace qf
