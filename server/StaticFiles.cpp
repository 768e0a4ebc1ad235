/*
 * Loads the page's folder into memory when a StaticFiles is constructed and answers requests from
 * that map alone. ForServer builds the options, the constructor walks the tree and turns each
 * accepted file into an Entry under its URL path, and Serve looks the path up and picks the raw or
 * the gzip body. SafePath is applied on both sides: to names while loading and to request paths
 * while serving. The map does not change after construction, so a file edited on disk shows only
 * once a new StaticFiles is built.
 */
#include "StaticFiles.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "platform/services/BackendSignature.h"

namespace qf::server {

namespace fs = std::filesystem;

struct StaticFiles::Entry {
  std::string body;
  std::string gzip;  // empty when compressing does not pay
  std::string type;
  std::string cacheControl;
  // Both tags keep their quotes, ready for the header; gzipEtag stays empty when there is no gzip
  // copy.
  std::string etag, gzipEtag;
};

namespace {

constexpr size_t MAX_FILE_BYTES = 64u << 20;    // one file of the page
// Compared with mBytes, which counts raw bodies only, so the gzip copies come on top of this
// figure.
constexpr size_t MAX_TOTAL_BYTES = 512u << 20;  // the whole page, kept in memory
constexpr const char* LONG_CACHE = "public, max-age=31536000, immutable";
constexpr const char* REVALIDATE = "no-cache";

std::string Lower(std::string s) {
  // The cast to unsigned char matters: std::tolower is undefined for a negative char, which a
  // UTF-8 byte can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : Lower(name.substr(dot + 1));
}

// Text, wasm and the packed data shrink well; pictures are compressed already.
bool Compressible(const std::string& name) {
  static const std::set<std::string> kinds = {"html", "htm", "js",   "mjs",  "css",
                                              "json", "map", "wasm", "data", "webmanifest",
                                              "svg",  "txt", "wav",  "atlas"};
  return kinds.count(Extension(name)) > 0;
}

std::string Gzip(const std::string& raw) {
  z_stream z{};
  // 15 window bits + 16: a gzip header and trailer rather than bare zlib
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound gives the worst-case size for this stream, so one deflate call with Z_FINISH can
  // complete it without a loop over output buffers.
  std::string out(deflateBound(&z, static_cast<uLong>(raw.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // An empty string stands for failure; the constructor then keeps the raw body only.
  return r == Z_STREAM_END ? out : std::string();
}

// Compares whole path components, so "/srv/page2" is not within "/srv/page", as a plain string
// prefix would have it. A path is within itself. Links and ".." are not resolved here, so callers
// pass paths already made canonical.
bool Within(const fs::path& p, const fs::path& root) {
  auto pi = p.begin();
  for (auto ri = root.begin(); ri != root.end(); ++ri, ++pi)
    if (pi == p.end() || *pi != *ri) return false;
  return true;
}

// A path a request may name: "/" and segments of printable characters, none of them empty, "."
// or "..", no backslash (some systems read it as a separator) and no NUL or other control byte.
bool SafePath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  size_t at = 1;
  // The bound is <= so that the empty segment after a trailing slash is looked at too: for "/" at
  // is 1, equal to the size, and the empty segment passes because it ends the path. In "/a//b" the
  // empty segment ends before the path does and is refused.
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string seg = path.substr(at, end - at);
    if (seg.empty() && end != path.size()) return false;  // "//"
    if (seg == "." || seg == "..") return false;
    for (unsigned char c : seg)
      if (c < 0x20 || c == 0x7f || c == '\\') return false;
    at = end + 1;
  }
  return true;
}

// Whether the client's copy, named by If-None-Match, is the one we have.
bool Matches(const std::string& ifNoneMatch, const std::string& etag) {
  // Splits the header at commas, which is enough because our own tags hold only hex digits, quotes
  // and "-gz". A list like "\"ab\", W/\"cd\"" is compared as "\"ab\"" and then "\"cd\"".
  size_t at = 0;
  while (at < ifNoneMatch.size()) {
    size_t end = ifNoneMatch.find(',', at);
    if (end == std::string::npos) end = ifNoneMatch.size();
    std::string tag = ifNoneMatch.substr(at, end - at);
    while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.erase(0, 1);
    while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.pop_back();
    if (tag.rfind("W/", 0) == 0) tag.erase(0, 2);  // a weak match is enough for a GET
    if (tag == "*" || tag == etag) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

bool StaticFiles::HashedName(const std::string& name) {
  // one part of the name, between dots or dashes, of 8 to 64 hex digits with at least one digit
  size_t at = 0;
  const size_t lastDot = name.rfind('.');
  while (at < name.size()) {
    size_t end = name.find_first_of(".-", at);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(at, end - at);
    // The part right after the last dot is the extension and does not count, however much it looks
    // like a hash: "app.1234abcd" is not a hashed name.
    const bool isExtension = lastDot != std::string::npos && at == lastDot + 1;
    // The demand for a digit keeps words spelled with a to f, such as "deadbeef", from passing as
    // a hash and being cached for a year.
    if (!isExtension && part.size() >= 8 && part.size() <= 64 &&
        std::all_of(part.begin(), part.end(),
                    [](unsigned char c) { return std::isxdigit(c) != 0; }) &&
        std::any_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }))
      return true;
    at = end + 1;
  }
  return false;
}

std::string StaticFiles::ContentType(const std::string& name) {
  static const std::map<std::string, std::string> types = {
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"wasm", "application/wasm"},
      {"data", "application/octet-stream"},
      {"webmanifest", "application/manifest+json"},
      {"png", "image/png"},
      {"svg", "image/svg+xml"},
      {"ico", "image/x-icon"},
      {"txt", "text/plain; charset=utf-8"},
      {"wav", "audio/wav"},
  };
  auto it = types.find(Extension(name));
  // An unlisted extension, "atlas" among them, goes out as plain bytes.
  return it == types.end() ? "application/octet-stream" : it->second;
}

bool StaticFiles::AcceptsGzip(const std::string& acceptEncoding) {
  // "gzip, deflate, br" / "gzip;q=0.8" / "*;q=0.1": the first naming gzip, else "*", decides
  std::optional<bool> gzip, any;
  size_t at = 0;
  while (at < acceptEncoding.size()) {
    size_t end = acceptEncoding.find(',', at);
    if (end == std::string::npos) end = acceptEncoding.size();
    std::string item = Lower(acceptEncoding.substr(at, end - at));
    at = end + 1;
    // Blanks go first, so "gzip ; q=0" reads the same as "gzip;q=0".
    item.erase(std::remove_if(item.begin(), item.end(),
                              [](unsigned char c) { return c == ' ' || c == '\t'; }),
               item.end());
    const size_t semi = item.find(';');
    const std::string coding = item.substr(0, semi);
    bool taken = true;
    if (semi != std::string::npos) {
      const std::string params = item.substr(semi + 1);
      const size_t q = params.find("q=");
      if (q != std::string::npos) {
        const std::string v = params.substr(q + 2);
        // q=0, q=0.0, q=0.000: refused; anything else above zero is taken
        taken = !(v.empty() || v.find_first_not_of("0.") == std::string::npos);
      }
    }
    if (coding == "gzip" || coding == "x-gzip") gzip = taken;
    else if (coding == "*") any = taken;
  }
  // An explicit word on gzip beats the wildcard: "gzip;q=0, *" sets gzip to false and any to true,
  // and the answer is false. A header naming neither, or an empty one, also means no.
  if (gzip) return *gzip;
  return any.value_or(false);
}

StaticFiles::Options StaticFiles::ForServer(const std::string& dir, const std::string& dbUrl,
                                            const std::string& configPath,
                                            const std::string& portFile) {
  Options web;
  web.dir = dir;
  std::error_code ec;
  // A missing folder is not reported here; the constructor checks again with fs::canonical and
  // throws.
  const fs::path root = fs::weakly_canonical(fs::absolute(dir), ec);
  web.excluded = {configPath, portFile};
  // Only SQLite keeps its data in a file we could give away. With the page in /srv/page, a
  // database at /srv/page/x.db throws, one at /srv/page/db/x.db excludes the whole db folder, and
  // one at /srv/data/x.db adds just its four file names.
  if (dbUrl.rfind("sqlite:", 0) == 0) {
    const fs::path file = fs::weakly_canonical(fs::absolute(dbUrl.substr(7)), ec);
    const fs::path folder = file.parent_path();
    if (folder == root)
      throw std::runtime_error("--web " + dir +
                               " is the database's folder; keep the database out of the page");
    for (const char* tail : {"", "-wal", "-shm", "-journal"})
      web.excluded.push_back(file.string() + tail);
    if (Within(folder, root)) web.excluded.push_back(folder.string());
  }
  return web;
}

StaticFiles::StaticFiles(const Options& options) {
  std::error_code ec;
  const fs::path root = fs::canonical(options.dir, ec);
  if (ec || !fs::is_directory(root))
    throw std::runtime_error("--web: " + options.dir + " is not a folder");
  std::vector<fs::path> excluded;
  for (const auto& e : options.excluded) {
    // ForServer passes the port file's name even when none was given, so empty entries are
    // expected.
    if (e.empty()) continue;
    fs::path p = fs::weakly_canonical(fs::absolute(e), ec);
    if (ec) continue;
    // The arguments are the other way round from isExcluded: this asks whether the page itself
    // sits inside something excluded, which would leave nothing to serve.
    if (Within(root, p))
      throw std::runtime_error("--web: the page's folder " + root.string() + " lies in " +
                               p.string() + ", which is never served; keep them apart");
    excluded.push_back(p);
  }
  auto isExcluded = [&](const fs::path& p) {
    return std::any_of(excluded.begin(), excluded.end(),
                       [&](const fs::path& e) { return Within(p, e); });
  };

  auto add = [&](const std::string& url, std::string body, const std::string& name,
                 bool generated) {
    auto e = std::make_unique<Entry>();
    e->type = ContentType(name);
    const bool html = e->type.rfind("text/html", 0) == 0;
    // Only a name that changes with its content may be kept without asking. HTML and generated
    // files keep their names when their content changes, so they are revalidated whatever they are
    // called.
    e->cacheControl = !generated && !html && HashedName(name) ? LONG_CACHE : REVALIDATE;
    // The tag depends on the content alone, so a client's copy stays current across a restart when
    // the file is the same.
    e->etag = "\"" + BackendSignature::Sha256Hex(body).substr(0, 32) + "\"";
    if (Compressible(name) && body.size() >= 256) {
      std::string z = Gzip(body);
      // worth a second copy only when it saves an eighth or more
      if (!z.empty() && z.size() < body.size() - body.size() / 8) {
        e->gzip = std::move(z);
        // Puts the suffix inside the closing quote: "\"ab12\"" becomes "\"ab12-gz\"". The two
        // forms differ in their bytes, so they need different tags.
        e->gzipEtag = e->etag.substr(0, e->etag.size() - 1) + "-gz\"";
      }
    }
    mBytes += body.size();
    // Moved last, since the hash, the gzip copy and the size above are all taken from body.
    e->body = std::move(body);
    mFiles[url] = std::move(e);
  };

  // Each folder once (a link may point back up), only what lies inside the page's folder once
  // every link is followed, and no hidden names (.git, .env, an editor's swap file).
  std::set<fs::path> seen{root};
  // Each pair is a real folder and the URL prefix its files get, with the trailing slash.
  std::vector<std::pair<fs::path, std::string>> todo{{root, "/"}};
  while (!todo.empty()) {
    auto [dir, url] = todo.back();
    todo.pop_back();
    std::vector<fs::directory_entry> entries;
    // The error_code forms keep an unreadable folder from throwing; it just adds no entries.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      entries.push_back(*it);
    for (const auto& entry : entries) {
      const std::string name = entry.path().filename().string();
      if (name.empty() || name[0] == '.' || !SafePath("/" + name)) continue;
      // The checks run on the place a link leads to, while the URL keeps the name found in the
      // tree.
      const fs::path real = fs::canonical(entry.path(), ec);
      if (ec || !Within(real, root) || isExcluded(real)) continue;
      if (fs::is_directory(real, ec)) {
        // A folder reachable under two names is served only under the one met first.
        if (seen.insert(real).second) todo.emplace_back(real, url + name + "/");
        continue;
      }
      if (!fs::is_regular_file(real, ec)) continue;
      const auto size = fs::file_size(real, ec);
      // A file over a limit is passed over without stopping the walk, so smaller ones after it may
      // still fit.
      if (ec || size > MAX_FILE_BYTES || mBytes + size > MAX_TOTAL_BYTES) continue;
      std::ifstream in(real, std::ios::binary);
      std::string body(static_cast<size_t>(size), '\0');
      // Fails when the file has become shorter since file_size, so a body padded with NULs is not
      // kept.
      if (!in.read(body.data(), static_cast<std::streamsize>(size))) continue;
      add(url + name, std::move(body), name, false);
    }
  }
  // Comes after the walk so that the assignment in add replaces a file of the same URL. The URL
  // serves as the name too, which is enough to find the extension.
  for (const auto& [url, text] : options.generated) add(url, text, url, true);
}

// Defined here because unique_ptr needs the complete Entry to delete it, and the header only
// declares it.
StaticFiles::~StaticFiles() = default;

size_t StaticFiles::Files() const { return mFiles.size(); }
size_t StaticFiles::Bytes() const { return mBytes; }

void StaticFiles::Serve(const HttpRequest& req, HttpResponse& res) const {
  auto notFound = [&] {
    res.status = 404;
    res.set_content("not found\n", "text/plain; charset=utf-8");
  };
  // the path as sent, decoded once: "%2e%2e" is "..", refused like "..", and "%252e" is the
  // three characters "%2e", a name no file of ours has
  if (!SafePath(req.path)) return notFound();
  std::string path = req.path;
  // "/" becomes "/index.html" and "/docs/" becomes "/docs/index.html". "/docs" gets a 404, since
  // the map holds files and no folders. SafePath has refused an empty path, so back() is valid.
  if (path.back() == '/') path += "index.html";
  auto it = mFiles.find(path);
  if (it == mFiles.end()) return notFound();
  const Entry& e = *it->second;
  if (req.method != "GET" && req.method != "HEAD") {
    res.status = 405;
    res.set_header("Allow", "GET, HEAD");
    res.set_content("only GET and HEAD here\n", "text/plain; charset=utf-8");
    return;
  }
  const bool gzip = !e.gzip.empty() && AcceptsGzip(req.get_header_value("Accept-Encoding"));
  // The tag follows the form chosen for this request, so a client holding the gzip copy but no
  // longer accepting gzip gets a full answer, not a 304.
  const std::string& etag = gzip ? e.gzipEtag : e.etag;
  // These headers are set before the 304 branch so that a 304 carries them as well.
  res.set_header("Cache-Control", e.cacheControl);
  res.set_header("ETag", etag);
  res.set_header("X-Content-Type-Options", "nosniff");
  // Sent with the raw form too, or a shared cache could hand one form to a client that asked for
  // the other.
  if (!e.gzip.empty()) res.set_header("Vary", "Accept-Encoding");
  if (req.has_header("If-None-Match") && Matches(req.get_header_value("If-None-Match"), etag)) {
    res.status = 304;
    return;
  }
  res.status = 200;
  if (gzip) res.set_header("Content-Encoding", "gzip");
  res.set_content(gzip ? e.gzip : e.body, e.type);
}

}  // namespace qf::server
