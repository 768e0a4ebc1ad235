// The data server over real HTTP on loopback, the same cases on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <sqlite3.h>

#include "support/ServerHarness.h"

namespace qf::test {
namespace {

using nlohmann::json;

// A leading minus sorts a column downwards, so this reads: higher score first, then more coins,
// then the later save. The tests pass it together with the ng_flg and penalty_level filter to ask
// for ranking pages.
const std::string RANK_ORDER = "-score,-coin,-updateDate";

// The test parameter names the store, and SetUp builds a database, a server and a client from it
// for each test. Several tests check the total number of rows, so they depend on starting with an
// empty table.
class ServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The order matters: the server needs the database's URL and the client needs the server's port.
  // A skip returns from here with server and client still null; GoogleTest then leaves out the
  // test body but still runs TearDown, where resetting a null pointer does nothing.
  void SetUp() override {
    db = std::make_unique<TestDatabase>(GetParam());
    if (!db->Ready()) GTEST_SKIP() << "no PostgreSQL cluster (run through ctest, which starts one)";
    server = std::make_unique<ServerHarness>(db->Url());
    client = std::make_unique<TestClient>(server->Port());
  }
  // Taken down in the reverse order of SetUp, so that the server has let go of the database before
  // the database goes away.
  void TearDown() override {
    client.reset();
    server.reset();
    db.reset();
  }
  // ASSERT macros need a function returning void, so a refused row is reported with EXPECT and the
  // test goes on. The id is then "" if the answer carries none.
  std::string CreateRow(const json& row) {
    Reply r = client->Create(row);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body.value("objectId", "");
  }
  // What a moderator does with the admin command: straight into the store.
  void Moderate(const std::string& id, const std::string& column, const json& value) {
    // Writes through the running server's own store object and not over HTTP, because a PUT of
    // ng_flg or penalty_level is answered with 403 READ_ONLY_COLUMN.
    auto& store = server->Server().GetStore();
    const auto cfg = TestConfig();
    const auto& cls = *cfg.Class("RankingDataClass");
    auto col = server::ResolveColumn(cls, column);
    // A failed ASSERT leaves only this helper, not the test that called it, but the test is still
    // marked as failed.
    ASSERT_TRUE(store.Update(cls, id, {{col.slot, value}}, std::nullopt));
  }
  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<ServerHarness> server;
  std::unique_ptr<TestClient> client;
};

// Follows one row through the API: create it, change part of it, find it by its columns and count
// it.
TEST_P(ServerTest, CreateChangeAndFindARow) {
  Reply created = client->Create(RankingRow(1234567890, 57, 12, "ユーザー"));
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::string id = created.body["objectId"];
  EXPECT_FALSE(id.empty());
  EXPECT_TRUE(BackendSignature::ParseIsoMillis(created.body["createDate"].get<std::string>()));
  EXPECT_EQ(created.body["createDate"].get<std::string>().size(), 24u);  // 2026-12-23T06:30:00.000Z

  // Only three columns are sent. The checks below expect these to change and the rest, such as the
  // coin count of 12, to stay as created.
  Reply changed = client->Change(id, {{"score", 88}, {"name", "Fardon"}, {"time", 41}});
  ASSERT_EQ(changed.status, 200) << changed.raw;
  // Both dates have millisecond precision and may fall in the same millisecond, so the check
  // allows equality.
  EXPECT_GE(*BackendSignature::ParseIsoMillis(changed.body["updateDate"].get<std::string>()),
            *BackendSignature::ParseIsoMillis(created.body["createDate"].get<std::string>()));

  // Two columns in one where object must both match. The uuid2, info and eng_flg values expected
  // here come from RankingRow, not from the arguments given above.
  Reply found = client->Find({{"where", R"({"uuid1":1234567890,"uuid2":1026122306})"}});
  ASSERT_EQ(found.status, 200) << found.raw;
  ASSERT_EQ(found.body["results"].size(), 1u);
  const json& row = found.body["results"][0];
  EXPECT_EQ(row["objectId"], id);
  EXPECT_EQ(row["score"], 88);
  EXPECT_EQ(row["coin"], 12);
  EXPECT_EQ(row["name"], "Fardon");
  EXPECT_EQ(row["ng_flg"], false);
  EXPECT_EQ(row["penalty_level"], 0);
  EXPECT_EQ(row["info"], 1010108301);
  EXPECT_EQ(row["eng_flg"], true);
  EXPECT_EQ(row["updateDate"], changed.body["updateDate"]);
  // The count is sent only to a caller that asks for it with count=1, as the next request does.
  EXPECT_FALSE(found.body.contains("count"));

  // A limit of 0 with count=1 asks for the number alone: no rows come back, yet the count covers
  // all matches. The rank tests below use the same form to count the players above a score.
  Reply counted =
      client->Find({{"where", R"({"uuid1":1234567890})"}, {"limit", "0"}, {"count", "1"}});
  ASSERT_EQ(counted.status, 200);
  EXPECT_EQ(counted.body["count"], 1);
  EXPECT_TRUE(counted.body["results"].empty());

  EXPECT_EQ(client->Send("GET", "/v1/health").status, 200);
}

// Answers are written out by hand, so every name must come back as valid JSON: escaped quotes,
// backslashes and control characters, and bytes that are not UTF-8 (written by another way than
// this server) shown as U+FFFD, through the rank index and through SQL alike.
TEST_P(ServerTest, EveryNameComesBackAsValidJson) {
  // The literal is split after \x01 because a hex escape takes every hex digit that follows:
  // "\x01f" in one piece would be the single character 0x1F instead of 0x01 and the letter f.
  const std::string tricky =
      "a\"b\\c\nd\te\x01"
      "f/ユーザー";
  // Scores 5 and 4 fix the order of the two rows in both queries below, and the shared coin count
  // of 1 lets the second query match both.
  const std::string id = CreateRow(RankingRow(1111111111, 5, 1, tricky));
  const std::string raw = CreateRow(RankingRow(1111111112, 4, 1));
  const auto cfg = TestConfig();
  const auto& cls = *cfg.Class("RankingDataClass");
  if (GetParam() == "sqlite") {  // PostgreSQL itself refuses text that is not UTF-8
    auto& store = server->Server().GetStore();
    // Goes straight to the store because the HTTP interface refuses a body that is not UTF-8 with
    // BAD_JSON, as the bad request cases show.
    ASSERT_TRUE(store.Update(cls, raw,
                             {{server::ResolveColumn(cls, "name").slot,
                               std::string("x\xff\xe3\x81y\xed\xa0\x80")}},
                             std::nullopt));
  }
  // The first query has the filter and order of the ranking; the second filters on coin and sorts
  // by score alone, so that the rows are also read by plain SQL.
  for (const auto& query :
       {std::map<std::string, std::string>{
            {"where", R"({"ng_flg":false,"penalty_level":{"$lte":0}})"}, {"order", RANK_ORDER}},
        std::map<std::string, std::string>{{"where", R"({"coin":1})"}, {"order", "-score"}}}) {
    Reply r = client->Find(query);
    ASSERT_EQ(r.status, 200) << r.raw;
    // nlohmann::json marks a text it could not parse as discarded when exceptions are off, so this
    // is the check that the answer was valid JSON at all.
    ASSERT_FALSE(r.body.is_discarded()) << r.raw;
    ASSERT_EQ(r.body["results"].size(), 2u) << r.raw;
    EXPECT_EQ(r.body["results"][0]["objectId"], id);
    EXPECT_EQ(r.body["results"][0]["name"], tricky);
    if (GetParam() == "sqlite") {
      // How the bytes map: 0xFF can never start a character and gives one mark; 0xE3 0x81 is the
      // start of a three-byte character cut short and gives one for both bytes; after the y, 0xED
      // 0xA0 0x80 would encode a surrogate, which UTF-8 forbids, and gives one mark for each byte.
      EXPECT_EQ(r.body["results"][1]["name"], "x\uFFFD\uFFFDy\uFFFD\uFFFD\uFFFD") << r.raw;
    }
  }
}

// The rank index must answer exactly as SQL does: counts above a score and pages in ranking
// order, under every penalty level, with ties, hidden rows and rows moved by updates.
TEST_P(ServerTest, RankIndexAnswersLikeSql) {
  std::mt19937 rng(7);
  std::vector<std::string> ids;
  for (int i = 0; i < 120; ++i) {
    // few distinct scores and coins, so that ties of score and of score and coin are common
    ids.push_back(CreateRow(
        RankingRow(1000000000 + i, static_cast<int>(rng() % 15), static_cast<int>(rng() % 3))));
  }
  for (int i = 0; i < 120; i += 7) Moderate(ids[static_cast<size_t>(i)], "ng_flg", true);
  for (int i = 3; i < 120; i += 11)
    Moderate(ids[static_cast<size_t>(i)], "penalty_level", 1 + i % 3);
  for (int i = 5; i < 120; i += 13)  // a hidden row takes no update
    ASSERT_EQ(client->Change(ids[static_cast<size_t>(i)], {{"score", 14}}).status,
              i % 7 == 0 ? 403 : 200);
  // moderation went around the server: a restart (or the change watch) brings the index in step
  server.reset();
  server = std::make_unique<ServerHarness>(db->Url());
  client = std::make_unique<TestClient>(server->Port());

  ServerHarness sqlOnly(db->Url(), TestConfig(), ServerHarness::SqlOnly());
  TestClient plain(sqlOnly.Port());
  for (int level : {-1, 0, 1, 2, 5}) {
    const std::string filter =
        R"({"ng_flg":false,"penalty_level":{"$lte":)" + std::to_string(level) + "}}";
    for (int score : {-1, 0, 6, 13, 14, 20}) {
      const std::string where = R"({"ng_flg":false,"penalty_level":{"$lte":)" +
                                std::to_string(level) + R"(},"score":{"$gt":)" +
                                std::to_string(score) + "}}";
      std::map<std::string, std::string> q{{"where", where}, {"limit", "0"}, {"count", "1"}};
      EXPECT_EQ(client->Find(q).body["count"], plain.Find(q).body["count"]) << where;
    }
    for (int skip : {0, 10, 37, 90, 200}) {
      std::map<std::string, std::string> q{{"where", filter},
                                           {"order", RANK_ORDER},
                                           {"skip", std::to_string(skip)},
                                           {"limit", "30"},
                                           {"count", "1"}};
      Reply a = client->Find(q), b = plain.Find(q);
      ASSERT_EQ(a.status, 200) << a.raw;
      EXPECT_EQ(a.body, b.body) << filter << " skip " << skip;
    }
  }
  // the order itself: score, then coin, then the newest save first
  Reply top = client->Find({{"where", R"({"ng_flg":false,"penalty_level":{"$lte":0}})"},
                            {"order", RANK_ORDER},
                            {"limit", "100"}});
  const json& rows = top.body["results"];
  ASSERT_GT(rows.size(), 50u);
  for (size_t i = 1; i < rows.size(); ++i) {
    auto key = [](const json& r) {
      return std::make_tuple(r["score"].get<int>(), r["coin"].get<int>(),
                             r["updateDate"].get<std::string>());
    };
    EXPECT_GE(key(rows[i - 1]), key(rows[i])) << i;
    EXPECT_EQ(rows[i]["ng_flg"], false);
    EXPECT_EQ(rows[i]["penalty_level"], 0);
  }
}

TEST_P(ServerTest, TwoEqualScoresShareTheRankAndTheNewerSaveComesFirst) {
  const std::string a = CreateRow(RankingRow(1100000001, 50, 5, "first"));
  // Save dates have millisecond precision. Without the pause both rows could carry the same date,
  // and nothing would decide which of them comes first.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string b = CreateRow(RankingRow(1100000002, 50, 5, "second"));
  CreateRow(RankingRow(1100000003, 60, 0, "leader"));
  // A rank is one more than the number of visible rows with a higher score. Only the row with 60
  // lies above 50, so the rank is 1 + 1 = 2.
  Reply above =
      client->Find({{"where", R"({"ng_flg":false,"penalty_level":{"$lte":0},"score":{"$gt":50}})"},
                    {"limit", "0"},
                    {"count", "1"}});
  EXPECT_EQ(above.body["count"], 1);  // both players of score 50 are rank 2
  Reply list = client->Find(
      {{"where", R"({"ng_flg":false,"penalty_level":{"$lte":0}})"}, {"order", RANK_ORDER}});
  // The leader takes the first place with 0 coins against 5, because coins count only between
  // equal scores.
  ASSERT_EQ(list.body["results"].size(), 3u);
  EXPECT_EQ(list.body["results"][1]["objectId"], b);
  EXPECT_EQ(list.body["results"][2]["objectId"], a);
}

// One request and the refusal it must get; what only labels a failure. The query is given already
// percent-encoded. The char pointers do not own their text, so a path built at run time must
// outlive the table.
struct BadCase {
  const char* what;
  const char* method;
  const char* path;
  const char* query;
  std::string body;
  int status;
  const char* code;
};

// Sends each bad request, checks status, code and message, then looks at the table to see that
// none of them was stored.
TEST_P(ServerTest, BadRequestsGetAClearClientErrorAndChangeNothing) {
  const std::string id = CreateRow(RankingRow(1200000000, 10, 1));
  // Starts from a complete, valid row and replaces or adds one column, so that a refusal can only
  // be due to that column.
  auto with = [](const char* column, json value) {
    json row = RankingRow(1300000000, 10, 1);
    row[column] = std::move(value);
    return row.dump();
  };
  json noName = RankingRow(1300000000, 10, 1);
  noName.erase("name");
  // The PUT cases keep a pointer into this string, so it has to live as long as the table.
  const std::string put = "/v1/classes/RankingDataClass/" + id;
  // Some values are chosen with care. 4294967296 is 2^32, which would turn into the valid score 0
  // if it were cut to 32 bits. The string "999" and the number 1.5 must be refused, not converted.
  // 17000 letters exceed 16 KiB (16384 bytes), so the size is reported before the name's length.
  // Decoded, the two longer where texts are {"score":{"$regex":1}} and {"score\" OR 1=1--":1},
  // where the second is valid JSON whose column name tries to break out of its quotes.
  const std::vector<BadCase> cases = {
      {"broken JSON", "POST", "/v1/classes/RankingDataClass", "", "{\"score\": 1", 400, "BAD_JSON"},
      {"not an object", "POST", "/v1/classes/RankingDataClass", "", "[1,2]", 400, "BAD_JSON"},
      {"unknown class", "POST", "/v1/classes/NoSuchClass", "", with("score", 1), 404,
       "UNKNOWN_CLASS"},
      {"unknown column", "POST", "/v1/classes/RankingDataClass", "", with("cheat", 1), 400,
       "UNKNOWN_COLUMN"},
      {"wrong type", "POST", "/v1/classes/RankingDataClass", "", with("score", "999"), 400,
       "BAD_TYPE"},
      {"float score", "POST", "/v1/classes/RankingDataClass", "", with("score", 1.5), 400,
       "BAD_TYPE"},
      {"negative score", "POST", "/v1/classes/RankingDataClass", "", with("score", -1), 400,
       "OUT_OF_RANGE"},
      {"negative coins", "POST", "/v1/classes/RankingDataClass", "", with("coin", -5), 400,
       "OUT_OF_RANGE"},
      {"negative time", "POST", "/v1/classes/RankingDataClass", "", with("time", -5), 400,
       "OUT_OF_RANGE"},
      {"score past int", "POST", "/v1/classes/RankingDataClass", "", with("score", 4294967296LL),
       400, "OUT_OF_RANGE"},
      {"info too small", "POST", "/v1/classes/RankingDataClass", "", with("info", 999999999), 400,
       "OUT_OF_RANGE"},
      {"info too large", "POST", "/v1/classes/RankingDataClass", "", with("info", 2000000000), 400,
       "OUT_OF_RANGE"},
      {"name too long", "POST", "/v1/classes/RankingDataClass", "",
       with("name", std::string(33, 'a')), 400, "TOO_LONG"},
      {"name not UTF-8", "POST", "/v1/classes/RankingDataClass", "",
       "{\"name\":\"\xff\xfe\",\"score\":1}", 400, "BAD_JSON"},
      {"missing name", "POST", "/v1/classes/RankingDataClass", "", noName.dump(), 400,
       "MISSING_COLUMN"},
      {"hidden at creation", "POST", "/v1/classes/RankingDataClass", "", with("ng_flg", true), 403,
       "READ_ONLY_COLUMN"},
      {"penalty at creation", "POST", "/v1/classes/RankingDataClass", "", with("penalty_level", 2),
       403, "READ_ONLY_COLUMN"},
      {"objectId at creation", "POST", "/v1/classes/RankingDataClass", "", with("objectId", "x"),
       403, "READ_ONLY_COLUMN"},
      {"unhide on update", "PUT", put.c_str(), "", R"({"ng_flg":false})", 403, "READ_ONLY_COLUMN"},
      {"penalty on update", "PUT", put.c_str(), "", R"({"penalty_level":0})", 403,
       "READ_ONLY_COLUMN"},
      {"identity on update", "PUT", put.c_str(), "", R"({"uuid1":1500000000})", 403,
       "READ_ONLY_COLUMN"},
      {"empty update", "PUT", put.c_str(), "", "{}", 400, "NOTHING_TO_CHANGE"},
      {"update of no object", "PUT", "/v1/classes/RankingDataClass/nosuchobject", "",
       R"({"score":3})", 404, "OBJECT_NOT_FOUND"},
      {"body over 16 KiB", "POST", "/v1/classes/RankingDataClass", "",
       with("name", std::string(17000, 'a')), 413, "BODY_TOO_LARGE"},
      {"limit over 100", "GET", "/v1/classes/RankingDataClass", "limit=101", "", 400, "BAD_LIMIT"},
      {"negative skip", "GET", "/v1/classes/RankingDataClass", "skip=-1", "", 400, "BAD_SKIP"},
      {"skip not a number", "GET", "/v1/classes/RankingDataClass", "skip=ten", "", 400, "BAD_SKIP"},
      {"unknown parameter", "GET", "/v1/classes/RankingDataClass", "sort=score", "", 400,
       "BAD_PARAMETER"},
      {"where not JSON", "GET", "/v1/classes/RankingDataClass", "where=%7Bscore", "", 400,
       "BAD_JSON"},
      {"unknown operator", "GET", "/v1/classes/RankingDataClass",
       "where=%7B%22score%22%3A%7B%22%24regex%22%3A1%7D%7D", "", 400, "BAD_OPERATOR"},
      {"column name as SQL", "GET", "/v1/classes/RankingDataClass",
       "where=%7B%22score%5C%22%20OR%201%3D1--%22%3A1%7D", "", 400, "UNKNOWN_COLUMN"},
      {"order by SQL", "GET", "/v1/classes/RankingDataClass", "order=score%3BDROP", "", 400,
       "BAD_ORDER"},
      {"unknown route", "GET", "/v1/nothing", "", "", 404, "NOT_FOUND"},
  };
  // EXPECT and not ASSERT, so that one wrong answer does not hide the cases after it.
  for (const auto& c : cases) {
    Reply r = client->Send(c.method, c.path, c.query, c.body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw;
    // An answer without a code reads as "", which matches no case and is reported under its label.
    EXPECT_EQ(r.body.value("code", ""), c.code) << c.what;
    EXPECT_FALSE(r.body.value("error", "").empty()) << c.what;
  }
  // a name full of SQL is only a name
  const std::string sqlName = "x');DROP TABLE q;--";
  ASSERT_EQ(client->Create(RankingRow(1400000000, 3, 0, sqlName)).status, 201);
  // Without a where filter every stored row counts: the good row with score 10 and the one just
  // created with 3. A row wrongly accepted above would make it three.
  Reply all = client->Find({{"order", "-score"}});
  ASSERT_EQ(all.status, 200);
  ASSERT_EQ(all.body["results"].size(), 2u);  // nothing else was stored, nothing was lost
  EXPECT_EQ(all.body["results"][0]["score"], 10);
  EXPECT_EQ(all.body["results"][1]["name"], sqlName);
}

// Covers each way a request can fail authentication, then sends signed requests by hand to show
// what the signature covers.
TEST_P(ServerTest, UnsignedForgedStaleAndReplayedRequestsAre401) {
  const std::string path = "/v1/classes/RankingDataClass";
  const std::string query = "limit=1";
  // setup alters the client before it signs, so the signature fits the altered values; tamper
  // alters the headers of a request already signed. An empty function means that step is left out.
  struct Case {
    const char* what;
    std::function<void(TestClient&)> setup;
    std::function<void(httplib::Headers&)> tamper;
    const char* code;
  };
  auto drop = [](const char* name) { return [name](httplib::Headers& h) { h.erase(name); }; };
  // Headers is a multimap, so emplace alone would add a second header beside the old one; the
  // erase makes it a replacement.
  auto replace = [](const char* name, std::string value) {
    return [name, value](httplib::Headers& h) {
      h.erase(name);
      h.emplace(name, value);
    };
  };
  // The times 16 minutes off, together with the 14 minutes accepted below, place the edge of the
  // allowed window between those two values. The clock is tried both late and early.
  const std::vector<Case> cases = {
      {"no signature", {}, drop("X-Signature"), "UNAUTHORIZED"},
      {"no timestamp", {}, drop("X-Timestamp"), "UNAUTHORIZED"},
      {"unknown application",
       [](TestClient& c) { c.appKey = "someone-else"; },
       {},
       "UNKNOWN_APPLICATION"},
      {"wrong client key", [](TestClient& c) { c.clientKey = "guessed"; }, {}, "BAD_SIGNATURE"},
      {"16 minutes late",
       [](TestClient& c) { c.clockOffsetMillis = -16 * 60 * 1000; },
       {},
       "STALE_TIMESTAMP"},
      {"16 minutes early",
       [](TestClient& c) { c.clockOffsetMillis = 16 * 60 * 1000; },
       {},
       "STALE_TIMESTAMP"},
      {"timestamp not ISO", {}, replace("X-Timestamp", "yesterday"), "BAD_TIMESTAMP"},
      {"signed for another host", {}, replace("Host", "ranking.example:443"), "BAD_SIGNATURE"},
      {"signature of another request",
       {},
       replace("X-Signature", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="),
       "BAD_SIGNATURE"},
  };
  for (const auto& c : cases) {
    // A new client for each case, so that a changed key or clock does not carry over into the
    // next.
    TestClient tc(server->Port());
    // Calling an empty std::function throws, hence the test first.
    if (c.setup) c.setup(tc);
    Reply r = tc.Send("GET", path, query, "", c.tamper);
    EXPECT_EQ(r.status, 401) << c.what << ": " << r.raw;
    EXPECT_EQ(r.body.value("code", ""), c.code) << c.what;
  }
  // 14 minutes off is still inside the window
  TestClient late(server->Port());
  late.clockOffsetMillis = -14 * 60 * 1000;
  EXPECT_EQ(late.Send("GET", path, query).status, 200);

  // the same signed request twice: the copy is refused
  TestClient once(server->Port());
  ASSERT_EQ(once.Send("GET", path, query).status, 200);
  // Sends the request once more with the headers already used. The first was accepted with 200, so
  // only the repetition can be the reason for the refusal.
  Reply again = once.Resend("GET", path + "?" + query, "");
  EXPECT_EQ(again.status, 401);
  EXPECT_EQ(again.body.value("code", ""), "REPLAYED");

  // a changed query or body breaks the signature
  TestClient tc(server->Port());
  const std::string body = RankingRow(1500000000, 1, 1).dump();
  // Signed by hand here because the test client signs whatever body it is given, and this case
  // needs a signature that belongs to a different body.
  const std::string ts = BackendSignature::FormatIsoMillis(BackendSignature::NowMillis());
  // The host is part of the signed text, port included, so the same string must go into the Host
  // header.
  const std::string host = "127.0.0.1:" + std::to_string(server->Port());
  const std::string sig =
      BackendSignature::Sign(TEST_CLIENT_KEY,
                             BackendSignature::CanonicalString("POST", host, path, "", ts, body));
  httplib::Client http("127.0.0.1", server->Port());
  httplib::Headers h{{"Host", host},
                     {"X-Application-Key", TEST_APP_KEY},
                     {"X-Timestamp", ts},
                     {"X-Signature", sig}};
  // The headers are valid for a body with score 1, but the body sent claims 99999.
  auto forged =
      http.Post(path.c_str(), h, RankingRow(1500000000, 99999, 1).dump(), "application/json");
  // The result is empty when no answer arrived at all, so it is tested before the status is read.
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->status, 401);
  // The same headers with the body they were signed for are accepted. This proves that the body
  // alone caused the refusal, and that a refused request does not use up its signature as a
  // replay.
  auto honest = http.Post(path.c_str(), h, body, "application/json");
  ASSERT_TRUE(honest);
  EXPECT_EQ(honest->status, 201);
}

TEST_P(ServerTest, AFloodIsSlowedWith429PerApplicationAndAddress) {
  server::ServerConfig cfg = TestConfig();
  // One request a second with a burst of 3.
  cfg.rateLimit = {1, 3};
  // A server of its own, so that the tight limit does not touch the one from the fixture.
  ServerHarness strict(db->Url(), cfg);
  TestClient c(strict.Port());
  int ok = 0, limited = 0;
  std::string retry;
  for (int i = 0; i < 6; ++i) {
    // The skip value makes every request different. Identical requests signed within the same
    // millisecond would have the same signature and be refused as replays with 401.
    Reply r = c.Find({{"limit", "1"}, {"skip", std::to_string(i)}});
    if (r.status == 200) ++ok;
    if (r.status == 429) {
      ++limited;
      retry = r.retryAfter;
      EXPECT_EQ(r.body.value("code", ""), "RATE_LIMITED");
    }
  }
  // This holds only while the six requests go out within about a second; after that the steady
  // rate lets a fourth one through.
  EXPECT_EQ(ok, 3);  // the burst, then the steady rate of one a second
  EXPECT_GE(limited, 2);
  EXPECT_FALSE(retry.empty());
}

// Raw SQL on the test's database, around the server: what an older server left behind.
void ExecSql(const TestDatabase& db, const std::string& kind, const std::string& sql) {
  if (kind == "postgresql") {
    ASSERT_TRUE(PgExec(db.Url(), sql)) << sql;
    return;
  }
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.Url().substr(7).c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
  const std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(h);
  ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << msg;
}

// A row belongs to the client that made it: only the write secret of its creation updates it,
// the server keeps only the secret's hash and never shows or logs the secret, and a hidden row
// takes no update at all. Rows made before rows had owners stay open, as they were.
TEST_P(ServerTest, OnlyTheRowsCreatorUpdatesIt) {
  std::mutex logMutex;
  std::vector<std::string> lines;
  auto opt = TestServerOptions();
  opt.log = [&](const std::string& line) {
    std::lock_guard lock(logMutex);
    lines.push_back(line);
  };
  auto logged = std::make_unique<ServerHarness>(db->Url(), TestConfig(), opt);
  TestClient owner(logged->Port()), other(logged->Port());
  Reply made = owner.Create(RankingRow(1800000001, 50, 5, "Owner"));
  ASSERT_EQ(made.status, 201) << made.raw;
  const std::string id = made.body["objectId"];
  const std::string secret = made.body.value("writeSecret", "");
  ASSERT_GE(secret.size(), 32u) << made.raw;
  Reply theirs = other.Create(RankingRow(1800000002, 10, 1, "Other"));
  ASSERT_EQ(theirs.status, 201);
  EXPECT_NE(theirs.body.value("writeSecret", ""), secret);

  struct Attempt {
    const char* what;
    std::optional<std::string> secret;
  };
  int attempt = 0;
  for (const Attempt& a : {Attempt{"no secret", std::nullopt},
                           Attempt{"another row's secret", theirs.body["writeSecret"]},
                           Attempt{"a guess", std::string(secret.size(), 'A')},
                           Attempt{"the hash kept", BackendSignature::Sha256Hex(secret)},
                           Attempt{"a prefix", secret.substr(0, 10)}}) {
    // a body of its own each, so that no attempt is a copy of the one before
    const json change = {{"name", "Hijacked"}, {"score", 0}, {"time", ++attempt}};
    Reply r = a.secret ? other.ChangeWithSecret(id, change, *a.secret)
                       : other.Send("PUT", "/v1/classes/RankingDataClass/" + id, "", change.dump());
    EXPECT_EQ(r.status, 403) << a.what << ": " << r.raw;
    EXPECT_EQ(r.body.value("code", ""), "NOT_OWNER") << a.what;
  }
  Reply ok = owner.Change(id, {{"name", "Renamed"}, {"score", 60}});
  EXPECT_EQ(ok.status, 200) << ok.raw;
  Reply rows = owner.Find({{"where", R"({"uuid1":1800000001})"}});
  ASSERT_EQ(rows.body["results"].size(), 1u);
  EXPECT_EQ(rows.body["results"][0]["name"], "Renamed");
  EXPECT_EQ(rows.body["results"][0]["score"], 60);
  EXPECT_FALSE(rows.body["results"][0].contains("_owner")) << rows.raw;
  EXPECT_EQ(rows.raw.find(BackendSignature::Sha256Hex(secret)), std::string::npos);

  // a hidden row takes no update, not even from its owner
  Moderate(id, "ng_flg", true);
  Reply hidden = owner.Change(id, {{"score", 70}});
  EXPECT_EQ(hidden.status, 403) << hidden.raw;
  EXPECT_EQ(hidden.body.value("code", ""), "OBJECT_HIDDEN");

  {
    std::lock_guard lock(logMutex);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }

  // a table from before rows had owners: its rows have no secret and take updates as before
  logged.reset();
  server.reset();
  const std::string legacyId = theirs.body["objectId"];
  ExecSql(*db, GetParam(), "ALTER TABLE \"RankingDataClass\" DROP COLUMN \"_owner\"");
  server = std::make_unique<ServerHarness>(db->Url());
  TestClient anyone(server->Port());
  EXPECT_EQ(anyone.Change(legacyId, {{"score", 11}}).status, 200);
  Reply fresh = anyone.Create(RankingRow(1800000003, 1, 1, "New"));
  ASSERT_EQ(fresh.status, 201);
  TestClient stranger(server->Port());
  const std::string freshId = fresh.body["objectId"];
  EXPECT_EQ(
      stranger.Send("PUT", "/v1/classes/RankingDataClass/" + freshId, "", R"({"score":2})").status,
      403);
}

// A creation or an update copied off the wire is refused wherever and whenever it comes again
// within the window: by a second instance on the same database, and after a restart, since the
// record of writes seen lives in the database; the record forgets what left the window.
TEST_P(ServerTest, ACopiedWriteIsRefusedByEveryInstanceAndAfterARestart) {
  const std::string path = "/v1/classes/RankingDataClass";
  const std::string body = RankingRow(1950000001, 40, 4, "Copied").dump();
  ASSERT_EQ(client->Create(json::parse(body)).status, 201);
  const httplib::Headers post = client->lastHeaders;
  const std::string id =
      client->Find({{"where", R"({"uuid1":1950000001})"}}).body["results"][0]["objectId"];
  const std::string putBody = R"({"score":41})";
  ASSERT_EQ(client->Send("PUT", path + "/" + id, "", putBody, [](httplib::Headers&) {}).status,
            403);  // no secret sent: refused before anything is written
  Reply ok = client->Change(id, json::parse(putBody));
  ASSERT_EQ(ok.status, 200) << ok.raw;
  const httplib::Headers put = client->lastHeaders;

  auto replay = [&](TestClient& c, const httplib::Headers& h, const std::string& method,
                    const std::string& target, const std::string& b) {
    c.lastHeaders = h;
    return c.Resend(method, target, b);
  };
  {
    ServerHarness second(db->Url());
    TestClient c2(second.Port());
    // the Host header was signed, so the copy goes to the second instance as it was
    Reply r = replay(c2, post, "POST", path, body);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.body.value("code", ""), "REPLAYED");
    EXPECT_EQ(replay(c2, put, "PUT", path + "/" + id, putBody).body.value("code", ""), "REPLAYED");
  }
  server.reset();
  server = std::make_unique<ServerHarness>(db->Url());
  TestClient after(server->Port());
  EXPECT_EQ(replay(after, post, "POST", path, body).body.value("code", ""), "REPLAYED");
  EXPECT_EQ(replay(after, put, "PUT", path + "/" + id, putBody).body.value("code", ""), "REPLAYED");
  EXPECT_EQ(after.Find({{"where", R"({"uuid1":1950000001})"}}).body["results"].size(), 1u);

  // the record forgets a signature once its window has passed, and only then
  auto& store = server->Server().GetStore();
  const int64_t now = BackendSignature::NowMillis();
  EXPECT_TRUE(store.RecordWrite("sig-a", now - 1));
  EXPECT_TRUE(store.RecordWrite("sig-b", now + 60'000));
  EXPECT_FALSE(store.RecordWrite("sig-b", now + 60'000));
  EXPECT_GE(store.ForgetWritesBefore(now), 1);
  EXPECT_TRUE(store.RecordWrite("sig-a", now + 60'000));
  EXPECT_FALSE(store.RecordWrite("sig-b", now + 60'000));
}

// A flood of signed reads fills the memory of signatures: everyone is still served (a replayed
// read changes nothing), what was remembered is still refused, and health says the filter is full.
TEST_P(ServerTest, AReadFloodFillsTheReplayMemoryWithoutRefusingAnyone) {
  auto opt = TestServerOptions();
  server::ReplayGuard::Limits small;
  small.memoryBytes = 4096;  // three filters of 256 signatures
  small.firstFilterEntries = small.largestFilterEntries = 256;
  opt.replayLimits = small;
  ServerHarness flooded(db->Url(), TestConfig(), opt);
  TestClient c(flooded.Port());
  const std::string path = "/v1/classes/RankingDataClass";
  ASSERT_EQ(c.Send("GET", path, "limit=1&nonce=first").status, 200);
  const httplib::Headers first = c.lastHeaders;
  EXPECT_EQ(c.Send("GET", "/v1/health").status, 200);
  std::map<int, int> statuses;
  for (int i = 0; i < 1000; ++i) ++statuses[c.Find({{"limit", "1"}}).status];
  EXPECT_EQ(statuses[200], 1000) << "503s: " << statuses[503];
  Reply health = c.Send("GET", "/v1/health");
  EXPECT_EQ(health.status, 503) << health.raw;
  EXPECT_EQ(health.body.value("status", ""), "degraded");
  EXPECT_NE(health.raw.find("replay filter full"), std::string::npos) << health.raw;
  c.lastHeaders = first;
  EXPECT_EQ(c.Resend("GET", path + "?limit=1&nonce=first", "").body.value("code", ""), "REPLAYED");
}

// Retry-After says how long the wait really is, and requests with a bad signature use up the
// budget too: a client cannot hammer the signature check for free.
TEST_P(ServerTest, RetryAfterCarriesTheWaitAndBadSignaturesCount) {
  server::ServerConfig cfg = TestConfig();
  cfg.rateLimit = {0.1, 2};  // one request every ten seconds after a burst of two
  ServerHarness strict(db->Url(), cfg);
  TestClient forger(strict.Port());
  forger.clientKey = "guessed";
  EXPECT_EQ(forger.Find({{"limit", "1"}}).status, 401);
  TestClient c(strict.Port());
  EXPECT_EQ(c.Find({{"limit", "1"}}).status, 200);
  Reply r = c.Find({{"limit", "1"}});
  ASSERT_EQ(r.status, 429) << r.raw;
  const int wait = std::atoi(r.retryAfter.c_str());
  EXPECT_GE(wait, 9) << r.retryAfter;
  EXPECT_LE(wait, 10) << r.retryAfter;
  EXPECT_NE(r.body.value("error", "").find(std::to_string(wait)), std::string::npos) << r.raw;
}

// Writes that do not pass through this server (another instance, the admin tool) reach its rank
// index within a moment: LISTEN/NOTIFY with PostgreSQL, the file's change counter with SQLite.
TEST_P(ServerTest, OtherWritersReachTheRankIndexQuickly) {
  const std::string a = CreateRow(RankingRow(1600000001, 30, 0));
  CreateRow(RankingRow(1600000002, 20, 0));
  const std::string countAbove10 =
      R"({"ng_flg":false,"penalty_level":{"$lte":0},"score":{"$gt":10}})";
  // An error answer has no count and gives -1, which cannot be mistaken for a real number of rows.
  auto count = [&](TestClient& c) {
    return c.Find({{"where", countAbove10}, {"limit", "0"}, {"count", "1"}})
        .body.value("count", -1);
  };
  ASSERT_EQ(count(*client), 2);

  // Asks up to 100 times with 50 ms between, so it gives up after 5 seconds plus the time of the
  // requests. It returns a fresh count either way, so a failure shows the number last seen.
  auto waitFor = [&](TestClient& c, int expected) {
    for (int i = 0; i < 100 && count(c) != expected; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return count(c);
  };
  // the admin tool: its own connection to the same database
  {
    auto admin = server::OpenStore(db->Url(), 1);
    const auto cfg = TestConfig();
    const auto& cls = *cfg.Class("RankingDataClass");
    // Hides the row with score 30, which leaves only the one with 20 above 10: the count must go
    // from 2 to 1.
    ASSERT_TRUE(
        admin->Update(cls, a, {{server::ResolveColumn(cls, "ng_flg").slot, true}}, std::nullopt));
  }
  EXPECT_EQ(waitFor(*client, 1), 1);

  if (GetParam() == "postgresql") {
    // a second instance on the same database hears the first one's writes
    ServerHarness second(db->Url());
    TestClient c2(second.Port());
    // The second instance starts after the row was hidden and must begin with 1. The row of score
    // 40, written through the first one, then has to raise it to 2.
    EXPECT_EQ(count(c2), 1);
    CreateRow(RankingRow(1600000003, 40, 0));
    EXPECT_EQ(waitFor(c2, 2), 2);
  }
}

// Pages come from a cache of rows once read: every change of a row it served before must show,
// whoever made it (this server, the admin tool, another instance on the same database).
TEST_P(ServerTest, PagesShowEveryChangeOfRowsTheyServedBefore) {
  const std::string a = CreateRow(RankingRow(1700000001, 30, 0, "Alpha"));
  const std::string b = CreateRow(RankingRow(1700000002, 20, 0, "Beta"));
  // The limit of level 5 is there so that the row given penalty 3 below stays on the page.
  const std::map<std::string, std::string> page{{"where",
                                                 R"({"ng_flg":false,"penalty_level":{"$lte":5}})"},
                                                {"order", RANK_ORDER},
                                                {"limit", "10"}};
  // Reads one column of one row as the page shows it. A row missing from the page gives a JSON
  // null, which equals none of the expected values.
  auto field = [&](TestClient& c, const std::string& id, const std::string& column) {
    const Reply r = c.Find(page);
    for (const json& row : r.body["results"])
      if (row["objectId"] == id) return row[column];
    return json();
  };
  auto waitFor = [&](TestClient& c, const std::string& id, const std::string& column,
                     const json& expected) {
    for (int i = 0; i < 100 && field(c, id, column) != expected; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return field(c, id, column);
  };
  ASSERT_EQ(field(*client, b, "name"), "Beta");
  ASSERT_EQ(field(*client, b, "name"), "Beta");  // now from the cache

  // The score sent is the one the row already has, so the new name is the visible difference. The
  // next read does not wait: a write through this server must show at once.
  ASSERT_EQ(client->Change(b, {{"name", "Renamed"}, {"score", 20}}).status, 200);
  EXPECT_EQ(field(*client, b, "name"), "Renamed");

  // the admin tool: a penalty that keeps the row on this board, so only its text can tell
  {
    auto admin = server::OpenStore(db->Url(), 1);
    const auto cfg = TestConfig();
    const auto& cls = *cfg.Class("RankingDataClass");
    ASSERT_TRUE(admin->Update(cls, a, {{server::ResolveColumn(cls, "penalty_level").slot, 3}},
                              std::nullopt));
  }
  // A write from outside reaches the server only after a moment, so this check has to poll.
  EXPECT_EQ(waitFor(*client, a, "penalty_level", 3), 3);

  if (GetParam() == "postgresql") {
    ServerHarness second(db->Url());
    TestClient c2(second.Port());
    ASSERT_EQ(field(c2, b, "name"), "Renamed");  // the second instance has it cached now
    ASSERT_EQ(client->Change(b, {{"name", "Again"}}).status, 200);
    EXPECT_EQ(waitFor(c2, b, "name", "Again"), "Again");
  }
}

// The last argument names each run after its store, as in
// Stores/ServerTest.CreateChangeAndFindARow/sqlite. GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Stores, ServerTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

}  // namespace
}  // namespace qf::test
