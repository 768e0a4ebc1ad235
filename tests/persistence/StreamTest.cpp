/*
 * Exercises the binary form of the save data in both directions. Records and ranking lists go
 * through SaveDataCodec::Encode and Decode and must come back equal, while the byte layout is
 * checked through NrbfReader, which shows the members as they lie in the stream. StreamBuilder
 * writes by hand the streams the codec would not produce: other member orders and record kinds,
 * broken lengths, ids and text. A refused stream must give no root and an error text; a readable
 * one with the wrong class or member type is refused a step later, by the codec. The tests share
 * no state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "StreamBuilder.h"
#include "persistence/NrbfReader.h"
#include "persistence/NrbfWriter.h"
#include "persistence/SaveDataCodec.h"

namespace qf {
namespace {

using test::StreamBuilder;

// A record whose values differ from one another, with a name outside ASCII and a negative number,
// so that a mixed-up member, a wrong text encoding or a lost sign shows after a round trip.
SystemSaveData FullRecord() {
  SystemSaveData d;
  d.InitSystemSaveData();
  d.mBackendUuid1 = 1987654321;
  d.mPenaltyLevel = 2;
  d.mLanguage = 2;
  d.mPlayerName = "クイルビー";
  d.mTotalPlayTime = 3600;
  d.mTotalPlayNum = 41;
  d.mBestScore = 1234;
  d.mCoinNum = 999999999;
  // The codec carries this number as it is. Bringing numbers into range belongs to the store's
  // load, which turns a negative coin total into 0, so a round trip here must still give -5.
  d.mTotalCoinNum = -5;
  d.SetWeaponUnlockFlg(WeaponId::DUCK, true);
  d.mMagmaGuardNum = 10;
  d.mAdGuardNum = 2;
  return d;
}

// Equal encodings cover whatever the encoder writes. The name and the weapon flags are also
// compared directly, because a member the encoder left out would be absent on both sides and the
// bytes would still match.
void ExpectSameRecord(const SystemSaveData& a, const SystemSaveData& b) {
  EXPECT_EQ(SaveDataCodec::Encode(a), SaveDataCodec::Encode(b));
  EXPECT_EQ(a.mPlayerName, b.mPlayerName);
  EXPECT_EQ(a.mWeaponUnlockFlgArray, b.mWeaponUnlockFlgArray);
}

TEST(SaveStream, RecordRoundTripsAndHasTheSerializerLayout) {
  const SystemSaveData d = FullRecord();
  const std::vector<uint8_t> bytes = SaveDataCodec::Encode(d);
  SystemSaveData back;
  std::string error;
  ASSERT_TRUE(SaveDataCodec::Decode(bytes, back, error)) << error;
  ExpectSameRecord(d, back);
  EXPECT_EQ(back.mCoinNum, 999999999);
  EXPECT_EQ(back.mTotalCoinNum, -5);

  // header (root 1, header -1, version 1.0), then the library record with id 2
  const std::vector<uint8_t> head = {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0,
                                     0, 0, 0, 0, 0, 0,    12,   2,    0,    0, 0};
  // Must hold before the comparison below: std::equal takes its length from head (22 bytes) and
  // would run past the end of a shorter stream.
  ASSERT_GT(bytes.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  EXPECT_EQ(bytes.back(), 11);  // message end

  // Read without the codec, which matches members by name and so would accept any order. The fixed
  // positions checked below (0, 4, 20, 23) are what notices a member moved, added or dropped.
  NrbfReader::Result r = NrbfReader::Read(bytes);
  ASSERT_TRUE(r.root);
  const NrbfObject& obj = *r.root->object;
  EXPECT_EQ(obj.className, "SystemSaveData");
  EXPECT_EQ(obj.libraryName, SaveDataCodec::LIBRARY_NAME);
  ASSERT_EQ(obj.members.size(), 24u);
  EXPECT_EQ(obj.members[0].name, "mBackendUuid1");
  EXPECT_EQ(obj.members[4].type, NrbfBinaryType::String);
  EXPECT_EQ(obj.members[20].name, "mWeaponUnlockFlgArray");
  EXPECT_EQ(obj.members[20].type, NrbfBinaryType::PrimitiveArray);
  EXPECT_EQ(obj.members[20].primitive, NrbfPrimitive::Boolean);
  // One flag for each weapon id from 0 to 36.
  EXPECT_EQ(obj.members[20].value.array->items.size(), 37u);
  EXPECT_EQ(obj.members[23].name, "mAdGuardNum");
}

TEST(SaveStream, ListRoundTripsWithRepeatedNamesAsReferences) {
  RankingSaveData list;
  list.InitRankingSaveData(30);
  RankingRecordData row;
  for (int i = 0; i < 30; ++i) {
    row.InitRankingRecordData(1000000000 + i, 7, i + 1, i % 2 ? "ふぁどん" : "twin", 900 - i, 60, 3,
                              1010108301);
    list.SetRecordData(i, row);
  }
  const std::vector<uint8_t> bytes = SaveDataCodec::Encode(list);
  RankingSaveData back;
  std::string error;
  ASSERT_TRUE(SaveDataCodec::Decode(bytes, back, error)) << error;
  EXPECT_EQ(back.mNameArray, list.mNameArray);
  EXPECT_EQ(back.mPlayerInfoArray, list.mPlayerInfoArray);
  EXPECT_EQ(back.mMaxRecordNum, 30);
  // each distinct name is written once
  const std::string twin = "twin";
  // The first and the last occurrence must be the same place. The fifteen even rows share this
  // name, so all but the first have to be references. The difference would also be 0 if the name
  // were missing altogether; the comparison of mNameArray above rules that out.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), twin.begin(), twin.end()) -
                std::find_end(bytes.begin(), bytes.end(), twin.begin(), twin.end()),
            0);

  // a list that was never filled has no arrays and reads back without them
  RankingSaveData empty;
  empty.InitRankingSaveData(10);
  // The target still holds the thirty rows of the first decode, so the missing arrays below also
  // show that decoding clears columns the stream does not have.
  ASSERT_TRUE(SaveDataCodec::Decode(SaveDataCodec::Encode(empty), back, error)) << error;
  EXPECT_FALSE(back.mUuid1Array);
  EXPECT_FALSE(back.mNameArray);
}

// A stream as another writer could make it: members in another order, a member we do not
// know, a second library, untyped class records, null runs, a general array record and a
// second object of an already described class.
TEST(SaveStream, ReaderMatchesMembersByNameAndReadsEveryRecordKind) {
  StreamBuilder s;
  s.Header().Library(2, "Somebody Else, Version=1.0.0.0");
  // A class record gives its member names first, then one type code for each, then the extra type
  // details in the same order, and only for the types that need them. StringArray and Object add
  // nothing, so the details below are for mExtra, mMaxRecordNum and mUuid1Array. The values follow
  // in member order.
  s.U8(5).I32(1).Str("RankingSaveData").I32(5);
  for (const char* n : {"mNameArray", "mExtra", "mMaxRecordNum", "mUuid1Array", "mScoreArray"})
    s.Str(n);
  s.U8(6).U8(4).U8(0).U8(7).U8(2);    // StringArray, Class, Primitive, PrimitiveArray, Object
  s.Str("Extra").I32(2).U8(8).U8(8);  // extra's class, Int32 for mMaxRecordNum, Int32 array
  s.I32(2);                           // library of RankingSaveData
  // Ids 3, 6 and 7 point forward to arrays that come after the root record, so the reader has to
  // settle them once those records are read.
  s.Ref(3);                           // mNameArray
  // mExtra: an object inline, with a nested object of the same class by class-with-id
  s.U8(3).I32(4).Str("Extra").I32(2).Str("a").Str("b").I32(2);
  s.U8(8).U8(9).I32(0).I32(0);     // a: Int64 0, as a typed primitive record
  s.U8(1).I32(5).I32(4);           // b: class with id: another Extra
  s.U8(8).U8(11).I32(0x3F800000);  // its a: Single 1.0
  s.Null();                        // its b
  // A member declared as a primitive is stored as bare bytes with no record code in front, unlike
  // the members of the untyped Extra class above.
  s.I32(5);                        // mMaxRecordNum inline
  s.Ref(6);                        // mUuid1Array
  s.Ref(7);                        // mScoreArray
  // the name array: a string, three nulls in a run, a reference to the first string, one null
  s.U8(17).I32(3).I32(6).String(8, "ゆうしゃ").U8(13).U8(3).Ref(8).Null();
  // mUuid1Array as a general array record: single, rank 1, Int32 primitive
  s.U8(7).I32(6).U8(0).I32(1).I32(5).U8(0).U8(8);
  for (int v : {11, 12, 13, 14, 15}) s.I32(v);
  s.U8(15).I32(7).I32(2).U8(8).I32(500).I32(400);  // mScoreArray: only two entries
  s.End();

  NrbfReader::Result r = NrbfReader::Read(s.bytes);
  ASSERT_TRUE(r.root) << r.error;
  RankingSaveData list;
  std::string error;
  ASSERT_TRUE(SaveDataCodec::FromObject(*r.root, list, error)) << error;
  EXPECT_EQ(list.mMaxRecordNum, 5);
  // Nulls become empty names, and the column keeps its own six entries although the row count is
  // 5.
  EXPECT_EQ(*list.mNameArray, (std::vector<std::string>{"ゆうしゃ", "", "", "", "ゆうしゃ", ""}));
  EXPECT_EQ(*list.mUuid1Array, (std::vector<int>{11, 12, 13, 14, 15}));
  // A column the stream does not mention stays unset and is no error, just as the unknown mExtra
  // is passed over.
  EXPECT_FALSE(list.mRankArray);

  const NrbfObject& extra = *r.root->object->Find("mExtra")->value.object;
  EXPECT_EQ(extra.className, "Extra");
  EXPECT_EQ(extra.Find("a")->value.primitive, NrbfPrimitive::Int64);
  const NrbfObject& inner = *extra.Find("b")->value.object;
  EXPECT_EQ(inner.className, "Extra");
  EXPECT_DOUBLE_EQ(inner.Find("a")->value.d, 1.0);
  EXPECT_TRUE(inner.Find("b")->value.IsNull());

  // Row operations reach every row although the score column is short.
  RankingRecordData row;
  list.GetRecordData(4, row);
  EXPECT_EQ(row.mUuid1, 15);
  // The score array ends at index 1, so row 4 reads as 0 instead of reaching past it.
  EXPECT_EQ(row.mScore, 0);
  list.GetRecordData(1, row);
  EXPECT_EQ(row.mScore, 400);
}

TEST(SaveStream, WriterUsesNullRunsInStringArrays) {
  // An empty list supplies the class name and the member descriptions; only the value of the name
  // column is replaced.
  NrbfObject obj = SaveDataCodec::ToObject(RankingSaveData{});
  auto names = std::make_shared<NrbfArray>();
  names->elementType = NrbfBinaryType::String;
  names->items = {NrbfValue::String("x"), {}, {}, {}, NrbfValue::String("x"), {}};
  // One length per dimension; it has to agree with the six items.
  names->lengths = {6};
  for (NrbfMember& m : obj.members) {
    if (m.name == "mNameArray") {
      m.value.kind = NrbfValue::Kind::Array;
      m.value.array = names;
    }
  }
  NrbfWriter::Result w = NrbfWriter::Write(obj);
  ASSERT_TRUE(w.bytes) << w.error;
  // The two "x" items are separate values with equal text, so the reference shows that the writer
  // shares strings by content.
  const std::vector<uint8_t> run = {13, 3, 9};  // three nulls, then a reference to "x"
  EXPECT_NE(std::search(w.bytes->begin(), w.bytes->end(), run.begin(), run.end()), w.bytes->end());
  RankingSaveData back;
  std::string error;
  ASSERT_TRUE(SaveDataCodec::Decode(*w.bytes, back, error)) << error;
  EXPECT_EQ(*back.mNameArray, (std::vector<std::string>{"x", "", "", "", "x", ""}));
}

TEST(SaveStream, EveryTruncationIsAnErrorNeverACrash) {
  const std::vector<uint8_t> full = SaveDataCodec::Encode(FullRecord());
  // The longest cut, one byte short, loses only the message end, and that too must be refused.
  for (size_t n = 0; n < full.size(); ++n) {
    const std::span<const uint8_t> part(full.data(), n);
    NrbfReader::Result r = NrbfReader::Read(part);
    EXPECT_FALSE(r.root) << n;
    EXPECT_FALSE(r.error.empty()) << n;
  }
}

TEST(SaveStream, BrokenStreamsGiveClearErrors) {
  struct Case {
    const char* what;
    StreamBuilder stream;
    const char* error;
  };
  auto header = [] {
    StreamBuilder s;
    s.Header();
    return s;
  };
  std::vector<Case> cases;
  cases.push_back({"no header", StreamBuilder().U8(12), "no header"});
  cases.push_back(
      {"version 2", StreamBuilder().U8(0).I32(1).I32(-1).I32(2).I32(0).End(), "version"});
  cases.push_back({"missing root", header().End(), "missing object"});
  cases.push_back({"unknown record", header().U8(99), "unknown record"});
  // The length bytes carry seven bits each, lowest first: FF FF 7F is 2097151, with nothing behind
  // it.
  cases.push_back({"string longer than the stream",
                   header().U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0x7F), "ends inside"});
  // Five groups of seven bits make 35, more than a 32-bit length can hold.
  cases.push_back({"bad 7-bit length",
                   header().U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x7F), "length"});
  cases.push_back({"duplicate id", header().String(1, "a").String(1, "b").End(), "twice"});
  cases.push_back({"huge primitive array", header().U8(15).I32(1).I32(0x7FFFFFFF).U8(8),
                   "longer than the stream"});
  // A null run fills many entries with a few bytes, so the bytes left say little about a string
  // array's length; the count itself has to be limited.
  cases.push_back({"huge string array", header().U8(17).I32(1).I32(0x7FFFFFFF), "too many"});
  cases.push_back(
      {"null run past the end", header().U8(17).I32(1).I32(3).U8(14).I32(4), "past the end"});
  cases.push_back({"null run as a member", header().U8(14).I32(4), "outside an array"});
  cases.push_back({"array holding itself", header().U8(16).I32(1).I32(1).Ref(1).End(), "itself"});
  cases.push_back(
      {"unknown library", header().U8(5).I32(1).Str("X").I32(0).I32(7), "unknown library"});
  cases.push_back({"unknown class id", header().U8(1).I32(1).I32(42), "unknown class"});
  cases.push_back(
      {"negative member count", header().U8(2).I32(1).Str("X").I32(-1), "member count"});
  cases.push_back({"bad primitive type", header().U8(15).I32(1).I32(1).U8(18), "primitive type"});
  cases.push_back({"bad rank", header().U8(7).I32(1).U8(0).I32(0), "rank"});
  StreamBuilder deep = header();
  // Each array lies inline as the only element of the one before. The stream also stops short, but
  // the depth has to be reported first.
  for (int i = 0; i < 200; ++i) deep.U8(16).I32(i + 1).I32(1);
  cases.push_back({"nested too deeply", deep, "deeply"});
  StreamBuilder chain = header();
  // Here the arrays lie side by side, so the nesting appears only when the references are
  // followed.
  for (int i = 0; i < 200; ++i) chain.U8(16).I32(i + 1).I32(1).Ref(i + 2);
  chain.End();
  cases.push_back({"references nested too deeply", chain, "deeply"});
  // one small array referred to many times by many arrays: a tree too large to walk
  StreamBuilder wide = header();
  wide.U8(16).I32(1).I32(4000);
  // Some 8000 references of five bytes each, about 40 KB, unfold to 4000 x 4000 = 16 million
  // visits of the third array. The tree is only a few levels deep, so a depth limit would not stop
  // it.
  for (int i = 0; i < 4000; ++i) wide.Ref(2);
  wide.U8(16).I32(2).I32(4000);
  for (int i = 0; i < 4000; ++i) wide.Ref(3);
  wide.U8(17).I32(3).I32(1).String(4, "x").End();
  cases.push_back({"shared too often", wide, "too many"});

  for (const Case& c : cases) {
    NrbfReader::Result r = NrbfReader::Read(c.stream.bytes);
    EXPECT_FALSE(r.root) << c.what;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
  }
}

TEST(SaveStream, WrongClassesAndMemberTypesAreRefused) {
  std::string error;
  SystemSaveData d;
  RankingSaveData list;
  list.InitRankingSaveData(10);
  EXPECT_FALSE(SaveDataCodec::Decode(SaveDataCodec::Encode(list), d, error));
  EXPECT_NE(error.find("RankingSaveData"), std::string::npos) << error;

  StreamBuilder s;  // mBestScore as a string
  s.Header()
      .Library(2, "x")
      .U8(5)
      .I32(1)
      .Str("SystemSaveData")
      .I32(1)
      .Str("mBestScore")
      .U8(1)
      .I32(2);
  s.String(3, "lots").End();
  // The stream itself is well formed; the refusal comes from matching its members to the record,
  // and the message has to name the one at fault.
  EXPECT_FALSE(SaveDataCodec::Decode(s.bytes, d, error));
  EXPECT_NE(error.find("mBestScore"), std::string::npos) << error;

  RankingSaveData huge;
  huge.mMaxRecordNum = 2000000000;  // would make every row operation allocate without bound
  EXPECT_FALSE(SaveDataCodec::Decode(SaveDataCodec::Encode(huge), list, error));
}

TEST(SaveStream, InvalidUtf8BecomesReplacementCharacters) {
  StreamBuilder s;
  s.Header()
      .Library(2, "x")
      .U8(5)
      .I32(1)
      .Str("SystemSaveData")
      .I32(1)
      .Str("mPlayerName")
      .U8(1)
      .I32(2);
  // FF can begin no character, and C3 needs a continuation byte, which 'b' is not. Each gives one
  // replacement character, and the 'b' must not be swallowed with C3.
  s.U8(6).I32(3).U8(4).U8('a').U8(0xFF).U8(0xC3).U8('b').End();
  NrbfReader::Result r = NrbfReader::Read(s.bytes);
  ASSERT_TRUE(r.root) << r.error;
  const NrbfMember* name = r.root->object->Find("mPlayerName");
  ASSERT_NE(name, nullptr);
  // The literal is split because a hex escape takes every hex digit that follows, and 'b' is one.
  EXPECT_EQ(name->value.text,
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b");
}

// Found by the fuzzer: a broken character in a Char array must stay one character, or the
// array written back no longer lines up.
TEST(SaveStream, BrokenCharactersStayOneCharacterThroughAWriteAndRead) {
  StreamBuilder s;
  s.Header().Library(2, "x").U8(5).I32(1).Str("Thing").I32(1).Str("mChars").U8(7).U8(3).I32(2);
  // The count of 5 is in characters, not bytes; they take seven bytes here: 'a', a D7 without its
  // second byte, a zero character, the three bytes of ク, and a lone continuation byte.
  s.Ref(3)
      .U8(15)
      .I32(3)
      .I32(5)
      .U8(3)
      .U8('a')
      .U8(0xD7)
      .U8(0)
      .U8(0xE3)
      .U8(0x82)
      .U8(0xAF)
      .U8(0xBF)
      .End();
  NrbfReader::Result r = NrbfReader::Read(s.bytes);
  ASSERT_TRUE(r.root) << r.error;
  const auto& chars = r.root->object->Find("mChars")->value.array->items;
  ASSERT_EQ(chars.size(), 5u);
  const char* expected[] = {"a", "\xEF\xBF\xBD", "", "ク", "\xEF\xBF\xBD"};
  // A C string cannot show the zero character, so entry 2 of the table is a placeholder and is
  // compared with a one-character string instead.
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(chars[i].text, i == 2 ? std::string(1, '\0') : expected[i]) << i;

  // Each replacement character is written as three bytes, so the text grows from 7 to 11 bytes
  // while the count must stay 5.
  NrbfWriter::Result w = NrbfWriter::Write(*r.root->object);
  ASSERT_TRUE(w.bytes) << w.error;
  NrbfReader::Result back = NrbfReader::Read(*w.bytes);
  ASSERT_TRUE(back.root) << back.error;
  EXPECT_EQ(back.root->object->Find("mChars")->value.array->items.size(), 5u);
}

}  // namespace
}  // namespace qf
