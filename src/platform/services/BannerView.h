#pragma once
// A banner advert of the ad network (see AdNetwork.h): a strip along the bottom or top edge.
#include <memory>
#include <string>

#include "platform/services/AdRequest.h"

namespace qf {

enum class AdSize {
  Banner,          // the standard fixed banner (320 x 50 on a phone)
  AdaptiveBanner,  // anchored adaptive: the full screen width, height from the orientation
};
enum class AdPosition { Bottom, Top };

class BannerView {
 public:
  BannerView(std::string unitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  // The banner shows by itself once loaded, unless hidden.
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  bool IsLoaded() const;
  bool IsHidden() const { return hidden_; }
  // Loaded, not hidden and drawn (there is a window or the overlay is on, and house ads are on).
  bool IsOnScreen() const;
  const std::string& UnitId() const { return unitId_; }
  AdSize Size() const { return size_; }

  struct Impl;

 private:
  friend struct HouseAdDriver;
  friend class AdNetwork;
  std::string unitId_;
  AdSize size_;
  AdPosition position_;
  bool hidden_ = false;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qf
