// A short scripted run in the real SDL window (under Xvfb in `make test`): title, play and
// result are captured to PNG files, which must be real, distinct pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "FlowFixture.h"

namespace qf::test {
namespace {

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WindowTest, ScriptedRunInTheWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (make test runs this under Xvfb)";
  const std::string dir = FreshDataDir("window");
  const std::string shots = std::getenv("QF_BINARY_DIR") + std::string("/window-shots");
  std::filesystem::remove_all(shots);
  std::filesystem::create_directories(shots);
  std::filesystem::create_directories(dir + "/data");
  // Forward all the way: plants are cut through, slimes beaten down, and the wall needle on
  // step 9 ends the run.
  {
    std::ofstream script(dir + "/script.txt");
    script << "1.2 screenshot title\n";
    for (int i = 0; i < 40; ++i) script << 1.4 + 0.15 * i << " front\n";
    script << "2.5 screenshot play\n"
              "10.5 screenshot result\n";
  }
  // Display and sound libraries keep a few blocks to the end; leaks are the headless tests' job.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(std::getenv("QF_BINARY_DIR")) +
                          "/quilbyfardon --scene MainScene --seed 5 --lang en --data-dir " + dir +
                          "/data --screenshot-dir " + shots + " --script " + dir +
                          "/script.txt >" + dir + "/out.jsonl 2>" + dir + "/err.txt";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  ASSERT_EQ(WEXITSTATUS(rc), 0);

  std::vector<std::vector<char>> pictures;
  for (const char* name : {"title", "play", "result"}) {
    const auto bytes = ReadFile(shots + "/" + name + ".png");
    ASSERT_GT(bytes.size(), 1000u) << name;
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG") << name;
    pictures.push_back(bytes);
  }
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
}

}  // namespace
}  // namespace qf::test
