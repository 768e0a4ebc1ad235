/*
 * Collects the filters, order and paging of a request and writes them out as a URL query. The
 * setters return the query itself so calls can be chained, and nothing is encoded until one of the
 * two string builders runs.
 */
#include "platform/services/BackendQuery.h"

#include "platform/services/BackendSignature.h"

namespace qf {

BackendQuery& BackendQuery::WhereEqualTo(const std::string& column, nlohmann::json value) {
  mWhere[column] = std::move(value);
  return *this;
}
BackendQuery& BackendQuery::WhereGreaterThan(const std::string& column, nlohmann::json value) {
  // Bounds on one column share one JSON object, so greater than 5 and at most 9 become
  // {"$gt":5,"$lte":9}. An absent column starts as null and is replaced here, as is a plain value
  // from WhereEqualTo.
  if (!mWhere[column].is_object()) mWhere[column] = nlohmann::json::object();
  mWhere[column]["$gt"] = std::move(value);
  return *this;
}
BackendQuery& BackendQuery::WhereLessThanOrEqualTo(const std::string& column,
                                                   nlohmann::json value) {
  if (!mWhere[column].is_object()) mWhere[column] = nlohmann::json::object();
  mWhere[column]["$lte"] = std::move(value);
  return *this;
}
BackendQuery& BackendQuery::OrderByDescending(const std::string& column) {
  // A leading minus marks descending order; calls add up, the first being the first sort key.
  mOrder.push_back("-" + column);
  return *this;
}
BackendQuery& BackendQuery::SetSkip(int skip) {
  mSkip = skip;
  return *this;
}
BackendQuery& BackendQuery::SetLimit(int limit) {
  mLimit = limit;
  return *this;
}

namespace {
void AddParam(std::string& q, const std::string& name, const std::string& value) {
  if (!q.empty()) q += '&';
  q += name;
  q += '=';
  q += BackendSignature::UrlEncode(value);
}
}  // namespace

std::string BackendQuery::FindQueryString() const {
  std::string q;
  if (!mWhere.empty()) AddParam(q, "where", mWhere.dump());
  if (!mOrder.empty()) {
    std::string order;
    for (const auto& o : mOrder) {
      if (!order.empty()) order += ',';
      order += o;
    }
    AddParam(q, "order", order);
  }
  if (mSkip > 0) AddParam(q, "skip", std::to_string(mSkip));
  // Zero is a real limit and is sent; the default of -1 leaves the parameter out.
  if (mLimit >= 0) AddParam(q, "limit", std::to_string(mLimit));
  return q;
}

std::string BackendQuery::CountQueryString() const {
  std::string q;
  if (!mWhere.empty()) AddParam(q, "where", mWhere.dump());
  // Order, skip and the query's own limit play no part in a count, so the same query can serve for
  // a page and for its total.
  AddParam(q, "limit", "0");
  AddParam(q, "count", "1");
  return q;
}

}  // namespace qf
