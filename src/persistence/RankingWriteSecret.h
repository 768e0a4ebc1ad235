#pragma once
// The write secret of the player's ranking row: the server hands it out once, when the row is
// made, and takes updates of the row only with it. It lives in a file of its own in the data
// folder, beside the six save files (whose format it leaves alone), as
// {"uuid1": N, "writeSecret": "…"}: the secret belongs to the identity that made the row. A
// player from an older version has no file and goes on without a secret until the next
// registration. Written like the saves: a temporary file, flushed, then renamed over the file.
#include <string>

namespace qf {

class RankingWriteSecret {
 public:
  // The data folder followed by "/quilbyfardon_write_secret.json".
  static std::string Path();
  // The secret of the row registered as uuid1, or empty (no file, another identity's, broken).
  static std::string Load(int uuid1);
  static bool Save(int uuid1, const std::string& secret);
  // Forgets the secret (a data reset, or a row the server no longer takes it for).
  static void Delete();
};

}  // namespace qf
