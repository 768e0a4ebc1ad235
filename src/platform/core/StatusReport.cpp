/*
 * Holds one replaceable reporter in a function-local static, built on first use, and calls it for
 * each report.
 */
#include "platform/core/StatusReport.h"

#include <utility>

namespace qf::StatusReport {

namespace {
Reporter& TheReporter() {
  static Reporter reporter;
  return reporter;
}
}  // namespace

void SetReporter(Reporter reporter) { TheReporter() = std::move(reporter); }
std::string Report() { return TheReporter() ? TheReporter()() : std::string("{}"); }

}  // namespace qf::StatusReport
