#pragma once
// The boards' fixture with the real ranking server program in the test's folder: the shipped
// configuration with verification off (these tests' results are made up and come with no run;
// the end-to-end tests send real runs to the shipped configuration), and the game's own client
// connected to it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services/BackendService.h"
#include "support/BoardsFixture.h"
#include "support/ServerProcess.h"

namespace qf::test {

class ServerBoardsTest : public BoardsTest {
 protected:
  void StartServer() {
    const char* bin = std::getenv("QF_BINARY_DIR");
    std::ifstream in(std::string(bin ? bin : ".") + "/quilbyfardon-server.json");
    nlohmann::json cfg = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(cfg.is_object()) << "no shipped configuration beside the server program";
    for (auto& cls : cfg["classes"])
      if (cls.contains("verify")) cls["verify"] = "off";
    const std::string plain = dir + "/quilbyfardon-server-plain.json";
    std::ofstream(plain) << cfg.dump(2);
    server = std::make_unique<ServerProcess>(dir, plain);
    ASSERT_TRUE(server->Running())
        << "the ranking server did not start (see " << dir << "/server.log)";
    Connect(server->Url());
  }

  static void Connect(const std::string& url, const char* clientKey = E2E_CLIENT_KEY) {
    BackendService::Settings s;
    s.url = url;
    s.applicationKey = E2E_APP_KEY;
    s.clientKey = clientKey;
    s.connectTimeoutMs = 1000;
    s.readTimeoutMs = 3000;
    BackendService::Instance().Configure(s);
  }

  // Frames until every request has been answered (bounded).
  void Settle() {
    for (int i = 0; i < 200 && BackendService::Instance().Pending() > 0; ++i) {
      BackendService::Instance().WaitIdle(2000);
      app->Step(1);
    }
    app->Step(1);
  }

  std::unique_ptr<ServerProcess> server;
};

}  // namespace qf::test
