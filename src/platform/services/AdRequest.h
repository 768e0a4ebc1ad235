#pragma once
#include <string>
#include <vector>

namespace qf {

// What an advert is asked for with: the test devices that must get test adverts.
class AdRequest {
 public:
  class Builder {
   public:
    Builder& AddTestDevice(std::string deviceId);
    AdRequest Build() const;

   private:
    std::vector<std::string> devices_;
  };
  const std::vector<std::string>& TestDevices() const { return devices_; }

 private:
  std::vector<std::string> devices_;
};

}  // namespace qf
