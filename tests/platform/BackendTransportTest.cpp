// The backend client over a transport whose address and keys arrive later, as the page's do: the
// requests made meanwhile wait, then go out signed for that server; without settings they fail
// like any unreachable server, and the next request asks again.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/services/BackendQuery.h"
#include "platform/services/BackendService.h"
#include "platform/services/BackendSignature.h"
#include "platform/services/HttpTransport.h"

namespace qf {
namespace {

struct LateTransport : HttpTransport {
  std::vector<Request> sent;
  std::vector<Done> answers;
  std::vector<SettingsDone> asked;
  void Send(Request r, Done done) override {
    sent.push_back(std::move(r));
    answers.push_back(std::move(done));
  }
  bool WaitIdle(int) override { return true; }
  void LoadSettings(SettingsDone done) override { asked.push_back(std::move(done)); }
};

// Matches the name exactly, upper and lower case included. A header that is not there reads as
// empty, so the comparison using it fails instead of the test crashing.
std::string HeaderOf(const HttpTransport::Request& r, const std::string& name) {
  for (const auto& [k, v] : r.headers)
    if (k == name) return v;
  return "";
}

class BackendTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto t = std::make_unique<LateTransport>();
    // The pointer must be taken before the move, which leaves t empty. It is good for as long as
    // the service keeps this transport.
    late = t.get();
    BackendService::Instance().UseTransport(std::move(t));
  }
  BackendService& service = BackendService::Instance();
  LateTransport* late = nullptr;
};

TEST_F(BackendTransportTest, RequestsWaitForSettingsThatArriveLaterThenGoOutSigned) {
  std::vector<int> counts;
  for (int i = 0; i < 2; ++i)
    service.CountAsync(BackendQuery("RankingDataClass").WhereEqualTo("score", 7),
                       [&](const std::optional<BackendError>& e, int n) {
                         EXPECT_FALSE(e);
                         counts.push_back(n);
                       });
  ASSERT_EQ(late->asked.size(), 1u) << "the settings are asked for once";
  EXPECT_TRUE(late->sent.empty());
  EXPECT_EQ(service.Pending(), 2);

  late->asked[0](BackendService::Settings{"http://127.0.0.1:8080", "app-key", "client-key"});
  ASSERT_EQ(late->sent.size(), 2u);
  for (const auto& r : late->sent) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.origin, "http://127.0.0.1:8080");
    EXPECT_EQ(HeaderOf(r, "Host"), "127.0.0.1:8080");
    EXPECT_EQ(HeaderOf(r, "X-Application-Key"), "app-key");
    const size_t q = r.target.find('?');
    ASSERT_NE(q, std::string::npos);
    EXPECT_EQ(r.target.substr(0, q), "/v1/classes/RankingDataClass");
    // The signed text is rebuilt from the request as sent: path and query are split at the '?',
    // the timestamp comes from its own header, and the body is empty for a GET. Any difference
    // from what the client signed makes Verify fail.
    const std::string canonical =
        BackendSignature::CanonicalString("GET", "127.0.0.1:8080", r.target.substr(0, q),
                                          r.target.substr(q + 1), HeaderOf(r, "X-Timestamp"), "");
    EXPECT_TRUE(BackendSignature::Verify("client-key", canonical, HeaderOf(r, "X-Signature")));
  }
  EXPECT_NE(late->sent[0].target, late->sent[1].target) << "each look-up has its own nonce";

  // answers are delivered at the next frame's start, not when they arrive
  late->answers[0]({200, R"({"results": [], "count": 3})", ""});
  late->answers[1]({200, R"({"results": [], "count": 4})", ""});
  EXPECT_TRUE(counts.empty());
  service.DeliverAnswers();
  EXPECT_EQ(counts, (std::vector<int>{3, 4}));
  EXPECT_EQ(service.Pending(), 0);
}

TEST_F(BackendTransportTest, WithoutSettingsTheWaitingRequestsFailAndTheNextOneAsksAgain) {
  std::vector<int> statuses;
  service.CountAsync(BackendQuery("RankingDataClass"),
                     [&](const std::optional<BackendError>& e, int) {
                       // 200 here only marks a call without an error. The error for missing
                       // settings carries status 0, as no server answered.
                       statuses.push_back(e ? e->status : 200);
                     });
  ASSERT_EQ(late->asked.size(), 1u);
  late->asked[0](std::nullopt);  // the page's server did not give its keys
  service.DeliverAnswers();
  EXPECT_EQ(statuses, (std::vector<int>{0}));
  EXPECT_TRUE(late->sent.empty());

  service.CountAsync(BackendQuery("RankingDataClass"),
                     [&](const std::optional<BackendError>& e, int) {
                       statuses.push_back(e ? e->status : 200);
                     });
  ASSERT_EQ(late->asked.size(), 2u) << "asked again";
  // The first request has already failed and is not sent again, so exactly one request goes out.
  late->asked[1](BackendService::Settings{"http://127.0.0.1:8080", "app-key", "client-key"});
  ASSERT_EQ(late->sent.size(), 1u);
  late->answers[0]({200, R"({"results": [], "count": 0})", ""});
  service.DeliverAnswers();
  EXPECT_EQ(statuses, (std::vector<int>{0, 200}));
}

}  // namespace
}  // namespace qf
