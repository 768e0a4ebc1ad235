/*
 * Collects test devices through chained calls; Build copies the list, leaving the builder
 * reusable.
 */
#include "platform/services/AdRequest.h"

namespace qf {

AdRequest::Builder& AdRequest::Builder::AddTestDevice(std::string deviceId) {
  devices_.push_back(std::move(deviceId));
  return *this;
}

AdRequest AdRequest::Builder::Build() const {
  AdRequest r;
  r.devices_ = devices_;
  return r;
}

}  // namespace qf
