#include "DataServer.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string_view>

#include "RunUpload.h"
#include "platform/services/BackendSignature.h"

namespace qf::server {

namespace {

void SendJson(HttpResponse& res, int status, const nlohmann::json& j) {
  res.status = status;
  // a message may quote what the client sent, which need not be UTF-8
  res.set_content(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  "application/json");
}

void SendError(HttpResponse& res, int status, const std::string& code, const std::string& message) {
  SendJson(res, status, {{"code", code}, {"error", message}});
}

// Makes a 16-character id, one character per random byte: byte 200 gives 200 % 62 = 14, the letter
// O.
std::string NewObjectId() {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char raw[16];
  // RAND_bytes returns 1 on success; otherwise the buffer must not be used, and the exception
  // turns the creation into a 500.
  if (RAND_bytes(raw, sizeof raw) != 1)
    throw std::runtime_error("no random bytes for an object id");
  std::string id;
  for (unsigned char c : raw) id += alphabet[c % 62];
  return id;
}

// Deeper than any body the game sends: a write nests one level, a query a few.
constexpr size_t MAX_BODY_DEPTH = 32;

nlohmann::json ParseBody(const std::string& body) {
  if (JsonDepth(body) > MAX_BODY_DEPTH)
    throw ApiError(400, "TOO_DEEP",
                   "the body nests deeper than " + std::to_string(MAX_BODY_DEPTH) + " levels");
  nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded()) throw ApiError(400, "BAD_JSON", "the body is not valid JSON (UTF-8)");
  return j;
}

// A JSON string of text that should be UTF-8: quotes, backslashes and control characters are
// escaped, and a byte that does not start or continue a valid sequence becomes U+FFFD, so a row
// that reached the database by another way still gives valid JSON.
void AppendJsonString(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20) {
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // the length of the sequence, and the range its second byte must lie in (no overlong forms,
    // no surrogates, nothing above U+10FFFF)
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    // Counts the bytes that fit the sequence so far: 0 for a byte that cannot start one, otherwise
    // at least the first byte.
    size_t good = n == 0 ? 0 : 1;
    while (good > 0 && good < n && i + good < s.size()) {
      const auto d = static_cast<unsigned char>(s[i + good]);
      if (good == 1 ? (d < lo || d > hi) : (d < 0x80 || d > 0xBF)) break;
      ++good;
    }
    if (n > 0 && good == n) out.append(s.data() + i, n);
    else out += "\xEF\xBF\xBD";
    // A broken sequence is skipped up to the byte that broke it: E2 82 followed by A has good = 2,
    // gives one U+FFFD and goes on at the A. The minimum of 1 keeps the loop moving past a bad
    // first byte.
    i += std::max<size_t>(good, 1);
  }
  out += '"';
}

void AppendDate(std::string& out, int64_t millis) {
  out += '"';
  out += BackendSignature::FormatIsoMillis(millis);
  out += '"';
}

// A request admitted to the verification pool holds one of its places: free again however the
// request ends.
struct PoolPlace {
  std::atomic<int>* count;
  ~PoolPlace() {
    if (count) --*count;
  }
};

}  // namespace

void AppendObjectJson(std::string& out, const ClassDef& cls, const StoredObject& obj) {
  out += '{';
  AppendJsonString(out, OBJECT_ID);
  out += ':';
  AppendJsonString(out, obj.objectId);
  out += ',';
  AppendJsonString(out, CREATE_DATE);
  out += ':';
  AppendDate(out, obj.createDate);
  out += ',';
  AppendJsonString(out, UPDATE_DATE);
  out += ':';
  AppendDate(out, obj.updateDate);
  for (size_t i = 0; i < cls.columns.size(); ++i) {
    const auto& v = obj.values[i];
    if (v.is_null()) continue;
    out += ',';
    AppendJsonString(out, cls.columns[i].name);
    out += ':';
    // The date test comes first because a date is held as an integer of milliseconds and would
    // otherwise be printed as a bare number.
    if (cls.columns[i].type == ColumnType::Date) AppendDate(out, v.get<int64_t>());
    else if (v.is_string()) AppendJsonString(out, v.get_ref<const std::string&>());
    else if (v.is_boolean()) out += v.get<bool>() ? "true" : "false";
    else out += std::to_string(v.get<int64_t>());
  }
  out += '}';
}

std::string ObjectJson(const ClassDef& cls, const StoredObject& obj) {
  std::string out;
  AppendObjectJson(out, cls, obj);
  return out;
}

DataServer::DataServer(ServerConfig config, std::unique_ptr<Store> store, Options options)
    : mConfig(std::move(config)),
      mStore(std::move(store)),
      mOptions(std::move(options)),
      mReplay(static_cast<int64_t>(mConfig.timestampWindowSeconds) * 1000,
              mOptions.replayLimits ? *mOptions.replayLimits : [&] {
                ReplayGuard::Limits l;
                l.memoryBytes = mConfig.replayMemoryMegabytes << 20;
                return l;
              }()),
      mLimiter(mConfig.rateLimit.perSecond, mConfig.rateLimit.burst),
      mCostly({mConfig.costlyQueries.connections, mConfig.costlyQueries.waiting,
               std::chrono::milliseconds(mConfig.costlyQueries.waitMs),
               mConfig.costlyQueries.budgetMsPerSecond, mConfig.costlyQueries.budgetBurstMs}) {
  mStore->SetCostlyLane(mConfig.costlyQueries.connections,
                        std::chrono::milliseconds(mConfig.costlyQueries.timeoutMs));
  for (const auto& cls : mConfig.classes) {
    auto cs = std::make_unique<ClassState>();
    cs->def = &cls;
    if (cls.rankIndex && mOptions.rankIndex) {
      cs->index = std::make_unique<RankIndex>(cls);
      cs->rows = std::make_unique<RowCache>(mOptions.rowCacheRows);
    }
    mClasses.emplace(cls.name, std::move(cs));
  }
}

DataServer::~DataServer() { Stop(); }

// Null both for an unknown class and for one without a rank index; the server keeps ownership.
RankIndex* DataServer::Index(const std::string& cls) {
  auto it = mClasses.find(cls);
  return it == mClasses.end() ? nullptr : it->second->index.get();
}

void DataServer::RebuildIndex(const std::string& name) {
  auto it = mClasses.find(name);
  if (it == mClasses.end() || !it->second->index) return;
  ClassState& cs = *it->second;
  cs.rows->Reset();
  {
    std::lock_guard lock(cs.pendingMutex);
    cs.rebuilding = true;
    cs.pending.clear();
  }
  // build aside and swap, so queries keep a whole index meanwhile; rows written during the scan
  // are noted and read again afterwards
  auto fresh = std::make_unique<RankIndex>(*cs.def);
  std::exception_ptr failed;
  try {
    LoadIndex(cs, *fresh);
    cs.index->TakeFrom(*fresh);
    ++mFullLoads;
  } catch (const std::exception&) {
    failed = std::current_exception();
  }
  fresh.reset();  // the old contents go before the rows written meanwhile are read
  std::vector<int64_t> again;
  {
    std::lock_guard lock(cs.pendingMutex);
    cs.rebuilding = false;
    again.swap(cs.pending);
  }
  for (int64_t id : again)
    if (auto r = mStore->ReadRank(*cs.def, id)) cs.index->Apply(*r);
  if (failed) std::rethrow_exception(failed);
}

// The rows are read in slices of the row ids by several threads, each on a connection of its
// own; each slice is sorted on its thread, and the sorted slices are laid out as the tree.
void DataServer::LoadIndex(ClassState& cs, RankIndex& into) {
  const auto started = std::chrono::steady_clock::now();
  const auto [lo, hi] = mStore->RowIdRange(*cs.def);
  if (hi <= 0) return;
  constexpr int64_t MIN_SLICE = 1 << 16;
  const int threads = std::max(1, mOptions.loadThreads);
  const int64_t span = hi - lo + 1;
  const auto slices = static_cast<int>(std::clamp<int64_t>(span / MIN_SLICE, 1, threads * 4));
  RankIndex::Loader loader(into, hi, slices);
  std::atomic<int> next{0};
  std::mutex failMutex;
  std::exception_ptr failed;
  auto work = [&] {
    for (int k; (k = next++) < slices;) {
      const int64_t from = lo + span * k / slices;
      const int64_t to = lo + span * (k + 1) / slices - 1;
      try {
        int64_t rows = 0;
        loader.Reserve(k, static_cast<size_t>(to - from + 1));
        mStore->ScanRank(*cs.def, from, to, [&](const RankRow& r) {
          loader.Add(k, r);
          ++rows;
        });
        loader.EndSlice(k);
        mRowsLoaded += rows;
      } catch (...) {
        std::lock_guard lock(failMutex);
        if (!failed) failed = std::current_exception();
        next = slices;
      }
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < std::min(threads, slices); ++t) helpers.emplace_back(work);
  work();
  for (auto& h : helpers) h.join();
  if (failed) std::rethrow_exception(failed);
  const auto read = std::chrono::steady_clock::now();
  loader.Finish();
  const auto ms = [](auto d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  };
  Log("rank index of " + cs.def->name + ": read in " + std::to_string(slices) + " slices by " +
      std::to_string(std::min(threads, slices)) + " threads in " + ms(read - started) +
      " ms, laid out in " + ms(std::chrono::steady_clock::now() - read) + " ms");
}

// Passes a row the store has just written on to the cache and the index, using the object the
// store returned instead of reading it back. Classes without an index need nothing.
void DataServer::Track(ClassState& cs, const StoredObject& obj) {
  if (!cs.index) return;
  cs.rows->Changed(obj.rowId);
  cs.index->Apply(cs.index->FromObject(obj));
  std::lock_guard lock(cs.pendingMutex);
  if (cs.rebuilding) cs.pending.push_back(obj.rowId);
}

// Called by the store's watcher with a row id alone, so the ranking values have to be read from
// the store.
void DataServer::OnChange(const std::string& cls, int64_t rowId) {
  auto it = mClasses.find(cls);
  if (it == mClasses.end() || !it->second->index) return;
  ClassState& cs = *it->second;
  cs.rows->Changed(rowId);
  {
    // Noted before the row is applied: if a rebuild is still running the id is read again after
    // the swap, and if it has ended Apply already works on the new index.
    std::lock_guard lock(cs.pendingMutex);
    if (cs.rebuilding) cs.pending.push_back(rowId);
  }
  // Failures stop here and are logged, so they do not reach the watcher that made the call.
  try {
    if (auto r = mStore->ReadRank(*cs.def, rowId)) cs.index->Apply(*r);
  } catch (const std::exception& e) {
    Log(std::string("change of ") + cls + " not applied: " + e.what());
  }
}

namespace {

// One line of the log, whatever it quotes: printable ASCII and whole UTF-8 sequences stay as
// they are, a backslash doubles, and every other byte (control characters, C1 controls, bytes
// that are not UTF-8) becomes \n, \r, \t or \xNN.
std::string EscapeLogLine(std::string_view s) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                       : c >= 0xE0 && c <= 0xEF ? 3
                       : c >= 0xF0 && c <= 0xF4 ? 4
                                                : 0;
      bool whole = n > 0 && i + n <= s.size();
      for (size_t k = 1; whole && k < n; ++k)
        whole = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
      if (whole && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) whole = false;
      if (whole) {
        out.append(s.data() + i, n);
        i += n;
        continue;
      }
    }
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
    ++i;
  }
  return out;
}

}  // namespace

// Every line is one line, whatever a client sent or a database said: control characters and
// bytes that are not UTF-8 are written as escapes.
void DataServer::Log(const std::string& line) {
  std::string safe = EscapeLogLine(line);
  if (mOptions.log) {
    std::lock_guard lock(mLogMutex);
    mOptions.log(safe);
    return;
  }
  // one write of the whole line and no lock: the kernel keeps a short line written at once
  // whole, to a file or a pipe, so lines of several threads never mix and nobody waits for
  // another thread's write
  safe += '\n';
  const char* at = safe.data();
  size_t left = safe.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to write: the line is lost, the request is not
    at += n;
    left -= static_cast<size_t>(n);
  }
}

void DataServer::CheckDatabase() {
  const int64_t now = BackendSignature::NowMillis();
  int64_t last = mDatabaseCheckedAt.load();
  if (now - last < 1000 || !mDatabaseCheckedAt.compare_exchange_strong(last, now)) return;
  if (mStore->Ping()) {
    mHealth.Clear("database");
  } else {
    if (mHealth.Now() != ServerHealth::State::Degraded) Log("health: the database does not answer");
    mHealth.Report("database", ServerHealth::State::Degraded, "the database does not answer");
  }
}

void DataServer::Start(const std::string& host, int port) {
  // the port first: a taken one ends the start before any work
  HttpServer::Limits limits = mOptions.http;
  limits.threads = mOptions.threads;
  limits.pools.assign(3, 1);
  limits.pools[VERIFY_POOL] = std::max(1, mOptions.verifyThreads);
  limits.pools[WRITE_POOL] = std::max(1, mOptions.writeThreads);
  // every query the costly lane runs or lets wait has a thread; the rest are refused at once
  limits.pools[COSTLY_POOL] =
      std::max(1, mConfig.costlyQueries.connections + mConfig.costlyQueries.waiting);
  limits.bodyBytes = mConfig.LargestBodyBytes();
  limits.trustedProxies = mConfig.trustedProxies;
  if (mOptions.web) {
    StaticFiles::Options web = *mOptions.web;
    web.generated["/backend.json"] = PageKeyFile(mConfig);
    mPage = std::make_unique<StaticFiles>(web);
  }
  mHttp = std::make_unique<HttpServer>(limits);
  Route();
  mPort = mHttp->Listen(host, port);
  // the port answers from now on: the health check with "loading", the rest with 503 until the
  // tables and the rank indexes are ready
  mHealth.Report("index", ServerHealth::State::Loading, "the rank index is loading");
  {
    std::lock_guard lock(mRunMutex);
    mRunning = true;
  }
  mHttp->Start();
  Log("quilbyfardon-server listening on " + host + ":" + std::to_string(mPort) + " with " +
      mStore->Kind());
  if (mPage)
    Log("serving the page from " + mOptions.web->dir + ": " + std::to_string(mPage->Files()) +
        " files, " + std::to_string(mPage->Bytes() / 1000) + " kB");
  for (auto& [name, cs] : mClasses) mStore->EnsureClass(*cs->def);
  mStore->EnsureWriteRecord();
  bool anyIndex = false;
  for (auto& [name, cs] : mClasses) anyIndex = anyIndex || cs->index;
  if (anyIndex) {
    // listen first, then load: a write in between is heard and read again
    mStore->WatchChanges([this](const std::string& cls, int64_t id) { OnChange(cls, id); },
                         [this] {
                           for (auto& [name, cs] : mClasses) {
                             try {
                               RebuildIndex(name);
                             } catch (const std::exception& e) {
                               Log("rank index of " + name + " not reloaded: " + e.what());
                             }
                           }
                         });
    for (auto& [name, cs] : mClasses) {
      if (!cs->index) continue;
      auto t0 = std::chrono::steady_clock::now();
      RebuildIndex(name);
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - t0)
                    .count();
      Log("rank index of " + name + ": " + std::to_string(cs->index->Size()) + " rows loaded in " +
          std::to_string(ms) + " ms, " + std::to_string(cs->index->Bytes() / 1000000) + " MB");
    }
  }
  mReady = true;
  mHealth.Clear("index");
  Log("quilbyfardon-server ready");
}

void DataServer::Stop() {
  if (mHttp) mHttp->Stop();
  if (mStore) mStore->StopWatching();
  std::lock_guard lock(mRunMutex);
  mRunning = false;
  mRunCv.notify_all();
}

Store::SeenWrite DataServer::SeenOf(const HttpRequest& req) const {
  // Authenticate has checked both headers
  const auto when = BackendSignature::ParseIsoMillis(req.get_header_value("X-Timestamp"));
  return {req.get_header_value("X-Signature"),
          when.value_or(0) + static_cast<int64_t>(mConfig.timestampWindowSeconds) * 1000};
}

void DataServer::ForgetOldWrites(int64_t now) {
  // once a minute, by whichever write comes first; the others go on meanwhile
  int64_t due = mNextForget.load();
  if (now < due || !mNextForget.compare_exchange_strong(due, now + 60'000)) return;
  try {
    mStore->ForgetWritesBefore(now);
  } catch (const std::exception& e) {
    Log(std::string("the record of writes was not pruned: ") + e.what());
  }
}

std::vector<std::string> DataServer::DegradedReasons() {
  if (mReplay.Saturated(BackendSignature::NowMillis()))
    mHealth.Report("replay", ServerHealth::State::Degraded, "replay filter full");
  else mHealth.Clear("replay");
  return mHealth.Reasons();
}

// Returns at once when the server has not started or has already ended, as mRunning is false then.
void DataServer::Wait() {
  std::unique_lock lock(mRunMutex);
  mRunCv.wait(lock, [&] { return !mRunning; });
}

std::string DataServer::PageKeyFile(const ServerConfig& config) {
  return nlohmann::json{{"applicationKey", config.applicationKey}, {"clientKey", config.clientKey}}
             .dump() +
         "\n";
}

namespace {
// The API's own paths; with the page served, everything else is a file of the page.
bool ApiPath(const std::string& path) { return path == "/v1" || path.rfind("/v1/", 0) == 0; }
}  // namespace

void DataServer::Route() {
  HttpServer& s = *mHttp;
  if (mPage)
    s.SetFallback([this](const HttpRequest& req, HttpResponse& res) {
      if (ApiPath(req.path)) return SendError(res, 404, "NOT_FOUND", "no such resource");
      mPage->Serve(req, res);
    });
  s.SetLogger([this](const HttpRequest& req, const HttpResponse& res,
                     std::chrono::steady_clock::duration took) {
    // the path only: keys and signatures travel in headers and are never written down; a
    // request that could not be read shows as "-", still with its client and its own time
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    char buf[96];
    std::snprintf(buf, sizeof buf, " %d %.2fms ", res.status, static_cast<double>(us) / 1000.0);
    std::string who = req.remote_addr;
    if (req.remote_addr != req.peer_addr) who += " via " + req.peer_addr;
    Log((req.method.empty() ? "-" : req.method) + " " + (req.path.empty() ? "-" : req.path) + buf +
        who);
  });
  s.SetErrorAnswer([](int status, HttpResponse& res) {
    switch (status) {
      case 404: SendError(res, 404, "NOT_FOUND", "no such resource"); break;
      case 405: SendError(res, 405, "METHOD_NOT_ALLOWED", "no such method here"); break;
      case 408: SendError(res, 408, "TIMEOUT", "the request came too slowly"); break;
      case 413:
        SendError(res, 413, "BODY_TOO_LARGE", "the body is larger than the server takes");
        break;
      case 431: SendError(res, 431, "HEADER_TOO_LARGE", "the header is too large"); break;
      case 400: SendError(res, 400, "BAD_REQUEST", "the request could not be read"); break;
      default:
        if (status >= 500) SendError(res, status, "INTERNAL", "the server failed");
        else SendError(res, status, "BAD_REQUEST", "the request was refused");
    }
  });
  // nobody gets a body read before showing the application key and a fresh timestamp
  s.SetHeaderCheck([this](const HttpRequest& req, HttpResponse& res) {
    if (req.path == "/v1/health") return true;
    // the page's files are for anybody who opens the page: no key, no signature
    if (mPage && !ApiPath(req.path)) return true;
    try {
      AuthenticateHeaders(req);
      return true;
    } catch (const ApiError& e) {
      if (e.retryAfterSeconds > 0)
        res.set_header("Retry-After", std::to_string(e.retryAfterSeconds));
      SendError(res, e.status, e.code, e.what());
      return false;
    }
  });
  // a write to a class with runs may be as large as its longest run needs; everything else keeps
  // the plain limit (a body without a run is held to it once read, see ReadUpload)
  s.SetBodyLimit([this](const HttpRequest& req) -> size_t {
    if (req.method != "POST" && req.method != "PUT") return mConfig.maxBodyBytes;
    static constexpr std::string_view prefix = "/v1/classes/";
    if (!std::string_view(req.path).starts_with(prefix)) return mConfig.maxBodyBytes;
    const std::string rest = req.path.substr(prefix.size());
    const ClassDef* cls = mConfig.Class(rest.substr(0, rest.find('/')));
    return cls && cls->runs ? cls->runs->maxBodyBytes : mConfig.maxBodyBytes;
  });
  // what a player would get now: 200 when ready, 503 while loading or with a part in trouble
  s.Get("/v1/health", [this](const HttpRequest&, HttpResponse& res) {
    CheckDatabase();
    DegradedReasons();
    SendJson(res, mHealth.Now() == ServerHealth::State::Ok ? 200 : 503, mHealth.Json());
  });
  // writes wait for their commit: on the writers' pool, never on an event loop, so the other
  // connections of the loop are answered meanwhile
  s.Post(
      "/v1/classes/*",
      [this](const HttpRequest& q, HttpResponse& r) {
        Handle(q, r, [this](const HttpRequest& a, HttpResponse& b) { Create(a, b); });
      },
      WRITE_POOL);
  s.Put(
      "/v1/classes/*/*",
      [this](const HttpRequest& q, HttpResponse& r) {
        Handle(q, r, [this](const HttpRequest& a, HttpResponse& b) { Update(a, b); });
      },
      WRITE_POOL);
  s.Get("/v1/classes/*", [this](const HttpRequest& q, HttpResponse& r) {
    Handle(q, r, [this](const HttpRequest& a, HttpResponse& b) { Find(a, b); });
  });
  // the record of a row's run, by the row's id or by its identity columns
  s.Get("/v1/classes/*/runs", [this](const HttpRequest& q, HttpResponse& r) {
    Handle(q, r, [this](const HttpRequest& a, HttpResponse& b) { FindRun(a, b); });
  });
  s.Get("/v1/classes/*/*/run", [this](const HttpRequest& q, HttpResponse& r) {
    Handle(q, r, [this](const HttpRequest& a, HttpResponse& b) { ServeRun(a, b); });
  });
}

void DataServer::AuthenticateHeaders(const HttpRequest& req) {
  const int64_t now = BackendSignature::NowMillis();
  // Every request counts, signed or not: a client that floods us with bad signatures is slowed
  // like any other, before a signature costs us a hash, and a flood slowed here never fills the
  // memory of signatures that every other player's requests are checked against.
  int retry = 1;
  if (!mLimiter.Allow(mConfig.applicationKey + "|" + req.remote_addr, now, retry)) {
    ApiError e(429, "RATE_LIMITED",
               "too many requests; try again in " + std::to_string(retry) + " s");
    e.retryAfterSeconds = retry;
    throw e;
  }
  const std::string app = req.get_header_value("X-Application-Key");
  const std::string ts = req.get_header_value("X-Timestamp");
  const std::string sig = req.get_header_value("X-Signature");
  if (app.empty() || ts.empty() || sig.empty())
    throw ApiError(401, "UNAUTHORIZED",
                   "X-Application-Key, X-Timestamp and X-Signature are required");
  if (app.size() != mConfig.applicationKey.size() ||
      CRYPTO_memcmp(app.data(), mConfig.applicationKey.data(), app.size()) != 0)
    throw ApiError(401, "UNKNOWN_APPLICATION", "unknown application key");
  auto when = BackendSignature::ParseIsoMillis(ts);
  const int64_t window = static_cast<int64_t>(mConfig.timestampWindowSeconds) * 1000;
  if (!when)
    throw ApiError(401, "BAD_TIMESTAMP",
                   "X-Timestamp must be ISO 8601 in UTC, like 2026-12-23T06:30:00.000Z");
  if (*when < now - window || *when > now + window)
    throw ApiError(401, "STALE_TIMESTAMP", "X-Timestamp is too far from the server's clock");
}

// After AuthenticateHeaders, which the connection layer ran before it read the body.
void DataServer::Authenticate(const HttpRequest& req) {
  const std::string ts = req.get_header_value("X-Timestamp");
  const std::string sig = req.get_header_value("X-Signature");
  const auto when = BackendSignature::ParseIsoMillis(ts);
  if (!when) throw ApiError(401, "BAD_TIMESTAMP", "X-Timestamp must be ISO 8601 in UTC");
  const int64_t now = BackendSignature::NowMillis();
  const std::string& target = req.target;
  const size_t q = target.find('?');
  const std::string path = target.substr(0, q);
  const std::string query = q == std::string::npos ? std::string() : target.substr(q + 1);
  const std::string canonical =
      BackendSignature::CanonicalString(req.method, req.get_header_value("Host"), path, query, ts,
                                        req.body);
  if (!BackendSignature::Verify(mConfig.clientKey, canonical, sig))
    throw ApiError(401, "BAD_SIGNATURE", "the signature does not match the request");
  if (req.method == "POST" || req.method == "PUT") {
    // a write is checked against the record in the database that every instance shares and a
    // restart keeps (a copy sent to another instance, or after a crash, is refused too): the
    // store enters it with the write itself (SeenOf), in one commit where it can
    ForgetOldWrites(now);
    return;
  }
  // a read copied changes nothing: the memory of this instance is enough
  switch (mReplay.Check(sig, *when, now)) {
    case ReplayGuard::Verdict::Fresh: break;
    case ReplayGuard::Verdict::Replayed:
      throw ApiError(401, "REPLAYED", "this request was already received");
    // the memory is full: served all the same (health says so), since refusing would turn a
    // flood into an outage for everyone
    case ReplayGuard::Verdict::Unremembered: break;
  }
}

void DataServer::Handle(const HttpRequest& req, HttpResponse& res,
                        const std::function<void(const HttpRequest&, HttpResponse&)>& body) {
  try {
    // a handler run again on a pool was checked on its loop the first time
    if (!req.again) {
      if (mHealth.Now() == ServerHealth::State::Loading) {
        ApiError e(503, "LOADING", "the server is starting; try again in a moment");
        e.retryAfterSeconds = 1;
        throw e;
      }
      Authenticate(req);
    }
    body(req, res);
  } catch (const ApiError& e) {
    if (e.retryAfterSeconds > 0) res.set_header("Retry-After", std::to_string(e.retryAfterSeconds));
    SendError(res, e.status, e.code, e.what());
  } catch (const std::exception& e) {
    Log(std::string("internal error: ") + e.what());
    SendError(res, 500, "INTERNAL", "the server failed");
  }
}

// mClasses is filled in the constructor and not changed afterwards, so request threads look
// classes up without a lock and may keep the reference.
DataServer::ClassState& DataServer::ClassOf(const std::string& name) {
  auto it = mClasses.find(name);
  if (it == mClasses.end()) throw ApiError(404, "UNKNOWN_CLASS", "no class named \"" + name + "\"");
  return *it->second;
}

bool DataServer::OnVerifyPool(const ClassState& cs, const HttpRequest& req, HttpResponse& res) {
  if (!cs.def->runs || !cs.def->runs->verify || req.pool == VERIFY_POOL) return true;
  // the re-play takes a core for a while: a bounded number wait for it, never a backlog
  const int most = std::max(1, mOptions.verifyThreads) + std::max(0, mOptions.verifyQueue);
  if (++mVerifying > most) {
    --mVerifying;
    ApiError e(503, "VERIFY_BUSY", "too many runs are being checked; try again in a moment");
    e.retryAfterSeconds = 1;
    throw e;
  }
  res.RunOnPool(VERIFY_POOL);
  return false;
}

RowValues DataServer::ReadUpload(const ClassDef& cls, const HttpRequest& req, bool creating,
                                 std::optional<std::string>& run) {
  nlohmann::json body = ParseBody(req.body);
  if (cls.runs && body.is_object() && body.contains("run")) {
    const nlohmann::json& text = body["run"];
    if (!text.is_string())
      throw ApiError(400, "BAD_RUN", "\"run\" must be the run record as standard base64 text");
    run = DecodeBase64Strict(text.get_ref<const std::string&>());
    if (!run)
      throw ApiError(400, "BAD_RUN",
                     "\"run\" is not standard base64 (A-Z a-z 0-9 + /, padded with =)");
    if (run->empty()) throw ApiError(400, "BAD_RUN", "\"run\" is empty");
    body.erase("run");
  }
  // only a body with a run may use the larger limit of its class
  if (!run && req.body.size() > mConfig.maxBodyBytes)
    throw ApiError(413, "BODY_TOO_LARGE", "the body is larger than the server takes");
  return ParseWrite(cls, body, creating);
}

void DataServer::CheckRun(const ClassDef& cls, RowValues& row, std::optional<std::string> run,
                          bool creating) {
  if (!cls.runs) return;
  if (cls.runs->verify) {
    if (!run) throw ApiError(422, "run_missing", "this class takes a score only with its run");
    std::string why;
    const RunVerdict verdict =
        mOptions.replay ? mOptions.replay(cls, row, *run) : ReplayRun(cls, row, *run, &why);
    switch (verdict) {
      case RunVerdict::Matches: break;
      case RunVerdict::Mismatch:
        throw ApiError(422, "run_mismatch",
                       why.empty() ? "the run does not give the score sent" : why);
      case RunVerdict::Version:
        throw ApiError(422, "run_version",
                       why.empty() ? "this server cannot re-play a run of this version" : why);
      case RunVerdict::Broken:
        throw ApiError(400, "BAD_RUN", why.empty() ? "\"run\" is not a run record" : why);
    }
  }
  if (run) {
    row.push_back({RUN_SLOT, std::move(*run)});
  } else if (!creating) {
    // the row's stored run is always the one its result comes from: a result changed without a
    // run leaves the row with none
    bool owned = false;
    for (const auto& cv : row)
      for (const auto& name : cls.runs->owns)
        owned = owned || cls.columns[static_cast<size_t>(cv.slot)].name == name;
    if (owned) row.push_back({RUN_SLOT, nullptr});
  }
}

void DataServer::ServeRun(const HttpRequest& req, HttpResponse& res) {
  ClassState& cs = ClassOf(req.matches[1]);
  const std::string objectId = req.matches[2];
  if (Utf8Length(objectId) < 0)
    throw ApiError(404, "OBJECT_NOT_FOUND", "no such object in " + cs.def->name);
  SendRun(*cs.def, objectId, res);
}

void DataServer::FindRun(const HttpRequest& req, HttpResponse& res) {
  ClassState& cs = ClassOf(req.matches[1]);
  // the row's identity: a value for every column of one of the class's SQL indexes
  nlohmann::json where = nlohmann::json::object();
  for (const auto& [name, value] : req.params) {
    if (name == "nonce") continue;
    const ColumnDef* col = cs.def->Column(name);
    if (!col) throw ApiError(400, "BAD_PARAMETER", "unknown query parameter \"" + name + "\"");
    if (where.contains(name))
      throw ApiError(400, "BAD_PARAMETER", "query parameter \"" + name + "\" given twice");
    nlohmann::json v = value;
    if (col->type == ColumnType::Int || col->type == ColumnType::Date) {
      v = nlohmann::json::parse(value, nullptr, false);
      if (!v.is_number_integer())
        throw ApiError(400, "BAD_PARAMETER",
                       "query parameter \"" + name + "\" must be a whole number");
    } else if (col->type == ColumnType::Bool) {
      if (value != "true" && value != "false")
        throw ApiError(400, "BAD_PARAMETER",
                       "query parameter \"" + name + "\" must be true or false");
      v = value == "true";
    }
    where[name] = v;
  }
  const std::string whereText = where.dump();
  const std::string limit = "1";
  Query q = ParseQuery(*cs.def, &whereText, nullptr, nullptr, &limit, nullptr, mConfig.maxLimit);
  if (q.where.empty() || !Keyed(cs, q))
    throw ApiError(400, "BAD_PARAMETER",
                   "a run is found by the columns of the row's identity (an index of the class)");
  const std::vector<StoredObject> found = mStore->Find(*cs.def, q);
  if (found.empty()) throw ApiError(404, "RUN_NOT_FOUND", "no such row in " + cs.def->name);
  SendRun(*cs.def, found.front().objectId, res);
}

void DataServer::SendRun(const ClassDef& cls, const std::string& objectId, HttpResponse& res) {
  if (!cls.runs) throw ApiError(404, "RUN_NOT_FOUND", cls.name + " keeps no runs");
  const std::optional<Store::StoredRun> run = mStore->ReadRun(cls, objectId);
  if (!run) throw ApiError(404, "OBJECT_NOT_FOUND", "no object " + objectId + " in " + cls.name);
  // a hidden row is out of the ranking: its run is not shown either
  if (!run->record || run->hidden)
    throw ApiError(404, "RUN_NOT_FOUND", "object " + objectId + " has no run");
  res.status = 200;
  res.set_content(*run->record, "application/octet-stream");
}

void DataServer::Create(const HttpRequest& req, HttpResponse& res) {
  ClassState& cs = ClassOf(req.matches[1]);
  if (!OnVerifyPool(cs, req, res)) return;
  const PoolPlace place{req.pool == VERIFY_POOL ? &mVerifying : nullptr};
  std::optional<std::string> run;
  RowValues row = ReadUpload(*cs.def, req, true, run);
  CheckRun(*cs.def, row, std::move(run), true);
  // the row's write secret goes to its creator alone, once; we keep only its hash
  const std::string secret = BackendSignature::RandomKey(32);
  const Store::SeenWrite seen = SeenOf(req);
  StoredObject obj = mStore->Insert(*cs.def, row, NewObjectId(), BackendSignature::NowMillis(),
                                    BackendSignature::Sha256Hex(secret), &seen);
  Track(cs, obj);
  res.set_header("Location", "/v1/classes/" + cs.def->name + "/" + obj.objectId);
  SendJson(res, 201,
           {{"objectId", obj.objectId},
            {"createDate", BackendSignature::FormatIsoMillis(obj.createDate)},
            {"writeSecret", secret}});
}

void DataServer::CheckOwner(const ClassDef& cls, const std::string& objectId,
                            const HttpRequest& req) {
  auto owner = mStore->ReadOwner(cls, objectId);
  if (!owner) throw ApiError(404, "OBJECT_NOT_FOUND", "no object " + objectId + " in " + cls.name);
  if (owner->hidden)
    throw ApiError(403, "OBJECT_HIDDEN", "object " + objectId + " is hidden and takes no update");
  if (owner->hash.empty()) return;  // made before rows had owners
  const std::string given = req.get_header_value("X-Write-Secret");
  if (given.empty())
    throw ApiError(403, "NOT_OWNER", "X-Write-Secret is required to update " + objectId);
  const std::string hash = BackendSignature::Sha256Hex(given);
  if (hash.size() != owner->hash.size() ||
      CRYPTO_memcmp(hash.data(), owner->hash.data(), hash.size()) != 0)
    throw ApiError(403, "NOT_OWNER", "X-Write-Secret is not the secret of " + objectId);
}

void DataServer::Update(const HttpRequest& req, HttpResponse& res) {
  ClassState& cs = ClassOf(req.matches[1]);
  const std::string objectId = req.matches[2];
  // our ids are plain letters and digits: an id that is not even text names no object (and
  // must not reach the database, which refuses such bytes with an error of its own)
  if (Utf8Length(objectId) < 0)
    throw ApiError(404, "OBJECT_NOT_FOUND", "no such object in " + cs.def->name);
  if (!OnVerifyPool(cs, req, res)) return;
  const PoolPlace place{req.pool == VERIFY_POOL ? &mVerifying : nullptr};
  std::optional<std::string> run;
  RowValues row = ReadUpload(*cs.def, req, false, run);
  // only the row's owner has its run re-played: a stranger's update costs a look-up, not a core
  CheckOwner(*cs.def, objectId, req);
  CheckRun(*cs.def, row, std::move(run), false);
  const Store::SeenWrite seen = SeenOf(req);
  auto obj = mStore->Update(*cs.def, objectId, row, BackendSignature::NowMillis(), &seen);
  if (!obj)
    throw ApiError(404, "OBJECT_NOT_FOUND", "no object " + objectId + " in " + cs.def->name);
  Track(cs, *obj);
  SendJson(res, 200, {{"updateDate", BackendSignature::FormatIsoMillis(obj->updateDate)}});
}

void DataServer::Find(const HttpRequest& req, HttpResponse& res) {
  ClassState& cs = ClassOf(req.matches[1]);
  static const char* known[] = {"where", "order", "skip", "limit", "count"};
  std::string values[5];
  const std::string* given[5] = {};
  for (const auto& [name, value] : req.params) {
    if (name == "nonce") continue;  // makes two equal queries in one millisecond sign differently
    int k = -1;
    for (int i = 0; i < 5; ++i)
      if (name == known[i]) k = i;
    if (k < 0) throw ApiError(400, "BAD_PARAMETER", "unknown query parameter \"" + name + "\"");
    if (given[k])
      throw ApiError(400, "BAD_PARAMETER", "query parameter \"" + name + "\" given twice");
    values[k] = value;
    given[k] = &values[k];
  }
  Query q = ParseQuery(*cs.def, given[0], given[1], given[2], given[3], given[4], mConfig.maxLimit);
  RankIndex::Plan plan;
  if (cs.index) plan = cs.index->PlanFor(q);
  std::vector<RowCache::Text> rows;
  std::optional<int64_t> count;
  if (plan.usable) {
    if (q.limit > 0) rows = PageRows(cs, cs.index->Page(plan, q.skip, q.limit));
    if (q.count) count = cs.index->Count(plan);
  } else if (!Keyed(cs, q) && req.pool != COSTLY_POOL) {
    // it may take the database seconds: on the costly queries' own pool
    return res.RunOnPool(COSTLY_POOL);
  } else {
    FindInSql(req.remote_addr, cs, q, rows, count);
  }
  // written straight out: a page of thirty rows is the answer the game asks for most
  std::string out = "{\"results\":[";
  size_t size = 64;
  for (const auto& r : rows) size += r->size() + 1;
  out.reserve(size);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) out += ',';
    out += *rows[i];
  }
  out += ']';
  if (count) out += ",\"count\":" + std::to_string(*count);
  out += '}';
  res.status = 200;
  res.set_content(std::move(out), "application/json");
}

// Equality on every column of a declared SQL index (the player's look-up by identity) finds its
// few rows at once; anything else may step over the whole table.
bool DataServer::Keyed(const ClassState& cs, const Query& q) const {
  bool keyed = false;
  for (const auto& idx : cs.def->indexes) {
    bool all = !idx.empty();
    for (const auto& k : idx) {
      bool found = false;
      for (const auto& c : q.where) found = found || (c.column.name == k.column && c.op == Op::Eq);
      all = all && found;
    }
    keyed = keyed || all;
  }
  return keyed && q.skip <= mConfig.maxLimit;
}

void DataServer::FindInSql(const std::string& address, ClassState& cs, const Query& q,
                           std::vector<RowCache::Text>& rows, std::optional<int64_t>& count) {
  if (Keyed(cs, q)) {
    if (q.limit > 0)
      for (const auto& r : mStore->Find(*cs.def, q))
        rows.push_back(std::make_shared<const std::string>(ObjectJson(*cs.def, r)));
    if (q.count) count = mStore->Count(*cs.def, q);
    return;
  }
  CostlyQueries::Pass pass = mCostly.Enter(address);
  try {
    if (q.limit > 0)
      for (const auto& r : mStore->Find(*cs.def, q, Lane::Costly))
        rows.push_back(std::make_shared<const std::string>(ObjectJson(*cs.def, r)));
    if (q.count) count = mStore->Count(*cs.def, q, Lane::Costly);
  } catch (const QueryTimeout&) {
    ApiError e(503, "QUERY_TIMEOUT",
               "the query ran past its time limit of " +
                   std::to_string(mConfig.costlyQueries.timeoutMs) +
                   " ms; queries in the ranking order with the visibility filter are answered "
                   "at once");
    e.retryAfterSeconds = 1;
    throw e;
  }
}

std::vector<RowCache::Text> DataServer::PageRows(ClassState& cs,
                                                 const std::vector<int64_t>& rowIds) {
  std::vector<RowCache::Text> found;
  const RowCache::Ticket ticket = cs.rows->Lookup(rowIds, found);
  std::vector<int64_t> missing;
  for (size_t i = 0; i < rowIds.size(); ++i)
    if (!found[i]) missing.push_back(rowIds[i]);
  if (!missing.empty()) {
    // in the order asked for, rows that are gone left out
    const std::vector<StoredObject> read = mStore->FetchRows(*cs.def, missing);
    size_t k = 0;
    for (size_t i = 0; i < rowIds.size() && k < read.size(); ++i) {
      if (found[i] || read[k].rowId != rowIds[i]) continue;
      found[i] = std::make_shared<const std::string>(ObjectJson(*cs.def, read[k++]));
      cs.rows->Store(ticket, i, rowIds[i], found[i]);
    }
  }
  std::erase(found, nullptr);
  return found;
}

}  // namespace qf::server
