// The engine core: scenes by name, persistent nodes, routines, templates, edits during the walk,
// the command line, files, sound records and sheets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/core/App.h"
#include "platform/core/Events.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Routine.h"
#include "platform/core/Scenes.h"
#include "platform/core/System.h"
#include "platform/core/Time.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/render/Resources.h"
#include "platform/services/AudioDevice.h"
#include "platform/services/AudioLog.h"
#include "platform/services/AudioSource.h"
#include "platform/services/Files.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// Drives the engine through a HeadlessApp, one Step at a time, and compares what happened with an
// exact ordered log, counter or file. Probe writes its tag and each life-cycle call into a vector
// owned by the test, which shows the order of a frame: the persistent root goes before the scene
// root, within a root the starts go before the updates, and destroyed nodes go at the end. Scenes,
// files, log, input and audio are reached through static calls, so tests clear or put back the
// shared settings that would disturb a later one.
struct Probe : Component {
  std::vector<std::string>* log;
  std::string tag;
  Probe(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
  void Start() override { log->push_back(tag + ":start"); }
  void Update(float) override { log->push_back(tag + ":update"); }
  void OnDestroy() override { log->push_back(tag + ":destroy"); }
};

TEST(Scenes, LoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsPersistentNodes) {
  std::vector<std::string> log;
  Scenes::Register("A", [&](Node& root) { root.CreateChild("a")->AddComponent<Probe>(&log, "a"); });
  Scenes::Register("B", [&](Node& root) { root.CreateChild("b")->AddComponent<Probe>(&log, "b"); });
  HeadlessApp app;
  app.LoadScene("A");
  // LoadScene has already run a frame, so \"a\" has started and the later clear drops that line.
  // The service is made after it and therefore still has its start to come in the next Step.
  Node* service = Node::Create("Service");
  service->AddComponent<Probe>(&log, "svc");
  service->SetPersistent();
  log.clear();
  struct Loader : Component {
    void Update(float) override { Scenes::Load("B"); }
  };
  // The load is asked for in the middle of the update walk. If it took effect at once, the node
  // whose component is running would be destroyed under it.
  Scenes::Root().Find("a")->AddComponent<Loader>();
  app.Step(1);
  // the old scene ran its whole frame, then went away; the new one starts next frame
  EXPECT_EQ(log, (std::vector<std::string>{"svc:start", "svc:update", "a:update", "a:destroy"}));
  EXPECT_EQ(Scenes::Current(), "B");
  log.clear();
  app.Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"svc:update", "b:start", "b:update"}));
  EXPECT_EQ(Scenes::PersistentRoot().Find("Service"), service);
  // an unknown name is refused and changes nothing
  EXPECT_FALSE(Scenes::Load("NoSuchScene"));
  app.Step(1);
  EXPECT_EQ(Scenes::Current(), "B");
}

// Each Toucher adds a node while it is being destroyed, so a root must be there to take it. The
// second LoadScene destroys the first \"t\" (made is 1), and the end of the app destroys the
// second (made is 2). The counter lives outside the inner block because that last OnDestroy still
// writes to it.
TEST(Scenes, OnDestroyMayStillReachTheRootsWhileTheSceneOrEngineGoes) {
  struct Toucher : Component {
    int* made;
    explicit Toucher(int* m) : made(m) {}
    void OnDestroy() override {
      Node::Create("made-while-closing");
      ++*made;
    }
  };
  int made = 0;
  Scenes::Register("T", [&](Node& root) { root.CreateChild("t")->AddComponent<Toucher>(&made); });
  {
    HeadlessApp app;
    app.LoadScene("T");
    app.LoadScene("T");
    EXPECT_EQ(made, 1);
    EXPECT_NE(Scenes::Root().Find("made-while-closing"), nullptr);  // part of the new scene
  }
  EXPECT_EQ(made, 2);  // the engine's end went the same way
}

TEST(Scenes, EditsDuringTheWalkAreSafe) {
  std::vector<std::string> log;
  HeadlessApp app;
  Node* a = Node::Create("a");
  Node* b = Node::Create("b");
  b->AddComponent<Probe>(&log, "b");
  struct Editor : Component {
    Node* victim;
    std::vector<std::string>* log;
    bool done = false;
    Editor(Node* v, std::vector<std::string>* l) : victim(v), log(l) {}
    void Update(float) override {
      if (done) return;
      done = true;
      // The starts of the frame are over by now, so \"b\" has logged its start, but the update
      // walk has not reached it yet and no \"b:update\" may follow.
      victim->Destroy();  // a later sibling: skipped this frame, gone at its end
      GetNode()->CreateChild("new")->AddComponent<Probe>(log, "new");
      GetNode()->DestroyChildren();  // includes the child just made
      // Made after this frame's starts, so it neither starts nor updates until the next Step.
      Node::Create("late")->AddComponent<Probe>(log, "late");
    }
  };
  a->AddComponent<Editor>(b, &log);
  app.Step(1);
  // Sorted because the test fixes which calls happen, not whether \"b\" or \"new\" is destroyed
  // first.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"b:destroy", "b:start", "new:destroy"}));
  log.clear();
  app.Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"late:start", "late:update"}));
  EXPECT_EQ(Scenes::Root().Find("b"), nullptr);
  EXPECT_EQ(a->ChildCount(), 0);
}

// The frame looks only where there is work; work that appears anywhere, between frames or
// during the walk, is still found in the same frame as before.
struct Quiet : Component {};  // the base's empty Update
struct Inherits : Clonable<Inherits, Probe> {
  using Clonable::Clonable;
};
class Hidden : public Component {
  void Update(float) override {}
};
struct Overloads : Component {
  void Update(float) override {}
  void Update(int) {}
};
static_assert(!HasOwnUpdate<Quiet>());
// Ways of having an Update that a simple check could miss: inherited from a class between this one
// and Component, private, so that naming it from outside is refused, and overloaded, so that its
// bare name is ambiguous. All of them must count as having their own.
static_assert(HasOwnUpdate<Probe>() && HasOwnUpdate<Inherits>() && HasOwnUpdate<Hidden>() &&
              HasOwnUpdate<Overloads>());

// Three frames first let the tree settle. After that each step adds, shows, hides or moves
// something, and the exact log proves that the change was noticed in the next frame, in tree
// order, and that nothing started twice.
TEST(Scenes, WorkAddedToAQuietTreeIsFound) {
  std::vector<std::string> log;
  HeadlessApp app;
  Node* plain = Node::Create("plain");
  Node* deep = plain->CreateChild("x")->CreateChild("y");
  deep->AddComponent<Quiet>();
  Node* shown = Node::Create("shown");
  Node* hidden = shown->CreateChild("hidden");
  hidden->SetActive(false);
  Node* inHidden = hidden->CreateChild("in");
  Node* tmpl = Node::Create("template");
  tmpl->AddComponent<Inherits>(&log, "copy");
  tmpl->SetActive(false);
  app.Step(3);  // nothing to start or update any more
  log.clear();

  deep->AddComponent<Probe>(&log, "deep");
  inHidden->AddComponent<Probe>(&log, "in");
  auto* late = deep->AddComponent<Probe>(&log, "late");
  // Disabled before its first frame, so it does not start yet. Its start comes in the frame after
  // it is enabled, ahead of that frame's updates.
  late->SetEnabled(false);
  // The component is added at the root and has not started when its node moves under deep. The
  // pending start must move with it, and it then runs right after deep's own.
  Node::Create("moved")->AddComponent<Probe>(&log, "moved")->GetNode()->SetParent(deep);
  Node* copy = tmpl->Clone(plain);
  copy->SetActive(true);
  app.Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"deep:start", "moved:start", "copy:start", "deep:update",
                                           "moved:update", "copy:update"}));
  log.clear();
  hidden->SetActive(true);
  late->SetEnabled(true);
  copy->SetActive(false);
  app.Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"late:start", "in:start", "deep:update", "late:update",
                                           "moved:update", "in:update"}));
  log.clear();
  hidden->SetActive(false);
  // The copy started two frames ago, so showing it again brings back its updates without a second
  // start.
  copy->SetActive(true);
  // Moving to the persistent root changes the order too: \"moved\" now updates before the whole
  // scene instead of after deep.
  deep->Find("moved")->SetPersistent();
  app.Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"moved:update", "deep:update", "late:update",
                                           "copy:update"}));
}

TEST(Scenes, WorkMadeDuringTheWalkKeepsItsFrame) {
  std::vector<std::string> log;
  HeadlessApp app;
  Node* first = Node::Create("first");
  Node* second = Node::Create("second");
  Node* third = Node::Create("third");
  Node* fourth = Node::Create("fourth");
  third->AddComponent<Probe>(&log, "third");
  app.Step(1);
  // \"third\" has had its start by now, so when it is shown again later only an update is due.
  third->SetActive(false);
  app.Step(1);
  log.clear();
  // A Start that gives a later node a component starts it in the same walk, one that gives an
  // earlier node one starts it next frame; an Update that shows a later node updates it.
  struct Giver : Component {
    Node *later, *earlier, *show;
    std::vector<std::string>* log;
    Giver(Node* l, Node* e, Node* s, std::vector<std::string>* lg)
        : later(l), earlier(e), show(s), log(lg) {}
    void Start() override {
      later->AddComponent<Probe>(log, "later");
      // \"first\" was already passed by this start walk. The update walk of the same frame does
      // reach it, but a component that has not started gets no update, so both lines come one
      // frame later.
      earlier->AddComponent<Probe>(log, "earlier");
    }
    void Update(float) override {
      if (show->ActiveSelf()) return;
      // \"third\" comes after this node in the walk, so it is updated in this same frame. Showing
      // a node already passed would be too late for that.
      show->SetActive(true);
      log->push_back("shown");
    }
  };
  second->AddComponent<Giver>(fourth, first, third, &log);
  app.Step(1);
  EXPECT_EQ(log,
            (std::vector<std::string>{"later:start", "shown", "third:update", "later:update"}));
  log.clear();
  app.Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"earlier:start", "earlier:update", "third:update",
                                           "later:update"}));
}

// Each push records the game time at which the routine was resumed. The vector is reached by
// pointer and must outlive the routine.
Routine CountDown(std::vector<double>* times) {
  times->push_back(Time::GameTime());
  co_await WaitNextFrame{};
  times->push_back(Time::GameTime());
  co_await WaitSeconds{0.5f};
  times->push_back(Time::GameTime());
}

TEST(Routines, StepsRunOncePerFrameAndWaitForGameTime) {
  AppOptions o;
  // An eighth of a second is exact in binary, so the times add up without rounding. The routine
  // notes 0, then 0.125 one frame later, then 0.625, as 0.5 seconds are four frames.
  o.dt = 0.125f;
  HeadlessApp app(o);
  int calls = 0;
  // Returning true asks for another call. The third call makes the counter 3, returns false and
  // ends the routine, so the count stays at 3 however many frames follow.
  Routines::Start([&] { return ++calls < 3; });
  std::vector<double> times;
  RoutineId id = Routines::Start(CountDown(&times));
  app.Step(1);
  EXPECT_EQ(calls, 1);
  app.Step(5);
  EXPECT_EQ(calls, 3);  // stopped after it returned false
  app.Step(5);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_DOUBLE_EQ(times[0], 0.0);
  EXPECT_DOUBLE_EQ(times[1], 0.125);
  EXPECT_DOUBLE_EQ(times[2], 0.625);
  EXPECT_FALSE(Routines::IsRunning(id));
}

// Three routines differ only in what they belong to: the scene, a node in it, or a persistent
// node. The calls they get show which event ends each one.
TEST(Routines, EndWithTheirSceneOrOwner) {
  Scenes::Register("Empty", [](Node&) {});
  HeadlessApp app;
  app.LoadScene("Empty");
  int sceneCalls = 0, ownerCalls = 0, persistentCalls = 0;
  Routines::Start([&] {
    ++sceneCalls;
    return true;
  });
  Node* owner = Node::Create("owner");
  Routines::Start(owner, [&] {
    ++ownerCalls;
    return true;
  });
  Node* keeper = Node::Create("keeper");
  keeper->SetPersistent();
  Routines::Start(keeper, [&] {
    ++persistentCalls;
    return true;
  });
  app.Step(1);
  owner->Destroy();
  app.Step(2);
  EXPECT_EQ(ownerCalls, 2);  // the frame of its destruction still ran it
  app.LoadScene("Empty");
  app.Step(2);
  EXPECT_EQ(sceneCalls, 3);  // the frames before the load
  // One frame, two frames and two frames from Step make five. The sixth call comes from the frame
  // LoadScene runs itself, after the old scene and its routine have gone, which is why the scene's
  // count stays at 3.
  EXPECT_EQ(persistentCalls, 6);
}

TEST(Templates, BuilderAndCopyBothMakeWiredClones) {
  HeadlessApp app;
  Node* list = Node::Create("list");
  // builder form: each clone is built fresh, with its own wiring
  int clicks = 0;
  Node* row = list->CreateChild("row");
  auto build = [&clicks](Node& n) {
    n.AddComponent<UiRect>(Vec2{10, 10});
    n.AddComponent<UiImage>();
    n.AddComponent<UiButton>()->onClick = [&clicks] { ++clicks; };
  };
  build(*row);
  // The same function that built the row is kept for its clones. It captures clicks by reference,
  // so a click on a clone counts in the same variable.
  row->SetBuilder(build);
  row->SetLocalPosition({5, 5, 0});
  row->SetLocalScale({2, 2, 1});
  Node* copy = row->Clone(list);
  EXPECT_EQ(copy->Parent(), list);
  // A built clone takes nothing from the row's present state: the row stands at 5, 5 with scale 2,
  // the clone at zero with scale 1.
  EXPECT_EQ(copy->LocalPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(copy->LocalScale(), (Vec3{1, 1, 1}));
  ASSERT_NE(copy->GetComponent<UiButton>(), nullptr);
  copy->GetComponent<UiButton>()->Click();
  EXPECT_EQ(clicks, 1);
  // No target was set in the builder, so the button uses the image on its own node, and that must
  // be the clone's and not the row's.
  EXPECT_EQ(copy->GetComponent<UiButton>()->TargetImage(), copy->GetComponent<UiImage>());

  // copy form: components are copied and their references point into the copy
  Node* panel = list->CreateChild("panel");
  panel->AddComponent<UiRect>(Vec2{20, 20});
  Node* icon = panel->CreateChild("icon");
  icon->AddComponent<UiRect>(Vec2{4, 4});
  auto* iconImg = icon->AddComponent<UiImage>();
  iconImg->SetColor({1, 0, 0, 1});
  auto* b = panel->AddComponent<UiButton>();
  b->SetTargetImage(iconImg);
  // Instantiating a component copies its whole node with the children and returns the matching
  // component of the copy. The button points at an image in a child, so that reference has to be
  // redirected to the copied child, or pressing the copy would change the template's icon.
  auto* copied = Node::Instantiate(b, list);
  ASSERT_NE(copied, nullptr);
  Node* copiedIcon = copied->GetNode()->Find("icon");
  ASSERT_NE(copiedIcon, nullptr);
  EXPECT_EQ(copied->TargetImage(), copiedIcon->GetComponent<UiImage>());
  EXPECT_EQ(copiedIcon->GetComponent<UiImage>()->GetColor(), (Color{1, 0, 0, 1}));
}

TEST(CommandLine, ParsesTheRunnerOptionsAndRefusesBadValues) {
  const char* good[] = {"qf",         "--headless",       "--dt",      "0.02",     "--max-seconds",
                        "3",          "--screenshot-dir", "/tmp/s",    "--seed",   "42",
                        "--data-dir", "/tmp/d",           "--lang",    "ja",       "--assets",
                        "/tmp/a",     "--scene",          "MainScene", "--script", "run.jsonl"};
  std::string err;
  auto o = App::ParseArgs(int(std::size(good)), good, &err);
  ASSERT_TRUE(o) << err;
  EXPECT_TRUE(o->headless);
  EXPECT_FLOAT_EQ(o->dt, 0.02f);
  EXPECT_DOUBLE_EQ(o->maxSeconds, 3);
  EXPECT_EQ(o->screenshotDir, "/tmp/s");
  EXPECT_EQ(o->seed, 42u);
  EXPECT_EQ(o->dataDir, "/tmp/d");
  EXPECT_EQ(o->lang, "ja");
  EXPECT_EQ(o->assets, "/tmp/a");
  EXPECT_EQ(o->scene, "MainScene");
  EXPECT_EQ(o->script, "run.jsonl");
  // Each row must be refused with a message. The values cover a missing argument, text that is no
  // number, zero, negatives, an unknown option and an empty name. 1e-30 is positive and 1.5 is
  // finite, so a frame time needs a limit at both ends.
  const std::vector<std::vector<const char*>> bad = {
      {"qf", "--dt"},
      {"qf", "--dt", "0"},
      {"qf", "--dt", "abc"},
      {"qf", "--seed", "-1"},
      {"qf", "--lang", "fr"},
      {"qf", "--max-seconds", "-2"},
      {"qf", "--frobnicate"},
      {"qf", "--scene", ""},
      // a frame time must end a run: nan compares false with every bound
      {"qf", "--dt", "nan"},
      {"qf", "--dt", "inf"},
      {"qf", "--dt", "1e-30"},
      {"qf", "--dt", "1.5"},
      {"qf", "--max-seconds", "nan"},
      {"qf", "--max-seconds", "inf"}};
  for (auto& args : bad) {
    // Cleared for each row, so that a message left by the row before cannot pass for this one's.
    err.clear();
    EXPECT_FALSE(App::ParseArgs(int(args.size()), args.data(), &err)) << args[1];
    EXPECT_FALSE(err.empty()) << args[1];
  }
}

TEST(Files, WriteReadRenameDeleteAndClearErrors) {
  fs::path dir = fs::temp_directory_path() / "qf_files_test";
  fs::remove_all(dir);
  // The folder was removed just before, so the next check shows that setting the path also creates
  // it. WriteAll does not do this for missing parents, as the last write here shows.
  Files::SetPersistentDataPath(dir.string());
  EXPECT_TRUE(fs::is_directory(dir));
  std::string a = Files::PersistentDataPath() + "/a.bytes",
              b = Files::PersistentDataPath() + "/b.bytes";
  EXPECT_TRUE(Files::WriteAll(a, std::string("hello"), true));
  EXPECT_TRUE(Files::WriteAll(b, std::string("old")));
  EXPECT_TRUE(Files::Rename(a, b));  // replaces
  EXPECT_FALSE(Files::Exists(a));
  auto data = Files::ReadAll(b);
  ASSERT_TRUE(data);
  EXPECT_EQ(std::string(data->begin(), data->end()), "hello");
  EXPECT_TRUE(Files::Delete(b));
  EXPECT_TRUE(Files::Delete(b));  // nothing left to delete is fine
  EXPECT_FALSE(Files::ReadAll(b));
  // The message names the file that could not be read, so a failure can be traced from the text
  // alone.
  EXPECT_NE(Files::LastError().find("b.bytes"), std::string::npos);
  EXPECT_FALSE(Files::WriteAll(dir.string() + "/no/such/dir/x", std::string("x")));
  fs::remove_all(dir);
}

// The browser keeps the data folder in its own storage and pushes it after every change: the
// hook hears each write, rename and delete that took, and nothing that failed.
int gFileChanges = 0;
TEST(Files, TheChangeHookHearsEveryChangeThatTook) {
  fs::path dir = fs::temp_directory_path() / "qf_files_hook_test";
  fs::remove_all(dir);
  Files::SetPersistentDataPath(dir.string());
  gFileChanges = 0;
  // The counter is a namespace variable, so the lambda can count without capturing anything.
  Files::SetChangeHook([] { ++gFileChanges; });
  const std::string a = dir.string() + "/a.bytes", b = dir.string() + "/b.bytes";
  EXPECT_TRUE(Files::WriteAll(a, std::string("save"), true));
  EXPECT_EQ(gFileChanges, 1);
  EXPECT_TRUE(Files::Rename(a, b));
  EXPECT_EQ(gFileChanges, 2);
  EXPECT_TRUE(Files::Delete(b));
  EXPECT_EQ(gFileChanges, 3);
  // what failed changed nothing
  EXPECT_FALSE(Files::WriteAll(dir.string() + "/no/such/dir/x", std::string("x")));
  // Both names are gone by now, a through the rename and b through the delete, so there is nothing
  // to move.
  EXPECT_FALSE(Files::Rename(a, b));
  // This device can be opened but refuses the bytes, so the failure comes after the open. The hook
  // must therefore wait until the write has succeeded.
  EXPECT_FALSE(Files::WriteAll("/dev/full", std::string("x"), true));
  EXPECT_EQ(gFileChanges, 3);
  Files::SetChangeHook(nullptr);
  EXPECT_TRUE(Files::WriteAll(a, std::string("save")));
  EXPECT_EQ(gFileChanges, 3);
  fs::remove_all(dir);
}

// A screenshot is written as the saves are. On a disk that refuses the bytes (full: /dev/full) or
// one that takes them without keeping them (/dev/null, whose sync fails), the older picture stays
// as it was, no temporary file is left, the log names the picture and the caller hears of it.
TEST(Files, AScreenshotTheDiskDidNotTakeKeepsTheOlderPicture) {
  fs::path dir = fs::temp_directory_path() / "qf_screenshot_test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  AppOptions o;
  o.dataDir = dir.string();
  HeadlessApp app(o);
  Log::SetQuiet(true);
  const std::string shot = (dir / "shot.png").string();
  const fs::path tmp = dir / "shot.png.tmp";
  auto capture = [&] {
    // Empty means that the callback was not called, which differs from a reported false. The
    // callback refers to this local, so it has to run within the one Step below.
    std::optional<bool> written;
    System::CaptureScreenshot(shot, [&](bool w, const std::string& path) {
      written = w;
      EXPECT_EQ(path, shot);
    });
    app.Step(1);
    return written;
  };
  auto bytes = [&] {
    std::ifstream in(shot, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };

  ASSERT_EQ(capture(), std::optional<bool>(true));
  const std::string good = bytes();
  // A PNG file starts with one non-text byte followed by these three letters.
  ASSERT_EQ(good.substr(1, 3), "PNG");
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));

  for (const char* device : {"/dev/full", "/dev/null"}) {
    SCOPED_TRACE(device);
    fs::remove(tmp);
    // The picture is written under the temporary name first, so a link there sends the bytes to
    // the device without any change to the code being tested.
    fs::create_symlink(device, tmp);
    const size_t lines = Log::Lines().size();
    EXPECT_EQ(capture(), std::optional<bool>(false));
    // symlink_status looks at the name itself and not at what it points to. Had the link been
    // renamed over the picture, the picture would now be a link to the device, and this would show
    // it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shot)));
    const std::string now = bytes();
    // Compared inside EXPECT_TRUE so that a failure prints two sizes and not the raw bytes of two
    // pictures.
    EXPECT_TRUE(now == good) << "the picture now holds " << now.size() << " bytes, not "
                             << good.size();
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
    bool logged = false;
    for (size_t i = lines; i < Log::Lines().size(); ++i)
      logged = logged || Log::Lines()[i].find("screenshot " + shot + ": ") == 0;
    EXPECT_TRUE(logged);
  }
  Log::SetQuiet(false);
  fs::remove_all(dir);
}

TEST(Files, TheLogGoesToTheDataFolderAndABigOldLogIsSetAside) {
  fs::path dir = fs::temp_directory_path() / "qf_log_test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // 1100 * 1024 is 1,126,400 bytes, enough to count as big. The first line of the new log.txt must
  // then be the one written below, with none of the old filler before it.
  std::ofstream(dir / "log.txt") << std::string(1100 * 1024, 'x');
  Files::SetPersistentDataPath(dir.string());
  Log::SetQuiet(true);
  Log::Debug("asp : ", 0.5f);
  Log::SetQuiet(false);
  EXPECT_TRUE(fs::exists(dir / "log.old.txt"));
  std::ifstream in(dir / "log.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "asp : 0.5");
  EXPECT_EQ(Log::Lines().back(), "asp : 0.5");
  Files::SetPersistentDataPath("");
  fs::remove_all(dir);
}

// A sound's length comes from its header and the samples the file really holds; files that are
// not a playable WAV have none (the start-up check refuses them).
TEST(Audio, WavLengthReadsTheHeaderAndWhatTheFileHolds) {
  // Writes the low n bytes of v, lowest first, as WAV files store numbers: le(1000, 2) gives the
  // bytes E8 03.
  auto le = [](uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xff);
    return s;
  };
  // fmt chunk: format, channels, rate, block align, bits (an extensible one names its format later)
  auto fmt = [&](uint32_t format, uint32_t ch, uint32_t rate, uint32_t align, uint32_t bits,
                 uint32_t sub = 0) {
    std::string b =
        le(format, 2) + le(ch, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2);
    // The extensible form adds 22 bytes after their own count: 2 for the bits, 4 of zeros, 2 for
    // the real format and 14 to fill up the rest of its identifier.
    if (format == 0xFFFE)
      b += le(22, 2) + le(bits, 2) + le(0, 4) + le(sub, 2) + std::string(14, 'g');
    return "fmt " + le(uint32_t(b.size()), 4) + b;
  };
  // The size in the header and the bytes really present are given apart, so a case can promise
  // more than it holds.
  auto data = [&](uint32_t said, uint32_t held) {
    return "data" + le(said, 4) + std::string(held, '\0');
  };
  auto riff = [&](const std::string& chunks) {
    return "RIFF" + le(4 + uint32_t(chunks.size()), 4) + "WAVE" + chunks;
  };
  struct Case {
    const char* what;
    std::string bytes;
    double seconds;
  };
  // Length is whole sample frames divided by the rate. 200 bytes at 2 per frame are 100 frames,
  // 0.1 s at 1000 Hz. The cut file promises 2000 bytes but holds 101, which is 50 whole frames and
  // 0.05 s. The odd chunk of 3 bytes takes 4, so a reader that skips only 3 misses the data chunk.
  // The last chunk's huge size would wrap a 32-bit position.
  const Case cases[] = {
      {"16-bit mono", riff(fmt(1, 1, 1000, 2, 16) + data(200, 200)), 0.1},
      {"stereo, a padded odd chunk before the data",
       riff(fmt(1, 2, 1000, 4, 16) + "LIST" + le(3, 4) + "abc" + std::string(1, '\0') +
            data(400, 400)),
       0.1},
      {"extensible float", riff(fmt(0xFFFE, 1, 1000, 4, 32, 3) + data(400, 400)), 0.1},
      {"cut short: what it holds", riff(fmt(1, 1, 1000, 2, 16) + data(2000, 101)), 0.05},
      {"no format before the data", riff(data(200, 200)), 0},
      {"compressed", riff(fmt(2, 1, 1000, 2, 4) + data(200, 200)), 0},
      {"not a WAV", "RIFX" + std::string(40, '\0'), 0},
      {"eleven bytes", "RIFF1234WAV", 0},
      {"a chunk running past the end", riff(fmt(1, 1, 1000, 2, 16) + "junk" + le(0xFFFFFFF0u, 4)),
       0},
  };
  const fs::path dir = fs::temp_directory_path() / "qf-wav-length";
  fs::create_directories(dir);
  for (const Case& c : cases) {
    const fs::path file = dir / "clip.wav";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its length is read. Each case replaces the one before.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_NEAR(WavLength(file.string()), c.seconds, 1e-9) << c.what;
  }
  EXPECT_EQ(WavLength((dir / "missing.wav").string()), 0) << "missing";
  fs::remove_all(dir);
}

TEST(Audio, HeadlessSourcesRecordWhatWouldSoundAndMissingClipsAreSilent) {
  fs::path dir = fs::temp_directory_path() / "qf_audio_test";
  fs::create_directories(dir / "Sounds");
  {
    // 0.1 s of 16-bit mono silence at 44100 Hz
    std::ofstream f(dir / "Sounds/se_ok.wav", std::ios::binary);
    // 4410 samples of 2 bytes, 4410 / 44100 = 0.1 s. The RIFF size adds 36 for the header bytes
    // that follow that field.
    uint32_t n = 4410 * 2;
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f << "RIFF";
    u32(36 + n);
    f << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    f << "data";
    u32(n);
    std::string zeros(n, '\0');
    f.write(zeros.data(), n);
  }
  AppOptions o;
  o.assets = dir.string();
  o.dt = 0.05f;
  HeadlessApp app(o);
  AudioLog::Clear();
  EXPECT_EQ(Resources::LoadAudioClip("Sounds/se_missing"), nullptr);
  auto clip = Resources::LoadAudioClip("Sounds/se_ok");
  ASSERT_NE(clip, nullptr);
  EXPECT_NEAR(clip->Length(), 0.1, 1e-3);
  Node* n = Node::Create("audio");
  auto* silent = n->AddComponent<AudioSource>();
  silent->Play();  // no clip: nothing, no error
  EXPECT_FALSE(silent->IsPlaying());
  auto* src = n->AddComponent<AudioSource>();
  src->SetClip(clip);
  src->SetVolume(0.5f);
  app.Step(2);
  src->PlayOneShot();
  src->PlayOneShot();
  src->Play();
  EXPECT_TRUE(src->IsPlaying());
  // Three frames of 0.05 s pass the clip's 0.1 s, so the source reports its end although no device
  // plays anything. With looping on, ten frames are not enough to end it.
  app.Step(3);
  EXPECT_FALSE(src->IsPlaying());  // the clip is over
  src->SetLoop(true);
  src->Play();
  app.Step(10);
  EXPECT_TRUE(src->IsPlaying());
  src->Stop();
  EXPECT_FALSE(src->IsPlaying());
  // Both one-shots and both plays count, so overlapping sounds are not merged. Volume entries are
  // left out of the list below because only the order of plays and stops matters there.
  EXPECT_EQ(AudioLog::CountPlays("Sounds/se_ok"), 4);
  std::vector<AudioEvent::Kind> kinds;
  for (auto& e : AudioLog::Events())
    if (e.clip == "Sounds/se_ok" && e.kind != AudioEvent::Kind::Volume) kinds.push_back(e.kind);
  using K = AudioEvent::Kind;
  EXPECT_EQ(kinds, (std::vector<K>{K::OneShot, K::OneShot, K::Play, K::Play, K::Stop}));
  // 2 + 3 + 10 frames of 0.05 s put the final stop at 0.75 s of game time.
  EXPECT_NEAR(AudioLog::Events().back().time, 0.75, 1e-6);
  fs::remove_all(dir);
}

TEST(Sheets, LoadFromPngAndSidecarAndRefuseBrokenOnes) {
  fs::path dir = fs::temp_directory_path() / "qf_sheet_test";
  fs::remove_all(dir);
  fs::create_directories(dir / "Sprites");
  Image img;
  img.width = 8;
  img.height = 4;
  img.pixels.assign(32, 0);
  // Marks the first pixel of each cell with its number: cells 0 and 1 start at pixels 0 and 4, and
  // cell 2 at 16, the start of the third row. The marks later prove that sprites are cut row by
  // row from the left.
  for (int i = 0; i < 3; ++i)
    img.pixels[size_t((i / 2) * 2 * 8 + (i % 2) * 4)] = 0xff000000u | uint32_t(i + 1);
  ASSERT_TRUE(SavePng(img, (dir / "Sprites/ok.png").string()));
  auto meta = [&](const char* name, const char* json) {
    if (std::string(name) != "ok")
      fs::copy_file(dir / "Sprites/ok.png", dir / "Sprites" / (std::string(name) + ".png"),
                    fs::copy_options::skip_existing);
    std::ofstream(dir / "Sprites" / (std::string(name) + ".json")) << json;
  };
  meta("ok", R"({"cell_width":4,"cell_height":2,"count":3,"columns":2,"pivot_y":0})");
  meta("notjson", "{cell_width:4");
  // The 8 by 4 picture has room for two columns and two rows of these cells, so a count of 5
  // cannot be met. The broken sheets share the good picture, which leaves the sidecar as the only
  // reason to refuse them.
  meta("toomany", R"({"cell_width":4,"cell_height":2,"count":5,"columns":2})");
  meta("zero", R"({"cell_width":0,"cell_height":2,"count":1,"columns":1})");
  AppOptions o;
  o.assets = dir.string();
  HeadlessApp app(o);
  auto sprites = Resources::LoadAllSprites("Sprites/ok");
  ASSERT_EQ(sprites.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sprites[size_t(i)]->Width(), 4);
    EXPECT_EQ(sprites[size_t(i)]->PixelAt(0, 0), 0xff000000u | uint32_t(i + 1))
        << i;  // sheet order
  }
  // The sidecar gives only pivot_y, so the horizontal pivot falls back to the middle.
  EXPECT_EQ(sprites[0]->Pivot(), (Vec2{0.5f, 0}));
  EXPECT_EQ(Resources::LoadAllSprites("Sprites/ok"), sprites);  // cached, same pointers
  for (const char* broken :
       {"Sprites/notjson", "Sprites/toomany", "Sprites/zero", "Sprites/missing"})
    EXPECT_TRUE(Resources::LoadAllSprites(broken).empty()) << broken;
  Resources::ClearCache();
  fs::remove_all(dir);
}

TEST(InputAndEvents, SecondFingerIgnoredWithoutMultiTouchAndEventsCarryTime) {
  HeadlessApp app;
  Input::SetMultiTouch(false);
  Input::InjectPointerDown({10, 10}, 1);
  Input::InjectPointerDown({50, 50}, 2);
  app.Step(1);
  EXPECT_EQ(Input::Touches().size(), 1u);
  Input::InjectPointerUp({10, 10}, 1);
  // The second finger was never taken in, so its release must pass without effect.
  Input::InjectPointerUp({50, 50}, 2);
  app.Step(2);
  EXPECT_TRUE(Input::Touches().empty());
  Input::InjectKey("Escape", true);
  app.Step(1);
  EXPECT_TRUE(Input::BackKeyHeld());
  EXPECT_TRUE(Input::CommandPressed(InputCommand::Back));
  Input::InjectKey("Escape", false);
  app.Step(1);
  EXPECT_FALSE(Input::BackKeyHeld());
  Input::SetMultiTouch(true);

  std::vector<std::string> lines;
  Events::SetSink([&](const std::string& l) { lines.push_back(l); });
  Events::Emit({{"event", "hop"}, {"floor", 2}});
  // The sink writes to a local vector, so it is removed before that vector goes out of scope.
  Events::SetSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  auto j = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(j["event"], "hop");
  // The event was sent without a time, and Emit added \"t\". Five frames have run by then (1 + 2 +
  // 1 + 1), at the default sixtieth of a second each.
  EXPECT_NEAR(j["t"].get<double>(), 5.0 / 60.0, 1e-6);

  // a tap that goes down and up between two frames is held for the frame that sees it
  Input::InjectKey("Escape", true);
  Input::InjectKey("Escape", false);
  app.Step(1);
  EXPECT_TRUE(Input::BackKeyHeld());
  app.Step(1);
  EXPECT_FALSE(Input::BackKeyHeld());
}

}  // namespace
}  // namespace qf
