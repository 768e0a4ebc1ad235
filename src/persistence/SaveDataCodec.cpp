/*
 * Turns the player's record and the ranking lists into binary object streams and back. One member
 * list per class, VisitMembers, drives both directions: Encoder appends each member to an object
 * graph that NrbfWriter serializes, and Decoder looks each one up by name in the graph NrbfReader
 * built. Decoder gathers problems during the visit, and DecodeObject moves the data out only after
 * Verdict finds none. Ranking lists then get one more check, on their row count.
 */
#include "persistence/SaveDataCodec.h"

#include <algorithm>
#include <memory>

#include "persistence/NrbfReader.h"
#include "persistence/NrbfWriter.h"

namespace qf {

namespace {

// The members of both classes in declaration order, which is also their order in a file.
template <class D, class V>
void VisitMembers(D& d, V& v) requires std::is_same_v<std::remove_const_t<D>, SystemSaveData> {
  // The quoted names are the file format, not the C++ field names beside them. Changing a quoted
  // Int or String name makes existing files unreadable, because Decoder demands each of these by
  // name. Order matters only for writing.
  v.Int("mBackendUuid1", d.mBackendUuid1);
  v.Int("mBackendUuid2", d.mBackendUuid2);
  v.Int("mPenaltyLevel", d.mPenaltyLevel);
  v.Int("mLanguage", d.mLanguage);
  v.String("mPlayerName", d.mPlayerName);
  v.Int("mTotalPlayTime", d.mTotalPlayTime);
  v.Int("mTotalPlayNum", d.mTotalPlayNum);
  v.Int("mBgmVolume", d.mBgmVolume);
  v.Int("mSeVolume", d.mSeVolume);
  v.Int("mBestScore", d.mBestScore);
  v.Int("mSentScore", d.mSentScore);
  v.Int("mInputTypeIndex", d.mInputTypeIndex);
  v.Int("mFlashTime", d.mFlashTime);
  v.Int("mFlashBrightness", d.mFlashBrightness);
  v.Int("mSkinWeaponId", d.mSkinWeaponId);
  v.Int("mSkinArmorId", d.mSkinArmorId);
  v.Int("mNewWeaponId", d.mNewWeaponId);
  v.Int("mNewArmorId", d.mNewArmorId);
  v.Int("mCoinNum", d.mCoinNum);
  v.Int("mTotalCoinNum", d.mTotalCoinNum);
  v.BoolArray("mWeaponUnlockFlgArray", d.mWeaponUnlockFlgArray);
  v.BoolArray("mArmorUnlockFlgArray", d.mArmorUnlockFlgArray);
  v.Int("mMagmaGuardNum", d.mMagmaGuardNum);
  v.Int("mAdGuardNum", d.mAdGuardNum);
}

// D is const when encoding and plain when decoding; removing the const lets one list serve both,
// and the constraint picks the list by class.
template <class D, class V>
void VisitMembers(D& d, V& v) requires std::is_same_v<std::remove_const_t<D>, RankingSaveData> {
  v.Int("mMaxRecordNum", d.mMaxRecordNum);
  v.IntArray("mUuid1Array", d.mUuid1Array);
  v.IntArray("mUuid2Array", d.mUuid2Array);
  v.IntArray("mRankArray", d.mRankArray);
  v.StringArray("mNameArray", d.mNameArray);
  v.IntArray("mScoreArray", d.mScoreArray);
  v.IntArray("mTimeArray", d.mTimeArray);
  v.IntArray("mCoinArray", d.mCoinArray);
  v.IntArray("mPlayerInfoArray", d.mPlayerInfoArray);
}

NrbfValue ArrayValue(NrbfBinaryType elementType, NrbfPrimitive primitive,
                     std::vector<NrbfValue> items) {
  auto array = std::make_shared<NrbfArray>();
  array->elementType = elementType;
  array->primitive = primitive;
  // The length must be taken before the next line moves the items away.
  array->lengths = {static_cast<int32_t>(items.size())};
  array->items = std::move(items);
  NrbfValue v;
  v.kind = NrbfValue::Kind::Array;
  v.array = std::move(array);
  return v;
}

// Collects the members in the order VisitMembers calls it, which becomes their order in the
// stream.
struct Encoder {
  NrbfObject object;

  void Add(const char* name, NrbfBinaryType type, NrbfPrimitive primitive, NrbfValue value) {
    NrbfMember m;
    m.name = name;
    m.type = type;
    m.primitive = primitive;
    m.value = std::move(value);
    object.members.push_back(std::move(m));
  }
  void Int(const char* name, const int& v) {
    Add(name, NrbfBinaryType::Primitive, NrbfPrimitive::Int32, NrbfValue::Int32(v));
  }
  void String(const char* name, const std::string& v) {
    Add(name, NrbfBinaryType::String, NrbfPrimitive::None, NrbfValue::String(v));
  }
  void BoolArray(const char* name, const std::optional<std::vector<bool>>& v) {
    // A missing array stays a null value, while an empty one becomes an array of length 0.
    // Decoding therefore gives back nullopt for the first and an empty vector for the second.
    NrbfValue value;
    if (v) {
      std::vector<NrbfValue> items;
      for (bool b : *v) items.push_back(NrbfValue::Boolean(b));
      value = ArrayValue(NrbfBinaryType::Primitive, NrbfPrimitive::Boolean, std::move(items));
    }
    // The member is declared as a Boolean array even when its value is null, so its type in the
    // file doesn't depend on the content.
    Add(name, NrbfBinaryType::PrimitiveArray, NrbfPrimitive::Boolean, std::move(value));
  }
  void IntArray(const char* name, const std::optional<std::vector<int>>& v) {
    NrbfValue value;
    if (v) {
      std::vector<NrbfValue> items;
      for (int n : *v) items.push_back(NrbfValue::Int32(n));
      value = ArrayValue(NrbfBinaryType::Primitive, NrbfPrimitive::Int32, std::move(items));
    }
    Add(name, NrbfBinaryType::PrimitiveArray, NrbfPrimitive::Int32, std::move(value));
  }
  void StringArray(const char* name, const std::optional<std::vector<std::string>>& v) {
    NrbfValue value;
    if (v) {
      std::vector<NrbfValue> items;
      for (const std::string& s : *v) items.push_back(NrbfValue::String(s));
      // The array's own type names one element (String), while the member's type below names the
      // whole array (StringArray).
      value = ArrayValue(NrbfBinaryType::String, NrbfPrimitive::None, std::move(items));
    }
    Add(name, NrbfBinaryType::StringArray, NrbfPrimitive::None, std::move(value));
  }
};

// Holds the object by reference, so the graph must outlive it. Once error is set, Get and GetArray
// return nullptr and the remaining visits change nothing, which keeps the first error. A missing
// member doesn't stop the visit, so a wrong type found later still takes precedence in Verdict.
struct Decoder {
  const NrbfObject& object;
  std::string error;
  std::string missing;                    // the first member it lacks that it must hold
  std::vector<std::string_view> visited;  // every member of the class, in order
  struct MissingArray {
    const char* name;
    NrbfBinaryType type;
    NrbfPrimitive primitive;
  };
  std::vector<MissingArray> missingArrays;

  // A number or a name the object lacks makes it unreadable: a blank in its place would pass
  // for the player's own value (no coins, no best score) and be saved over the backup.
  const NrbfValue* Get(const char* name) {
    // Recorded whether or not the object has it, so that Verdict can tell known names from stray
    // ones.
    visited.emplace_back(name);
    const NrbfMember* m = object.Find(name);
    if (!m && missing.empty()) missing = std::string("member ") + name + " is missing";
    return m && error.empty() ? &m->value : nullptr;
  }
  // Arrays may be missing (an older file, a list never filled); their repair makes them whole.
  const NrbfValue* GetArray(const char* name, NrbfBinaryType type, NrbfPrimitive primitive) {
    visited.emplace_back(name);
    const NrbfMember* m = object.Find(name);
    // Only noted here; whether the absence is acceptable can be judged once all known names have
    // been visited.
    if (!m) missingArrays.push_back({name, type, primitive});
    return m && error.empty() ? &m->value : nullptr;
  }
  // After the visit: the first error of a member's type or kind, else the first missing member.
  // A missing array beside a member we do not know of the array's own type is that array under
  // a damaged name, not an older file: reading it as missing would drop all it held.
  std::string Verdict() const {
    if (!error.empty()) return error;
    if (!missing.empty()) return missing;
    for (const MissingArray& a : missingArrays) {
      for (const NrbfMember& m : object.members) {
        // The primitive counts only for primitive arrays. If mRankArray is missing and an unknown
        // mRankArrax holds Int32, the object is refused; if the unknown member is a Boolean array,
        // it is accepted as a list without mRankArray.
        const bool sameType = m.type == a.type && (a.type != NrbfBinaryType::PrimitiveArray ||
                                                   m.primitive == a.primitive);
        if (sameType && std::find(visited.begin(), visited.end(), m.name) == visited.end())
          return std::string("member ") + a.name + " is missing, and " + m.name +
                 " of its type is no member we know";
      }
    }
    return {};
  }
  void Bad(const char* name, const char* what) {
    error = std::string("member ") + name + " is not " + what;
  }

  // A single-dimension array, or nullptr after an error.
  const NrbfArray* Array(const char* name, const NrbfValue& v, const char* what) {
    // Items are stored row by row, so a 2 by 5 array would otherwise pass as a column of ten.
    if (v.kind != NrbfValue::Kind::Array || !v.array || v.array->lengths.size() != 1) {
      Bad(name, what);
      return nullptr;
    }
    return v.array.get();
  }

  void Int(const char* name, int& out) {
    const NrbfValue* v = Get(name);
    // The width of the stored type doesn't matter, only the value: an Int64 of 70 is read as 70,
    // while 5000000000 doesn't fit and is an error.
    if (v && !v->AsInt32(out)) Bad(name, "an integer");
  }
  void String(const char* name, std::string& out) {
    const NrbfValue* v = Get(name);
    if (!v) return;
    if (v->kind == NrbfValue::Kind::String) {
      out = v->text;
    } else if (v->IsNull()) {
      out.clear();  // a name never entered reads as the empty name
    } else {
      Bad(name, "a string");
    }
  }
  void BoolArray(const char* name, std::optional<std::vector<bool>>& out) {
    const NrbfValue* v = GetArray(name, NrbfBinaryType::PrimitiveArray, NrbfPrimitive::Boolean);
    if (!v) return;
    if (v->IsNull()) {
      out.reset();
      return;
    }
    const NrbfArray* a = Array(name, *v, "an array of Boolean");
    if (!a) return;
    // Filled on the side, so a bad item halfway through leaves out without a partial array.
    std::vector<bool> flags;
    for (const NrbfValue& item : a->items) {
      // Stricter than the integer arrays: an Int32 of 1 is not taken as true.
      if (item.kind != NrbfValue::Kind::Primitive || item.primitive != NrbfPrimitive::Boolean) {
        Bad(name, "an array of Boolean");
        return;
      }
      flags.push_back(item.i != 0);
    }
    out = std::move(flags);
  }
  void IntArray(const char* name, std::optional<std::vector<int>>& out) {
    const NrbfValue* v = GetArray(name, NrbfBinaryType::PrimitiveArray, NrbfPrimitive::Int32);
    if (!v) return;
    if (v->IsNull()) {
      out.reset();
      return;
    }
    const NrbfArray* a = Array(name, *v, "an array of Int32");
    if (!a) return;
    std::vector<int> numbers;
    for (const NrbfValue& item : a->items) {
      int32_t n = 0;
      // Each item follows the same rule as a single Int, so other integer types pass when their
      // value fits.
      if (!item.AsInt32(n)) {
        Bad(name, "an array of Int32");
        return;
      }
      numbers.push_back(n);
    }
    out = std::move(numbers);
  }
  void StringArray(const char* name, std::optional<std::vector<std::string>>& out) {
    const NrbfValue* v = GetArray(name, NrbfBinaryType::StringArray, NrbfPrimitive::None);
    if (!v) return;
    if (v->IsNull()) {
      out.reset();
      return;
    }
    const NrbfArray* a = Array(name, *v, "an array of String");
    if (!a) return;
    std::vector<std::string> texts;
    for (const NrbfValue& item : a->items) {
      if (item.kind == NrbfValue::Kind::String) {
        texts.push_back(item.text);
      } else if (item.IsNull()) {
        texts.emplace_back();  // a missing name shows as an empty one
      } else {
        Bad(name, "an array of String");
        return;
      }
    }
    out = std::move(texts);
  }
};

template <class T>
NrbfObject Encode(const T& data, const char* className) {
  Encoder e;
  e.object.className = className;
  e.object.libraryName = SaveDataCodec::LIBRARY_NAME;
  VisitMembers(data, e);
  // A member of a local variable is not moved implicitly on return; without std::move the whole
  // graph would be copied.
  return std::move(e.object);
}

// Checks the class name before any member, so a ranking file can't be read as the record or the
// other way round. The library name is not compared.
template <class T>
bool DecodeObject(const NrbfValue& root, const char* className, T& out, std::string& error) {
  if (root.kind != NrbfValue::Kind::Object || !root.object) {
    error = std::string("stream root is not an object, expected a ") + className;
    return false;
  }
  if (root.object->className != className) {
    error = "stream holds a " + root.object->className + ", expected a " + className;
    return false;
  }
  // Decoding fills a fresh object, so a failed verdict leaves out untouched and an absent array
  // keeps its initial value rather than one from earlier data.
  T data{};
  Decoder d{*root.object};
  VisitMembers(data, d);
  // VisitMembers returns nothing, so this is the one place where the problems it met come to
  // light.
  if (std::string verdict = d.Verdict(); !verdict.empty()) {
    error = std::move(verdict);
    return false;
  }
  out = std::move(data);
  return true;
}

template <class T>
bool DecodeBytes(std::span<const uint8_t> bytes, T& out, std::string& error) {
  NrbfReader::Result r = NrbfReader::Read(bytes);
  if (!r.root) {
    error = r.error;
    return false;
  }
  // Goes through the public overload rather than DecodeObject, so that ranking lists also get
  // their row count checked.
  return SaveDataCodec::FromObject(*r.root, out, error);
}

// A writer error comes back as an empty vector and its text is dropped, so an empty result is the
// only sign of failure.
std::vector<uint8_t> WriteOrDie(const NrbfObject& object) {
  NrbfWriter::Result r = NrbfWriter::Write(object);
  // Our own classes only hold what the writer supports.
  return r.bytes ? std::move(*r.bytes) : std::vector<uint8_t>{};
}

}  // namespace

NrbfObject SaveDataCodec::ToObject(const SystemSaveData& data) {
  // The qualifier is needed: inside this class a plain Encode finds the member functions of that
  // name and hides the template above.
  return qf::Encode(data, SYSTEM_CLASS_NAME);
}
NrbfObject SaveDataCodec::ToObject(const RankingSaveData& data) {
  return qf::Encode(data, RANKING_CLASS_NAME);
}

bool SaveDataCodec::FromObject(const NrbfValue& root, SystemSaveData& out, std::string& error) {
  return DecodeObject(root, SYSTEM_CLASS_NAME, out, error);
}

bool SaveDataCodec::FromObject(const NrbfValue& root, RankingSaveData& out, std::string& error) {
  if (!DecodeObject(root, RANKING_CLASS_NAME, out, error)) return false;
  // The count is a separate number in the file, independent of the array lengths, and later
  // decides how many rows are allocated. 0 and 1000 pass, -1 and 1001 are refused.
  if (out.mMaxRecordNum < 0 || out.mMaxRecordNum > RankingSaveData::MAX_RECORD_NUM_LIMIT) {
    error = "ranking list claims " + std::to_string(out.mMaxRecordNum) + " rows";
    return false;
  }
  return true;
}

std::vector<uint8_t> SaveDataCodec::Encode(const SystemSaveData& data) {
  return WriteOrDie(ToObject(data));
}
std::vector<uint8_t> SaveDataCodec::Encode(const RankingSaveData& data) {
  return WriteOrDie(ToObject(data));
}

bool SaveDataCodec::Decode(std::span<const uint8_t> bytes, SystemSaveData& out,
                           std::string& error) {
  return DecodeBytes(bytes, out, error);
}

bool SaveDataCodec::Decode(std::span<const uint8_t> bytes, RankingSaveData& out,
                           std::string& error) {
  return DecodeBytes(bytes, out, error);
}

}  // namespace qf
