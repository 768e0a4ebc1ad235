/*
 * Sends signed requests to the ranking server and hands the outcomes back through callbacks on the
 * thread that runs DeliverAnswers. A request becomes a Job in Submit, which passes it to Dispatch
 * or parks it until the settings are known. Dispatch signs it and gives it to the transport; when
 * the reply comes, the job's finish turns it into a closure in the answers list, and
 * DeliverAnswers runs that closure later. One mutex guards the lists, the settings and the counter
 * these steps share, and it is not held while callbacks run.
 */
#include "platform/services/BackendService.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/BackendSignature.h"
#include "platform/services/Files.h"
#include "platform/services/HttpTransport.h"
#include "platform/services/SecureRandom.h"

namespace qf {

struct BackendService::Impl {
  struct Http {
    int status = 0;  // 0: no answer
    std::string body;
    std::string error;
  };
  struct Job {
    std::string method, path, query, body;
    std::string writeSecret;  // sent as X-Write-Secret when not empty
    // where the answer arrives (a worker, or between frames); returns the main-thread part
    std::function<std::function<void()>(const Http&)> finish;
  };
  enum class SettingsState { NotLoaded, Loading, Loaded };

  // Not recursive: code that holds it must not call Submit, Dispatch or SettingsArrived, which
  // lock it themselves.
  std::mutex mutex;
  std::vector<std::function<void()>> answers;
  std::vector<Job> waiting;  // asked for while the settings were on their way
  // Goes up in Submit, also for jobs parked in waiting, and down in DeliverAnswers. Failures pass
  // through answers too, so they are counted out the same way.
  int pending = 0;           // asked and not yet delivered
  SettingsState settingsState = SettingsState::NotLoaded;
  Settings settings;
  bool hooked = false;
  std::unique_ptr<HttpTransport> transport = MakeHttpTransport();

  // Without a scheme the search starts at 0, so "host:80/api/" gives "host:80" and the prefix
  // "/api". Trailing slashes are cut because job paths begin with one: a url ending in "/" would
  // otherwise produce "//v1/...".
  static std::string HostOf(const std::string& url, std::string& prefix) {
    // http://host:port/prefix -> host:port, with the prefix put aside
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t slash = url.find('/', start);
    prefix = slash == std::string::npos ? "" : url.substr(slash);
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    return url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
  }

  // The request as it goes on the wire, signed now.
  static HttpTransport::Request Prepare(const Settings& s, const Job& job) {
    std::string prefix;
    const std::string host = HostOf(s.url, prefix);
    const size_t schemeEnd = s.url.find("://");
    const std::string scheme = schemeEnd == std::string::npos ? "http" : s.url.substr(0, schemeEnd);
    std::string query = job.query;
    if (job.method == "GET") {
      // two equal look-ups in one millisecond must not carry one signature (the server refuses
      // copies)
      unsigned char raw[8] = {};
      // Eight bytes become sixteen hex digits, high half first, so the byte 0xA7 is written "a7".
      if (!SecureRandom::Fill(raw, sizeof raw)) {
        // no system randomness: the clock and a count still tell two look-ups apart
        static std::atomic<uint64_t> count{0};
        // The shift binds tighter than the xor: the time sits above the low 16 bits and the count
        // is mixed in from the bottom, so two calls in the same millisecond still differ.
        const uint64_t v = uint64_t(BackendSignature::NowMillis()) << 16 ^ ++count;
        for (int i = 0; i < 8; ++i) raw[i] = static_cast<unsigned char>(v >> (8 * i));
      }
      std::string nonce;
      for (unsigned char c : raw)
        nonce += "0123456789abcdef"[c >> 4], nonce += "0123456789abcdef"[c & 15];
      // The nonce joins the query before the canonical string is built, so it is covered by the
      // signature as well as sent.
      if (!query.empty()) query += '&';
      query += "nonce=" + nonce;
    }
    // The signature covers the path with the prefix, exactly as it stands in the request target
    // below. Changing one without the other makes the signature disagree with what is sent.
    const std::string path = prefix + job.path;
    const std::string ts = BackendSignature::FormatIsoMillis(BackendSignature::NowMillis());
    const std::string canonical =
        BackendSignature::CanonicalString(job.method, host, path, query, ts, job.body);
    HttpTransport::Request r;
    r.method = job.method;
    r.origin = scheme + "://" + host;
    r.target = query.empty() ? path : path + "?" + query;
    r.headers = {{"Host", host},
                 {"X-Application-Key", s.applicationKey},
                 {"X-Timestamp", ts},
                 {"X-Signature", BackendSignature::Sign(s.clientKey, canonical)}};
    if (!job.writeSecret.empty()) r.headers.emplace_back("X-Write-Secret", job.writeSecret);
    r.body = job.body;
    r.connectTimeoutMs = s.connectTimeoutMs;
    r.readTimeoutMs = s.readTimeoutMs;
    return r;
  }

  // Anything but the one expected status is an error, even another 2xx: a create answered with 200
  // gives "HTTP_200". A JSON body can replace that code and fill in the message; a body that does
  // not parse yields a discarded value, not an exception, and the "HTTP_" code stays.
  static std::optional<BackendError> ErrorOf(const Http& h, int expected) {
    if (h.status == 0) return BackendError{0, "NO_ANSWER", h.error};
    if (h.status == expected) return std::nullopt;
    BackendError e{h.status, "HTTP_" + std::to_string(h.status), ""};
    nlohmann::json j = nlohmann::json::parse(h.body, nullptr, false);
    if (j.is_object()) {
      if (j.contains("code") && j["code"].is_string()) e.code = j["code"].get<std::string>();
      if (j.contains("error") && j["error"].is_string()) e.message = j["error"].get<std::string>();
    }
    return e;
  }

  void Submit(Job job);
  void Dispatch(Job job);
  void SettingsArrived(std::optional<Settings> loaded);

  // An error found earlier is kept, so a 404 with a plain text body stays a 404 and does not turn
  // into BAD_ANSWER. Callers must test err before reading fields, since the returned value may not
  // be an object.
  static nlohmann::json BodyOf(const Http& h, std::optional<BackendError>& err) {
    nlohmann::json j = nlohmann::json::parse(h.body, nullptr, false);
    if (!err && !j.is_object())
      err = BackendError{h.status, "BAD_ANSWER", "the answer is not a JSON object"};
    return j;
  }
};

// Moving from NotLoaded to Loading under the lock makes one caller start the load, while requests
// that arrive meanwhile just join the waiting list.
void BackendService::Impl::Submit(Job job) {
  bool wait = false, load = false;
  {
    std::lock_guard lock(mutex);
    if (!hooked && Engine::Exists()) {
      App::AddFrameHook([](float) { BackendService::Instance().DeliverAnswers(); });
      hooked = true;
    }
    ++pending;
    if (settingsState != SettingsState::Loaded) {
      // the first request asks for the address and keys; it and any that follow wait for them
      waiting.push_back(std::move(job));
      wait = true;
      load = settingsState == SettingsState::NotLoaded;
      if (load) settingsState = SettingsState::Loading;
    }
  }
  // Called with the lock released, because SettingsArrived takes the same mutex and a transport
  // may answer before LoadSettings returns.
  if (load) transport->LoadSettings([this](std::optional<Settings> s) { SettingsArrived(s); });
  if (!wait) Dispatch(std::move(job));
}

void BackendService::Impl::SettingsArrived(std::optional<Settings> loaded) {
  std::vector<Job> ready;
  {
    std::lock_guard lock(mutex);
    // If Configure ran while the load was under way, the state is already Loaded and the late
    // result is dropped, so it cannot overwrite the settings given by hand.
    if (settingsState == SettingsState::Loading) {
      if (loaded) {
        settings = std::move(*loaded);
        settingsState = SettingsState::Loaded;
      } else {
        settingsState = SettingsState::NotLoaded;  // the next request asks again
      }
    }
    // The waiting jobs leave the list even when the load failed; Dispatch then answers them with
    // NO_ANSWER instead of leaving them parked.
    ready.swap(waiting);
  }
  for (auto& job : ready) Dispatch(std::move(job));
}

void BackendService::Impl::Dispatch(Job job) {
  std::unique_lock lock(mutex);
  // A copy, so that signing can go on without the lock while Configure replaces the settings.
  const Settings s = settings;
  if (settingsState != SettingsState::Loaded || s.url.empty() || s.applicationKey.empty() ||
      s.clientKey.empty()) {
    // no server set up: the answer is an error, delivered like any other
    Http none;
    none.error = "no ranking server configured (--server, QF_SERVER_URL or backend.json)";
    // Here finish runs with the mutex held, so a finish function may build its closure but must
    // not call back into the service.
    answers.push_back(job.finish(none));
    return;
  }
  lock.unlock();
  HttpTransport::Request request = Prepare(s, job);
  transport->Send(std::move(request), [this,
                                       finish = std::move(job.finish)](HttpTransport::Reply reply) {
    // The reply is parsed before the lock is taken, so a large answer does not hold up the frame
    // that is collecting others.
    std::function<void()> answer = finish(Http{reply.status, reply.body, reply.error});
    std::lock_guard held(mutex);
    answers.push_back(std::move(answer));
  });
}

BackendService& BackendService::Instance() {
  static BackendService instance;
  return instance;
}

BackendService::BackendService() : mImpl(std::make_unique<Impl>()) {
  // A new engine (tests run many in turn) needs the delivery hook again.
  App::AddShutdownHook([this] {
    std::lock_guard lock(mImpl->mutex);
    mImpl->hooked = false;
  });
}

// The transport goes first: its workers may still hand answers to the list.
BackendService::~BackendService() { mImpl->transport.reset(); }

// Later sources overwrite earlier ones, value by value: the file, then the environment, then the
// command line. With a server in the file, another in QF_SERVER_URL and no --server, the variable
// wins, while keys found only in the file remain.
BackendService::Settings BackendService::LoadSettings() {
  Settings s;
  auto fromFile = [&] {
    const std::string path = Files::PersistentDataPath() + "/backend.json";
    if (!Files::Exists(path)) return;
    auto bytes = Files::ReadAll(path);
    if (!bytes) return;
    nlohmann::json j = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!j.is_object()) {
      Log::Debug("backend: ", path, " is not a JSON object; ignored");
      return;
    }
    s.url = j.value("server", s.url);
    s.applicationKey = j.value("applicationKey", s.applicationKey);
    s.clientKey = j.value("clientKey", s.clientKey);
  };
  fromFile();
  auto env = [](const char* name, std::string& out) {
    // A variable that is set but empty counts as not set, so it cannot blank a value from the
    // file.
    if (const char* v = std::getenv(name); v && *v) out = v;
  };
  env("QF_SERVER_URL", s.url);
  env("QF_APP_KEY", s.applicationKey);
  env("QF_CLIENT_KEY", s.clientKey);
  if (Engine::Exists() && !App::Options().server.empty()) s.url = App::Options().server;
  return s;
}

// Requests still waiting for a load are released here and go out with the new settings.
void BackendService::Configure(Settings settings) {
  std::vector<Impl::Job> ready;
  {
    std::lock_guard lock(mImpl->mutex);
    mImpl->settings = std::move(settings);
    mImpl->settingsState = Impl::SettingsState::Loaded;
    ready.swap(mImpl->waiting);
  }
  mImpl->transport->Disconnect();  // another server, or other timeouts
  for (auto& job : ready) mImpl->Dispatch(std::move(job));
}

// Starts no load: until the first request has brought the settings, or Configure has set them, the
// answer is false.
bool BackendService::IsConfigured() const {
  std::lock_guard lock(mImpl->mutex);
  const Settings& s = mImpl->settings;
  return !s.url.empty() && !s.applicationKey.empty() && !s.clientKey.empty();
}

// The object is copied into the job, so the caller may change or drop its own. The callback gets
// another copy, completed from the answer on success and unchanged on failure; after a create,
// that copy is the one carrying the new id.
void BackendService::SaveAsync(const BackendObject& object, SaveCallback callback) {
  Impl::Job job;
  const bool create = object.ObjectId().empty();
  job.method = create ? "POST" : "PUT";
  job.path = "/v1/classes/" + BackendSignature::UrlEncode(object.ClassName()) +
             (create ? "" : "/" + BackendSignature::UrlEncode(object.ObjectId()));
  job.body = (create ? object.Fields() : object.Changes()).dump();
  if (!create) job.writeSecret = object.WriteSecret();
  job.finish = [object, callback, create](const Impl::Http& h) -> std::function<void()> {
    auto err = Impl::ErrorOf(h, create ? 201 : 200);
    nlohmann::json j = Impl::BodyOf(h, err);
    BackendObject saved = object;
    if (!err) {
      if (create && j.contains("objectId") && j["objectId"].is_string())
        saved.SetObjectId(j["objectId"].get<std::string>());
      for (const char* k : {"createDate", "updateDate"})
        if (j.contains(k)) saved.Set(k, j[k]);
      // The secret comes with the answer to a create and has to be kept with the object, because
      // later updates send it back as X-Write-Secret.
      if (create && j.contains("writeSecret") && j["writeSecret"].is_string())
        saved.SetWriteSecret(j["writeSecret"].get<std::string>());
    }
    return [callback, err, saved] { callback(err, saved); };
  };
  mImpl->Submit(std::move(job));
}

void BackendService::FindAsync(const BackendQuery& query, FindCallback callback) {
  Impl::Job job;
  job.method = "GET";
  job.path = "/v1/classes/" + BackendSignature::UrlEncode(query.ClassName());
  job.query = query.FindQueryString();
  const std::string cls = query.ClassName();
  job.finish = [callback, cls](const Impl::Http& h) -> std::function<void()> {
    auto err = Impl::ErrorOf(h, 200);
    nlohmann::json j = Impl::BodyOf(h, err);
    std::vector<BackendObject> rows;
    if (!err) {
      // A missing list is an error, while an empty one is a success with no rows.
      if (!j.contains("results") || !j["results"].is_array())
        err = BackendError{h.status, "BAD_ANSWER", "the answer has no results"};
      else
        for (const auto& r : j["results"]) rows.push_back(BackendObject::FromJson(cls, r));
    }
    return [callback, err, rows] { callback(err, rows); };
  };
  mImpl->Submit(std::move(job));
}

void BackendService::CountAsync(const BackendQuery& query, CountCallback callback) {
  Impl::Job job;
  job.method = "GET";
  job.path = "/v1/classes/" + BackendSignature::UrlEncode(query.ClassName());
  job.query = query.CountQueryString();
  job.finish = [callback](const Impl::Http& h) -> std::function<void()> {
    auto err = Impl::ErrorOf(h, 200);
    nlohmann::json j = Impl::BodyOf(h, err);
    int count = 0;
    if (!err) {
      if (j.contains("count") && j["count"].is_number_integer()) count = j["count"].get<int>();
      else err = BackendError{h.status, "BAD_ANSWER", "the answer has no count"};
    }
    return [callback, err, count] { callback(err, count); };
  };
  mImpl->Submit(std::move(job));
}

void BackendService::GetBytesAsync(const std::string& path,
                                   const std::vector<std::pair<std::string, std::string>>& params,
                                   BytesCallback callback) {
  Impl::Job job;
  job.method = "GET";
  job.path = path;
  for (const auto& [name, value] : params) {
    if (!job.query.empty()) job.query += '&';
    job.query += BackendSignature::UrlEncode(name) + "=" + BackendSignature::UrlEncode(value);
  }
  job.finish = [callback](const Impl::Http& h) -> std::function<void()> {
    auto err = Impl::ErrorOf(h, 200);
    std::vector<uint8_t> bytes;
    // The body is taken as it is, without BodyOf, because a good answer here need not be JSON. On
    // an error the bytes stay empty.
    if (!err) bytes.assign(h.body.begin(), h.body.end());
    return [callback, err, bytes = std::move(bytes)] { callback(err, bytes); };
  };
  mImpl->Submit(std::move(job));
}

// Swapping the list out lets callbacks start new requests without blocking on the mutex; answers
// that arrive meanwhile wait for the next call.
void BackendService::DeliverAnswers() {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard lock(mImpl->mutex);
    ready.swap(mImpl->answers);
  }
  for (auto& answer : ready) {
    {
      std::lock_guard lock(mImpl->mutex);
      // Counted down before the callback runs: with two answers ready and nothing else asked, the
      // first callback sees Pending() at 1.
      --mImpl->pending;
    }
    answer();
  }
}

void BackendService::Disconnect() { mImpl->transport->Disconnect(); }

void BackendService::UseTransport(std::unique_ptr<HttpTransport> transport) {
  // The old transport is destroyed after the lock is released. Its workers need the mutex to store
  // their answers, so waiting for them while holding it would deadlock.
  std::unique_ptr<HttpTransport> old;
  {
    std::lock_guard lock(mImpl->mutex);
    old = std::move(mImpl->transport);
    mImpl->transport = std::move(transport);
    mImpl->settingsState = Impl::SettingsState::NotLoaded;
  }
  old.reset();  // its workers finish what they carry first
}

int BackendService::Pending() const {
  std::lock_guard lock(mImpl->mutex);
  return mImpl->pending;
}

// Covers what the transport carries, not delivery: the callbacks still need a DeliverAnswers call
// afterwards, and Pending may be above zero until then.
bool BackendService::WaitIdle(int timeoutMs) { return mImpl->transport->WaitIdle(timeoutMs); }

}  // namespace qf
