#pragma once
// Text builders for the header's play-time read-out, the result panel's message of how the run
// ended, and time stamps. Static only; every text is built in the language the caller asks for.
#include <string>

#include "tower/MonsterId.h"

namespace qf {

class MyStringUtil {
 public:
  MyStringUtil() = delete;

  // "1:02:05" in English; "1時間02分05秒", "02分05秒" or "05秒" in Japanese.
  static std::string CreateTimeStr(int sec, bool eng);

  // The current date and time formatted with a strftime format, in UTC or local time.
  static std::string CreateTimestampStr(const std::string& fmt, bool isUtc);

  // The message of a finished run. isTweet picks the one-line share form over the panel's
  // three-line form. A negative lastMoveDir means the hero was struck stepping backwards.
  static std::string CreateResultMessage(bool eng, int playTime, int score, int coin,
                                         MonsterId::ID attackerMnsId, int lastMoveDir,
                                         bool isTweet);
};

}  // namespace qf
