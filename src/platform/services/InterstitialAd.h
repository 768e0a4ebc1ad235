#pragma once
// A full-screen advert of the ad network (see AdNetwork.h), closed by the player.
#include <functional>
#include <memory>
#include <string>

#include "platform/services/AdRequest.h"

namespace qf {

class InterstitialAd {
 public:
  enum class STATE { NONE, LOADING, LOADED, FAILED, SHOWING, CLOSED, DESTROYED };

  explicit InterstitialAd(std::string unitId);
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  // Shows a loaded advert; anything else is refused (recorded, nothing shows).
  void Show();
  void Destroy();
  STATE GetState() const;
  const std::string& UnitId() const { return unitId_; }

  // Runs once when the player closes the advert.
  std::function<void()> onAdClosed;

  struct Impl;

 private:
  friend struct HouseAdDriver;
  friend class AdNetwork;
  std::string unitId_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qf
