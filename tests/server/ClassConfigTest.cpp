// The configuration file: every setting that would leave the server unsafe or silently different
// from what the operator wrote is refused with one line that names the key.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/ServerHarness.h"

namespace qf::test {
namespace {

using nlohmann::json;

// Parsed anew on each call, so a case that edits its copy leaves nothing behind for the next one.
// If the file cannot be opened, parse meets empty input and throws, which fails the calling test.
json ShippedConfig() {
  std::ifstream in(SourceDir() + "/server/quilbyfardon-server.json");
  return json::parse(in);
}

// Gives a reference into cfg itself, so assigning through it changes the document that is then
// loaded. It searches the first class alone.
json& ColumnOf(json& cfg, const std::string& name) {
  for (auto& c : cfg["classes"][0]["columns"])
    if (c["name"] == name) return c;
  // The edits run outside the try block below, so a mistyped column name fails the test instead of
  // passing for a refused setting.
  throw std::logic_error("no column " + name);
}

TEST(ClassConfigTest, TheShippedConfigurationLoads) {
  const auto cfg = server::ServerConfig::FromJson(ShippedConfig());
  EXPECT_EQ(cfg.timestampWindowSeconds, 900);
  EXPECT_EQ(cfg.maxBodyBytes, 16384u);
  // An ASSERT, because the next lines dereference the pointer; the same holds for runs before its
  // verify flag is read.
  ASSERT_NE(cfg.Class("RankingDataClass"), nullptr);
  // the ranking takes a score only with the run it comes from, re-played
  ASSERT_TRUE(cfg.Class("RankingDataClass")->runs);
  EXPECT_TRUE(cfg.Class("RankingDataClass")->runs->verify);
}

// Each case breaks one thing in the shipped configuration, which the test above shows to load, so
// a refusal can be put down to that edit.
TEST(ClassConfigTest, BadSettingsAreOneLineErrorsNamingTheKey) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    const char* named;  // the message must contain this
  };
  // Misspelt keys have to be refused because ignoring them would quietly leave the intended
  // setting at its default. The 32-bit cases use plus and minus 4294967296, which is 2 to the
  // 32nd: cut to 32 bits either becomes 0, a believable bound, so the check has to come before any
  // narrowing. In the case of min above max, 10 and 5 are each fine alone and only the pair is
  // wrong.
  const std::vector<Case> cases = {
      {"negative window", [](json& c) { c["timestampWindowSeconds"] = -5; },
       "timestampWindowSeconds"},
      {"zero window", [](json& c) { c["timestampWindowSeconds"] = 0; }, "timestampWindowSeconds"},
      {"window as text", [](json& c) { c["timestampWindowSeconds"] = "900"; },
       "timestampWindowSeconds"},
      {"negative body limit", [](json& c) { c["maxBodyBytes"] = -1; }, "maxBodyBytes"},
      {"zero body limit", [](json& c) { c["maxBodyBytes"] = 0; }, "maxBodyBytes"},
      {"negative page limit", [](json& c) { c["maxLimit"] = -3; }, "maxLimit"},
      {"rate of zero", [](json& c) { c["rateLimit"]["requestsPerSecond"] = 0; },
       "requestsPerSecond"},
      {"burst of zero", [](json& c) { c["rateLimit"]["burst"] = 0; }, "burst"},
      {"misspelt rate key", [](json& c) { c["rateLimit"]["requestPerSecond"] = 5; },
       "requestPerSecond"},
      {"misspelt top key", [](json& c) { c["timestampWindowSecond"] = 60; },
       "timestampWindowSecond"},
      {"misspelt class key", [](json& c) { c["classes"][0]["indexs"] = json::array(); }, "indexs"},
      {"misspelt column key", [](json& c) { ColumnOf(c, "name")["maxLenght"] = 8; }, "maxLenght"},
      {"misspelt rank key", [](json& c) { c["classes"][0]["rankIndex"]["hiden"] = "ng_flg"; },
       "hiden"},
      {"negative maxLength", [](json& c) { ColumnOf(c, "name")["maxLength"] = -5; }, "maxLength"},
      {"verify neither required nor off", [](json& c) { c["classes"][0]["verify"] = "on"; },
       "verify"},
      {"run column not declared", [](json& c) { c["classes"][0]["runColumns"] = {"scor"}; },
       "scor"},
      {"run column no run decides", [](json& c) { c["classes"][0]["runColumns"] = {"name"}; },
       "name"},
      {"run body limit of zero", [](json& c) { c["classes"][0]["maxRunBodyBytes"] = 0; },
       "maxRunBodyBytes"},
      {"max past 32 bits", [](json& c) { ColumnOf(c, "score")["max"] = 4294967296LL; }, "max"},
      {"min past 32 bits", [](json& c) { ColumnOf(c, "score")["min"] = -4294967296LL; }, "min"},
      {"min above max",
       [](json& c) { ColumnOf(c, "score")["min"] = 10, ColumnOf(c, "score")["max"] = 5; }, "min"},
      {"default out of range", [](json& c) { ColumnOf(c, "penalty_level")["default"] = -1; },
       "penalty_level"},
      {"default of a wrong type", [](json& c) { ColumnOf(c, "ng_flg")["default"] = "no"; },
       "ng_flg"},
      {"required as text", [](json& c) { ColumnOf(c, "score")["required"] = "yes"; }, "required"},
  };
  for (const auto& c : cases) {
    json cfg = ShippedConfig();
    c.edit(cfg);
    try {
      server::ServerConfig::FromJson(cfg);
      // Records the failure without leaving the loop, so one run reports every setting that was
      // wrongly accepted. The catch takes std::runtime_error only; the JSON library's own
      // exceptions do not derive from it, so a raw type error, say from "900" read as a number,
      // escapes and fails the test.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      // The key is searched for anywhere in the message, so the wording around it may change
      // freely.
      EXPECT_NE(msg.find(c.named), std::string::npos) << c.what << ": " << msg;
      EXPECT_EQ(msg.find('\n'), std::string::npos) << c.what << ": " << msg;
    }
  }
}

}  // namespace
}  // namespace qf::test
