// quilbyfardon-server: the game's backend data service, and its admin commands for operators.
#include <signal.h>

#include <algorithm>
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
    "                      [--threads N] [--port-file FILE] [--no-rank-index]\n"
    "  quilbyfardon-server admin --db URL --config FILE [--class NAME] COMMAND\n"
    "    set-ng OBJECT_ID true|false    hide a row from every list (or show it again)\n"
    "    set-penalty OBJECT_ID N        set a row's penalty level\n"
    "    top [N] [--level N]            list the first N rows of the ranking (default 20)\n"
    "The keys come from the config (applicationKey, clientKey) or QF_APP_KEY and QF_CLIENT_KEY.\n";

// Returns 2, the exit code for a wrong command line, so that callers can return its result
// directly. An empty reason prints the usage text alone.
int Usage(const std::string& why) {
  if (!why.empty()) std::cerr << "quilbyfardon-server: " << why << "\n";
  std::cerr << USAGE;
  return 2;
}

// Shared by both modes. Words that are not options gather in rest: Admin reads the command and its
// operands from there, while Serve refuses to start if it holds anything.
struct Args {
  std::string listen = "127.0.0.1:8080", db, config, portFile, className;
  int threads = 32;
  bool rankIndex = true;
  std::vector<std::string> rest;
};

// Fills the arguments from position first on, which is 2 in admin mode to skip the word "admin".
// False means stop and show the usage; --help does this with an empty error.
bool ParseArgs(int argc, char** argv, int first, Args& a, std::string& error) {
  for (int i = first; i < argc; ++i) {
    std::string s = argv[i];
    // Takes the following word as the option's value and moves i past it, so the loop does not
    // read that word again.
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
    } else if (s == "--class") {
      if (!next(a.className)) return false;
    } else if (s == "--threads") {
      if (!next(v)) return false;
      // Text that is not a number becomes 0 here and fails the range check below.
      a.threads = std::atoi(v.c_str());
      if (a.threads < 1 || a.threads > 256) {
        error = "--threads takes 1 to 256";
        return false;
      }
    } else if (s == "--no-rank-index") a.rankIndex = false;
    else if (s == "--help" || s == "-h") {
      error = "";
      return false;
    } else if (s.rfind("--", 0) == 0 && s != "--level") {
      // --level is let through to rest because the top command reads it there. A negative number
      // such as -1 has a single dash, so it also lands in rest as an operand.
      error = "unknown option " + s;
      return false;
    } else a.rest.push_back(s);
  }
  return true;
}

// Works on the database directly, without starting the HTTP server. The class must have a rank
// index, since its hidden, level and order settings name the columns the commands use.
int Admin(const Args& a) {
  if (a.db.empty() || a.config.empty()) return Usage("admin needs --db and --config");
  if (a.rest.empty()) return Usage("admin needs a command");
  ServerConfig cfg = ServerConfig::Load(a.config);
  const ClassDef* cls = nullptr;
  // Without --class, the first class in config order that has a rank index is taken.
  if (!a.className.empty()) cls = cfg.Class(a.className);
  else
    for (const auto& c : cfg.classes)
      if (c.rankIndex && !cls) cls = &c;
  if (!cls || !cls->rankIndex)
    return Usage("no class with a rank index" + (a.className.empty() ? "" : ": " + a.className));
  auto store = OpenStore(a.db, 1);
  store->EnsureClass(*cls);
  const std::string& cmd = a.rest[0];
  // Common end of both set commands: converts the raw value for the column, updates the one row
  // and prints it as stored. An unknown object id gives exit code 1, not the usage text.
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
    return setColumn(cls->rankIndex->hidden, a.rest[2] == "true");
  }
  if (cmd == "set-penalty") {
    if (a.rest.size() != 3) return Usage("set-penalty OBJECT_ID N");
    char* end = nullptr;
    long long n = std::strtoll(a.rest[2].c_str(), &end, 10);
    // end must have reached the terminator, so "12x" is refused, and so is an empty operand, which
    // strtoll alone would read as 0.
    if (a.rest[2].empty() || *end) return Usage("set-penalty takes a whole number");
    return setColumn(cls->rankIndex->level, static_cast<int64_t>(n));
  }
  if (cmd == "top") {
    Query q;
    q.limit = 20;
    std::optional<int64_t> level;
    for (size_t i = 1; i < a.rest.size(); ++i) {
      // The limit is held between 1 and 1000: 5000 becomes 1000, and 0 becomes 1.
      if (a.rest[i] == "--level" && i + 1 < a.rest.size()) level = std::atoll(a.rest[++i].c_str());
      else q.limit = std::max(1, std::min(1000, std::atoi(a.rest[i].c_str())));
    }
    // Hidden rows are left out. The level is an upper bound: --level 2 keeps levels 1 and 2 and
    // drops 3.
    q.where.push_back({ResolveColumn(*cls, cls->rankIndex->hidden), Op::Eq, false});
    if (level) q.where.push_back({ResolveColumn(*cls, cls->rankIndex->level), Op::Lte, *level});
    for (const auto& k : cls->rankIndex->order)
      q.order.emplace_back(ResolveColumn(*cls, k.column), k.descending);
    // Counts printed rows, so rows with equal sort keys still get different numbers.
    int rank = 0;
    for (const auto& obj : store->Find(*cls, q))
      std::cout << ++rank << "\t" << ObjectJson(*cls, obj) << "\n";
    return 0;
  }
  return Usage("unknown admin command " + cmd);
}

// Runs the server until a signal arrives or the listener ends. The configuration is checked before
// the store is opened or any thread starts.
int Serve(const Args& a) {
  if (a.db.empty() || a.config.empty()) return Usage("--db and --config are required");
  if (!a.rest.empty()) return Usage("unexpected argument " + a.rest[0]);
  // Splits at the last colon, so a host may contain colons itself: "::1:8080" gives "::1" and
  // 8080.
  auto colon = a.listen.rfind(':');
  if (colon == std::string::npos) return Usage("--listen takes HOST:PORT");
  const std::string host = a.listen.substr(0, colon);
  const int port = std::atoi(a.listen.c_str() + colon + 1);
  if (port < 0 || port > 65535) return Usage("bad port in --listen");
  ServerConfig cfg = ServerConfig::Load(a.config);
  // Must come before the key check, so that keys given only in the environment count.
  cfg.ApplyEnvironment();
  if (cfg.applicationKey.empty() || cfg.clientKey.empty())
    return Usage(
        "no keys: set applicationKey and clientKey in the config, or QF_APP_KEY and QF_CLIENT_KEY");

  // SIGTERM and SIGINT are taken by one thread, which stops the server cleanly.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  // Must happen before any thread is created, because new threads inherit the mask. A thread with
  // these signals unblocked could take one, and its default action would end the process without
  // Stop().
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  DataServer::Options opt;
  opt.threads = a.threads;
  opt.rankIndex = a.rankIndex;
  // every open keep-alive connection holds an HTTP thread; the database needs far fewer sessions
  DataServer server(cfg, OpenStore(a.db, std::min(a.threads, 8)), opt);
  server.Start(host, port);
  if (!a.portFile.empty()) {
    // Written under a temporary name and then renamed, so a reader polling for the file never sees
    // it half written. The stream is a temporary, closed at the end of this statement, before the
    // rename.
    std::ofstream(a.portFile + ".tmp") << server.Port() << "\n";
    std::rename((a.portFile + ".tmp").c_str(), a.portFile.c_str());
  }
  // Uses set and server by reference, so it must be joined before Serve returns.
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
  // The waiter has already called Stop() by now, so Stop() must accept a second call.
  server.Stop();
  return 0;
}

}  // namespace

// Exit codes are 0 for success, 1 for a failure at run time and 2 for wrong usage. "admin" counts
// only as the first argument.
int main(int argc, char** argv) {
  try {
    Args a;
    std::string error;
    const bool admin = argc > 1 && std::strcmp(argv[1], "admin") == 0;
    if (!ParseArgs(argc, argv, admin ? 2 : 1, a, error)) return Usage(error);
    return admin ? Admin(a) : Serve(a);
  } catch (const ApiError& e) {
    std::cerr << "quilbyfardon-server: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "quilbyfardon-server: " << e.what() << "\n";
    return 1;
  }
}
