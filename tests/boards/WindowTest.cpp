// The whole game in the real SDL window (under Xvfb in `make test`), as a new player plays it,
// against the real ranking server on loopback: tutorial, title, a run, the result, the ranking
// with a sent score, the share overlay, the options with a layout change, then the language
// switch and the same screens in Japanese. Every screen is captured to
// build/<preset>/boards-window-shots/*.png, and each must be a real picture of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "ServerProcess.h"

namespace qf::test {
namespace {

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Slurp(const std::string& path) {
  const auto bytes = ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

TEST(BoardsWindowTest, NewPlayerPlaysTheWholeGameInTheWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (make test runs this under Xvfb)";
  namespace fs = std::filesystem;
  const std::string bin = std::getenv("QF_BINARY_DIR");
  const std::string dir = (fs::temp_directory_path() / ("qf-boards-window-" + std::to_string(::getpid()))).string();
  fs::remove_all(dir);
  fs::create_directories(dir + "/data");
  const std::string shots = bin + "/boards-window-shots";
  fs::remove_all(shots);
  fs::create_directories(shots);

  ServerProcess server(dir);
  ASSERT_TRUE(server.Running()) << "the ranking server did not start";

  // Times are game seconds; the magma ends each run about 12 s after its first step.
  std::ofstream(dir + "/script.txt") <<
      "0.8 screenshot tutorial_en\n"
      "1.0 right\n1.4 left\n1.8 hop\n"
      "2.2 click start\n"
      "3.2 screenshot title_en\n"
      "3.4 right\n"
      "5.0 screenshot play_en\n"
      "22 screenshot result_en\n"
      "22.2 click ranking\n"
      "22.6 type くるみ\n"
      "22.9 screenshot ranking_form_en\n"
      "23.0 click send\n"
      "26.0 screenshot ranking_en\n"
      "26.2 click rankingclose\n"
      "26.4 click share\n"
      "28.0 screenshot share_en\n"
      "28.2 backkey\n"
      "28.6 click option\n"
      "29.0 screenshot option_en\n"
      "29.2 click optionclose\n"
      "29.4 click retry\n"
      "32.0 click option\n"
      "32.2 click language\n"
      "33.4 screenshot tutorial_ja\n"
      "33.6 click start\n"
      "34.6 screenshot title_ja\n"
      "34.8 right\n"
      "53 screenshot result_ja\n"
      "53.2 click ranking\n"
      "53.8 screenshot ranking_ja\n"
      "54 click rankingclose\n"
      "54.2 click option\n"
      "54.6 screenshot option_ja\n"
      "55 click optionclose\n";
  // Display and sound libraries keep a few blocks to the end; leaks are the headless tests' job.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 QF_APP_KEY=" + std::string(E2E_APP_KEY) +
                          " QF_CLIENT_KEY=" + E2E_CLIENT_KEY + " " + bin +
                          "/quilbyfardon --seed 5 --lang en --server " + server.Url() +
                          " --data-dir " + dir + "/data --screenshot-dir " + shots +
                          " --script " + dir + "/script.txt >" + dir + "/out.jsonl 2>" + dir +
                          "/err.txt";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  ASSERT_EQ(WEXITSTATUS(rc), 0) << Slurp(dir + "/err.txt");

  const std::string events = Slurp(dir + "/out.jsonl");
  EXPECT_NE(events.find("\"name\":\"TutorialScene\""), std::string::npos);
  EXPECT_NE(events.find("\"event\":\"share\""), std::string::npos);

  std::vector<std::vector<char>> pictures;
  for (const char* name :
       {"tutorial_en", "title_en", "play_en", "result_en", "ranking_form_en", "ranking_en",
        "share_en", "option_en", "tutorial_ja", "title_ja", "result_ja", "ranking_ja", "option_ja"}) {
    const auto bytes = ReadFile(shots + "/" + name + ".png");
    ASSERT_GT(bytes.size(), 1000u) << name;
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG") << name;
    for (const auto& other : pictures) EXPECT_NE(other, bytes) << name;
    pictures.push_back(bytes);
  }
}

}  // namespace
}  // namespace qf::test
