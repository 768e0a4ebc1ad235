#include "app/SceneList.h"
#include "core/RandomManager.h"
#include "flow/PageStatus.h"
#include "platform/core/App.h"
#include "platform/core/StatusReport.h"

int main(int argc, char** argv) {
  qf::RegisterGameScenes();
  // what the game shows, for the page's tests and benches (read only)
  qf::StatusReport::SetReporter(qf::PageStatusJson);
  // A run started with --seed N draws the same tower every time; otherwise the game's random
  // service seeds itself from the clock at its first draw.
  if (auto options = qf::App::ParseArgs(argc, argv, nullptr); options && options->seed) {
    qf::RandomManager::Instance().SetFixedSeed(
        static_cast<int>(static_cast<uint32_t>(*options->seed)));
  }
  return qf::App::Main(argc, argv);
}
