/*
 * Drives the AudioManager singleton inside a headless app and judges it by what reaches AudioLog:
 * clip path, kind of event, volume and loop flag. The fixture builds a fresh app, service and log
 * for each test, and the tests step the app by hand, so time passes only in whole frames. Counts
 * build up within a test, so a later expectation includes the plays before it unless the log was
 * cleared in between.
 */
#include <gtest/gtest.h>

#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/services/AudioLog.h"
#include "platform/services/AudioSource.h"
#include "services/AudioManager.h"

namespace qf {
namespace {

int Plays(const std::string& clip, AudioEvent::Kind kind) {
  int n = 0;
  for (const AudioEvent& e : AudioLog::Events()) n += e.clip == clip && e.kind == kind ? 1 : 0;
  return n;
}

// Counts events of every kind, so a zero also rules out volume and stop events, not just plays.
int Events(const std::string& clip) {
  int n = 0;
  for (const AudioEvent& e : AudioLog::Events()) n += e.clip == clip ? 1 : 0;
  return n;
}

// Gives the newest match, or null when there is none. The pointer is into the log itself, so read
// it at once, before another sound is logged or the log is cleared.
const AudioEvent* Last(const std::string& clip, AudioEvent::Kind kind) {
  const AudioEvent* last = nullptr;
  for (const AudioEvent& e : AudioLog::Events())
    if (e.clip == clip && e.kind == kind) last = &e;
  return last;
}

const std::string OK = "Sounds/se_ok", NG = "Sounds/se_ng", TITLE = "Sounds/bgm_title",
                  BATTLE = "Sounds/bgm_battle", NEW_ITEM = "Sounds/jingle_new_item";

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    AppOptions o;
    o.headless = true;
    // One frame is 10 ms, which makes the 30 ms window of the effects three frames long.
    o.dt = 0.01f;
    mApp = std::make_unique<HeadlessApp>(o);
    AudioManager::ResetInstance();
    // Cleared last, so nothing logged while the app and the service were set up counts in a test.
    AudioLog::Clear();
  }
  void TearDown() override {
    // The service goes first, while the engine that holds its node still exists.
    AudioManager::ResetInstance();
    mApp.reset();
  }
  AudioManager& Audio() { return AudioManager::Instance(); }
  std::unique_ptr<HeadlessApp> mApp;
};

TEST_F(AudioTest, TheSameEffectWithinThreeHundredthsSoundsOnce) {
  struct Step {
    int framesBefore;  // 10 ms each
    SoundId::ID id;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int ok, ng;
  };
  // The window runs from the last play that sounded. In the dropped-play case the requests come at
  // 0, 20 and 40 ms: the second is dropped, and the third sounds because it is 40 ms after the
  // first, though only 20 ms after the dropped one. An effect of another kind ends the window
  // early, so OK, NG, OK in a single frame all sound.
  const Case cases[] = {
      {"twice in one frame", {{0, SoundId::SE_OK}, {0, SoundId::SE_OK}}, 1, 0},
      {"50 ms apart", {{0, SoundId::SE_OK}, {5, SoundId::SE_OK}}, 2, 0},
      {"another effect between",
       {{0, SoundId::SE_OK}, {0, SoundId::SE_NG}, {0, SoundId::SE_OK}},
       2,
       1},
      {"a dropped play does not extend the window",
       {{0, SoundId::SE_OK}, {2, SoundId::SE_OK}, {2, SoundId::SE_OK}},
       2,
       0},
      {"the empty sound never plays", {{0, SoundId::SE_ZERO}}, 0, 0},
  };
  for (const Case& c : cases) {
    // A new service remembers no effect from the case before, so the first step of a case is not
    // dropped on its account.
    AudioManager::ResetInstance();
    mApp->Step(10);
    AudioLog::Clear();
    for (const Step& s : c.steps) {
      // Zero leaves both requests in the same frame.
      if (s.framesBefore) mApp->Step(s.framesBefore);
      Audio().PlayOneShotSe(s.id);
    }
    EXPECT_EQ(Plays(OK, AudioEvent::Kind::OneShot), c.ok) << c.what;
    EXPECT_EQ(Plays(NG, AudioEvent::Kind::OneShot), c.ng) << c.what;
  }
}

TEST_F(AudioTest, SilentVolumesSkipEffectsAndJinglesButNotMusic) {
  Audio().SetSeVolume(0);
  Audio().PlayOneShotSe(SoundId::SE_OK);
  EXPECT_EQ(Events(OK), 0);  // not even loaded
  // Raising the volume is enough for the next request to load and play the clip; the skipped one
  // is not made up for.
  Audio().SetSeVolume(0.4f);
  Audio().PlayOneShotSe(SoundId::SE_OK);
  ASSERT_NE(Last(OK, AudioEvent::Kind::OneShot), nullptr);
  EXPECT_FLOAT_EQ(Last(OK, AudioEvent::Kind::OneShot)->volume, 0.4f);

  // The music volume governs jingles too. At zero a jingle leaves no event at all, while music
  // still starts and keeps its id.
  Audio().SetBgmVolume(0);
  Audio().PlayJingle(SoundId::JINGLE_NEW_ITEM);
  EXPECT_EQ(Events(NEW_ITEM), 0);
  Audio().PlayBgm(SoundId::BGM_TITLE, true);
  EXPECT_EQ(Plays(TITLE, AudioEvent::Kind::Play), 1);
  EXPECT_EQ(Audio().GetBgm(), SoundId::BGM_TITLE);
}

TEST_F(AudioTest, MusicIsNotRestartedAndSwitchesBack) {
  Audio().PlayBgm(SoundId::BGM_TITLE, true);
  Audio().PlayBgm(SoundId::BGM_TITLE, true);
  EXPECT_EQ(Plays(TITLE, AudioEvent::Kind::Play), 1);
  EXPECT_TRUE(Last(TITLE, AudioEvent::Kind::Play)->loop);
  // NUM stands for no music. Stopping clears the current id, so asking for the same title again is
  // a real start and the count goes from 1 to 2.
  Audio().StopBgm();
  EXPECT_EQ(Audio().GetBgm(), SoundId::NUM);
  Audio().PlayBgm(SoundId::BGM_TITLE, true);
  EXPECT_EQ(Plays(TITLE, AudioEvent::Kind::Play), 2);

  Audio().SwitchBgm(SoundId::BGM_BATTLE);
  EXPECT_EQ(Audio().GetBgm(), SoundId::BGM_BATTLE);
  EXPECT_EQ(Plays(BATTLE, AudioEvent::Kind::Play), 1);
  // Passing NUM to SwitchBgm goes back to the music that the last switch replaced, here the title.
  Audio().SwitchBgm(SoundId::NUM);
  EXPECT_EQ(Audio().GetBgm(), SoundId::BGM_TITLE);
  EXPECT_EQ(Plays(TITLE, AudioEvent::Kind::Play), 3);  // from its beginning
  EXPECT_GE(Plays(BATTLE, AudioEvent::Kind::Stop), 1);

  // Paused music keeps its id, so asking for it again does nothing until it is resumed.
  Audio().PauseBgm(true);
  Audio().PlayBgm(SoundId::BGM_TITLE, true);
  EXPECT_EQ(Plays(TITLE, AudioEvent::Kind::Play), 3);
  Audio().PauseBgm(false);
  // Resuming logs a new Play for the kept id, hence 4 although the request made during the pause
  // added none.
  EXPECT_EQ(Plays(TITLE, AudioEvent::Kind::Play), 4);

  // The game-over jingle goes through the music without looping; PlayBgm() brings it back looping.
  Audio().PlayBgm(SoundId::JINGLE_GAME_OVER, false);
  EXPECT_FALSE(Last("Sounds/jingle_game_over", AudioEvent::Kind::Play)->loop);
  Audio().StopBgm();
  // Without arguments it takes up the music that was stopped last, and loops it whatever the loop
  // flag was before.
  Audio().PlayBgm();
  EXPECT_TRUE(Last("Sounds/jingle_game_over", AudioEvent::Kind::Play)->loop);
}

TEST_F(AudioTest, VolumeChangesReachLoadedAndLaterSources) {
  Audio().PlayBgm(SoundId::BGM_TITLE, true);
  Audio().PlayJingle(SoundId::JINGLE_NEW_ITEM);
  // The title and the first jingle already have sources, so each gets a Volume event. The
  // game-over jingle is first used afterwards and shows the new volume in its own OneShot event.
  Audio().SetBgmVolume(0.2f);
  EXPECT_FLOAT_EQ(Last(TITLE, AudioEvent::Kind::Volume)->volume, 0.2f);
  EXPECT_FLOAT_EQ(Last(NEW_ITEM, AudioEvent::Kind::Volume)->volume, 0.2f);
  Audio().PlayJingle(SoundId::JINGLE_GAME_OVER);
  EXPECT_FLOAT_EQ(Last("Sounds/jingle_game_over", AudioEvent::Kind::OneShot)->volume, 0.2f);
  EXPECT_EQ(Audio().GetBgm(), SoundId::BGM_TITLE);  // a jingle plays over the music
}

TEST_F(AudioTest, SourcesLiveOnOneNodeThatOutlivesScenesAndEngines) {
  Scenes::Register("AudioTestA", [](Node&) {});
  Scenes::Register("AudioTestB", [](Node&) {});
  mApp->LoadScene("AudioTestA");
  Audio().PlayBgm(SoundId::BGM_TITLE, true);
  mApp->LoadScene("AudioTestB");
  // Looked up after the second scene has loaded: the node hangs under the persistent root, so
  // changing scenes leaves it and the music alone.
  Node* carrier = Scenes::PersistentRoot().Find("AudioManager");
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(Audio().GetBgm(), SoundId::BGM_TITLE);

  // Loaded ahead of time, each sound gets one source for good.
  Audio().AddSe(SoundId::SE_SLASH);
  Audio().AddSe(SoundId::SE_SLASH);
  Audio().PlayOneShotSe(SoundId::SE_SLASH);
  int slash = 0;
  // A source may have no clip, so that is checked before its path is read.
  for (AudioSource* s : carrier->GetComponents<AudioSource>())
    slash += s->Clip() && s->Clip()->Path() == "Sounds/se_slash" ? 1 : 0;
  EXPECT_EQ(slash, 1);

  // A new engine (the next test, or a restart): the service makes its node again.
  mApp.reset();
  AppOptions o;
  o.headless = true;
  mApp = std::make_unique<HeadlessApp>(o);
  AudioLog::Clear();
  Audio().PlayOneShotSe(SoundId::SE_BUY);
  EXPECT_EQ(Plays("Sounds/se_buy", AudioEvent::Kind::OneShot), 1);
  // Searched for again, because carrier pointed into the engine that has been torn down.
  EXPECT_NE(Scenes::PersistentRoot().Find("AudioManager"), nullptr);
  EXPECT_EQ(SoundId::GetResourcePath(SoundId::SE_ZERO), "");
  EXPECT_EQ(SoundId::GetResourcePath(SoundId::NUM), "");
  EXPECT_EQ(SoundId::GetResourcePath(SoundId::JINGLE_NEW_ITEM), "Sounds/jingle_new_item");
}

}  // namespace
}  // namespace qf
