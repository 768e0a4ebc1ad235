// The fifteen sounds as the game loads them: 16-bit PCM at 44100 Hz, a length that fits the use,
// peaks under -1 dBFS with similar loudness, and music loops that wrap round without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "AssetPaths.h"
#include "common/AssetError.h"
#include "common/TextLines.h"
#include "synth/Synth.h"
#include "synth/SynthSource.h"
#include "synth/WavFile.h"

namespace qf {
namespace {

// Checks the game's sounds from both ends: the WAV files as they lie in the assets, and the
// synthesizer that renders the same sounds from their text sources. One table of clips drives the
// first tests, with its loop flag choosing between the check of the wrap and the check of silent
// ends. The SynthJob tests then render each source in slices and compare the result with the WAV
// and with a render made in one go. The remaining tests feed small sources, numbers and broken
// files to the parsers and expect either exact values or an AssetError.
struct SoundCase {
  const char* name;
  double minSeconds, maxSeconds;
  bool loop;
};

// The name finds both the WAV and the .snd source, so a new row needs both files.
constexpr SoundCase SOUNDS[] = {
    {"se_ok", 0.05, 0.6, false},          {"se_ng", 0.05, 0.8, false},
    {"se_cancel", 0.05, 0.6, false},      {"se_step", 0.03, 0.3, false},
    {"se_slash", 0.05, 0.6, false},       {"se_damage", 0.1, 1.0, false},
    {"se_guard", 0.05, 0.6, false},       {"se_death", 0.3, 2.0, false},
    {"se_get_coin", 0.1, 1.0, false},     {"se_throw_block", 0.1, 1.0, false},
    {"se_buy", 0.2, 1.5, false},          {"bgm_title", 8, 60, true},
    {"bgm_battle", 8, 60, true},          {"jingle_game_over", 1.0, 6.0, false},
    {"jingle_new_item", 1.0, 5.0, false},
};

// Full scale, 1.0, is 0 dB and 0.5 is about -6 dB. The floor keeps silence at -180 dB, since the
// logarithm of 0 is minus infinity.
double Db(double v) { return 20 * std::log10(std::max(v, 1e-9)); }

TEST(Sounds, EveryClipLoadsFitsItsUseAndIsNotClipped) {
  for (const auto& c : SOUNDS) {
    SCOPED_TRACE(c.name);
    WavData w;
    ASSERT_NO_THROW(w = WavFile::Read(test::AssetDir() + "/Sounds/" + c.name + ".wav"));
    EXPECT_EQ(w.sampleRate, 44100);
    EXPECT_EQ(w.bitsPerSample, 16);
    EXPECT_EQ(w.channels, 1);
    double seconds = static_cast<double>(w.samples.size()) / 44100.0;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    int peak = 0;
    double sum = 0;
    for (int16_t s : w.samples) {
      // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
      peak = std::max(peak, std::abs(static_cast<int>(s)));
      // Summed as double: a square can reach about a thousand million, and a clip can hold
      // millions of samples.
      sum += static_cast<double>(s) * s;
    }
    // The max avoids dividing by zero on an empty clip. The range allowed below, -20 to -12 dB, is
    // an RMS of about 0.1 to 0.25 of full scale.
    double rms = std::sqrt(sum / std::max<size_t>(1, w.samples.size())) / 32768.0;
    // -1 dB is about 0.891 of full scale, so the largest peak that passes is 29204.
    EXPECT_LT(Db(peak / 32768.0), -1.0) << "peak too hot";
    // similar loudness: every clip within a few dB of the others' -16 dBFS RMS
    EXPECT_NEAR(Db(rms), -16.0, 4.0);
  }
}

TEST(Sounds, MusicLoopsWrapWithoutAClick) {
  for (const auto& c : SOUNDS) {
    if (!c.loop) continue;
    SCOPED_TRACE(c.name);
    WavData w = WavFile::Read(test::AssetDir() + "/Sounds/" + c.name + ".wav");
    // Also makes sure that front and back exist.
    ASSERT_GT(w.samples.size(), 1000u);
    // the step from the last sample back to the first must look like any other step of the music
    int largestStep = 0;
    for (size_t i = 1; i < w.samples.size(); ++i)
      largestStep = std::max(largestStep, std::abs(w.samples[i] - w.samples[i - 1]));
    int wrapStep = std::abs(w.samples.front() - w.samples.back());
    // The wrap may be at most about half the largest step: with a largest step of 401 the limit is
    // 201, so 200 passes. The 1 added lets a wrap of 0 pass when the steps are tiny.
    EXPECT_LT(wrapStep, largestStep / 2 + 1)
        << "wrap step " << wrapStep << ", largest step " << largestStep;
  }
}

TEST(Sounds, EffectsStartAndEndInSilence) {
  for (const auto& c : SOUNDS) {
    // Loops are skipped because they may start and end in the middle of a sound; the wrap test
    // covers their ends.
    if (c.loop) continue;
    SCOPED_TRACE(c.name);
    WavData w = WavFile::Read(test::AssetDir() + "/Sounds/" + c.name + ".wav");
    ASSERT_FALSE(w.samples.empty());
    // 600 is under 2% of full scale, about -35 dB.
    EXPECT_LT(std::abs(static_cast<int>(w.samples.front())), 600);
    EXPECT_LT(std::abs(static_cast<int>(w.samples.back())), 600);
  }
}

// The browser build plays the sources in the page a slice per frame: whatever the slices, the
// samples must be the ones qf-synth wrote into the desktop's WAV files.
TEST(SynthJob, SlicedRenderPlaysTheToolsWavSampleForSample) {
  // The largest possible budget, a middling one and a small one; the result must not depend on
  // which is used.
  const size_t budgets[] = {SIZE_MAX, 65536, 1009};
  for (const auto& c : SOUNDS) {
    SCOPED_TRACE(c.name);
    WavData w = WavFile::Read(test::AssetDir() + "/Sounds/" + c.name + ".wav");
    SynthSong song =
        SynthSource::ParseFile(test::SourceDir() + "/assets/sounds/" + c.name + ".snd");
    std::vector<float> whole = Synth::Render(song);
    for (size_t budget : budgets) {
      SCOPED_TRACE(budget);
      // Each budget gets a fresh job, so no progress carries over from the one before.
      SynthJob job(song);
      EXPECT_EQ(job.Length(), w.samples.size()) << "the length is known before rendering";
      // Before the first step there is nothing to take.
      EXPECT_TRUE(job.Take().empty());
      // Counts the calls that left work over, not the one that finishes: a job done on its fourth
      // call gives 3.
      int steps = 0;
      while (!job.Step(budget)) ++steps;
      // Proves that the small budget really splits the work; otherwise the comparison would say
      // nothing about slices.
      if (budget < 2000) {
        EXPECT_GT(steps, 2);
      }
      std::vector<float> pcm = job.Take();
      ASSERT_EQ(pcm.size(), w.samples.size());
      // One count compares 16-bit values with the WAV, the other compares floats with the single
      // render, which shows differences that rounding to 16 bits would hide. Counting gives one
      // failure per clip and budget instead of one per sample.
      size_t differ = 0, floatsDiffer = 0;
      for (size_t i = 0; i < pcm.size(); ++i) {
        differ += Synth::ToPcm16(pcm[i]) != w.samples[i];
        floatsDiffer += pcm[i] != whole[i];
      }
      EXPECT_EQ(differ, 0u);
      EXPECT_EQ(floatsDiffer, 0u);
    }
  }
}

TEST(SynthJob, ASilentOrEndlessSourceIsAnError) {
  // too long: refused before anything is rendered
  EXPECT_THROW(SynthJob(SynthSource::Parse("t.snd", "unit 10\nvoice a square\nC5:4000\n")),
               AssetError);
  // silent: found out once the notes are played
  SynthJob quiet(SynthSource::Parse("t.snd", "unit 0.1\nvoice a square\nC5:1@0\n"));
  // The constructor accepts this source, so the error has to come from a Step. If none threw, the
  // loop would end and the expectation would fail.
  EXPECT_THROW(
      {
        while (!quiet.Step(512)) {
        }
      },
      AssetError);
}

TEST(SynthSource, NumbersArePlainDecimals) {
  const std::pair<const char*, double> good[] = {{"1", 1},  {"-0.5", -0.5}, {".5", 0.5},
                                                 {"2.", 2}, {"1e3", 1000},  {"1E-2", 0.01}};
  for (const auto& [text, value] : good) {
    SCOPED_TRACE(text);
    auto v = TextLines::ToDouble(text);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, value);
  }
  // The C library's strtod would accept several of these, such as "+1", " 1", "0x10", "inf" and
  // "nan". "1e999" is too large for a double.
  for (const char* bad :
       {"", "+1", " 1", "1 ", "0x10", "inf", "nan", "1e", "-", ".", "1e999", "1..2", "1e+"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(TextLines::ToDouble(bad).has_value());
  }
}

TEST(SynthSource, LoopFoldsItsTailSoTheLengthIsExact) {
  SynthSong song = SynthSource::Parse("t.snd",
                                      "unit 0.1\nloop\nlength 0.4\n"
                                      "voice a square release=0.2\nC5:2 E5:2\n");
  auto pcm = Synth::Render(song);
  // Four units of 0.1 s are 0.4 s, or 17640 samples at 44100 Hz. The 0.2 s release of the last
  // note must not lengthen that.
  EXPECT_EQ(pcm.size(), 17640u);
  auto l = Synth::Measure(pcm);
  EXPECT_LE(l.peakDb, -1.49);
  // a mistyped length is refused before anything is rendered
  SynthSong huge = SynthSource::Parse("t.snd", "unit 10\nvoice a square\nC5:4000\n");
  EXPECT_THROW(Synth::Render(huge), AssetError);
}

// The last case has no line number, because a voice without notes is a fault of the source as a
// whole.
TEST(SynthSource, MalformedSourcesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* where;
    const char* says;
  };
  const Case cases[] = {
      {"C5:1\n", "bad.snd:1", "before any 'voice'"},
      {"voice a sine\n", "bad.snd:1", "unknown wave"},
      {"voice a square\nH5:1\n", "bad.snd:2", "not a note"},
      {"voice a square\nC5\n", "bad.snd:2", "needs a length"},
      {"voice a square\nC5:x\n", "bad.snd:2", "not a number"},
      {"voice a square vol=3\n", "bad.snd:1", "outside"},
      {"voice a square colour=red\n", "bad.snd:1", "unknown voice setting"},
      {"voice a square\n[ C5:1\n", "bad.snd:2", "closing"},
      {"voice a square\nC5:1@2\n", "bad.snd:2", "velocity"},
      {"bpm\nvoice a square\nC5:1\n", "bad.snd:1", "needs a number"},
      {"voice a square\nvoice a triangle\n", "bad.snd:2", "defined twice"},
      {"voice a square\n", "bad.snd", "no notes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      SynthSource::Parse("bad.snd", c.text);
      // Reached only when Parse accepted the text. An exception of another type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const AssetError& e) {
      std::string msg = e.what();
      // rfind from position 0 matches only at the start, so the message must begin with the file
      // name.
      EXPECT_EQ(msg.rfind(c.where, 0), 0u) << msg;
      EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    }
  }
}

TEST(SynthSource, ABrokenWavIsAnErrorNotACrash) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes inside the text; a plain C string would end at the first
  // one.
  const std::string junk[] = {
      ""s, "RIFF"s,
      "RIFF\x10\0\0\0WAVEfmt \xff\xff\xff\x7f"s,  // chunk past the end
      "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x08\0"s,  // 8-bit,
                                                                                              // no
                                                                                              // data
  };
  std::string path = ::testing::TempDir() + "junk.wav";
  for (const auto& j : junk) {
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(j.data(), 1, j.size(), f);
      // Closing writes out the buffered bytes, so the read below sees the whole file.
      std::fclose(f);
    }
    EXPECT_THROW(WavFile::Read(path), AssetError);
  }
  std::remove(path.c_str());
  // With the file gone, a missing WAV must raise the same error as a broken one.
  EXPECT_THROW(WavFile::Read(path), AssetError);
}

}  // namespace
}  // namespace qf
