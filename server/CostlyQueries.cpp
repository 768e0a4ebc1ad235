/*
 * Admits queries to a lane of limited width and charges their time to the address that asked.
 * Enter checks the address's budget, then takes a place or waits for one, and returns a Pass;
 * destroying the Pass calls Leave, which frees the place, subtracts the time and wakes a waiter.
 * Counters and budgets are shared under mMutex, and the lane must outlive its passes.
 */
#include "CostlyQueries.h"

#include <algorithm>
#include <cmath>

#include "Request.h"

namespace qf::server {

using Clock = std::chrono::steady_clock;

CostlyQueries::Pass::Pass(CostlyQueries* lane, std::string address)
    : mLane(lane), mAddress(std::move(address)), mStart(Clock::now()) {}

CostlyQueries::Pass::Pass(Pass&& other) noexcept
    : mLane(other.mLane), mAddress(std::move(other.mAddress)), mStart(other.mStart) {
  // Without this the moved-from Pass would leave too, and mRunning would drop twice for one query.
  other.mLane = nullptr;
}

CostlyQueries::Pass::~Pass() {
  if (mLane) mLane->Leave(mAddress, Clock::now() - mStart);
}

// The caller holds mMutex. At 100 ms per second, a budget of -400 is at 100 five seconds later.
double CostlyQueries::Refill(Budget& b, Clock::time_point now) {
  const double earned =
      std::chrono::duration<double>(now - b.last).count() * mLimits.budgetMsPerSecond;
  b.ms = std::min(mLimits.budgetBurstMs, b.ms + std::max(0.0, earned));
  b.last = now;
  return b.ms;
}

CostlyQueries::Pass CostlyQueries::Enter(const std::string& address) {
  std::unique_lock lock(mMutex);
  const auto now = Clock::now();
  if (now >= mNextPrune) {
    // a budget that has filled up again says nothing a new one would not
    for (auto it = mBudgets.begin(); it != mBudgets.end();)
      it = Refill(it->second, now) >= mLimits.budgetBurstMs ? mBudgets.erase(it) : std::next(it);
    mNextPrune = now + std::chrono::minutes(1);
  }
  auto [it, fresh] = mBudgets.try_emplace(address, Budget{mLimits.budgetBurstMs, now});
  const double left = fresh ? it->second.ms : Refill(it->second, now);
  if (left <= 0) {
    // Time until the budget reaches 1 ms: from -400 at 100 per second, 401 / 100 = 4.01, told as 5
    // s.
    const double seconds = (1.0 - left) / std::max(mLimits.budgetMsPerSecond, 1e-9);
    ApiError e(429, "QUERY_BUDGET_SPENT",
               "this address has spent its time for queries outside the ranking order; try "
               "again in " +
                   std::to_string(static_cast<int>(std::ceil(seconds))) + " s");
    e.retryAfterSeconds = std::max(1, static_cast<int>(std::ceil(seconds)));
    throw e;
  }
  if (mRunning >= mLimits.running) {
    if (mWaiting >= mLimits.waiting) {
      ApiError e(503, "BUSY", "too many queries outside the ranking order at once; try again");
      e.retryAfterSeconds = 1;
      throw e;
    }
    ++mWaiting;
    // The wait releases the mutex, so passes can leave meanwhile. It is not charged: the Pass
    // starts its clock afterwards.
    const bool got = mFree.wait_for(lock, mLimits.wait, [&] { return mRunning < mLimits.running; });
    --mWaiting;
    if (!got) {
      ApiError e(503, "BUSY", "too many queries outside the ranking order at once; try again");
      e.retryAfterSeconds = 1;
      throw e;
    }
  }
  ++mRunning;
  return Pass(this, address);
}

void CostlyQueries::Leave(const std::string& address, Clock::duration spent) {
  {
    std::lock_guard lock(mMutex);
    --mRunning;
    const auto now = Clock::now();
    // The entry may have been pruned while the query ran.
    auto [it, fresh] = mBudgets.try_emplace(address, Budget{mLimits.budgetBurstMs, now});
    if (!fresh) Refill(it->second, now);
    // the budget may go below zero: a long query is paid for by waiting afterwards
    it->second.ms -= std::chrono::duration<double, std::milli>(spent).count();
  }
  mFree.notify_one();
}

}  // namespace qf::server
