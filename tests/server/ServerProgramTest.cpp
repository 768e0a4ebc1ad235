// The program itself: start options, the port file, SIGTERM, and the admin commands.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <array>
#include <cstdio>

#include "support/RawConnection.h"
#include "support/ServerHarness.h"

namespace qf::test {
namespace {

// Runs the built server program as a separate process and judges it from outside: by its port
// file, its HTTP answers, its output and its exit status. Servers that must be signalled are
// started with fork and exec, and the parent polls the port file to learn where to connect.
// Commands expected to end by themselves go through RunCommand. The admin commands share only the
// database and the config file with the running server, so a moderation reaches it through the
// store.
std::string Program() { return BinaryDir() + "/quilbyfardon-server"; }
// The shipped file with verification off: these tests send scores without runs.
std::string Config() {
  // Made on the first call in each process. A first call in a forked child does not set the
  // parent's copy.
  static const std::string path = PlainConfigFile(std::filesystem::temp_directory_path().string());
  return path;
}

// Runs a command, returns its exit status and standard output.
std::pair<int, std::string> RunCommand(const std::string& cmd) {
  std::string out;
  // The shell runs the command, which is why callers can put QF_APP_KEY=a in front of it. Error
  // output is dropped, so the result holds standard output alone.
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  // pclose waits for the end and returns a wait status, not an exit code. A shell ended by a
  // signal gives -1, which no program can return as its own exit status.
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(ServerProgramTest, StartsOnAPortStopsOnSigtermAndTheAdminModerates) {
  TestDatabase db("sqlite");
  const std::string portFile = (db.Dir() / "port").string();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Set in the child only, so the environment that RunCommand's commands inherit stays
    // unchanged.
    setenv("QF_APP_KEY", TEST_APP_KEY, 1);
    setenv("QF_CLIENT_KEY", TEST_CLIENT_KEY, 1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    // Port 0 lets the system pick a free port, so the port file is the only way for the parent to
    // learn it.
    execl(Program().c_str(), "quilbyfardon-server", "--listen", "127.0.0.1:0", "--db",
          db.Url().c_str(), "--config", Config().c_str(), "--port-file", portFile.c_str(),
          static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit skips the exit handlers and the buffered output that the
    // child copied from the test process.
    _exit(127);
  }
  int port = 0;
  // Waits up to 200 x 25 ms, 5 seconds. A missing or still empty file fails the read and leaves
  // port at 0, which means try again.
  for (int i = 0; i < 200 && port == 0; ++i) {
    std::ifstream in(portFile);
    if (!(in >> port)) port = 0;
    if (!port) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_GT(port, 0) << "the server did not start";
  TestClient client(port);
  const std::string admin = Program() + " admin --db " + db.Url() + " --config " + Config();
  // the ranking as one JSON array, an empty one before anybody sent a score
  auto [emptyStatus, empty] = RunCommand(admin + " top");
  EXPECT_EQ(emptyStatus, 0);
  EXPECT_EQ(nlohmann::json::parse(empty, nullptr, false), nlohmann::json::array()) << empty;
  Reply created = client.Create(RankingRow(1700000000, 70, 7, "moderated"));
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::string id = created.body["objectId"];

  ASSERT_EQ(client.Create(RankingRow(1700000001, 20, 0, "second")).status, 201);
  auto [topStatus, top] = RunCommand(admin + " top 5");
  EXPECT_EQ(topStatus, 0);
  const nlohmann::json rows = nlohmann::json::parse(top, nullptr, false);
  ASSERT_TRUE(rows.is_array()) << top;
  ASSERT_EQ(rows.size(), 2u) << top;
  // Score 70 ranks above score 20, so the row created first leads.
  EXPECT_EQ(rows[0]["objectId"], id);
  EXPECT_EQ(rows[1]["name"], "second");
  EXPECT_NE(RunCommand(admin + " top many").first, 0);

  EXPECT_EQ(RunCommand(Program() + " admin --db " + db.Url() + " --config " + Config() +
                       " set-ng " + id + " true")
                .first,
            0);
  EXPECT_EQ(RunCommand(Program() + " admin --db " + db.Url() + " --config " + Config() +
                       " set-penalty " + id + " 2")
                .first,
            0);
  EXPECT_NE(RunCommand(Program() + " admin --db " + db.Url() + " --config " + Config() +
                       " set-ng nosuchobject true")
                .first,
            0);
  EXPECT_NE(RunCommand(Program() + " admin --db " + db.Url() + " --config " + Config() +
                       " set-penalty " + id + " -1")
                .first,
            0);

  // Asking by uuid1 alone, without the ng_flg condition, still returns the hidden row, so its
  // moderated columns can be checked.
  Reply row = client.Find({{"where", R"({"uuid1":1700000000})"}});
  ASSERT_EQ(row.body["results"].size(), 1u);
  EXPECT_EQ(row.body["results"][0]["ng_flg"], true);
  EXPECT_EQ(row.body["results"][0]["penalty_level"], 2);
  // the running server's index hears the admin's change to the file: only "second" is left
  int count = -1;
  // The count falls from 2 to 1 once the index follows. Penalty 2 would still pass the limit of 5,
  // so it is ng_flg that takes the row out.
  for (int i = 0; i < 100 && count != 1; ++i) {
    count = client
                .Find({{"where", R"({"ng_flg":false,"penalty_level":{"$lte":5}})"},
                       {"limit", "0"},
                       {"count", "1"}})
                .body.value("count", -1);
    if (count != 1) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(count, 1);

  // a second server on the same port refuses to start rather than share the connections
  EXPECT_EQ(RunCommand("QF_APP_KEY=a QF_CLIENT_KEY=b " + Program() + " --listen 127.0.0.1:" +
                       std::to_string(port) + " --db sqlite:" + (db.Dir() / "second.db").string() +
                       " --config " + Config())
                .first,
            1);

  // five half-sent requests hold nothing up: SIGTERM ends the program at once
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 5; ++i) {
    slow.push_back(std::make_unique<RawConnection>(port, "127.0.0.2"));
    // The blank line that ends the headers is never sent, so each request stays unfinished. The
    // vector keeps the connections open through the shutdown.
    ASSERT_TRUE(slow.back()->Send("GET /v1/health HTTP/1.1\r\nX-Slow: 1\r\n"));
  }
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 500 && ended == 0; ++i) {
    // WNOHANG returns 0 while the child still runs, which bounds the wait at about 5 seconds
    // instead of blocking the test.
    ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the server did not stop on SIGTERM with slow connections open";
  }
  ASSERT_EQ(ended, pid);
  // A process killed by SIGTERM's default action would fail here: the program has to catch the
  // signal and exit with 0.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The program on a database, killed with SIGKILL when the object goes (or by Kill).
class Running {
 public:
  Running(const std::string& url, const std::filesystem::path& dir) {
    // A fresh name for each start: two runs share one directory, and the second must not read the
    // port left by the first.
    const std::string portFile = (dir / ("port-" + RandomSuffix())).string();
    mPid = fork();
    if (mPid == 0) {
      setenv("QF_APP_KEY", TEST_APP_KEY, 1);
      setenv("QF_CLIENT_KEY", TEST_CLIENT_KEY, 1);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      execl(Program().c_str(), "quilbyfardon-server", "--listen", "127.0.0.1:0", "--db",
            url.c_str(), "--config", Config().c_str(), "--port-file", portFile.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // After 10 seconds without a port mPort stays 0, so callers check Port() before connecting.
    for (int i = 0; i < 400 && mPort == 0; ++i) {
      std::ifstream in(portFile);
      if (!(in >> mPort)) mPort = 0;
      if (!mPort) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~Running() { Kill(); }
  void Kill() {
    // Makes a second call harmless, as when the destructor follows Kill. It also keeps -1 away
    // from kill, where it would mean every process the user may signal.
    if (mPid <= 0) return;
    kill(mPid, SIGKILL);
    int status = 0;
    // Once this returns the process is gone, so the next one can open the same database without
    // meeting it.
    waitpid(mPid, &status, 0);
    mPid = -1;
  }
  int Port() const { return mPort; }

 private:
  pid_t mPid = -1;
  int mPort = 0;
};

// A write acknowledged just before a SIGKILL is still known to the restarted program: its copy
// is refused, on either store.
TEST(ServerProgramTest, AWriteSeenBeforeASigkillIsStillRefusedAsACopy) {
  for (const char* kind : {"sqlite", "postgresql"}) {
    TestDatabase db(kind);
    if (!db.Ready()) continue;  // no cluster outside ctest
    const auto dir = std::filesystem::temp_directory_path() / ("qf-kill-" + RandomSuffix());
    std::filesystem::create_directories(dir);
    const std::string path = "/v1/classes/RankingDataClass";
    const std::string body = RankingRow(1960000001, 12, 1, "Killed").dump();
    httplib::Headers post;
    {
      Running first(db.Url(), dir);
      ASSERT_GT(first.Port(), 0) << kind;
      TestClient c(first.Port());
      ASSERT_EQ(c.Create(nlohmann::json::parse(body)).status, 201) << kind;
      // Keeps the signed headers of the accepted creation. The copy needs the same headers and the
      // same body.
      post = c.lastHeaders;
      first.Kill();
    }
    Running again(db.Url(), dir);
    ASSERT_GT(again.Port(), 0) << kind;
    TestClient c(again.Port());
    c.lastHeaders = post;
    Reply r = c.Resend("POST", path, body);
    EXPECT_EQ(r.status, 401) << kind;
    EXPECT_EQ(r.body.value("code", ""), "REPLAYED") << kind;
    // Still one row: the refused copy stored nothing.
    EXPECT_EQ(c.Find({{"where", R"({"uuid1":1960000001})"}}).body["results"].size(), 1u) << kind;
    again.Kill();
    std::filesystem::remove_all(dir);
  }
}

TEST(ServerProgramTest, RefusesToStartWithoutKeysOrWithBadOptions) {
  TestDatabase db("sqlite");
  // Removes keys that the environment of the test run may already hold.
  const std::string env = "env -u QF_APP_KEY -u QF_CLIENT_KEY ";
  // Status 2 stands for missing keys or malformed options, status 1 for a start that fails on a
  // database URL, a config file or a port in use.
  EXPECT_EQ(RunCommand(env + Program() + " --listen 127.0.0.1:0 --db " + db.Url() + " --config " +
                       Config())
                .first,
            2);
  EXPECT_EQ(RunCommand("QF_APP_KEY=a QF_CLIENT_KEY=b " + Program() +
                       " --listen 127.0.0.1:0 --db mysql://x --config " + Config())
                .first,
            1);
  EXPECT_EQ(RunCommand(Program() + " --bogus").first, 2);
  // a port that is not a number is refused, not taken as "any free port"
  const std::string keys = "QF_APP_KEY=a QF_CLIENT_KEY=b ";
  // "80x" starts with a valid number and 70000 is above the highest port, 65535, so both the whole
  // text and the range must be checked.
  for (const char* listen :
       {"127.0.0.1:abc", "127.0.0.1:", "127.0.0.1:80x", "127.0.0.1:70000", "127.0.0.1:-1", "8080"})
    EXPECT_EQ(RunCommand(keys + Program() + " --listen " + listen + " --db " + db.Url() +
                         " --config " + Config())
                  .first,
              2)
        << listen;
  EXPECT_EQ(RunCommand(keys + Program() + " --threads 4x --db " + db.Url() + " --config " +
                       Config())
                .first,
            2);
  // a bad config file names its key and stops the start
  const std::string bad = (db.Dir() / "bad.json").string();
  {
    // Starts from the working config and changes one value, so only maxBodyBytes can be the reason
    // for the refusal.
    nlohmann::json cfg = nlohmann::json::parse(std::ifstream(Config()));
    cfg["maxBodyBytes"] = -1;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it.
    std::ofstream(bad) << cfg.dump();
  }
  EXPECT_EQ(RunCommand(keys + Program() + " --listen 127.0.0.1:0 --db " + db.Url() + " --config " +
                       bad)
                .first,
            1);
  // the usage asked for is the answer, on standard output
  auto [helpStatus, help] = RunCommand(Program() + " --help");
  EXPECT_EQ(helpStatus, 0);
  EXPECT_NE(help.find("usage:"), std::string::npos) << help;
  EXPECT_EQ(RunCommand(Program() + " admin --help").first, 0);
}

}  // namespace
}  // namespace qf::test
