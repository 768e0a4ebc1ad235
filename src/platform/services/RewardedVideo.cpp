/*
 * Runs one rewarded video at a time on the state from S(), which both classes here share.
 * Initialize loads the settings and starts the loading wait; Show passes IsReady's gate, stores
 * the callback and start time, then either ends at once or leaves the video to RewardedStep. The
 * end of the length, the skip button, Answer and a stored answer all lead to EndVideo, which
 * restarts the placement's wait, takes the overlay down and hands over the result. RewardedStep
 * has to be called repeatedly while a video shows, since nothing else here watches the clock.
 */
#include "platform/services/RewardedVideo.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Node.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/HouseAds.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace qf {

using namespace house;

void RewardedVideo::Initialize(const std::string& gameId, bool testMode) {
  State& s = S();
  // Must come before defaultReadyAt is worked out, which reads loadSeconds from these settings.
  LoadSettingsFile();
  RewardedState& rv = s.rv;
  rv.initialized = true;
  rv.gameId = gameId;
  rv.testMode = testMode;
  rv.defaultReadyAt = Now() + s.settings.loadSeconds;
  rv.readyAt.clear();
  Root();
  AdNetwork::Record(
      {{"ad", "rewarded"}, {"call", "init"}, {"game", gameId}, {"test_mode", testMode}});
}

bool RewardedVideo::IsInitialized() { return S().rv.initialized; }

bool RewardedVideo::IsSupported() { return true; }

// A placement that has not been shown yet uses the common time from Initialize. With loadSeconds
// 2, Initialize at 10 makes it ready from 12; a video ending at 20 moves that placement to 22 and
// leaves the others at 12.
bool RewardedVideo::IsReady(const std::string& placementId) {
  const State& s = S();
  const RewardedState& rv = s.rv;
  if (!rv.initialized || rv.showing || !s.settings.fill || placementId.empty()) return false;
  auto it = rv.readyAt.find(placementId);
  return Now() >= (it == rv.readyAt.end() ? rv.defaultReadyAt : it->second);
}

bool RewardedVideo::IsShowing() { return S().rv.showing; }

void RewardedVideo::Show(const std::string& placementId, std::function<void(ShowResult)> callback) {
  State& s = S();
  RewardedState& rv = s.rv;
  // A running video also makes IsReady false, so a second Show fails through its own callback and
  // leaves the first video's state, and a stored answer, untouched.
  if (!IsReady(placementId)) {
    AdNetwork::Record({{"ad", "rewarded"},
                       {"call", "show"},
                       {"placement", placementId},
                       {"result", ResultText(ShowResult::Failed)},
                       {"reason", "not ready"}});
    if (callback) callback(ShowResult::Failed);
    return;
  }
  Root();
  rv.showing = true;
  rv.placement = placementId;
  rv.start = Now();
  rv.callback = std::move(callback);
  // Both are taken once at the start, so the ending is judged by how the video began.
  rv.drawn = Drawn();
  rv.attended = Attended();
  AdNetwork::Record({{"ad", "rewarded"}, {"call", "show"}, {"placement", placementId}});
  // With house adverts off the video ends inside this call: the callback runs before Show returns.
  // A stored answer wins over the settings' answer, and an unreadable setting counts as finished.
  if (!s.settings.houseAds) {
    HouseAdDriver::EndVideo(rv.pendingAnswer.value_or(
        ParseResult(s.settings.rewardedAnswer).value_or(ShowResult::Finished)));
    return;
  }
  if (rv.pendingAnswer) {
    HouseAdDriver::EndVideo(*rv.pendingAnswer);
    return;
  }
  // When nothing is drawn, the video still runs its length and RewardedStep ends it.
  if (rv.drawn) HouseAdDriver::BuildVideo();
}

// During a video the callback runs before this returns. Otherwise the answer waits, and a later
// one replaces it.
void RewardedVideo::Answer(ShowResult result) {
  RewardedState& rv = S().rv;
  if (rv.showing) {
    HouseAdDriver::EndVideo(result);
  } else {
    rv.pendingAnswer = result;
  }
}

// The match is exact: "Finished" with a capital gives nullopt.
std::optional<RewardedVideo::ShowResult> RewardedVideo::ParseResult(const std::string& name) {
  if (name == "finished") return ShowResult::Finished;
  if (name == "skipped") return ShowResult::Skipped;
  if (name == "failed") return ShowResult::Failed;
  return std::nullopt;
}

const char* RewardedVideo::ResultName(ShowResult result) {
  switch (result) {
    case ShowResult::Finished: return "finished";
    case ShowResult::Skipped: return "skipped";
    case ShowResult::Failed: return "failed";
  }
  return "failed";
}

// The overlay goes first, while its pointer is still known. A video under way is dropped without
// its callback being run.
void RewardedVideo::Reset() {
  RewardedState& rv = S().rv;
  DestroyNode(rv.overlay);
  rv = RewardedState{};
}

void HouseAdDriver::EndVideo(RewardedVideo::ShowResult result) {
  State& s = S();
  RewardedState& rv = s.rv;
  // Makes a second ending harmless: the callback runs once even if a press and the clock both end
  // the same video.
  if (!rv.showing) return;
  rv.showing = false;
  rv.pendingAnswer.reset();
  rv.readyAt[rv.placement] = Now() + s.settings.loadSeconds;  // the next video loads
  DestroyNode(rv.overlay);
  rv.countdown = nullptr;
  rv.bar = nullptr;
  rv.bob = nullptr;
  AdNetwork::Record({{"ad", "rewarded"},
                     {"call", "result"},
                     {"placement", rv.placement},
                     {"result", ResultText(result)}});
  // Moved out before the call because the callback may call Show again, which stores a new
  // callback in rv.
  auto callback = std::move(rv.callback);
  rv.callback = nullptr;
  if (callback) callback(result);
}

void HouseAdDriver::RewardedStep() {
  State& s = S();
  RewardedState& rv = s.rv;
  if (!rv.showing) return;
  const double played = Now() - rv.start;
  // A zero or negative setting runs as a video of 0.01 seconds.
  const double length = std::max(0.01f, s.settings.videoSeconds);
  if (played >= length) {
    // Watched to the end; unattended videos end as the settings say.
    EndVideo(rv.attended && rv.drawn && rv.overlay
                 ? RewardedVideo::ShowResult::Finished
                 : RewardedVideo::ParseResult(s.settings.rewardedAnswer)
                       .value_or(RewardedVideo::ShowResult::Finished));
    return;
  }
  const bool eng = English();
  // Rounds up, so 3.8 seconds left reads 4. The small subtraction keeps rounding noise, such as
  // 3.0000001 left, from reading 4 instead of 3.
  const int left = static_cast<int>(std::ceil(length - played - 1e-6));
  if (rv.countdown)
    rv.countdown->SetText(eng ? "Reward in " + std::to_string(left) + "s"
                              : "報酬まであと" + std::to_string(left) + "秒");
  if (rv.bar) rv.bar->SetFillAmount(static_cast<float>(played / length));
  // The absolute sine makes it bounce between heights 40 and 46.
  if (rv.bob)
    rv.bob->SetLocalPosition({0, 40 + 6 * static_cast<float>(std::abs(std::sin(played * 4))), 0});
}

void HouseAdDriver::BuildVideo() {
  Node* root = Root();
  // Without a root the video still counts as showing; with no overlay, RewardedStep later ends it
  // with the settings' answer.
  if (!root) return;
  RewardedState& rv = S().rv;
  const bool eng = English();
  Node* overlay = root->CreateChild("AdRewardedVideo");
  overlay->AddComponent<UiRect>()->SetStretch(true);
  overlay->AddComponent<UiImage>()->SetColor({0, 0, 0, 0.95f});

  Node* card = MakeRect(*overlay, "Card", {176, 250}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  card->AddComponent<UiImage>()->SetColor({0.08f, 0.2f, 0.16f, 1});
  MakeBadge(*card, {0, 1}, {0, 1}, {4, -4});
  MakeLabel(*card, "Title", eng ? "REWARDED VIDEO" : "動画広告", {120, 10}, {0, 110},
            {1, 0.82f, 0.2f, 1});

  Node* bob = MakeRect(*card, "Logo", {95, 38}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40});
  if (const Sprite* logo = UiSprite("Sprites/Ui/title_logo")) {
    auto* img = bob->AddComponent<UiImage>();
    img->SetSprite(logo);
    img->SetRaycastTarget(false);
  } else {
    MakeLabel(*bob, "Name", "Quilby Fardon", {95, 16}, {0, 0});
  }
  MakeLabel(*card, "Text",
            eng ? "Hop, slash and climb.\r\nThe magma never waits."
                : "跳んで、斬って、登れ。\r\nマグマは待ってくれない。",
            {160, 20}, {0, -10});

  UiImage* track = MakeBox(*card, "Track", {140, 6}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -44},
                           {0.25f, 0.25f, 0.3f, 1});
  track->SetRaycastTarget(false);
  UiImage* bar = MakeBox(*track->GetNode(), "Fill", {140, 6}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                         {0.3f, 0.85f, 0.95f, 1});
  bar->SetFillMethod(FillMethod::Horizontal);
  bar->SetFillAmount(0);
  bar->SetRaycastTarget(false);
  UiText* countdown =
      MakeLabel(*card, "Countdown", "", {160, 10}, {0, -58}, {0.85f, 0.85f, 0.85f, 1});

  UiImage* skip =
      MakeBox(*card, "ad_skip", {60, 16}, {0.5f, 0}, {0.5f, 0}, {0, 10}, {0.35f, 0.35f, 0.4f, 1});
  MakeLabel(*skip->GetNode(), "Label", eng ? "SKIP" : "スキップ", {60, 16}, {0, 0});
  skip->GetNode()->AddComponent<UiButton>()->onClick = [] {
    HouseAdDriver::EndVideo(RewardedVideo::ShowResult::Skipped);
  };

  auto* guard = overlay->AddComponent<NodeGuard>();
  // The comparison keeps a late call for an older overlay from clearing the pointers of a newer
  // one.
  guard->onGone = [overlay] {
    RewardedState& st = S().rv;
    if (st.overlay == overlay) {
      st.overlay = nullptr;
      st.countdown = nullptr;
      st.bar = nullptr;
      st.bob = nullptr;
    }
  };
  rv.overlay = overlay;
  rv.countdown = countdown;
  rv.bar = bar;
  rv.bob = bob;
  // Fills in the countdown at once, so the label does not start out empty; it needs the pointers
  // stored just above.
  RewardedStep();
}

}  // namespace qf
