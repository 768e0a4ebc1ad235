/*
 * The constructor forks, the child turns into the server, and the parent polls a file in `dir`
 * until the server has written its port there. Nothing is thrown when startup fails, so callers
 * check Running() before they use Url(). The destructor ends the child and waits for it.
 */
#pragma once
// The real ranking server as a child process on a loopback port, with a fresh SQLite file and
// the shipped configuration; stopped (SIGTERM) when the object goes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace qf::test {

inline constexpr const char* E2E_APP_KEY = "boards-e2e-application-key";
inline constexpr const char* E2E_CLIENT_KEY = "boards-e2e-client-key";

class ServerProcess {
 public:
  // `configPath` empty: the configuration the build ships.
  explicit ServerProcess(const std::string& dir, std::string configPath = "") {
    namespace fs = std::filesystem;
    const std::string bin = std::getenv("QF_BINARY_DIR") ? std::getenv("QF_BINARY_DIR") : ".";
    std::string exe = bin + "/quilbyfardon-server";
    if (!fs::exists(exe)) exe = bin + "/server/quilbyfardon-server";
    std::string config = configPath.empty() ? bin + "/quilbyfardon-server.json" : configPath;
    // Leaves pid_ at -1, so Running() is false and the destructor has nothing to stop.
    if (!fs::exists(exe) || !fs::exists(config)) return;
    const std::string portFile = dir + "/server.port";
    const std::string db = "sqlite:" + dir + "/ranking.sqlite";
    const std::string log = dir + "/server.log";
    pid_ = fork();
    if (pid_ == 0) {
      // Set after the fork, so the test's own environment stays unchanged.
      setenv("QF_APP_KEY", E2E_APP_KEY, 1);
      setenv("QF_CLIENT_KEY", E2E_CLIENT_KEY, 1);
      if (FILE* f = std::freopen(log.c_str(), "w", stderr)) (void)f;
      execl(exe.c_str(), exe.c_str(), "--listen", "127.0.0.1:0", "--db", db.c_str(), "--config",
            config.c_str(), "--port-file", portFile.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails; _exit skips the exit handlers and stdio buffers copied from
      // the parent.
      _exit(127);
    }
    // At most 200 waits of 25 ms, about 5 seconds.
    for (int i = 0; i < 200 && port_ == 0; ++i) {
      std::ifstream in(portFile);
      if (!(in >> port_)) port_ = 0;
      if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~ServerProcess() {
    // Guards against kill(-1), which would signal every process the user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool Running() const { return pid_ > 0 && port_ > 0; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace qf::test
