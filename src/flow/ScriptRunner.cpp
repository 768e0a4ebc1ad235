#include "flow/ScriptRunner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "flow/DesktopKeyInput.h"
#include "flow/InputPanel.h"
#include "flow/InputPanelManager.h"
#include "flow/ReplayBoard.h"
#include "flow/TutorialSceneManager.h"
#include "flow/WorldManager.h"
#include "platform/core/App.h"
#include "platform/core/Events.h"
#include "platform/core/Input.h"
#include "platform/core/Node.h"
#include "platform/core/Routine.h"
#include "platform/core/Scenes.h"
#include "platform/core/System.h"
#include "platform/core/Time.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AudioLog.h"
#include "platform/services/Files.h"
#include "platform/services/RewardedVideo.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiRect.h"
#include "run/RunRecord.h"
#include "tower/Floor.h"
#include "tower/FloorManager.h"
#include "tower/MonsterId.h"
#include "tower/UnitMonster.h"

namespace qf {

namespace {

struct RunnerState {
  bool active = false;
  std::vector<ScriptCommand> commands;
  size_t next = 0;
  double endTime = 0;  // one second after the last command
  std::string scene;
  size_t audioSeen = 0;
  WorldManager* world = nullptr;
  ReplayBoard* replay = nullptr;
  bool backKeyDown = false;
};

RunnerState& State() {
  static RunnerState s;
  return s;
}

const char* const kActions[] = {"area1",  "area2", "area3",      "hop",     "left",
                                "right",  "front", "back",       "backkey", "pause",
                                "resume", "click", "screenshot", "ad",      "type"};

bool IsKnownAction(const std::string& a) {
  return std::find(std::begin(kActions), std::end(kActions), a) != std::end(kActions);
}

// "Sounds/se_step" -> "SE_STEP"
std::string SoundName(const std::string& clip) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  std::string base = clip.substr(clip.find_last_of('/') + 1);
  // toupper is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char.
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return base;
}

// Searches the current scene's tree only, so null means that this scene has no such component.
template <class T>
T* FindInScene() {
  return Scenes::Root().GetComponentInChildren<T>();
}

// A shown button with this node name, depth first.
UiButton* FindButton(const Node& n, const std::string& name) {
  // A hidden node hides its whole subtree, so the search does not go below it.
  if (!n.ActiveSelf()) return nullptr;
  // A matching name without a button does not end the search; the children are still tried.
  if (n.Name() == name)
    if (auto* b = n.GetComponent<UiButton>()) return b;
  for (auto& ch : n.Children())
    if (auto* b = FindButton(*ch, name)) return b;
  return nullptr;
}

// The first shown text input field, depth first.
UiInputField* FindShownField(const Node& n) {
  if (!n.ActiveSelf()) return nullptr;
  if (auto* f = n.GetComponent<UiInputField>()) return f;
  for (auto& ch : n.Children())
    if (auto* f = FindShownField(*ch)) return f;
  return nullptr;
}

// Empty when a tap at the button's centre would reach it; else why not.
std::string WhyUntouchable(const UiButton& b) {
  if (!b.Interactable()) return "it is disabled";
  const Node& node = *b.GetNode();
  const UiRect* rect = node.GetComponent<UiRect>();
  if (!rect) return "it has no rectangle";
  Vec2 corners[4];
  rect->WorldCorners(corners);
  const float w =
      std::max(std::abs(corners[2].x - corners[0].x), std::abs(corners[3].x - corners[1].x));
  const float h =
      std::max(std::abs(corners[1].y - corners[0].y), std::abs(corners[2].y - corners[3].y));
  if (!(w >= 1 && h >= 1)) return "it has no size";
  const Vec2 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
  Node* hit = UiRaycast(centre);
  if (!hit) return "nothing there takes a tap";
  if (hit != &node && !hit->IsChildOf(&node)) return "it is under " + hit->Name();
  return {};
}

// Both ends of the range are included, and floor numbers without a floor give no line.
void EmitFloors(WorldManager& world, int first, int last) {
  if (!world.FLOOR_MANAGER) return;
  for (int f = first; f <= last; ++f) {
    Floor* floor = world.FLOOR_MANAGER->GetFloor(f);
    if (!floor) continue;
    nlohmann::json monsters = nlohmann::json::array();
    // An empty slot is written as the name of MonsterId::ZERO, so the array keeps the slot
    // positions of LIST_MONSTER.
    for (UnitMonster* m : floor->LIST_MONSTER)
      monsters.push_back(MonsterId::GetIdName(m ? m->GetMonsterId() : MonsterId::ZERO));
    Events::Emit({{"event", "floor"}, {"floor", f}, {"monsters", monsters}});
  }
}

void ReportSounds();

// A run played back to its end reports its outcome with the names of the result's line, and the
// hash of the rules' state after its last frame.
void ObserveReplay(ReplayBoard& replay) {
  replay.onReplayEnded = [](const RunOutcome& o, uint64_t hash) {
    ReportSounds();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    Events::Emit({{"event", "replay"},
                  {"mPlayTime", o.playTime},
                  {"mCoin", o.coin},
                  {"mScore", o.score},
                  {"mMaxFloorNum", o.maxFloorNum},
                  {"mMaxStepNum", o.maxStepNum},
                  {"mAttackerMnsId", MonsterId::GetIdName(o.attacker)},
                  {"mLastMoveDir", o.lastMoveDir},
                  {"hash", hex}});
  };
}

void ReportScene() {
  RunnerState& s = State();
  if (Scenes::Current() != s.scene) {
    s.scene = Scenes::Current();
    s.world = nullptr;
    s.replay = nullptr;
    Events::Emit({{"event", "scene"}, {"name", s.scene}});
    // Sounds of a frame are reported at its end, after drawing, with that frame's time.
    Routines::Start(nullptr, [] {
      ReportSounds();
      return true;
    });
  }
  if (!s.world) {
    if (auto* world = FindInScene<WorldManager>()) {
      s.world = world;
      ScriptRunner::Observe(*world);
    }
  }
  if (!s.replay) {
    if (auto* replay = Scenes::Root().GetComponentInChildren<ReplayBoard>(true)) {
      s.replay = replay;
      ObserveReplay(*replay);
    }
  }
}

void ReportSounds() {
  RunnerState& s = State();
  const auto& events = AudioLog::Events();
  if (s.audioSeen > events.size()) s.audioSeen = 0;  // the log was cleared
  // The cursor also moves past entries that are skipped, so calling this several times in a frame
  // repeats nothing. With audioSeen 3 and 5 entries it looks at entries 3 and 4 and stops at 5; a
  // second call finds nothing new.
  for (; s.audioSeen < events.size(); ++s.audioSeen) {
    const AudioEvent& e = events[s.audioSeen];
    if (e.kind != AudioEvent::Kind::Play && e.kind != AudioEvent::Kind::OneShot) continue;
    if (e.clip.empty()) continue;
    Events::Emit({{"event", "sound"}, {"id", SoundName(e.clip)}});
  }
}

// True means that a panel was active to take the touch, not that the touch led to a move.
bool PressArea(int area) {
  auto* manager = FindInScene<InputPanelManager>();
  InputPanel* p = manager ? manager->GetActivePanel() : nullptr;
  if (!p) return false;
  if (area == 1) p->TouchPanel1();
  if (area == 2) p->TouchPanel2();
  if (area == 3) p->TouchPanel3();
  return true;
}

}  // namespace

bool ScriptRunner::ReadScript(const std::string& path, std::string* text, std::string* why) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    *why = "it is a folder";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = std::strerror(errno);
    return false;
  }
  // Read one byte past the limit to tell a script that fits from one that does not, so that an
  // endless file (a device, a pipe) costs no more than that.
  text->assign(MAX_SCRIPT_BYTES + 1, '\0');
  in.read(text->data(), static_cast<std::streamsize>(text->size()));
  if (in.bad()) {
    *why = "read error";
    return false;
  }
  text->resize(static_cast<size_t>(in.gcount()));
  if (text->size() > MAX_SCRIPT_BYTES) {
    *why = "larger than 1 MiB";
    return false;
  }
  return true;
}

// Stops at the first malformed line. An empty script, or one of comments only, is valid and gives
// an empty list rather than nullopt.
std::optional<std::vector<ScriptCommand>> ScriptRunner::Parse(std::istream& in,
                                                              std::string* error) {
  std::vector<ScriptCommand> out;
  std::string text;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why + " (\"" + text + "\")";
    return std::nullopt;
  };
  while (std::getline(in, text)) {
    ++lineNo;
    // getline leaves the \r of a \r\n ending in place, and a blank line would then count as text
    // and fail as a bad time.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;

    std::istringstream words(text);
    std::string timeWord, action, name, extra;
    // Words that are absent leave their strings empty, which is how the checks below notice them.
    // Names cannot contain spaces, since a fourth word lands in extra and is refused.
    words >> timeWord >> action >> name >> extra;
    ScriptCommand c;
    c.line = lineNo;
    try {
      size_t used = 0;
      // stod accepts a number followed by other text: "1.5s" gives 1.5 with used at 3 of 4
      // characters, so the length is compared too.
      c.time = std::stod(timeWord, &used);
      if (used != timeWord.size()) return fail("the time is not a number");
    } catch (const std::exception&) {
      return fail("the time is not a number");
    }
    // The negated test also catches "nan", which stod accepts and which fails all ordered
    // comparisons; "inf" is stopped by the upper bound.
    if (!(c.time >= 0) || c.time > 1e7) return fail("the time must be a number of seconds from 0");
    if (action.empty()) return fail("an action is missing");
    if (!IsKnownAction(action)) return fail("unknown action '" + action + "'");
    const bool named =
        action == "click" || action == "screenshot" || action == "ad" || action == "type";
    if (named && name.empty()) return fail("'" + action + "' needs a name");
    if (!named && !name.empty()) return fail("'" + action + "' takes no name");
    if (!extra.empty()) return fail("too many words");
    // Apply builds the file name from this word, so separators and the dot names are refused while
    // the line number is still known.
    if (named && action == "screenshot" &&
        (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
         name == "." || name == ".."))
      return fail("a screenshot name is a plain file name");
    c.action = action;
    // Apply dereferences ParseResult without a test and relies on this check having been made.
    if (action == "ad" && name != "close" && !RewardedVideo::ParseResult(name))
      return fail("'ad' takes finished, skipped, failed or close");
    c.name = name;
    out.push_back(std::move(c));
  }
  // Commands run in time order; equal times keep the order of the file.
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
  return out;
}

void ScriptRunner::Register() {
  App::SetScriptHandler([](const std::string& path) {
    std::string text, why;
    if (!ReadScript(path, &text, &why)) {
      std::fprintf(stderr, "quilbyfardon: cannot read the script %s: %s\n", path.c_str(),
                   why.c_str());
      App::Quit(2);
      return;
    }
    std::istringstream in(text);
    std::string error;
    auto commands = Parse(in, &error);
    if (!commands) {
      std::fprintf(stderr, "quilbyfardon: malformed script %s: %s\n", path.c_str(), error.c_str());
      App::Quit(2);
      return;
    }
    Start(std::move(*commands));
  });
  App::AddFrameHook([](float) {
    RunnerState& s = State();
    if (s.active) Step();
  });
}

// Resets the command cursor and the end time only; the scene, world and audio position already
// reached are kept.
void ScriptRunner::Start(std::vector<ScriptCommand> commands) {
  RunnerState& s = State();
  s.active = true;
  s.commands = std::move(commands);
  s.next = 0;
  // The last element counts as the latest, so direct callers must pass sorted commands too. A last
  // command at 12.5 gives 13.5; an empty script runs for one second from now.
  s.endTime = (s.commands.empty() ? Time::GameTime() : s.commands.back().time) + 1.0;
  // Shares are printed too: what the share sheet got.
  ShareSheet::SetListener([](const ShareRequest& r) {
    Events::Emit({{"event", "share"},
                  {"text", r.text},
                  {"url", r.url},
                  {"image", r.imagePath},
                  {"imageFound", r.imageFound}});
  });
}

void ScriptRunner::Step() {
  RunnerState& s = State();
  if (s.backKeyDown) {
    Input::InjectBackKey(false);
    s.backKeyDown = false;
  }
  ReportScene();
  ReportSounds();
  if (!s.active) return;

  const double now = Time::GameTime();
  while (s.next < s.commands.size() && s.commands[s.next].time <= now + 1e-9) {
    const ScriptCommand& c = s.commands[s.next];
    std::string refusal;
    if (!Apply(c, &refusal))
      Events::Emit({{"event", "error"}, {"what", refusal}, {"line", c.line}});
    ++s.next;
  }
  // Without --max-seconds the run lasts one second past the last command.
  if (App::Options().maxSeconds <= 0 && s.next >= s.commands.size() && now >= s.endTime - 1e-9)
    App::Quit(0);
}

bool ScriptRunner::Apply(const ScriptCommand& c, std::string* refusal) {
  RunnerState& s = State();
  const std::string& a = c.action;
  auto refuse = [&](std::string why) {
    if (refusal) *refusal = std::move(why);
    return false;
  };
  if (a == "screenshot") {
    // A relative name lands in the screenshot folder (or the data folder without one). The
    // picture is written once the frame is drawn; a picture that could not be written is
    // reported then, and the older file of that name is kept.
    System::CaptureScreenshot(c.name + ".png", [line = c.line](bool written,
                                                               const std::string& path) {
      if (!written)
        Events::Emit({{"event", "error"},
                      {"what", "screenshot " + path + " could not be written"},
                      {"line", line}});
    });
    return true;
  }
  if (a == "pause" || a == "resume") {
    App::SetPaused(a == "pause");
    return true;
  }
  if (a == "backkey") {
    Input::InjectBackKey(true);
    s.backKeyDown = true;  // released before the next frame
    return true;
  }
  if (a == "click") {
    // The scene's buttons first, then those over it (adverts, the share sheet).
    UiButton* b = FindButton(Scenes::Root(), c.name);
    if (!b) b = FindButton(Scenes::PersistentRoot(), c.name);
    if (!b) return refuse("no button " + c.name + " on " + Scenes::Current());
    // A tap reaches only a button the player can see and touch.
    if (std::string why = WhyUntouchable(*b); !why.empty())
      return refuse("button " + c.name + " on " + Scenes::Current() + " cannot be pressed: " + why);
    b->Click();
    return true;
  }
  if (a == "ad") {
    // The player's answer to the advert on screen: close the interstitial, or end the rewarded
    // video (kept for the next one when none shows).
    if (c.name == "close") {
      if (AdNetwork::CloseInterstitial()) return true;
      return refuse("no full-screen advert to close");
    }
    RewardedVideo::Answer(*RewardedVideo::ParseResult(c.name));
    return true;
  }
  if (a == "type") {
    // Into the shown text field, as typed on the keyboard.
    if (UiInputField* field = FindShownField(Scenes::Root())) {
      field->Focus();
      Input::InjectText(c.name);
      return true;
    }
    return refuse("no text field on " + Scenes::Current());
  }

  // The tutorial has its own left, right and hop buttons.
  if (auto* tutorial = FindInScene<TutorialSceneManager>()) {
    if (a == "left") tutorial->BtnLeft();
    else if (a == "right") tutorial->BtnRight();
    else if (a == "hop") tutorial->BtnTop();
    else return refuse(a + " is not a move of " + Scenes::Current());
    return true;
  }
  // Moves reach the tower only when the player's would: not under a board, the share sheet or
  // a full-screen advert.
  if (auto* keys = FindInScene<DesktopKeyInput>())
    if (const char* why = keys->BlockedBy()) return refuse(a + " refused: " + why);
  if (a == "area1" || a == "area2" || a == "area3") {
    if (PressArea(a.back() - '0')) return true;
    return refuse("no touch areas on " + Scenes::Current());
  }
  WorldManager* world = FindInScene<WorldManager>();
  if (!world) return refuse("no tower on " + Scenes::Current());
  if (a == "hop") world->BtnHeroHop();
  else if (a == "left") world->BtnHeroMove(true);
  else if (a == "right") world->BtnHeroMove(false);
  else if (a == "front") world->BtnHeroMoveEx(true);
  else if (a == "back") world->BtnHeroMoveEx(false);
  else return refuse(a + " is not a move of " + Scenes::Current());
  return true;
}

// --save-run FILE: each finished run's record, as the score-sending form would send it, replaces
// the one before, so the file holds the last finished run. A file that cannot be written is an
// error line; the run goes on.
void ScriptRunner::SaveRun(const WorldManager& world) {
  const std::string& path = App::Options().saveRun;
  if (path.empty()) return;
  const RunRecord* run = world.GetRunRecord();
  if (!run) {
    Events::Emit({{"event", "error"}, {"what", "--save-run: the finished run has no record"}});
    return;
  }
  if (!Files::WriteAll(path, run->Encode()))
    Events::Emit(
        {{"event", "error"},
         {"what", "--save-run: " + path + " could not be written: " + Files::LastError()}});
}

void ScriptRunner::Observe(WorldManager& world) {
  WorldManager* w = &world;
  // Sounds already played in this frame are reported first, so the lines keep their order.
  world.onStateChanged = [](WorldManager::STATE st) {
    ReportSounds();
    Events::Emit({{"event", "state"}, {"state", WorldManager::StateName(st)}});
  };
  world.onMoveAccepted = [w](const char* command) {
    ReportSounds();
    Events::Emit({{"event", "move"},
                  {"command", command},
                  {"floor", w->GetFloorNum()},
                  {"step", w->GetStepNum()}});
  };
  world.onFloorsInitialised = [w](int first, int last) { EmitFloors(*w, first, last); };
  world.onResultOpened = [w](const ResultData& r) {
    ReportSounds();
    SaveRun(*w);
    Events::Emit({{"event", "result"},
                  {"mPlayTime", r.mPlayTime},
                  {"mCoin", r.mCoin},
                  {"mScore", r.mScore},
                  {"mNewRecordFlg", r.mNewRecordFlg},
                  {"mMaxFloorNum", r.mMaxFloorNum},
                  {"mMaxStepNum", r.mMaxStepNum},
                  {"mAttackerMnsId", MonsterId::GetIdName(r.mAttackerMnsId)},
                  {"mLastMoveDir", r.mLastMoveDir}});
  };
}

}  // namespace qf
