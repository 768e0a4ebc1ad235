#include "services/MyStringUtil.h"

#include <cstdio>
#include <ctime>
#include <vector>

namespace qf {

namespace {

std::string Two(int v) {
  // Sixteen bytes hold any 32-bit int with its sign and terminator; values above 99 keep all their
  // digits.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

std::string MyStringUtil::CreateTimeStr(int sec, bool eng) {
  const int h = sec / 3600;
  // Minutes left after the full hours: 3725 s gives h = 1, m = 62 - 60 = 2 and s = 5.
  const int m = sec / 60 - h * 60;
  const int s = sec % 60;
  if (eng) return std::to_string(h) + ":" + Two(m) + ":" + Two(s);

  std::string out;
  // Once there are hours, the minutes are written even when zero, so 3605 s reads "1時間00分05秒".
  if (sec >= 3600) {
    out += std::to_string(h) + "時間" + Two(m) + "分";
  } else if (m >= 1) {
    out += Two(m) + "分";
  }
  out += Two(s) + "秒";
  return out;
}

std::string MyStringUtil::CreateTimestampStr(const std::string& fmt, bool isUtc) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (isUtc) {
    gmtime_r(&now, &tm);
  } else {
    localtime_r(&now, &tm);
  }
  // An empty format has an empty result by definition, so the growing buffer is not tried.
  if (fmt.empty()) return {};
  // strftime reports 0 both for "too small" and for an empty result, so grow a few times and
  // then give up with an empty text rather than loop on a format that yields nothing.
  for (std::size_t size = 64; size <= 4096; size *= 4) {
    std::vector<char> buf(size);
    const std::size_t n = std::strftime(buf.data(), buf.size(), fmt.c_str(), &tm);
    if (n > 0) return std::string(buf.data(), n);
  }
  return {};
}

std::string MyStringUtil::CreateResultMessage(bool eng, int playTime, int score, int coin,
                                              MonsterId::ID attackerMnsId, int lastMoveDir,
                                              bool isTweet) {
  std::string cause;
  if (lastMoveDir < 0) {
    cause = eng ? "Attack from the back" : "背後からの攻撃に敗れた";
  } else {
    cause = MonsterId::GetDeathStr(attackerMnsId, eng);
  }
  // The sentence ends with one full stop of its own; a death text that already ends with one
  // ("Burned by magma.") does not get a second.
  const char* stop = eng ? "." : "。";
  if (cause.ends_with(stop)) cause.resize(cause.size() - std::char_traits<char>::length(stop));
  const std::string t = std::to_string(playTime);
  const std::string c = std::to_string(coin);
  const std::string f = std::to_string(score / 10);
  const std::string st = std::to_string(score % 10);

  if (!isTweet) {
    if (eng) return " - Time : " + t + "sec.\r\n - Coin : " + c + "G.\r\n - Last : " + cause + ".";
    return " ・プレイ時間　" + t + "秒\r\n ・取得コイン　" + c + "Ｇ\r\n ・最後は、" + cause + "。";
  }
  if (eng) return "Score " + f + "F." + st + "(" + c + "G," + t + "sec). " + cause + ".";
  return t + "秒かけて" + c + "G獲得。" + f + "階" + st + "歩に到達したが、最後は" + cause + "。";
}

}  // namespace qf
