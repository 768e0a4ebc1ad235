// The other side of the save-file check: the platform's own binary formatter, with the two
// stored classes declared as the game declares them, in an assembly named like the game's
// code module. "write DIR" stores one file per case as m_<case>.bytes; "read DIR" loads every
// c_<case>.bytes and writes what it found to c_<case>.txt, one "member=value" line each.
using System;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[assembly: AssemblyVersion("0.1.0.0")]

[Serializable]
public class SystemSaveData {
  public int mBackendUuid1;
  public int mBackendUuid2;
  public int mPenaltyLevel;
  public int mLanguage;
  public string mPlayerName;
  public int mTotalPlayTime;
  public int mTotalPlayNum;
  public int mBgmVolume;
  public int mSeVolume;
  public int mBestScore;
  public int mSentScore;
  public int mInputTypeIndex;
  public int mFlashTime;
  public int mFlashBrightness;
  public int mSkinWeaponId;
  public int mSkinArmorId;
  public int mNewWeaponId;
  public int mNewArmorId;
  public int mCoinNum;
  public int mTotalCoinNum;
  public bool[] mWeaponUnlockFlgArray;
  public bool[] mArmorUnlockFlgArray;
  public int mMagmaGuardNum;
  public int mAdGuardNum;
}

[Serializable]
public class RankingSaveData {
  public int mMaxRecordNum;
  public int[] mUuid1Array;
  public int[] mUuid2Array;
  public int[] mRankArray;
  public string[] mNameArray;
  public int[] mScoreArray;
  public int[] mTimeArray;
  public int[] mCoinArray;
  public int[] mPlayerInfoArray;
}

public static class Interop {
  // The same cases as the C++ side builds (see InteropTest.cpp).
  static SystemSaveData Record(int variant) {
    var d = new SystemSaveData();
    d.mBackendUuid1 = 1234567890;
    d.mBackendUuid2 = 1021030507;
    d.mPenaltyLevel = 1;
    d.mLanguage = 2;
    d.mPlayerName = "クイルビー・ファードン";
    d.mTotalPlayTime = 3600;
    d.mTotalPlayNum = 42;
    d.mBgmVolume = 30;
    d.mSeVolume = 70;
    d.mBestScore = 1234;
    d.mSentScore = 1200;
    d.mInputTypeIndex = 17;
    d.mFlashTime = 75;
    d.mFlashBrightness = 100;
    d.mSkinWeaponId = 36;
    d.mSkinArmorId = 5;
    d.mNewWeaponId = 36;
    d.mNewArmorId = 0;
    d.mCoinNum = 999999999;
    d.mTotalCoinNum = -7;
    d.mWeaponUnlockFlgArray = new bool[37];
    d.mArmorUnlockFlgArray = new bool[37];
    d.mWeaponUnlockFlgArray[1] = d.mWeaponUnlockFlgArray[36] = true;
    d.mArmorUnlockFlgArray[1] = d.mArmorUnlockFlgArray[5] = true;
    d.mMagmaGuardNum = 10;
    d.mAdGuardNum = 2;
    switch (variant) {
      case 1: d.mPlayerName = ""; break;
      case 2: d.mPlayerName = null; break;
      case 3: d.mWeaponUnlockFlgArray = null; d.mArmorUnlockFlgArray = null; break;
      case 4:
        d.mWeaponUnlockFlgArray = new bool[20];
        d.mWeaponUnlockFlgArray[1] = d.mWeaponUnlockFlgArray[5] = true;
        break;
    }
    return d;
  }

  static RankingSaveData List(int variant) {
    var d = new RankingSaveData();
    int n = variant == 0 ? 10 : 30;
    d.mMaxRecordNum = n;
    if (variant == 2) return d;  // never filled: no arrays
    d.mUuid1Array = new int[n];
    d.mUuid2Array = new int[n];
    d.mRankArray = new int[n];
    d.mNameArray = new string[n];
    d.mScoreArray = new int[n];
    d.mTimeArray = new int[n];
    d.mCoinArray = new int[n];
    d.mPlayerInfoArray = new int[n];
    for (int i = 0; i < n; i++) {
      d.mUuid1Array[i] = 1000000000 + i;
      d.mUuid2Array[i] = 1021030500 + i;
      d.mRankArray[i] = i + 1;
      d.mNameArray[i] = i % 3 == 0 ? "twin" : i % 3 == 1 ? "ゆうしゃ" : "Q" + i;
      d.mScoreArray[i] = 2000 - i * 7;
      d.mTimeArray[i] = 60 + i;
      d.mCoinArray[i] = i * 3;
      d.mPlayerInfoArray[i] = 1010108301 + i;
    }
    if (variant == 1) {
      d.mNameArray[0] = null;
      for (int i = 3; i < 8; i++) d.mNameArray[i] = null;
      d.mNameArray[n - 1] = null;
    }
    return d;
  }

  static string Text(object v) {
    if (v == null) return "(null)";
    if (v is bool) return (bool)v ? "1" : "0";
    if (v is Array) {
      var sb = new StringBuilder("[");
      var a = (Array)v;
      for (int i = 0; i < a.Length; i++) {
        if (i > 0) sb.Append(',');
        sb.Append(Text(a.GetValue(i)));
      }
      return sb.Append(']').ToString();
    }
    if (v is string) return "\"" + v + "\"";
    return Convert.ToString(v, System.Globalization.CultureInfo.InvariantCulture);
  }

  static string Dump(object o) {
    var sb = new StringBuilder(o.GetType().Name + "\n");
    foreach (FieldInfo f in o.GetType().GetFields(BindingFlags.Public | BindingFlags.Instance))
      sb.Append(f.Name).Append('=').Append(Text(f.GetValue(o))).Append('\n');
    return sb.ToString();
  }

  static void Save(string path, object o) {
    using (var s = File.Create(path)) new BinaryFormatter().Serialize(s, o);
  }

  public static int Main(string[] args) {
    if (args.Length != 2) {
      Console.Error.WriteLine("usage: Interop.exe write|read DIR");
      return 2;
    }
    string dir = args[1];
    if (args[0] == "write") {
      string[] records = {"japanese", "empty_name", "null_name", "no_arrays", "short_array"};
      for (int i = 0; i < records.Length; i++) Save(Path.Combine(dir, "m_record_" + records[i] + ".bytes"), Record(i));
      string[] lists = {"top10", "nulls", "never_filled"};
      for (int i = 0; i < lists.Length; i++) Save(Path.Combine(dir, "m_list_" + lists[i] + ".bytes"), List(i));
      return 0;
    }
    foreach (string path in Directory.GetFiles(dir, "c_*.bytes")) {
      string text;
      try {
        using (var s = File.OpenRead(path)) text = Dump(new BinaryFormatter().Deserialize(s));
      } catch (Exception e) {
        text = "ERROR " + e.GetType().Name + ": " + e.Message + "\n";
      }
      File.WriteAllText(Path.ChangeExtension(path, ".txt"), text, new UTF8Encoding(false));
    }
    return 0;
  }
}
