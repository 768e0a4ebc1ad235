#include "run/RunRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "core/GameConst.h"
#include "tower/ArmorId.h"
#include "tower/WeaponId.h"

// The bytes of a run record, in order (numbers little-endian; "varint" is an unsigned LEB128 of
// at most five bytes, without needless trailing groups):
//
//   "QFRR"                      magic
//   u16 format version, u16 rules version
//   u64 seed
//   varint magma guards, varint weapon skin, varint armour skin
//   f32 clock now, f32 clock max, f32 clock interval timer    (the bits of the floats)
//   u8 flags (bit 0: the layout found the title opening; no other bit)
//   f32 demo time left
//   varint frame count, varint command count
//   the coded body, to the last byte: every frame time as its difference from the one before
//   (the first from 0), then every command as the frames since the one before and its kind.
//
// The body is one stream of binary decisions through an adaptive range coder (the classic
// carry-propagating kind with 11-bit probabilities). Frame times of a real run repeat themselves
// (a fixed step, or a display's rhythm a clock rounds to a grid), so a difference costs a small
// part of a bit once its pattern is learnt: a three-minute run of varying browser frames takes a
// few hundred bytes where one byte a frame would take ten thousand.

namespace qf {

namespace {

constexpr uint8_t MAGIC[4] = {'Q', 'F', 'R', 'R'};
// The title's demo hops every 0.8 s: the time left to its next hop is never more.
constexpr float MAX_DEMO_TIME_LEFT = 0.8f;
// A decision costs the coder at least this many bits (its most likely probability is 2017/2048):
// so many frames or commands at most can come out of one byte of body.
constexpr uint64_t MAX_SYMBOLS_PER_BYTE = 512;

// --- the plain part ---

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) { Le(v, 2); }
  void U32(uint32_t v) { Le(v, 4); }
  void U64(uint64_t v) { Le(v, 8); }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  void Varint(uint32_t v) {
    while (v >= 0x80) {
      out_.push_back(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<uint8_t>(v));
  }

 private:
  void Le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t>& out_;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t Left() const { return bytes_.size() - at_; }
  size_t At() const { return at_; }
  bool U8(uint8_t& v) {
    if (Left() < 1) return false;
    v = bytes_[at_++];
    return true;
  }
  bool U16(uint16_t& v) {
    uint64_t w;
    if (!Le(w, 2)) return false;
    v = static_cast<uint16_t>(w);
    return true;
  }
  bool U32(uint32_t& v) {
    uint64_t w;
    if (!Le(w, 4)) return false;
    v = static_cast<uint32_t>(w);
    return true;
  }
  bool U64(uint64_t& v) { return Le(v, 8); }
  bool F32(float& v) {
    uint32_t w;
    if (!U32(w)) return false;
    std::memcpy(&v, &w, sizeof v);
    return true;
  }
  // False for a number that runs past the bytes, past 32 bits, or with a needless last group.
  bool Varint(uint32_t& v) {
    uint64_t value = 0;
    for (int i = 0; i < 5; ++i) {
      uint8_t b;
      if (!U8(b)) return false;
      value |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) {
        if (i > 0 && b == 0) return false;
        if (value > UINT32_MAX) return false;
        v = static_cast<uint32_t>(value);
        return true;
      }
    }
    return false;
  }
  std::span<const uint8_t> Rest() const { return bytes_.subspan(at_); }

 private:
  bool Le(uint64_t& v, int n) {
    if (Left() < static_cast<size_t>(n)) return false;
    v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes_[at_++]) << (8 * i);
    return true;
  }
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

// --- the coded body ---

constexpr int PROB_BITS = 11;
constexpr uint16_t PROB_ONE = 1 << PROB_BITS;
constexpr int MOVE_BITS = 5;
constexpr uint32_t TOP = 1u << 24;

// The chance that the next decision is 0, learnt as the decisions come.
struct Prob {
  uint16_t p = PROB_ONE / 2;
};

class RangeEncoder {
 public:
  explicit RangeEncoder(std::vector<uint8_t>& out) : out_(out) {}
  void Bit(Prob& prob, int bit) {
    const uint32_t bound = (range_ >> PROB_BITS) * prob.p;
    if (bit == 0) {
      range_ = bound;
      prob.p = static_cast<uint16_t>(prob.p + ((PROB_ONE - prob.p) >> MOVE_BITS));
    } else {
      low_ += bound;
      range_ -= bound;
      prob.p = static_cast<uint16_t>(prob.p - (prob.p >> MOVE_BITS));
    }
    while (range_ < TOP) {
      range_ <<= 8;
      ShiftLow();
    }
  }
  void Finish() {
    for (int i = 0; i < 5; ++i) ShiftLow();
  }

 private:
  void ShiftLow() {
    if (static_cast<uint32_t>(low_) < 0xFF000000u || (low_ >> 32) != 0) {
      const uint8_t carry = static_cast<uint8_t>(low_ >> 32);
      uint8_t temp = cache_;
      do {
        out_.push_back(static_cast<uint8_t>(temp + carry));
        temp = 0xFF;
      } while (--cacheSize_ != 0);
      cache_ = static_cast<uint8_t>(low_ >> 24);
    }
    ++cacheSize_;
    low_ = (low_ & 0x00FFFFFFu) << 8;
  }
  std::vector<uint8_t>& out_;
  uint64_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFFu;
  uint8_t cache_ = 0;
  uint64_t cacheSize_ = 1;
};

// Reads what RangeEncoder wrote. Past the last byte it reads zeros and remembers that it did, so
// a short body is an error and never a read outside the bytes.
class RangeDecoder {
 public:
  explicit RangeDecoder(std::span<const uint8_t> bytes) : bytes_(bytes) {
    ok_ = !bytes_.empty() && bytes_[0] == 0;  // the encoder's first byte is always 0
    at_ = 1;
    for (int i = 0; i < 4; ++i) code_ = (code_ << 8) | Next();
  }
  int Bit(Prob& prob) {
    const uint32_t bound = (range_ >> PROB_BITS) * prob.p;
    int bit;
    if (code_ < bound) {
      range_ = bound;
      prob.p = static_cast<uint16_t>(prob.p + ((PROB_ONE - prob.p) >> MOVE_BITS));
      bit = 0;
    } else {
      code_ -= bound;
      range_ -= bound;
      prob.p = static_cast<uint16_t>(prob.p - (prob.p >> MOVE_BITS));
      bit = 1;
    }
    while (range_ < TOP) {
      range_ <<= 8;
      code_ = (code_ << 8) | Next();
    }
    return bit;
  }
  bool Overrun() const { return !ok_; }
  // Every byte read, none invented, and the coder's state where the encoder's finish left it.
  bool Finished() const { return ok_ && at_ == bytes_.size() && code_ == 0; }

 private:
  uint32_t Next() {
    if (at_ >= bytes_.size()) {
      ok_ = false;
      return 0;
    }
    return bytes_[at_++];
  }
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  uint32_t range_ = 0xFFFFFFFFu;
  uint32_t code_ = 0;
  bool ok_ = true;
};

// A whole number from 1 to 2^32 - 1 as its length in bits (one decision per extra bit, each with
// its own chance) and then the bits below the top one, the first three through a tree of chances
// for that length and the rest each with a chance of its own place.
struct NumberModel {
  static constexpr int MAX_LENGTH = 32;
  static constexpr int TREE_BITS = 3;
  Prob longer[MAX_LENGTH];
  Prob tree[MAX_LENGTH + 1][1 << TREE_BITS];
  Prob low[MAX_LENGTH + 1][MAX_LENGTH];

  void Encode(RangeEncoder& rc, uint32_t v) {
    int n = 1;  // the length of v in bits, 1..32
    while (n < MAX_LENGTH && (v >> n) != 0) ++n;
    for (int k = 1; k < MAX_LENGTH; ++k) {
      const bool more = n > k;
      rc.Bit(longer[k], more ? 1 : 0);
      if (!more) break;
    }
    int node = 1;
    for (int pos = n - 2; pos >= 0; --pos) {
      const int bit = static_cast<int>((v >> pos) & 1);
      const int fromTop = n - 2 - pos;
      if (fromTop < TREE_BITS) {
        rc.Bit(tree[n][node], bit);
        node = node * 2 + bit;
      } else {
        rc.Bit(low[n][pos], bit);
      }
    }
  }
  uint32_t Decode(RangeDecoder& rc) {
    int n = 1;
    while (n < MAX_LENGTH && rc.Bit(longer[n])) ++n;
    uint32_t v = 1;
    int node = 1;
    for (int pos = n - 2; pos >= 0; --pos) {
      const int fromTop = n - 2 - pos;
      int bit;
      if (fromTop < TREE_BITS) {
        bit = rc.Bit(tree[n][node]);
        node = node * 2 + bit;
      } else {
        bit = rc.Bit(low[n][pos]);
      }
      v = (v << 1) | static_cast<uint32_t>(bit);
    }
    return v;
  }
};

// What the coder has learnt of the record so far. A frame time's difference is told by the kinds
// (none, up or down) of the two differences before it: a display's rhythm rounded to a clock's
// grid goes up and down in a pattern that this context sees coming.
struct BodyModel {
  static constexpr int KINDS = 3;
  Prob zero[KINDS * KINDS];
  Prob down[KINDS * KINDS];
  NumberModel size[KINDS * KINDS];

  NumberModel gap;                  // frames between one command and the next, plus one
  Prob hop[RUN_COMMAND_NUM + 1];    // told by the command before (or none yet)
  Prob right[RUN_COMMAND_NUM + 1];  // a move: right rather than left
};

int Kind(int64_t d) { return d == 0 ? 0 : (d > 0 ? 1 : 2); }

// The context of the next difference, from the one before and the difference just coded.
int NextContext(int ctx, int64_t d) {
  return (ctx % BodyModel::KINDS) * BodyModel::KINDS + Kind(d);
}

void EncodeBody(const RunRecord& record, std::vector<uint8_t>& out) {
  auto model = std::make_unique<BodyModel>();
  RangeEncoder rc(out);
  int64_t last = 0;
  int ctx = 0;
  for (const uint32_t micros : record.frameMicros) {
    const int64_t d = static_cast<int64_t>(micros) - last;
    last = micros;
    rc.Bit(model->zero[ctx], d == 0 ? 0 : 1);
    if (d != 0) {
      rc.Bit(model->down[ctx], d < 0 ? 1 : 0);
      model->size[ctx].Encode(rc, static_cast<uint32_t>(d < 0 ? -d : d));
    }
    ctx = NextContext(ctx, d);
  }
  uint32_t frame = 0;
  int before = RUN_COMMAND_NUM;  // none yet
  for (const RunRecord::Command& c : record.commands) {
    // Frames out of order wrap round here; the reader refuses what they come back as.
    model->gap.Encode(rc, c.frame - frame + 1 == 0 ? UINT32_MAX : c.frame - frame + 1);
    frame = c.frame;
    // (a value that is no command is written as a left move)
    const int kind = c.command == RunCommand::HOP     ? static_cast<int>(RunCommand::HOP)
                     : c.command == RunCommand::RIGHT ? static_cast<int>(RunCommand::RIGHT)
                                                      : static_cast<int>(RunCommand::LEFT);
    rc.Bit(model->hop[before], kind == static_cast<int>(RunCommand::HOP) ? 0 : 1);
    if (kind != static_cast<int>(RunCommand::HOP))
      rc.Bit(model->right[before], kind == static_cast<int>(RunCommand::RIGHT) ? 1 : 0);
    before = kind;
  }
  rc.Finish();
}

bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

bool InRange(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

}  // namespace

std::vector<uint8_t> RunRecord::Encode() const {
  std::vector<uint8_t> out;
  out.reserve(64 + frameMicros.size() / 8 + commands.size());
  ByteWriter w(out);
  for (const uint8_t b : MAGIC) w.U8(b);
  w.U16(FORMAT_VERSION);
  w.U16(rulesVersion);
  w.U64(setup.seed);
  w.Varint(static_cast<uint32_t>(setup.magmaGuardNum));
  w.Varint(static_cast<uint32_t>(setup.weaponSkin));
  w.Varint(static_cast<uint32_t>(setup.armorSkin));
  w.F32(setup.clock.mNow);
  w.F32(setup.clock.mMax);
  w.F32(setup.clock.mIntervalTimer);
  w.U8(setup.titleOpening ? 1 : 0);
  w.F32(setup.demoTimeLeft);
  w.Varint(static_cast<uint32_t>(std::min<size_t>(frameMicros.size(), UINT32_MAX)));
  w.Varint(static_cast<uint32_t>(std::min<size_t>(commands.size(), UINT32_MAX)));
  EncodeBody(*this, out);
  return out;
}

bool RunRecord::Decode(std::span<const uint8_t> bytes, RunRecord& out, std::string& error) {
  ByteReader r(bytes);
  uint8_t magic[4];
  for (uint8_t& b : magic)
    if (!r.U8(b)) return Fail(error, "not a run record: too short");
  if (std::memcmp(magic, MAGIC, sizeof magic) != 0)
    return Fail(error, "not a run record: no QFRR at its start");
  uint16_t format = 0;
  RunRecord rec;
  if (!r.U16(format) || !r.U16(rec.rulesVersion))
    return Fail(error, "the record ends inside its header");
  if (format != FORMAT_VERSION)
    return Fail(error, "a run record of format " + std::to_string(format) + ", this game reads " +
                           std::to_string(FORMAT_VERSION));

  uint32_t guards = 0, weapon = 0, armor = 0;
  uint8_t flags = 0;
  RunSetup& s = rec.setup;
  if (!r.U64(s.seed) || !r.Varint(guards) || !r.Varint(weapon) || !r.Varint(armor) ||
      !r.F32(s.clock.mNow) || !r.F32(s.clock.mMax) || !r.F32(s.clock.mIntervalTimer) ||
      !r.U8(flags) || !r.F32(s.demoTimeLeft))
    return Fail(error, "the record ends inside its set-up, or a number there is malformed");
  if (guards > static_cast<uint32_t>(GameConst::MAX_MAGMA_GUARD_NUM))
    return Fail(error, "magma guards " + std::to_string(guards) + " out of range");
  if (weapon >= static_cast<uint32_t>(WeaponId::ID::NUM))
    return Fail(error, "weapon skin " + std::to_string(weapon) + " out of range");
  if (armor >= static_cast<uint32_t>(ArmorId::ID::NUM))
    return Fail(error, "armour skin " + std::to_string(armor) + " out of range");
  s.magmaGuardNum = static_cast<int>(guards);
  s.weaponSkin = static_cast<WeaponId::ID>(weapon);
  s.armorSkin = static_cast<ArmorId::ID>(armor);
  if (!InRange(s.clock.mMax, ActionClock::MIN_ACTION_TIME, ActionClock::MAX_ACTION_TIME) ||
      !InRange(s.clock.mNow, 0, s.clock.mMax) ||
      !InRange(s.clock.mIntervalTimer, 0, std::numeric_limits<float>::max()))
    return Fail(error, "the action clock's times are out of range");
  if (flags > 1) return Fail(error, "unknown set-up flags");
  s.titleOpening = flags == 1;
  if (!InRange(s.demoTimeLeft, 0, MAX_DEMO_TIME_LEFT))
    return Fail(error, "the demo's time left is out of range");

  uint32_t frameNum = 0, commandNum = 0;
  if (!r.Varint(frameNum) || !r.Varint(commandNum))
    return Fail(error, "the record ends before its counts, or a count is malformed");
  if (frameNum > MAX_FRAMES)
    return Fail(error, std::to_string(frameNum) + " frames, more than a run can last (" +
                           std::to_string(MAX_FRAMES) + ")");
  if (commandNum > MAX_COMMANDS)
    return Fail(error, std::to_string(commandNum) + " commands, more than a run can hold (" +
                           std::to_string(MAX_COMMANDS) + ")");
  if (static_cast<uint64_t>(frameNum) + commandNum > MAX_SYMBOLS_PER_BYTE * r.Left())
    return Fail(error, "the record is too short for its counts");

  // The counts are bounded now: the lists may take their room.
  rec.frameMicros.reserve(frameNum);
  rec.commands.reserve(commandNum);
  auto model = std::make_unique<BodyModel>();
  RangeDecoder rc(r.Rest());
  int64_t last = 0;
  int ctx = 0;
  for (uint32_t i = 0; i < frameNum; ++i) {
    int64_t d = 0;
    if (rc.Bit(model->zero[ctx])) {
      const bool down = rc.Bit(model->down[ctx]) != 0;
      const int64_t size = model->size[ctx].Decode(rc);
      d = down ? -size : size;
    }
    if (rc.Overrun()) return Fail(error, "the record ends inside its frames");
    const int64_t micros = last + d;
    if (micros < 0 || micros > MAX_FRAME_MICROS)
      return Fail(error, "frame " + std::to_string(i) + " steps " + std::to_string(micros) +
                             " microseconds, outside 0 to " + std::to_string(MAX_FRAME_MICROS));
    rec.frameMicros.push_back(static_cast<uint32_t>(micros));
    last = micros;
    ctx = NextContext(ctx, d);
  }
  uint64_t frame = 0;
  int before = RUN_COMMAND_NUM;
  for (uint32_t i = 0; i < commandNum; ++i) {
    frame += model->gap.Decode(rc) - 1;
    int kind = static_cast<int>(RunCommand::HOP);
    if (rc.Bit(model->hop[before]))
      kind = rc.Bit(model->right[before]) ? static_cast<int>(RunCommand::RIGHT)
                                          : static_cast<int>(RunCommand::LEFT);
    if (rc.Overrun()) return Fail(error, "the record ends inside its commands");
    if (frame > frameNum)
      return Fail(error, "command " + std::to_string(i) + " comes after the run's last frame");
    rec.commands.push_back({static_cast<uint32_t>(frame), static_cast<RunCommand>(kind)});
    before = kind;
  }
  if (!rc.Finished()) return Fail(error, "the record's body is broken or has bytes after its end");
  out = std::move(rec);
  error.clear();
  return true;
}

}  // namespace qf
