#pragma once
// A find or count of the backend data service (see BackendService.h).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf {

// Filters (combined with and), order, skip and limit of a find or a count.
class BackendQuery {
 public:
  explicit BackendQuery(std::string className) : mClassName(std::move(className)) {}
  BackendQuery& WhereEqualTo(const std::string& column, nlohmann::json value);
  BackendQuery& WhereGreaterThan(const std::string& column, nlohmann::json value);
  BackendQuery& WhereLessThanOrEqualTo(const std::string& column, nlohmann::json value);
  BackendQuery& OrderByDescending(const std::string& column);
  BackendQuery& SetSkip(int skip);
  BackendQuery& SetLimit(int limit);
  const std::string& ClassName() const { return mClassName; }
  // The query string of a find (count adds limit=0&count=1), percent-encoded.
  std::string FindQueryString() const;
  std::string CountQueryString() const;

 private:
  std::string mClassName;
  nlohmann::json mWhere = nlohmann::json::object();
  std::vector<std::string> mOrder;
  int mSkip = 0;
  int mLimit = -1;
};

}  // namespace qf
