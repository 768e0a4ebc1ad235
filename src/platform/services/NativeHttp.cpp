/*
 * Sends HTTP requests from two worker threads fed by one locked queue. Send only queues; a worker
 * takes the job, talks to the server without holding the lock and calls the callback on its own
 * thread. With two workers, answers can arrive in another order than the requests were sent. Each
 * worker keeps its own client, so a connection is reused without locking, and Disconnect asks the
 * workers to drop theirs by raising a counter.
 */
#include "platform/services/NativeHttp.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qf {

struct NativeHttp::Impl {
  struct Job {
    Request request;
    Done done;
  };

  std::mutex mutex;
  std::condition_variable cv, idleCv;
  std::deque<Job> jobs;
  int onWire = 0;  // taken by a worker and not yet answered
  bool stop = false;
  uint64_t generation = 0;  // bumped by Disconnect: workers drop their connection
  std::vector<std::thread> workers;

  void Worker() {
    std::unique_ptr<httplib::Client> client;
    std::string clientOrigin;
    uint64_t clientGeneration = 0;
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        // The generation test also wakes an idle worker, so its connection is dropped without
        // waiting for the next request.
        cv.wait(lock, [&] { return stop || !jobs.empty() || clientGeneration != generation; });
        if (stop) return;
        if (clientGeneration != generation) {
          client.reset();
          clientGeneration = generation;
        }
        if (jobs.empty()) continue;
        job = std::move(jobs.front());
        jobs.pop_front();
        // Raised under the same lock that took the job off the queue, so WaitIdle cannot find the
        // queue empty while this job goes uncounted.
        ++onWire;
      }
      // A client is tied to the origin it was made for.
      if (client && clientOrigin != job.request.origin) client.reset();
      Reply reply = Exchange(client, job.request);
      clientOrigin = job.request.origin;
      // Runs without the lock, so the callback may call Send. The job counts as on the wire until
      // it returns: WaitIdle covers callbacks too, and calling it inside one can only time out.
      job.done(std::move(reply));
      std::lock_guard lock(mutex);
      --onWire;
      idleCv.notify_all();
    }
  }

  static Reply Exchange(std::unique_ptr<httplib::Client>& client, const Request& q) {
    Reply out;
    if (!client) {
      client = std::make_unique<httplib::Client>(q.origin);
      if (!client->is_valid()) {
        client.reset();
        out.error = "bad server address " + q.origin;
        return out;
      }
      client->set_url_encode(false);  // the query is encoded and signed exactly as sent
      client->set_keep_alive(true);
      client->set_tcp_nodelay(true);
      // The library takes seconds and microseconds: 3500 ms becomes 3 and 500000.
      client->set_connection_timeout(q.connectTimeoutMs / 1000, (q.connectTimeoutMs % 1000) * 1000);
      client->set_read_timeout(q.readTimeoutMs / 1000, (q.readTimeoutMs % 1000) * 1000);
      client->set_write_timeout(q.readTimeoutMs / 1000, (q.readTimeoutMs % 1000) * 1000);
    }
    httplib::Headers headers(q.headers.begin(), q.headers.end());
    const char* target = q.target.c_str();
    httplib::Result r = q.method == "GET" ? client->Get(target, headers)
                        : q.method == "POST"
                            ? client->Post(target, headers, q.body, "application/json")
                            : client->Put(target, headers, q.body, "application/json");
    // No response at all, so status stays 0. An HTTP error such as 500 is an ordinary reply and
    // keeps the connection.
    if (!r) {
      out.error = httplib::to_string(r.error());
      client.reset();  // start afresh after a broken connection
      return out;
    }
    out.status = r->status;
    out.body = r->body;
    return out;
  }
};

NativeHttp::NativeHttp() : mImpl(std::make_unique<Impl>()) {
  for (int i = 0; i < 2; ++i) mImpl->workers.emplace_back([this] { mImpl->Worker(); });
}

NativeHttp::~NativeHttp() {
  {
    std::lock_guard lock(mImpl->mutex);
    // Set under the lock, so a worker about to wait cannot miss it.
    mImpl->stop = true;
  }
  mImpl->cv.notify_all();
  // Waits for an exchange under way and its callback, since the workers use mImpl until they
  // return.
  for (auto& w : mImpl->workers) w.join();
}

void NativeHttp::Send(Request request, Done done) {
  std::lock_guard lock(mImpl->mutex);
  mImpl->jobs.push_back({std::move(request), std::move(done)});
  mImpl->cv.notify_one();
}

bool NativeHttp::WaitIdle(int timeoutMs) {
  std::unique_lock lock(mImpl->mutex);
  return mImpl->idleCv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [&] { return mImpl->jobs.empty() && mImpl->onWire == 0; });
}

void NativeHttp::Disconnect() {
  {
    std::lock_guard lock(mImpl->mutex);
    ++mImpl->generation;
  }
  // Wakes all workers, as each has its own connection to drop; a busy one does so after its
  // current exchange.
  mImpl->cv.notify_all();
}

std::unique_ptr<HttpTransport> MakeHttpTransport() { return std::make_unique<NativeHttp>(); }

}  // namespace qf
