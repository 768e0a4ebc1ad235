#pragma once
// The door of the costly lane: the queries the rank index cannot answer may step over millions
// of rows, so only a few run at once, a few more may wait a moment, and each client address has
// a budget of database time that its costly queries spend. The index path never passes here.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qf::server {

class CostlyQueries {
 public:
  struct Limits {
    int running = 2;  // at once, each on a database connection of the lane
    int waiting = 4;  // for a free one, each at most `wait`; more are refused at once
    std::chrono::milliseconds wait{1000};
    double budgetMsPerSecond = 100;  // database time an address earns back each second
    double budgetBurstMs = 3000;     // and may spend at most in one go
  };
  explicit CostlyQueries(Limits limits) : mLimits(limits) {}

  // A place in the lane, given back when it goes out of scope; the query's time is charged to
  // the address then.
  class Pass {
   public:
    Pass(Pass&& other) noexcept;
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    Pass& operator=(Pass&&) = delete;

   private:
    friend class CostlyQueries;
    Pass(CostlyQueries* lane, std::string address);
    CostlyQueries* mLane;
    std::string mAddress;
    std::chrono::steady_clock::time_point mStart;
  };

  // Throws ApiError: 429 when the address has spent its budget (Retry-After: when it has some
  // again), 503 when the lane is full.
  Pass Enter(const std::string& address);

 private:
  struct Budget {
    double ms;
    std::chrono::steady_clock::time_point last;
  };
  double Refill(Budget& b, std::chrono::steady_clock::time_point now);
  void Leave(const std::string& address, std::chrono::steady_clock::duration spent);

  Limits mLimits;
  std::mutex mMutex;
  std::condition_variable mFree;
  int mRunning = 0, mWaiting = 0;
  std::unordered_map<std::string, Budget> mBudgets;
  std::chrono::steady_clock::time_point mNextPrune{};
};

}  // namespace qf::server
