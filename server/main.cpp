// quilbyfardon-server: the game's backend data service, and its admin commands for operators.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "DataServer.h"
#include "platform/services/BackendSignature.h"

using namespace qf::server;

namespace {

const char* USAGE =
    "usage:\n"
    "  quilbyfardon-server --listen HOST:PORT --db sqlite:PATH|postgresql://... --config FILE\n"
    "                      [--threads N] [--backlog N] [--port-file FILE] [--no-rank-index]\n"
    "                      [--web DIR]\n"
    "    --web DIR   serve the game's page from DIR beside the API, with /backend.json (the\n"
    "                page's application and client keys) made from the server's own keys\n"
    "  quilbyfardon-server admin --db URL --config FILE [--class NAME] COMMAND\n"
    "    set-ng OBJECT_ID true|false    hide a row from every list (or show it again)\n"
    "    set-penalty OBJECT_ID N        set a row's penalty level\n"
    "    top [N] [--level N]            list the first N rows of the ranking (default 20)\n"
    "The keys come from the config (applicationKey, clientKey) or QF_APP_KEY and QF_CLIENT_KEY.\n";

// Returns 2, the exit status for a bad command line; failures met while doing the work end in 1.
// An empty reason prints the usage text alone.
int Usage(const std::string& why) {
  if (!why.empty()) std::cerr << "quilbyfardon-server: " << why << "\n";
  std::cerr << USAGE;
  return 2;
}

// A whole number and nothing else: "8080", not "80x", "" or "99999999999".
bool ParseWhole(const std::string& s, long long lo, long long hi, long long& out) {
  // At most 18 characters always fit a long long, so std::stoll below cannot overflow and throw.
  if (s.empty() || s.size() > 18) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(std::isdigit(static_cast<unsigned char>(s[i])) ||
          (i == 0 && s[i] == '-' && s.size() > 1)))
      return false;
  out = std::stoll(s);
  // out is written even when the range test fails, so callers may use it only after true.
  return out >= lo && out <= hi;
}

struct Args {
  std::string listen = "127.0.0.1:8080", db, config, portFile, className, web;
  int threads = 32;
  int backlog = 1024;
  bool rankIndex = true;
  bool help = false;
  std::vector<std::string> rest;
};

bool ParseArgs(int argc, char** argv, int first, Args& a, std::string& error) {
  for (int i = first; i < argc; ++i) {
    std::string s = argv[i];
    // Takes the word after the option as its value and moves i past it, so the loop does not see
    // that word again.
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = s + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (s == "--listen") {
      if (!next(a.listen)) return false;
    } else if (s == "--db") {
      if (!next(a.db)) return false;
    } else if (s == "--config") {
      if (!next(a.config)) return false;
    } else if (s == "--port-file") {
      if (!next(a.portFile)) return false;
    } else if (s == "--web") {
      if (!next(a.web)) return false;
    } else if (s == "--class") {
      if (!next(a.className)) return false;
    } else if (s == "--threads") {
      if (!next(v)) return false;
      long long n = 0;
      if (!ParseWhole(v, 1, 256, n)) {
        error = "--threads takes a whole number from 1 to 256 (is \"" + v + "\")";
        return false;
      }
      a.threads = static_cast<int>(n);
    } else if (s == "--backlog") {
      if (!next(v)) return false;
      long long n = 0;
      if (!ParseWhole(v, 1, 65535, n)) {
        error = "--backlog takes a whole number from 1 to 65535 (is \"" + v + "\")";
        return false;
      }
      a.backlog = static_cast<int>(n);
    } else if (s == "--no-rank-index") a.rankIndex = false;
    else if (s == "--help" || s == "-h") {
      a.help = true;
    } else if (s.rfind("--", 0) == 0 && s != "--level") {
      // "--level" does not end up here but in rest, where the top command reads it. A value like
      // "-5" has a single dash and goes to rest as well, so set-penalty can answer it with its own
      // message.
      error = "unknown option " + s;
      return false;
    } else a.rest.push_back(s);
  }
  return true;
}

int Admin(const Args& a) {
  if (a.db.empty() || a.config.empty()) return Usage("admin needs --db and --config");
  if (a.rest.empty()) return Usage("admin needs a command");
  // Admin commands work straight on the database, so unlike Serve this neither applies the
  // environment nor asks for keys.
  ServerConfig cfg = ServerConfig::Load(a.config);
  // Without --class the first class in the config that has a rank index is used; a named class
  // must have one too.
  const ClassDef* cls = nullptr;
  if (!a.className.empty()) cls = cfg.Class(a.className);
  else
    for (const auto& c : cfg.classes)
      if (c.rankIndex && !cls) cls = &c;
  if (!cls || !cls->rankIndex)
    return Usage("no class with a rank index" + (a.className.empty() ? "" : ": " + a.className));
  auto store = OpenStore(a.db, 1);
  store->EnsureClass(*cls);
  const std::string& cmd = a.rest[0];
  // Shared by set-ng and set-penalty: normalises the value for the column, updates the one row,
  // prints it as stored and returns the exit status, 1 when there is no such object.
  auto setColumn = [&](const std::string& column, const nlohmann::json& raw) -> int {
    if (a.rest.size() != 3) return Usage(cmd + " takes OBJECT_ID and a value");
    ColumnRef col = ResolveColumn(*cls, column);
    nlohmann::json value = NormaliseValue(col, cls->Column(column), raw, true);
    // moderation leaves the update time alone: it is the player's last save, a sort key
    auto obj = store->Update(*cls, a.rest[1], {{col.slot, value}}, std::nullopt);
    if (!obj) {
      std::cerr << "quilbyfardon-server: no object " << a.rest[1] << " in " << cls->name << "\n";
      return 1;
    }
    std::cout << ObjectJson(*cls, *obj) << "\n";
    return 0;
  };
  if (cmd == "set-ng") {
    if (a.rest.size() != 3 || (a.rest[2] != "true" && a.rest[2] != "false"))
      return Usage("set-ng OBJECT_ID true|false");
    // The check above left only "true" and "false", so one comparison is enough.
    return setColumn(cls->rankIndex->hidden, a.rest[2] == "true");
  }
  if (cmd == "set-penalty") {
    if (a.rest.size() != 3) return Usage("set-penalty OBJECT_ID N");
    char* end = nullptr;
    long long n = std::strtoll(a.rest[2].c_str(), &end, 10);
    // end stands at the first character not read, so "3x" is refused here. The empty string needs
    // its own test because *end is then the terminator. A number too large is clamped by strtoll
    // and fails the range check below.
    if (a.rest[2].empty() || *end) return Usage("set-penalty takes a whole number");
    if (n < 0 || n > RankIndex::MAX_LEVEL) {
      std::cerr << "quilbyfardon-server: set-penalty takes a level from 0 to "
                << RankIndex::MAX_LEVEL << ", not " << a.rest[2] << "\n";
      return 2;
    }
    return setColumn(cls->rankIndex->level, static_cast<int64_t>(n));
  }
  if (cmd == "top") {
    Query q;
    q.limit = 20;
    std::optional<int64_t> level;
    // The words may come in either order: "top 50 --level 2" and "top --level 2 50" both give a
    // limit of 50 and rows of level 2 or lower.
    for (size_t i = 1; i < a.rest.size(); ++i) {
      long long n = 0;
      if (a.rest[i] == "--level") {
        if (i + 1 >= a.rest.size() || !ParseWhole(a.rest[i + 1], 0, INT32_MAX, n))
          return Usage("top: --level takes a whole number from 0");
        level = n;
        ++i;
      } else if (ParseWhole(a.rest[i], 1, 1000, n)) {
        q.limit = static_cast<int>(n);
      } else {
        return Usage("top takes N from 1 to 1000 (is \"" + a.rest[i] + "\")");
      }
    }
    // Hidden rows are left out, and the sort keys below are those of the rank index, in the same
    // order.
    q.where.push_back({ResolveColumn(*cls, cls->rankIndex->hidden), Op::Eq, false});
    if (level) q.where.push_back({ResolveColumn(*cls, cls->rankIndex->level), Op::Lte, *level});
    for (const auto& k : cls->rankIndex->order)
      q.order.emplace_back(ResolveColumn(*cls, k.column), k.descending);
    // one JSON array in ranking order, one row a line: readable, and one parse for a script
    std::string out = "[";
    // No rows give "[]"; otherwise each row starts on a line of its own and the closing bracket
    // follows on another.
    bool first = true;
    for (const auto& obj : store->Find(*cls, q)) {
      out += first ? "\n" : ",\n";
      first = false;
      AppendObjectJson(out, *cls, obj);
    }
    out += first ? "]" : "\n]";
    std::cout << out << "\n";
    return 0;
  }
  return Usage("unknown admin command " + cmd);
}

int Serve(const Args& a) {
  if (a.db.empty() || a.config.empty()) return Usage("--db and --config are required");
  if (!a.rest.empty()) return Usage("unexpected argument " + a.rest[0]);
  // The last colon divides host from port, so a host with colons of its own keeps them. ":8080" is
  // refused for want of a host.
  auto colon = a.listen.rfind(':');
  if (colon == std::string::npos || colon == 0) return Usage("--listen takes HOST:PORT");
  const std::string host = a.listen.substr(0, colon);
  long long port = 0;
  if (!ParseWhole(a.listen.substr(colon + 1), 0, 65535, port))
    return Usage("--listen: the port must be a whole number from 0 to 65535 (is \"" +
                 a.listen.substr(colon + 1) + "\")");
  ServerConfig cfg = ServerConfig::Load(a.config);
  cfg.ApplyEnvironment();
  // Tested after ApplyEnvironment, so keys given only in the environment count.
  if (cfg.applicationKey.empty() || cfg.clientKey.empty())
    return Usage(
        "no keys: set applicationKey and clientKey in the config, or QF_APP_KEY and QF_CLIENT_KEY");

  // SIGTERM and SIGINT are taken by one thread, which stops the server cleanly.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  // Must come before any thread is started, because new threads inherit this mask. A thread
  // without it could take the signal with its default action and end the process at once, and
  // sigwait needs the signals blocked.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  // every open connection is a descriptor: take all the system allows this process
  rlimit files{};
  // Raising the soft limit up to the hard one needs no privilege. If it fails the server simply
  // runs with the limit it had.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  DataServer::Options opt;
  opt.threads = a.threads;
  opt.http.backlog = a.backlog;
  opt.rankIndex = a.rankIndex;
  // Done before the store is opened, so a page folder that is also the database's folder stops the
  // start before the database is touched.
  if (!a.web.empty()) opt.web = StaticFiles::ForServer(a.web, a.db, a.config, a.portFile);
  // the database needs far fewer sessions than there are request threads
  DataServer server(cfg, OpenStore(a.db, std::min(a.threads, 8)), opt);
  server.Start(host, static_cast<int>(port));
  // Written after Start and from server.Port(), not from the number on the command line, which may
  // be 0. The stream is a temporary and closes at the end of its statement, so the text is
  // complete before the rename, and a reader never finds a half-written file under the final name.
  if (!a.portFile.empty()) {
    std::ofstream(a.portFile + ".tmp") << server.Port() << "\n";
    std::rename((a.portFile + ".tmp").c_str(), a.portFile.c_str());
  }
  // Holds set and server by reference, so it has to be joined before this function returns.
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&set, &sig);
    std::cerr << "quilbyfardon-server: stopping (" << (sig == SIGTERM ? "SIGTERM" : "SIGINT")
              << ")\n";
    server.Stop();
  });
  server.Wait();
  // Stop() came from the signal thread; if the listener ended by itself, wake that thread.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  // On both paths the waiter has already called Stop, so Stop has to bear a second call.
  server.Stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Args a;
    std::string error;
    // "admin" counts only as the very first word; parsing then starts after it.
    const bool admin = argc > 1 && std::strcmp(argv[1], "admin") == 0;
    if (!ParseArgs(argc, argv, admin ? 2 : 1, a, error)) return Usage(error);
    // Help that was asked for goes to standard output with status 0, before the checks for
    // required options; Usage writes to standard error.
    if (a.help) {
      std::cout << USAGE;
      return 0;
    }
    return admin ? Admin(a) : Serve(a);
  } catch (const ApiError& e) {
    std::cerr << "quilbyfardon-server: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "quilbyfardon-server: " << e.what() << "\n";
    return 1;
  }
}
