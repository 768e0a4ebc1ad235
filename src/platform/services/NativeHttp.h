#pragma once
// The desktop's transport: cpp-httplib on two worker threads, each keeping its connection to the
// server alive between requests, with connect and read timeouts.
#include <memory>

#include "platform/services/HttpTransport.h"

namespace qf {

class NativeHttp final : public HttpTransport {
 public:
  NativeHttp();
  ~NativeHttp() override;

  void Send(Request request, Done done) override;
  bool WaitIdle(int timeoutMs) override;
  void Disconnect() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace qf
