// The game's page served by the ranking server beside its API: types, caching, gzip, HEAD and
// 304, paths that try to leave the page's folder, what is never served, and the page's key file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "StaticFiles.h"
#include "support/RawConnection.h"
#include "support/ServerHarness.h"
#include "support/TempDir.h"

namespace qf::test {
namespace {

namespace fs = std::filesystem;
using server::StaticFiles;

// Missing parent folders are made first, so a test can name a file such as
// v1/classes/RankingDataClass outright. Binary mode and the string's own length keep NULs and line
// ends as given, and a file already there is replaced.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Unpacks a gzip body in a single inflate call into a fixed 1 MiB buffer. Input that is not gzip,
// is cut short or unpacks to more than that does not reach Z_STREAM_END and comes back as "<not
// gzip>", which then fails the caller's comparison.
std::string Gunzip(const std::string& z) {
  z_stream s{};
  // 15 is the largest window and the added 16 makes zlib accept a gzip wrapper only, so a bare
  // zlib or deflate stream counts as a failure.
  inflateInit2(&s, 15 + 16);
  std::string out(1 << 20, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
  s.avail_in = static_cast<uInt>(z.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  const int r = inflate(&s, Z_FINISH);
  // total_out is the number of bytes really written; without the cut the string would keep its
  // tail of NULs and never equal the file.
  out.resize(s.total_out);
  inflateEnd(&s);
  return r == Z_STREAM_END ? out : "<not gzip>";
}

// The value of one header of an answer's head, or "".
std::string HeaderOf(const RawAnswer& a, const std::string& name) {
  // Header names ignore case, so the search runs on lowered copies. The line break in front ties
  // the match to the start of a line, so a name that is merely the end of a longer one is not
  // found.
  std::string lower = a.head, want = "\r\n" + name + ":";
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : want) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lower.find(want);
  if (at == std::string::npos) return "";
  size_t from = at + want.size();
  while (from < a.head.size() && a.head[from] == ' ') ++from;
  // Lowering keeps every byte in its place, so the offset also fits the original head and the
  // value keeps its case. For a last header with no line break after it, find gives npos and
  // substr simply stops at the end of the head.
  return a.head.substr(from, a.head.find("\r\n", from) - from);
}

// The target goes out exactly as written, with no encoding or tidying, which the path tests depend
// on. Each header passed in must end with its own CRLF, because the blank line that ends the head
// follows at once.
std::string Get(const std::string& target, const std::string& headers = "",
                const std::string& method = "GET") {
  return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

// A page like the one the web build makes, in a folder of its own, with a secret beside it.
class PageTest : public ::testing::Test {
 protected:
  // The page sits in "web", one level below the temporary folder, so one step up from it reaches
  // secret.txt. Both files that must stay private contain "SECRET", the word the path test looks
  // for in answers.
  void SetUp() override {
    page = fs::path(tmp.Path()) / "web";
    Write(page / "index.html", "<!doctype html><title>Quilby Fardon</title>\n");
    // 4022 bytes, nearly all the same character, so a packed copy is certain to be far smaller
    // than the file.
    script = "// the game's script\n" + std::string(4000, ';') + "\n";
    Write(page / "quilbyfardon.3f2a9c1b.js", script);
    // The length 4 is needed because the text begins with a NUL; read as a plain C string it would
    // be empty.
    Write(page / "quilbyfardon.3f2a9c1b.wasm", std::string("\0asm", 4) + std::string(3000, '\0'));
    Write(page / "quilbyfardon.data", std::string(2000, 'd'));
    Write(page / "manifest.webmanifest", R"({"name": "Quilby Fardon", "display": "fullscreen"})");
    Write(page / "icon.png", "\x89PNG\r\n\x1a\n");
    Write(page / "sub" / "sheet.json", "{}");
    Write(fs::path(tmp.Path()) / "secret.txt", "SECRET-OUTSIDE");
    Write(page / ".env", "SECRET-HIDDEN");
    // Two links lead out of the page, one to a file and one to a folder, and the third stays
    // inside: the first two must be refused and the last one served.
    fs::create_symlink(fs::path(tmp.Path()) / "secret.txt", page / "link-out.txt");
    fs::create_directory_symlink(tmp.Path(), page / "link-dir");
    fs::create_symlink(page / "icon.png", page / "icon-link.png");
  }

  // Called by each test rather than by SetUp, so that a test can add files to the page before the
  // server starts.
  void Start(StaticFiles::Options web) {
    auto opt = TestServerOptions();
    opt.web = std::move(web);
    server = std::make_unique<ServerHarness>(db.Url(), TestConfig(), opt);
  }
  // The two empty strings stand where the configuration file and the port file go, since these
  // tests have neither.
  void Start() { Start(StaticFiles::ForServer(page.string(), db.Url(), "", "")); }

  // Each request gets a connection of its own, so an answer that closes the connection cannot
  // disturb the next one. No answer becomes an empty RawAnswer, leaving the caller's checks to
  // fail.
  RawAnswer Ask(const std::string& request) {
    RawConnection c(server->Port());
    auto a = c.Exchange(request);
    return a ? *a : RawAnswer{};
  }

  // Members are destroyed in reverse order: the server goes first, then the database, then the
  // folder both tests and server read from. Keep the server declared last.
  TempDir tmp{"page"};
  TestDatabase db{"sqlite"};
  fs::path page;
  std::string script;
  std::unique_ptr<ServerHarness> server;
};

// The two names with a content hash may be cached for good, while every other name has to be
// checked again with the server. backend.json is answered although SetUp writes no such file.
TEST_F(PageTest, FilesComeWithTheirTypeAndCaching) {
  Start();
  struct Case {
    const char* path;
    const char* type;
    const char* cache;
  };
  // 31536000 seconds is 365 days. The string is declared outside the loop because the cases hold
  // only a pointer into it.
  const std::string forever = "public, max-age=31536000, immutable";
  for (const Case& c : {
           Case{"/", "text/html; charset=utf-8", "no-cache"},
           Case{"/index.html", "text/html; charset=utf-8", "no-cache"},
           Case{"/quilbyfardon.3f2a9c1b.js", "text/javascript; charset=utf-8", forever.c_str()},
           Case{"/quilbyfardon.3f2a9c1b.wasm", "application/wasm", forever.c_str()},
           Case{"/quilbyfardon.data", "application/octet-stream", "no-cache"},
           Case{"/manifest.webmanifest", "application/manifest+json", "no-cache"},
           Case{"/icon.png", "image/png", "no-cache"},
           Case{"/icon-link.png", "image/png", "no-cache"},  // a link within the page is fine
           Case{"/sub/sheet.json", "application/json", "no-cache"},
           Case{"/backend.json", "application/json", "no-cache"},
       }) {
    SCOPED_TRACE(c.path);
    RawAnswer a = Ask(Get(c.path));
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(HeaderOf(a, "Content-Type"), c.type);
    EXPECT_EQ(HeaderOf(a, "Cache-Control"), c.cache);
    EXPECT_FALSE(HeaderOf(a, "ETag").empty());
    EXPECT_EQ(HeaderOf(a, "X-Content-Type-Options"), "nosniff");
  }
  EXPECT_EQ(Ask(Get("/")).body, Ask(Get("/index.html")).body);
}

TEST_F(PageTest, GzipWhenTakenHeadAndNotModified) {
  Start();
  // gzip only for a client that takes it; the copy unpacks to the file
  RawAnswer plain = Ask(Get("/quilbyfardon.3f2a9c1b.js"));
  EXPECT_EQ(plain.body, script);
  EXPECT_EQ(HeaderOf(plain, "Content-Encoding"), "");
  // Vary is wanted on the unpacked answer too; without it a shared cache could hand one client's
  // form of the file to a client that asked for the other.
  EXPECT_EQ(HeaderOf(plain, "Vary"), "Accept-Encoding");
  // Gzip is taken when it is named with a weight above zero or covered by the star; it need not be
  // the client's first choice.
  for (const char* accept : {"gzip, deflate, br", "br;q=1.0, gzip;q=0.5", "*"}) {
    SCOPED_TRACE(accept);
    RawAnswer z =
        Ask(Get("/quilbyfardon.3f2a9c1b.js", std::string("Accept-Encoding: ") + accept + "\r\n"));
    EXPECT_EQ(HeaderOf(z, "Content-Encoding"), "gzip");
    // A quarter of the 4022 bytes is 1005, a bound that a body sent unpacked by mistake cannot
    // meet.
    EXPECT_LT(z.body.size(), script.size() / 4);
    EXPECT_EQ(Gunzip(z.body), script);
    // The packed and plain forms are different bytes, so they need different tags, or a cached
    // copy of one could be confirmed as the other.
    EXPECT_NE(HeaderOf(z, "ETag"), HeaderOf(plain, "ETag"));
  }
  // A weight of zero is a refusal, for gzip by name as well as for the star.
  for (const char* accept : {"gzip;q=0", "br", "identity", "*;q=0"})
    EXPECT_EQ(HeaderOf(Ask(Get("/quilbyfardon.3f2a9c1b.js",
                               std::string("Accept-Encoding: ") + accept + "\r\n")),
                       "Content-Encoding"),
              "")
        << accept;
  // a picture is never packed again
  EXPECT_EQ(HeaderOf(Ask(Get("/icon.png", "Accept-Encoding: gzip\r\n")), "Content-Encoding"), "");

  // HEAD: the headers a GET gets and not one byte of body
  RawConnection c(server->Port());
  // Sent and read by hand, because the head announces a Content-Length for which no bytes follow.
  // "Connection: close" makes the server end the stream, and that end is what stops the read loop.
  ASSERT_TRUE(c.Send(Get("/quilbyfardon.3f2a9c1b.js", "Connection: close\r\n", "HEAD")));
  std::string all;
  char buf[4096];
  for (ssize_t n; (n = ::recv(c.Fd(), buf, sizeof buf, 0)) > 0;) all.append(buf, n);
  const size_t end = all.find("\r\n\r\n");
  ASSERT_NE(end, std::string::npos) << all;
  // The 4 is the blank line's CRLF CRLF; one byte more would be body.
  EXPECT_EQ(all.size(), end + 4) << "HEAD sent a body";
  RawAnswer head;
  // Wrapped in a RawAnswer so that HeaderOf can read it. The cut leaves the last header without a
  // line break, which HeaderOf allows for.
  head.head = all.substr(0, end);
  EXPECT_EQ(head.head.rfind("HTTP/1.1 200", 0), 0u) << head.head;
  EXPECT_EQ(HeaderOf(head, "Content-Length"), std::to_string(script.size()));
  EXPECT_EQ(HeaderOf(head, "Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(HeaderOf(head, "ETag"), HeaderOf(plain, "ETag"));

  // the client's copy is current: 304 without a body; any other tag gets the file
  const std::string etag = HeaderOf(plain, "ETag");
  // If-None-Match compares weakly, so the W/ form of the tag matches too, as does a list that
  // holds the tag anywhere, and the star matches whatever exists.
  for (const std::string& tag : {etag, "W/" + etag, "\"other\", " + etag, std::string("*")}) {
    RawAnswer a = Ask(Get("/quilbyfardon.3f2a9c1b.js", "If-None-Match: " + tag + "\r\n"));
    EXPECT_EQ(a.status, 304) << tag;
    EXPECT_EQ(a.body, "");
    EXPECT_EQ(HeaderOf(a, "ETag"), etag);
  }
  EXPECT_EQ(Ask(Get("/quilbyfardon.3f2a9c1b.js", "If-None-Match: \"other\"\r\n")).status, 200);
}

TEST_F(PageTest, PathsThatLeaveThePageOrHideAreRefused) {
  Start();
  // The steps upward come plain, percent-encoded in either case, and with encoded slashes or
  // backslashes, so a check made before decoding would miss some of them. The last target is just
  // a file that does not exist: a refusal looks the same as absence.
  for (const char* target : {
           "/../secret.txt",
           "/%2e%2e/secret.txt",
           "/%2E%2E/secret.txt",
           "/sub/..%2f..%2fsecret.txt",
           "/sub/%2e%2e/%2e%2e/secret.txt",
           "/./index.html",
           "//index.html",
           "/index.html%00.png",
           "/sub%5csheet.json",
           "/sub%5c..%5c..%5csecret.txt",
           "/link-out.txt",         // a link to a file outside
           "/link-dir/secret.txt",  // a link to a folder outside
           "/.env",                 // hidden names
           "/%2eenv",
           "/missing.js",
       }) {
    SCOPED_TRACE(target);
    RawAnswer a = Ask(Get(target));
    EXPECT_EQ(a.status, 404);
    // The status alone would not show a 404 that still carried the file's text.
    EXPECT_EQ(a.body.find("SECRET"), std::string::npos);
  }
  // a bare backslash or NUL in the request line is not HTTP at all: refused before any path
  for (const std::string& target : {std::string("/sub\\sheet.json"), std::string("/a\0b", 4)}) {
    const int status = Ask(Get(target)).status;
    EXPECT_TRUE(status == 400 || status == 404) << status;
  }
  // what the page may not answer, a name that only decodes once
  EXPECT_EQ(Ask(Get("/%252e%252e/secret.txt")).status, 404);
}

TEST_F(PageTest, TheDatabaseItsFolderAndTheConfigurationAreNeverServed) {
  // everything the server keeps, put inside the page's folder on purpose
  const fs::path data = page / "data";
  // The database lies inside the page's folder, so the place of the files does not protect them;
  // StaticFiles has to know them. ForServer learns them from the database URL and the two paths
  // passed below.
  const std::string dbUrl = "sqlite:" + (data / "ranking.db").string();
  Write(data / "ranking-keys", "QF_APP_KEY=SECRET-A\nQF_CLIENT_KEY=SECRET-C\n");
  Write(page / "server.json", R"({"applicationKey": "SECRET-A", "clientKey": "SECRET-C"})");
  Write(page / "server.port", "8080\n");
  fs::create_directories(data);
  auto opt = TestServerOptions();
  opt.web = StaticFiles::ForServer(page.string(), dbUrl, (page / "server.json").string(),
                                   (page / "server.port").string());
  ServerHarness s(dbUrl, TestConfig(), opt);
  // Makes sure the database file exists, so that its 404 below means refused and not merely
  // missing.
  ASSERT_TRUE(fs::exists(data / "ranking.db"));
  RawConnection probe(s.Port());
  for (const char* target : {"/data/ranking.db", "/data/ranking.db-wal", "/data/ranking-keys",
                             "/data/", "/server.json", "/server.port"}) {
    RawConnection c(s.Port());
    auto a = c.Exchange(Get(target));
    ASSERT_TRUE(a) << target;
    EXPECT_EQ(a->status, 404) << target;
  }
  RawConnection c(s.Port());
  // The page itself is still served, so the refusals above do not come from a server that answers
  // nothing.
  EXPECT_EQ(c.Exchange(Get("/index.html"))->status, 200);

  // a page folder that is the database's own folder: the server does not start
  EXPECT_THROW(StaticFiles::ForServer(data.string(), dbUrl, "", ""), std::runtime_error);
  EXPECT_THROW(StaticFiles({.dir = (page / "missing").string()}), std::runtime_error);
}

TEST_F(PageTest, ThePageGetsThePublicKeysAndNoSecret) {
  // A file of the same name with other keys, to show that the server's own answer wins over it.
  Write(page / "backend.json", R"({"applicationKey": "stale", "clientKey": "stale"})");
  Start();
  TestClient client(server->Port());
  Reply created = client.Create(RankingRow(1700000000, 70, 7, "keys"));
  ASSERT_EQ(created.status, 201) << created.raw;
  // The secret handed out when a row is created belongs to that one client; the page's key file
  // must not contain it.
  const std::string secret = created.body["writeSecret"];
  RawAnswer a = Ask(Get("/backend.json"));
  ASSERT_EQ(a.status, 200);
  // exactly the two keys every copy of the game carries: the server's own, not the stale file's
  EXPECT_EQ(a.json,
            (nlohmann::json{{"applicationKey", TEST_APP_KEY}, {"clientKey", TEST_CLIENT_KEY}}))
      << a.body;
  EXPECT_EQ(a.body.find(secret), std::string::npos);
  EXPECT_EQ(HeaderOf(a, "Cache-Control"), "no-cache");
}

TEST_F(PageTest, TheApiKeepsItsPathsBesideThePage) {
  // files named like API paths never shadow them
  Write(page / "v1" / "health", "FILE");
  Write(page / "v1" / "classes" / "RankingDataClass", "FILE");
  Start();
  RawAnswer health = Ask(Get("/v1/health"));
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.json["status"], "ok");
  // 401 can only come from the API: had the file of that name been served, the answer would be
  // 200.
  EXPECT_EQ(Ask(Get("/v1/classes/RankingDataClass")).status, 401);  // unsigned
  const int port = server->Port();
  RawAnswer unknown =
      Ask(SignedRequest(port, "GET", "/v1/nothing", "", "", TEST_APP_KEY, TEST_CLIENT_KEY));
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.json["code"], "NOT_FOUND");
  TestClient client(port);
  EXPECT_EQ(client.Send("GET", "/v1/classes/RankingDataClass", "limit=1").status, 200);
  // a file takes GET and HEAD only
  RawAnswer post =
      Ask("POST /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}");
  EXPECT_EQ(post.status, 405);
  EXPECT_EQ(HeaderOf(post, "Allow"), "GET, HEAD");
}

// Runs the real program twice, first with a folder that does not exist and then with the page, to
// cover the command line, the exit status and the port file as well as the serving.
TEST_F(PageTest, TheProgramServesThePageWithWeb) {
  const std::string program = BinaryDir() + "/quilbyfardon-server";
  const std::string config = SourceDir() + "/server/quilbyfardon-server.json";
  const std::string portFile = tmp.File("port");
  // Only the parent returns from this, with the child's pid; the child either becomes the server
  // or exits.
  auto run = [&](const std::string& web) {
    pid_t pid = fork();
    if (pid == 0) {
      // Set after the fork, so the keys reach the server's environment but not that of the test
      // process.
      setenv("QF_APP_KEY", TEST_APP_KEY, 1);
      setenv("QF_CLIENT_KEY", TEST_CLIENT_KEY, 1);
      // Both runs write to the same log, and "w" empties it, so the first run's message has to be
      // read before the second run starts.
      if (FILE* f = std::freopen(tmp.File("server.log").c_str(), "w", stderr)) (void)f;
      // Port 0 lets the system pick a free port, and the port file is how the test learns which.
      // The list ends in a typed null pointer because a variadic call does not convert a bare
      // nullptr constant to char*.
      execl(program.c_str(), "quilbyfardon-server", "--listen", "127.0.0.1:0", "--db",
            db.Url().c_str(), "--config", config.c_str(), "--port-file", portFile.c_str(), "--web",
            web.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit leaves without running the exit handlers and buffers
      // copied from the test process, and 127 cannot be mistaken for the status 1 expected below.
      _exit(127);
    }
    return pid;
  };
  // a folder that is not there stops the start with a reason
  pid_t bad = run(tmp.File("no-such-folder"));
  int status = 0;
  // Waiting for the exit first means the log is complete when it is read.
  waitpid(bad, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ifstream log(tmp.File("server.log"));
  std::string why((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(why.find("is not a folder"), std::string::npos) << why;

  pid_t pid = run(page.string());
  int port = 0;
  // Polls for up to 5 seconds, 200 times 25 ms. A file that is missing or still empty fails the
  // read and leaves port at 0 for another try.
  for (int i = 0; i < 200 && port == 0; ++i) {
    std::ifstream in(portFile);
    if (!(in >> port)) port = 0;
    if (!port) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  if (port > 0) {
    RawConnection c(port);
    auto keys = c.Exchange(Get("/backend.json"));
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->json["clientKey"], TEST_CLIENT_KEY);
    RawConnection c2(port);
    EXPECT_EQ(c2.Exchange(Get("/"))->status, 200);
  }
  // The child is stopped and reaped before the port is asserted, so a server that never wrote its
  // port is not left running.
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  ASSERT_GT(port, 0) << "the server did not start";
}

// The accepted names have 8 or 16 hex digits, in either case, between a dot or dash and the
// extension.
TEST(PageNames, NamesWithAContentHashAreKeptForAYear) {
  for (const char* n : {"quilbyfardon.3f2a9c1b.js", "app-0123456789abcdef.wasm", "a.DEADBEE1.data"})
    EXPECT_TRUE(StaticFiles::HashedName(n)) << n;
  // The near misses: "deadbeef.js" has no name before the digits, "bead" has only four digits and
  // "1234567" has seven.
  for (const char* n : {"index.html", "quilbyfardon.js", "deadbeef.js", "facade-bead.png",
                        "a.1234567.js", "manifest.webmanifest"})
    EXPECT_FALSE(StaticFiles::HashedName(n)) << n;
}

// The web build's last step names the page's big files by their content and writes index.html
// with those names; each must be a name this server keeps for a year, and a changed file must
// get a new name (else a browser would keep the old one).
TEST(PageNames, TheBuiltPageNamesItsBigFilesByTheirContent) {
  TempDir tmp("page-names");
  const fs::path linked = fs::path(tmp.Path()) / "linked", out = fs::path(tmp.Path()) / "web";
  const char* files[] = {"quilbyfardon.js", "quilbyfardon.wasm", "quilbyfardon.data",
                         "quilbyfardon.data.js"};
  for (const char* f : files) Write(linked / f, std::string("contents of ") + f);
  // The build has to clear this away: left in place, it would make six files instead of the five
  // counted below.
  Write(out / "quilbyfardon.js", "an unhashed file of an older build");
  // The quotes keep paths with spaces in one piece. Only standard output is discarded, so the
  // script's errors still show in the test's log.
  const std::string command = std::string("'") + QF_CMAKE_COMMAND + "' -DLINKED='" +
                              linked.string() + "' -DOUT='" + out.string() + "' -DTEMPLATE='" +
                              QF_PAGE_TEMPLATE + "' -P '" + QF_HASH_PAGE_SCRIPT + "' >/dev/null";
  // Runs the script and returns the names now in the output folder. The check is an EXPECT because
  // an ASSERT cannot be used in a function that returns a value.
  auto build = [&] {
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.insert(e.path().filename().string());
    return names;
  };
  auto pageText = [&] {
    std::ifstream in(out / "index.html");
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  const std::set<std::string> first = build();
  ASSERT_EQ(first.size(), 5u) << "index.html and the four hashed files, nothing older";
  const std::string page = pageText();
  for (const std::string& name : first) {
    if (name == "index.html") continue;
    EXPECT_TRUE(StaticFiles::HashedName(name)) << name;
    EXPECT_NE(page.find(name), std::string::npos) << "index.html does not name " << name;
  }
  // An "@" in the finished page would be a placeholder of the template that the script did not
  // replace.
  EXPECT_EQ(page.find('@'), std::string::npos) << "a name was left unfilled";

  Write(linked / "quilbyfardon.wasm", "a new program");
  const std::set<std::string> second = build();
  // Still five: the program's earlier hashed file is gone, not kept beside the new one.
  ASSERT_EQ(second.size(), 5u);
  std::vector<std::string> changed;
  // set_difference needs sorted input, which std::set provides. What remains are the names in the
  // second build that the first did not have: just the wasm file, since the other three kept their
  // content and so their names.
  std::set_difference(second.begin(), second.end(), first.begin(), first.end(),
                      std::back_inserter(changed));
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_TRUE(changed[0].ends_with(".wasm")) << changed[0];
  // The page is read again here, because a new file name is no use unless index.html was rewritten
  // to point to it.
  EXPECT_NE(pageText().find(changed[0]), std::string::npos);
}

}  // namespace
}  // namespace qf::test
