// Every scene of the game is wired: each one, built headless and run for two seconds, starts
// every component with no wiring failure. A component that is not wired says so, once, by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/core/Wiring.h"
#include "ui/OptionBoard.h"

namespace qf::test {
namespace {

class Probe : public Component {
 public:
  Node* IMG_CURTAIN = nullptr;
  Node* TXT_LABEL = nullptr;
  Node* BTN_HINT = nullptr;  // optional by design: the probe works without it
  std::vector<Node*> LIST_ROW;
  bool listMayBeEmpty = false;
  int starts = 0, updates = 0;

  void CheckWiring(WiringCheck& w) const override {
    w.need(IMG_CURTAIN, "IMG_CURTAIN").need(TXT_LABEL, "TXT_LABEL").optional(BTN_HINT, "BTN_HINT");
    if (listMayBeEmpty) {
      w.needEach(LIST_ROW, "LIST_ROW");
    } else {
      w.needList(LIST_ROW, "LIST_ROW");
    }
  }
  void Start() override { ++starts; }
  void Update(float) override { ++updates; }
};

class WiringTest : public FlowTest {
 protected:
  void SetUp() override {
    StartApp("wiring");
    previous = Wiring::SetFailureHandler([this](const std::string& m) { failures.push_back(m); });
  }
  void TearDown() override { Wiring::SetFailureHandler(std::move(previous)); }

  static void CheckUnstarted(Node& node) {
    for (const auto& c : node.Components())
      if (!c->Started()) Wiring::Check(*c);
    for (const auto& child : node.Children()) CheckUnstarted(*child);
  }

  std::vector<std::string> failures;

  Wiring::Handler previous;
};

TEST_F(WiringTest, EveryRegisteredSceneRunsWithEveryComponentWired) {
  const std::vector<std::string> names = Scenes::Names();
  for (const char* scene : {"PreTitleScene", "TutorialScene", "MainScene"})
    ASSERT_NE(std::find(names.begin(), names.end(), scene), names.end()) << scene;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    failures.clear();
    app->LoadScene(name);
    app->Step(120);
    // Boards and templates that stay hidden have not started yet: their wiring is checked too.
    CheckUnstarted(Scenes::Root());
    CheckUnstarted(Scenes::PersistentRoot());
    EXPECT_EQ(failures, std::vector<std::string>{}) << "in " << name;
  }
}

TEST_F(WiringTest, AMisWiredComponentNamesItselfItsFieldsAndTheScene) {
  struct Case {
    const char* what;
    const char* missing;  // what the message says, empty: wired
    bool curtain, label;
    std::vector<bool> rows;  // one element per row: wired or null
    bool listMayBeEmpty;
  };
  const std::vector<Case> cases = {
      {"all wired", "", true, true, {true, true}, false},
      {"optional field left empty", "", true, true, {true}, false},
      {"one field", "IMG_CURTAIN is", false, true, {true}, false},
      {"two fields", "IMG_CURTAIN, TXT_LABEL are", false, false, {true}, false},
      {"empty list", "LIST_ROW is", true, true, {}, false},
      {"empty list allowed", "", true, true, {}, true},
      {"null element", "LIST_ROW[1] is", true, true, {true, false, true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Probe* probe = nullptr;
    Scenes::Register("WiringProbe", [&](Node& root) {
      Node* n = root.CreateChild("probe");
      probe = n->AddComponent<Probe>();
      if (c.curtain) probe->IMG_CURTAIN = root.CreateChild("curtain");
      if (c.label) probe->TXT_LABEL = root.CreateChild("label");
      for (bool wired : c.rows) probe->LIST_ROW.push_back(wired ? n : nullptr);
      probe->listMayBeEmpty = c.listMayBeEmpty;
    });
    failures.clear();
    app->LoadScene("WiringProbe");
    app->Step(3);
    ASSERT_NE(probe, nullptr);
    if (*c.missing == 0) {
      EXPECT_EQ(failures, std::vector<std::string>{});
      EXPECT_EQ(probe->starts, 1);
      EXPECT_EQ(probe->updates, 4);
    } else {
      // Reported once, and the component never runs.
      const std::string message =
          std::string("Probe: ") + c.missing + " not wired (WiringProbe builder)";
      EXPECT_EQ(failures, std::vector<std::string>{message});
      EXPECT_EQ(probe->starts, 0);
      EXPECT_EQ(probe->updates, 0);
      EXPECT_FALSE(probe->Enabled());
    }
  }
}

TEST_F(WiringTest, AGameBoardLeftUnwiredIsNamedWithItsScene) {
  app->LoadScene("MainScene");
  OptionBoard* board = Scenes::Root().GetComponentInChildren<OptionBoard>(true);
  ASSERT_NE(board, nullptr);
  ASSERT_FALSE(board->Started());  // hidden until it is opened
  board->TXT_VERSION = nullptr;
  EXPECT_FALSE(Wiring::Check(*board));
  EXPECT_EQ(failures,
            std::vector<std::string>{"OptionBoard: TXT_VERSION is not wired (MainScene builder)"});
  EXPECT_FALSE(board->Enabled());
}

TEST_F(WiringTest, ReleaseBuildsLogOnceAndStopTheComponent) {
  Scenes::Register("WiringProbe", [](Node&) {});
  app->LoadScene("WiringProbe");
  Probe* probe = Scenes::Root().CreateChild("probe")->AddComponent<Probe>();
  probe->TXT_LABEL = probe->GetNode();
  probe->LIST_ROW = {probe->GetNode()};

  const std::string message = "Probe: IMG_CURTAIN is not wired (WiringProbe builder)";
  EXPECT_FALSE(Wiring::Check(*probe, Wiring::Mode::Log));
  EXPECT_FALSE(probe->Enabled());
  // Checked again (the engine's first frame), it stays stopped and says nothing more.
  EXPECT_FALSE(Wiring::Check(*probe, Wiring::Mode::Log));
  probe->SetEnabled(true);
  EXPECT_FALSE(probe->Enabled());
  app->Step(5);
  EXPECT_EQ(probe->starts, 0);
  EXPECT_EQ(probe->updates, 0);
  EXPECT_EQ(std::count(Log::Lines().begin(), Log::Lines().end(), message), 1);
  EXPECT_EQ(failures, std::vector<std::string>{});  // the log line alone, no assertion
}

}  // namespace
}  // namespace qf::test
