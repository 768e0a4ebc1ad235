#pragma once
// The server's configuration: which classes of objects it keeps, their typed columns, who may
// write each column, the SQL indexes and the in-memory rank index of a class, the keys and limits.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf::server {

enum class ColumnType { Int, Bool, String, Date };

// Who writes a column: the client at creation only, the client at creation and on every update,
// or the server alone (moderation); a server column may appear in a creation only with its default.
enum class WriteRule { Create, Always, Server };

struct ColumnDef {
  std::string name;
  ColumnType type = ColumnType::Int;
  WriteRule write = WriteRule::Always;
  std::optional<int64_t> min, max;  // ints
  int maxLength = 64;               // strings, in characters
  bool required = false;            // must be given at creation (NOT NULL)
  nlohmann::json defaultValue;      // null when the column has none
};

struct OrderKey {
  std::string column;
  bool descending = false;
};

// The in-memory order of a class: rows with `hidden` true are left out, `level` partitions the
// rest.
struct RankIndexDef {
  std::vector<OrderKey> order;  // one to three int or date columns
  std::string hidden;           // bool column
  std::string level;            // int column
};

// A class whose rows carry the run that made them (the ranking): how large a body with a run may
// be, whether an upload must bring one that the server re-plays, and which columns the re-play
// decides (an upload's values for them must equal what the run gives).
struct RunDef {
  bool verify = false;               // "verify": "required"; "off" stores a run as sent
  std::vector<std::string> owns;     // "runColumns"
  size_t maxBodyBytes = 640 * 1024;  // "maxRunBodyBytes": a write's body when it carries a run
};

struct ClassDef {
  std::string name;
  std::vector<ColumnDef> columns;
  std::vector<std::vector<OrderKey>> indexes;
  std::optional<RankIndexDef> rankIndex;
  std::optional<RunDef> runs;  // set when the class has any of the run keys

  const ColumnDef* Column(const std::string& column) const;
};

struct RateLimit {
  double perSecond = 20;
  double burst = 60;
};

// The queries the rank index cannot answer (see CostlyQueries): how many run at once, how many
// wait, when a statement is cut off, and the database time each client address may spend.
struct CostlyQueryConfig {
  int connections = 2;
  int waiting = 4;
  int waitMs = 1000;
  int timeoutMs = 2000;
  double budgetMsPerSecond = 100;
  double budgetBurstMs = 3000;
};

struct ServerConfig {
  std::string applicationKey;
  std::string clientKey;
  int timestampWindowSeconds = 900;
  size_t maxBodyBytes = 16 * 1024;
  int maxLimit = 100;
  size_t replayMemoryMegabytes = 256;  // the memory of signatures seen in the window
  RateLimit rateLimit;
  // Reverse proxies (their addresses) whose X-Forwarded-For names the client; nobody else's is
  // believed.
  std::vector<std::string> trustedProxies;
  CostlyQueryConfig costlyQueries;
  std::vector<ClassDef> classes;

  const ClassDef* Class(const std::string& name) const;

  // Throws std::runtime_error with a readable message on a bad file.
  // The largest body any write may have: the plain limit, or a class's limit for a body with a run.
  size_t LargestBodyBytes() const;

  static ServerConfig FromJson(const nlohmann::json& j);
  static ServerConfig Load(const std::string& path);
  // QF_APP_KEY and QF_CLIENT_KEY win over the file.
  void ApplyEnvironment();
};

// The built-in names every object carries besides its declared columns.
inline constexpr const char* OBJECT_ID = "objectId";
inline constexpr const char* CREATE_DATE = "createDate";
inline constexpr const char* UPDATE_DATE = "updateDate";
// Kept beside the columns and never answered: the SHA-256 of the row's write secret, NULL for a
// row made before rows had owners. Declared columns cannot begin with '_'.
inline constexpr const char* OWNER_COLUMN = "_owner";
// Kept beside the columns of a class with runs and never answered with the row: the record of the
// run the row's result comes from (the bytes as the game wrote them), NULL for none.
inline constexpr const char* RUN_COLUMN = "_run";

bool IsValidIdentifier(const std::string& s);
std::vector<OrderKey> ParseOrder(const std::string& text);  // "-score,-coin" ; empty on a bad entry

}  // namespace qf::server
