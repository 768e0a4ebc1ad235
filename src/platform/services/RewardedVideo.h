#pragma once
// The rewarded-video service: a short video the player may watch for a reward.
//
// This build serves house videos of a few seconds (see AdNetwork.h for the settings file, the
// record and the overlay). A placement is ready a little while (load_seconds) after Initialize
// and again that long after each show. A video ends finished when watched to the end, skipped
// when the player presses "SKIP", and failed when it cannot be shown (not ready). The callback
// runs on the main thread, once per show.
//
// Without a window (or with house adverts off) nobody watches: a video then ends after its
// length with the settings' "rewarded_answer", unless a test or a script answers it first with
// Answer(). An answer given while no video shows is kept for the next one.
#include <functional>
#include <optional>
#include <string>

namespace qf {

class RewardedVideo {
 public:
  enum class ShowResult { Finished, Skipped, Failed };

  static void Initialize(const std::string& gameId, bool testMode);
  static bool IsInitialized();
  static bool IsSupported();
  static bool IsReady(const std::string& placementId);
  static void Show(const std::string& placementId, std::function<void(ShowResult)> callback);
  static bool IsShowing();

  // Ends the video on screen with this result now, or keeps it for the next video.
  static void Answer(ShowResult result);
  // "finished", "skipped", "failed"; nullopt for anything else.
  static std::optional<ShowResult> ParseResult(const std::string& name);
  static const char* ResultName(ShowResult result);

  // Platform internal: forget everything (AdNetwork::Reset).
  static void Reset();
};

}  // namespace qf
