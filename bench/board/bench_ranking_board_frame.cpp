// One frame of the main scene with the ranking board open, fed from the cached lists on disk:
// lists of their own size (10 and 30 rows) and lists written with 1,000 rows each, which the
// store cuts to 10 and 30 rows when it reads them; the two figures should match. The third
// case puts two 1,000-row lists in memory, as a store that kept every row of such files would
// hold them: the cost that cutting the lists saves.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/SceneList.h"
#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "persistence/SaveDataCodec.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/services/Files.h"
#include "ranking/RankingBoard.h"
#include "run/ResultData.h"
#include "services/AudioManager.h"

namespace qf {
namespace {

constexpr float kDt = 1.0f / 60.0f;

RankingSaveData List(int rows, int firstRank) {
  RankingSaveData list;
  list.InitRankingSaveData(rows);
  for (int i = 0; i < rows; ++i) {
    RankingRecordData row;
    row.InitRankingRecordData(1000000000 + firstRank + i, 1021030507, firstRank + i,
                              "P" + std::to_string(firstRank + i), 9000 - i, 60, 12,
                              RankingRecordData::CreatePlayerInfo(WeaponId::ID(1 + i % 36),
                                                                  ArmorId::ID(1 + i % 36),
                                                                  MonsterId::SLIME, 1, 2));
    list.SetRecordData(i, row);
  }
  return list;
}

// The main scene with the board open on cached lists of `top` and `around` rows.
struct Board {
  std::unique_ptr<HeadlessApp> app;
  ResultData result;

  Board(int top, int around, bool inMemory) {
    Log::SetQuiet(true);
    AppOptions o;
    o.headless = true;
    o.dt = kDt;
    o.seed = 99;
    o.lang = "en";
    o.dataDir = (std::filesystem::temp_directory_path() /
                 ("qf-bench-board-" + std::to_string(top) + "-" + std::to_string(around)))
                    .string();
    std::filesystem::remove_all(o.dataDir);
    std::filesystem::create_directories(o.dataDir);
    if (!inMemory) {
      Files::WriteAll(o.dataDir + "/quilbyfardon_top10.bytes", SaveDataCodec::Encode(List(top, 1)));
      Files::WriteAll(o.dataDir + "/quilbyfardon_around.bytes",
                      SaveDataCodec::Encode(List(around, 11)));
    }
    app = std::make_unique<HeadlessApp>(o);
    Scenes::ClearRegistry();
    RegisterGameScenes();
    Global::ResetInstance();
    AudioManager::ResetInstance();
    Global::Instance().GetSystemSD().mTotalPlayNum = 5;
    if (inMemory) {
      Global::Instance().GetRankingTop10SD() = List(top, 1);
      Global::Instance().GetRankingAroundSD() = List(around, 11);
    }
    app->LoadScene("MainScene");
    app->Step(2);
    RankingBoard* board = Scenes::Root().GetComponentInChildren<RankingBoard>(true);
    board->OpenRankingBoard(result);
    app->StepSeconds(0.5);
  }
  ~Board() {
    app.reset();
    Global::ResetInstance();
    AudioManager::ResetInstance();
  }
};

void BM_OpenRankingBoardFrame(benchmark::State& state) {
  Board board(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
              state.range(2) != 0);
  for (auto _ : state) board.app->Step(1);
  state.counters["top_rows"] = Global::Instance().GetRankingTop10SD().mMaxRecordNum;
  state.counters["around_rows"] = Global::Instance().GetRankingAroundSD().mMaxRecordNum;
}
// Arguments: rows of the top list, rows of the around list, 1 for lists put in memory.
BENCHMARK(BM_OpenRankingBoardFrame)
    ->ArgNames({"top", "around", "in_memory"})
    ->Args({10, 30, 0})
    ->Args({1000, 1000, 0})
    ->Args({1000, 1000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qf

BENCHMARK_MAIN();
