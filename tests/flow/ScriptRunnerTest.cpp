// The scripted runner: the script's grammar, and a real headless run of the game executable
// read back from its JSON lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "FlowFixture.h"
#include "flow/ScriptRunner.h"
#include "run/RunRecord.h"
#include "run/RunReplay.h"
#include "tower/MonsterId.h"

namespace qf::test {
namespace {

// The text gives 1.5 before 0.25, so the checks below hold only if Parse sorts by time. It also
// mixes in a blank line, an indented comment, a CRLF ending and a run of spaces.
TEST(ScriptParseTest, ReadsCommandsInTimeOrder) {
  std::istringstream in(
      "# a comment\n"
      "\n"
      "1.5 hop\r\n"
      "0.25   right\n"
      "  # indented comment\n"
      "2 click retry\n"
      "3 screenshot result\n");
  std::string error;
  auto cmds = ScriptRunner::Parse(in, &error);
  ASSERT_TRUE(cmds) << error;
  // Seven lines go in; two comments and one blank line yield no command, which leaves four.
  ASSERT_EQ(cmds->size(), 4u);
  EXPECT_EQ((*cmds)[0].action, "right");
  EXPECT_DOUBLE_EQ((*cmds)[0].time, 0.25);
  // This line ends in "\r\n"; the comparison would fail if the carriage return stayed on the word.
  EXPECT_EQ((*cmds)[1].action, "hop");
  EXPECT_EQ((*cmds)[2].name, "retry");
  EXPECT_EQ((*cmds)[3].name, "result");
}

TEST(ScriptParseTest, RefusesMalformedLines) {
  // One malformed script line, and a fragment that its error message must contain.
  struct Case {
    const char* text;
    const char* why;
  };
  for (const Case& c :
       {Case{"hop", "the time is not a number"}, Case{"1.0x hop", "the time is not a number"},
        Case{"-1 hop", "the time must be"}, Case{"1", "an action is missing"},
        Case{"1 jump", "unknown action"}, Case{"1 click", "needs a name"},
        Case{"1 hop now", "takes no name"}, Case{"1 click a b", "too many words"},
        Case{"1 screenshot ../x", "plain file name"}}) {
    std::istringstream in(std::string("0 hop\n") + c.text + "\n");
    std::string error;
    EXPECT_FALSE(ScriptRunner::Parse(in, &error)) << c.text;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

// Runs the game headless and returns its JSON lines.
struct GameRun {
  // Stays -1 unless the shell command exited normally, so it cannot be mistaken for a real exit
  // code, which is 0 to 255.
  int status = -1;
  std::vector<nlohmann::json> events;
  std::string stderrText;
  std::string dataDir;
};

// Writes the script to a file, runs the real executable through the shell with stdout and stderr
// sent to files, then reads both back. Seed and language are fixed, so tests differ only by their
// script and extraArgs. The shell splits extraArgs at spaces, which lets one string carry several
// options.
GameRun RunGame(const std::string& script, const std::string& extraArgs) {
  namespace fs = std::filesystem;
  const std::string dir = FreshDataDir("flow-world-runner");
  const std::string scriptPath = dir + "/script.txt";
  // The temporary stream is closed at the end of this statement, so the whole script is on disk
  // before the game starts.
  std::ofstream(scriptPath) << script;
  const std::string exe = std::string(std::getenv("QF_BINARY_DIR")) + "/quilbyfardon";
  const std::string out = dir + "/out.jsonl", err = dir + "/err.txt";
  const std::string cmd = exe + " --headless --data-dir " + dir +
                          "/data --seed 3 --lang en --script " + scriptPath + " " + extraArgs +
                          " >" + out + " 2>" + err;
  fs::create_directories(dir + "/data");
  GameRun run;
  run.dataDir = dir + "/data";
  // system() returns only once the game has ended, so both output files are complete when they are
  // read below.
  const int rc = std::system(cmd.c_str());
  // The result of system() is a wait status, not the exit code itself, so the code has to be
  // extracted before a test can compare it with 0 or 2.
  run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  std::ifstream o(out);
  for (std::string line; std::getline(o, line);) {
    // Other text on stdout is skipped. A line that starts with a brace but is not valid JSON still
    // makes parse throw, so broken output does not pass unnoticed.
    if (line.empty() || line[0] != '{') continue;
    run.events.push_back(nlohmann::json::parse(line));
  }
  std::ifstream e(err);
  run.stderrText.assign(std::istreambuf_iterator<char>(e), {});
  return run;
}

// Keeps the order in which the game printed the events, so index 0 is the earliest of its kind. An
// object without an "event" key counts as the empty kind instead of throwing.
std::vector<nlohmann::json> OfKind(const GameRun& r, const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (auto& e : r.events)
    if (e.value("event", "") == kind) out.push_back(e);
  return out;
}

TEST(ScriptRunTest, PlaysARunAndReportsIt) {
  // Walk forward from the title (area 3 is Right under the first layout), then wait for the
  // magma.
  const GameRun run = RunGame(
      "0.8 area3\n"
      "1.0 front\n"
      "1.2 back\n"
      "1.3 back\n"
      "1.4 back\n",
      "--scene MainScene --max-seconds 16 --dt 0.05");
  ASSERT_EQ(run.status, 0) << run.stderrText;

  auto scenes = OfKind(run, "scene");
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes[0]["name"], "MainScene");

  // The title initialises the whole pool: floors -4 to 6, ten kinds each.
  auto floors = OfKind(run, "floor");
  // Floors -4 to 6 make 11 events, hence the last index of 10 below. Index 5 is floor -4 + 5 = 1.
  // Later floor events are allowed.
  ASSERT_GE(floors.size(), 11u);
  EXPECT_EQ(floors[0]["floor"], -4);
  EXPECT_EQ(floors[10]["floor"], 6);
  EXPECT_EQ(floors[5]["monsters"].size(), 10u);
  EXPECT_EQ(floors[5]["monsters"][0], "ZERO");
  EXPECT_EQ(floors[5]["monsters"][9], "NEEDLE_SIDE");

  auto moves = OfKind(run, "move");
  ASSERT_GE(moves.size(), 2u);
  EXPECT_EQ(moves[0]["command"], "right");
  EXPECT_EQ(moves[0]["floor"], 1);
  // The script asks for this move at 0.8 s, so it may be reported at that time or later, but not
  // before.
  EXPECT_GE(moves[0]["t"].get<double>(), 0.8);

  std::vector<std::string> states;
  for (auto& s : OfKind(run, "state")) states.push_back(s["state"]);
  ASSERT_GE(states.size(), 4u);
  EXPECT_EQ(states[0], "TITLE_OPEN");
  EXPECT_EQ(states[1], "TITLE_MAIN");
  EXPECT_EQ(states[2], "GAME_START");

  // Sounds are reported by the clip they play, so they need the generated sound files.
  const char* assets = std::getenv("QF_ASSET_DIR");
  // Without the variable or the clip the sound check is skipped, not failed.
  if (assets && std::filesystem::exists(std::string(assets) + "/Sounds/se_step.wav")) {
    bool step = false;
    for (auto& s : OfKind(run, "sound")) step = step || s["id"] == "SE_STEP";
    EXPECT_TRUE(step);
  }

  // Standing still, the run ends on the magma (or earlier on a monster) and the result opens.
  auto results = OfKind(run, "result");
  ASSERT_EQ(results.size(), 1u);
  const auto& r = results[0];
  for (const char* k : {"mPlayTime", "mCoin", "mScore", "mNewRecordFlg", "mMaxFloorNum",
                        "mMaxStepNum", "mAttackerMnsId", "mLastMoveDir"})
    EXPECT_TRUE(r.contains(k)) << k;
  EXPECT_GE(r["mScore"].get<int>(), 11);
  // --max-seconds bounds the last event too; the small margin allows for rounding, since 0.05 has
  // no exact binary form.
  EXPECT_LE(run.events.back()["t"].get<double>(), 16.0 + 1e-6);
}

// --save-run writes the finished run's record: the bytes the send form would send, which re-play
// to the result the runner reported. A file that cannot be written is an error line.
TEST(ScriptRunTest, SavesTheFinishedRunAsTheRecordItWouldSend) {
  // A folder apart from the one RunGame uses, so the saved record does not depend on what the runs
  // do with their own folder.
  const std::string dir = FreshDataDir("flow-save-run");
  const std::string file = dir + "/last.qfrr";
  // The target already exists, so the run has to replace its content for the bytes to decode as a
  // record below.
  std::ofstream(file) << "an older file";
  const GameRun run = RunGame("0.8 area3\n1.0 front\n1.2 hop\n1.3 back\n",
                              "--scene MainScene --max-seconds 16 --dt 0.05 --save-run " + file);
  ASSERT_EQ(run.status, 0) << run.stderrText;
  auto results = OfKind(run, "result");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(OfKind(run, "error").empty());

  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  RunRecord record;
  std::string error;
  ASSERT_TRUE(RunRecord::Decode(bytes, record, error)) << error;
  const ReplayResult replay = ReplayRecord(record);
  ASSERT_TRUE(replay.ok) << replay.error;
  EXPECT_EQ(replay.outcome.score, results[0]["mScore"].get<int>());
  EXPECT_EQ(replay.outcome.coin, results[0]["mCoin"].get<int>());
  // Compared exactly, not within a tolerance: the JSON number must carry enough digits to read
  // back as the very same float.
  EXPECT_EQ(replay.outcome.playTime, results[0]["mPlayTime"].get<float>());
  // The runner reports the attacker by name while the replay holds an id, so the id is turned into
  // its name first.
  EXPECT_EQ(MonsterId::GetIdName(replay.outcome.attacker), results[0]["mAttackerMnsId"]);

  const GameRun nowhere =
      RunGame("0.8 area3\n", "--scene MainScene --max-seconds 16 --dt 0.05 --save-run " + dir +
                                 "/no-such-folder/run.qfrr");
  // A record that cannot be saved does not change the exit code; the failure shows only as an
  // error event.
  ASSERT_EQ(nowhere.status, 0) << nowhere.stderrText;
  auto errors = OfKind(nowhere, "error");
  ASSERT_EQ(errors.size(), 1u);
  // The path must appear in full, but the wording after "could not be" is left open.
  EXPECT_NE(errors[0]["what"].get<std::string>().find("--save-run: " + dir +
                                                      "/no-such-folder/run.qfrr could not be"),
            std::string::npos)
      << errors[0];
}

TEST(ScriptRunTest, EndsOneSecondAfterTheLastCommand) {
  const GameRun run = RunGame("0.5 hop\n", "--scene MainScene");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  ASSERT_FALSE(run.events.empty());
  // No --max-seconds is given, so the end comes from the script itself: 0.5 s for the last command
  // plus 1 s.
  EXPECT_LE(run.events.back()["t"].get<double>(), 1.5 + 1e-6);
}

TEST(ScriptRunTest, PauseSavesTheRecordAndTheSampleButtonSounds) {
  GameRun run = RunGame("0.2 pause\n0.3 resume\n", "--scene MainScene");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_TRUE(std::filesystem::exists(run.dataDir + "/quilbyfardon_system.bytes"));

  run = RunGame("0.2 click action\n", "--scene SampleScene");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const char* assets = std::getenv("QF_ASSET_DIR");
  if (assets && std::filesystem::exists(std::string(assets) + "/Sounds/se_ok.wav")) {
    auto sounds = OfKind(run, "sound");
    // One click must give exactly one sound; either of the two ids is accepted.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(sounds[0]["id"] == "SE_OK" || sounds[0]["id"] == "SE_NG");
  }
}

TEST(ScriptRunTest, RefusesWhatThePlayerCouldNotDoAndSaysSo) {
  // Under the option board the tower takes no move; a button that is not there, or not yet
  // grown to a size a finger can touch, takes no click.
  const GameRun run = RunGame(
      "2.9 front\n"
      "4.0 click option\n"
      "4.5 area3\n"
      "4.7 hop\n"
      "4.9 front\n"
      "5.1 right\n"
      "5.3 click nosuch\n",
      "--scene MainScene");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  auto moves = OfKind(run, "move");
  ASSERT_EQ(moves.size(), 1u) << "only the move before the board opened";
  auto errors = OfKind(run, "error");
  ASSERT_EQ(errors.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(errors[i]["line"], int(i) + 3);
    EXPECT_NE(errors[i]["what"].get<std::string>().find("refused: the options are open"),
              std::string::npos)
        << errors[i];
  }
  EXPECT_EQ(errors[4]["what"], "no button nosuch on MainScene");
}

TEST(ScriptRunTest, ClicksOnlyWhatAFingerCouldTouch) {
  // Standing still, the magma ends the run near 15 s; the result's buttons grow in from nothing.
  std::string script = "2.9 front\n";
  // Forty clicks, 0.05 s apart, cover 15.00 to 16.95 s, so some fall while the button is still
  // without size and some after it has grown.
  for (int i = 0; i < 40; ++i) script += std::to_string(15.0 + 0.05 * i) + " click retry\n";
  const GameRun run = RunGame(script, "--scene MainScene");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  int sizeless = 0, pressed = 0;
  for (auto& e : OfKind(run, "error")) {
    const std::string what = e["what"];
    // Only this message is counted; clicks that fail for another reason do not fail the test.
    if (what == "button retry on MainScene cannot be pressed: it has no size") ++sizeless;
  }
  for (auto& e : OfKind(run, "state")) pressed += e["state"] == "RESULT_CLOSE";
  EXPECT_GT(sizeless, 0) << "clicks while the button had not grown yet";
  EXPECT_GT(pressed, 0) << "a click once it had";
}

TEST(ScriptRunTest, TheTutorialsMoveButtonsTakeClicks) {
  // A fresh record opens the tutorial; its buttons are left, hop, right and start.
  const GameRun run = RunGame(
      "0.5 click right\n"
      "1.0 click hop\n"
      "1.5 click left\n"
      "2.0 click up\n",
      "");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  ASSERT_FALSE(OfKind(run, "scene").empty());
  // The last scene event is checked, so a scene shown before the tutorial would not matter.
  EXPECT_EQ(OfKind(run, "scene").back()["name"], "TutorialScene");
  auto errors = OfKind(run, "error");
  // The single error belongs to "up", so the clicks on right, hop and left were all accepted.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["what"], "no button up on TutorialScene");
  const char* assets = std::getenv("QF_ASSET_DIR");
  if (assets && std::filesystem::exists(std::string(assets) + "/Sounds/se_step.wav")) {
    int steps = 0;
    for (auto& e : OfKind(run, "sound")) steps += e["id"] == "SE_STEP";
    EXPECT_GE(steps, 2) << "the hero stepped right and back";
  }
}

TEST(ScriptRunTest, AScriptThatCannotBeReadIsRefused) {
  namespace fs = std::filesystem;
  const std::string dir = FreshDataDir("flow-script-files");
  const std::string big = dir + "/big.txt";
  {
    // The inner block closes this stream, so the file is complete before the game is asked to read
    // it.
    std::ofstream out(big);
    const std::string line = "0 hop\n";
    // The <= writes one line more than fits. With a limit of 1 MiB, 1048576 / 6 = 174762, so
    // 174763 lines give 1048578 bytes, just 2 over.
    for (size_t n = 0; n <= ScriptRunner::MAX_SCRIPT_BYTES / line.size(); ++n) out << line;
  }
  const std::string exe = std::string(std::getenv("QF_BINARY_DIR")) + "/quilbyfardon";
  // A folder, a device that never ends, a file over the limit and a missing file. For /dev/zero
  // the reader has to stop by itself, or system() would not return.
  for (const std::string& path : {dir, std::string("/dev/zero"), big, dir + "/missing.txt"}) {
    const std::string err = dir + "/err.txt";
    const std::string cmd = exe + " --headless --data-dir " + dir + "/data --script " + path +
                            " --max-seconds 1 >/dev/null 2>" + err;
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 2) << path;
    std::ifstream e(err);
    const std::string text(std::istreambuf_iterator<char>(e), {});
    EXPECT_NE(text.find("cannot read the script " + path), std::string::npos) << text;
  }
  // A small valid file must come back unchanged, which shows that ReadScript does not simply
  // refuse everything.
  std::string script = "0 hop\n", text, why;
  std::ofstream(dir + "/ok.txt") << script;
  ASSERT_TRUE(ScriptRunner::ReadScript(dir + "/ok.txt", &text, &why)) << why;
  EXPECT_EQ(text, script);
  EXPECT_FALSE(ScriptRunner::ReadScript(big, &text, &why));
  EXPECT_EQ(why, "larger than 1 MiB");
}

TEST(ScriptRunTest, AScreenshotThatCannotBeWrittenIsReported) {
  // A screenshot folder that is a file: no picture can be written under it, root or not.
  const std::string dir = FreshDataDir("flow-script-shot");
  std::ofstream(dir + "/not-a-folder") << "x";
  const GameRun run = RunGame("0.2 screenshot title\n",
                              "--scene MainScene --screenshot-dir " + dir + "/not-a-folder");
  // As with a record that cannot be saved, the run goes on and exits with 0; the failure is an
  // error event tied to its script line.
  ASSERT_EQ(run.status, 0) << run.stderrText;
  auto errors = OfKind(run, "error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["line"], 1);
  EXPECT_EQ(errors[0]["what"],
            "screenshot " + dir + "/not-a-folder/title.png could not be written");
}

TEST(ScriptRunTest, MalformedScriptIsAClearError) {
  const GameRun run = RunGame("0.5 hop\nsoon hop\n", "--scene MainScene");
  // A malformed script ends with 2, the same code as an unreadable one, whereas errors met while
  // playing leave the code at 0.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.stderrText.find("line 2"), std::string::npos) << run.stderrText;
}

}  // namespace
}  // namespace qf::test
