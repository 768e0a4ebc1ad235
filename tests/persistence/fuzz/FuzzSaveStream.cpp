/*
 * Takes any bytes as a save stream, and builds the seed streams from which such inputs can be
 * mutated. An input the reader refuses stops there; otherwise the same root goes to JSON, to both
 * save classes in turn and to the writer. Whatever a class accepts must pass RoundTrip before its
 * operations are run on it. A refusal is a normal result as long as it comes with an error text.
 */
#include "FuzzSaveStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "../StreamBuilder.h"
#include "SaveJson.h"
#include "persistence/NrbfReader.h"
#include "persistence/NrbfWriter.h"
#include "persistence/SaveDataCodec.h"

namespace qf::test {

namespace {

// abort ends the process in any build, unlike assert, so a fuzzer sees a broken rule as a crash on
// that input.
[[noreturn]] void Broken(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "fuzz: %s %s\n", what, detail.c_str());
  std::abort();
}

template <class T>
void RoundTrip(const T& data) {
  const std::vector<uint8_t> bytes = SaveDataCodec::Encode(data);
  T again{};
  std::string error;
  if (!SaveDataCodec::Decode(bytes, again, error)) Broken("our own file does not read back");
  // Bytes are compared and not members, so the check needs no list of fields. It relies on Encode
  // giving the same bytes for the same data.
  if (SaveDataCodec::Encode(again) != bytes) Broken("our own file reads back different");
  // and through the save tool's JSON
  NrbfReader::Result r = NrbfReader::Read(bytes);
  SaveJson::Result j = SaveJson::Encode(SaveJson::ToJson(*r.root));
  if (!j.bytes || *j.bytes != bytes) Broken("the tool's JSON does not give the same file");
}

}  // namespace

int FuzzSaveStream(const uint8_t* data, size_t size) {
  NrbfReader::Result r = NrbfReader::Read({data, size});
  if (!r.root) {
    if (r.error.empty()) Broken("failure without an error text");
    return 0;
  }
  (void)SaveJson::ToJson(*r.root).dump(2);

  std::string error;
  SystemSaveData record;
  if (SaveDataCodec::FromObject(*r.root, record, error)) {
    // This comes first, because the calls after it change the record.
    RoundTrip(record);
    record.IsShowAdPlayNum();
    record.CalcRestPlayNumForAd();
    record.AddCoin(123);
    record.AddTotalPlayNum();
    record.CalcHasWeaponNum();
    record.SetArmorUnlockFlg(ArmorId::ID(36), true);
    record.IsUnlockWeapon(record.GetSkinWeaponId());
  } else if (error.empty()) {
    Broken("refused record without an error text");
  }
  RankingSaveData list;
  // The text left from a refused record has to go, or a list refused without a reason would pass
  // unnoticed.
  error.clear();
  if (SaveDataCodec::FromObject(*r.root, list, error)) {
    RoundTrip(list);
    RankingRecordData row;
    // A decoded list may claim far more rows than it has data for, so the cap of 64 bounds the
    // time spent on one input.
    const int rows = std::min(list.mMaxRecordNum, 64);
    for (int i = 0; i < rows; ++i) list.GetRecordData(i, row);
    list.SetRecordData(rows - 1, row);
    list.ResetRecordData(0);
    row.GetWeaponId();
    row.GetMonsterId();
  } else if (error.empty()) {
    Broken("refused list without an error text");
  }
  // The root may be something other than an object, and the writer takes only objects.
  if (r.root->object) {
    NrbfWriter::Result w = NrbfWriter::Write(*r.root->object);
    if (w.bytes) {
      NrbfReader::Result back = NrbfReader::Read(*w.bytes);
      if (!back.root) Broken("the writer made a stream the reader refuses:", back.error);
    } else if (w.error.empty()) {
      Broken("writer failure without an error text");
    }
  }
  return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<std::vector<uint8_t>> seeds;
  SystemSaveData record;
  record.InitSystemSaveData();
  record.mPlayerName = "クイルビー";
  seeds.push_back(SaveDataCodec::Encode(record));
  // With the array gone, the second seed has a null where the first has flags.
  record.mWeaponUnlockFlgArray.reset();
  seeds.push_back(SaveDataCodec::Encode(record));
  RankingSaveData list;
  list.InitRankingSaveData(10);
  seeds.push_back(SaveDataCodec::Encode(list));
  RankingRecordData row;
  row.InitRankingRecordData(1, 2, 3, "twin", 4, 5, 6, 1010108301);
  list.SetRecordData(0, row);
  // Rows 0 and 2 share a name and row 1 is never set, so the seed has a repeated string with an
  // unset row between.
  list.SetRecordData(2, row);
  seeds.push_back(SaveDataCodec::Encode(list));

  // the record kinds our writer never makes
  StreamBuilder s;
  s.Header().Library(2, "lib").U8(5).I32(1).Str("RankingSaveData").I32(4);
  for (const char* n : {"mNameArray", "mMaxRecordNum", "mUuid1Array", "x"}) s.Str(n);
  s.U8(6).U8(0).U8(7).U8(2).U8(8).U8(8).I32(2);
  s.Ref(3).I32(3).Ref(4);
  // Object 5 describes class X with members a and b. Its b is object 6, which gives only the id of
  // object 5 in place of a description.
  s.U8(3)
      .I32(5)
      .Str("X")
      .I32(2)
      .Str("a")
      .Str("b")
      .I32(2)
      .U8(8)
      .U8(6)
      .I32(0)
      .I32(0)
      .U8(1)
      .I32(6)
      .I32(5);
  s.U8(8).U8(3).U8('z').Null();
  // One string and a run of two nulls fill the three entries.
  s.U8(17).I32(3).I32(3).String(7, "x").U8(13).U8(2);
  s.U8(7).I32(4).U8(0).I32(1).I32(3).U8(0).U8(8).I32(1).I32(2).I32(3);
  // No member refers to array 8. Its two entries are a typed value stored as the text "5" and a
  // null run of length one.
  s.U8(16).I32(8).I32(2).U8(8).U8(18).U8(1).U8('5').U8(14).I32(1);
  s.End();
  seeds.push_back(s.bytes);
  return seeds;
}

}  // namespace qf::test
