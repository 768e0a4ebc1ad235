// The ranking client's service in a page that cannot reach a server yet: every request is
// answered, at the start of a later frame as any answer is, with "no answer" (status 0), as the
// desktop answers when no server is set up. The game then keeps its cached lists and retries as
// it does offline.
#include <deque>
#include <functional>
#include <utility>

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/services/BackendService.h"

namespace qf {

struct BackendService::Impl {
  Settings settings;
  std::deque<std::function<void()>> answers;
  bool hooked = false;

  void Answer(std::function<void()> deliver) {
    if (!hooked && Engine::Exists()) {
      App::AddFrameHook([](float) { BackendService::Instance().DeliverAnswers(); });
      hooked = true;
    }
    answers.push_back(std::move(deliver));
  }
  static BackendError None() {
    return BackendError{0, "", "the ranking server cannot be reached from this page"};
  }
};

BackendService& BackendService::Instance() {
  static BackendService instance;
  return instance;
}

BackendService::BackendService() : mImpl(std::make_unique<Impl>()) {
  App::AddShutdownHook([this] { mImpl->hooked = false; });
}
BackendService::~BackendService() = default;

BackendService::Settings BackendService::LoadSettings() { return {}; }
void BackendService::Configure(Settings settings) { mImpl->settings = std::move(settings); }
bool BackendService::IsConfigured() const { return false; }

void BackendService::SaveAsync(const BackendObject& object, SaveCallback callback) {
  mImpl->Answer([object, callback = std::move(callback)] {
    if (callback) callback(Impl::None(), object);
  });
}
void BackendService::FindAsync(const BackendQuery&, FindCallback callback) {
  mImpl->Answer([callback = std::move(callback)] {
    if (callback) callback(Impl::None(), {});
  });
}
void BackendService::CountAsync(const BackendQuery&, CountCallback callback) {
  mImpl->Answer([callback = std::move(callback)] {
    if (callback) callback(Impl::None(), 0);
  });
}

void BackendService::DeliverAnswers() {
  std::deque<std::function<void()>> now;
  now.swap(mImpl->answers);
  for (auto& deliver : now) deliver();
}
int BackendService::Pending() const { return int(mImpl->answers.size()); }
bool BackendService::WaitIdle(int) { return mImpl->answers.empty(); }
void BackendService::Disconnect() {}

}  // namespace qf
