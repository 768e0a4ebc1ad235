#pragma once
// The game's page, served beside the ranking API on the same port: every file of the page's
// folder read once at the start, with its content type, its caching rule, its ETag and, where it
// pays, a gzip copy made then, so a request costs a look-up and never a disk read or a deflate.
// Only names found in the folder's own tree are ever answered; anything else is a 404.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HttpServer.h"

namespace qf::server {

class StaticFiles {
 public:
  struct Options {
    std::string dir;  // the page's folder
    // Files and folders never served even when they lie in the page's folder: the database and
    // its folder, the server's configuration (it may hold the keys), the port file.
    std::vector<std::string> excluded;
    // A file of the page made by the server from its own state (the page's key file); it wins
    // over a file of the same name in the folder.
    std::map<std::string, std::string> generated;  // URL path -> JSON text
  };

  // The page's folder of a server with this database, configuration and port file, with what it
  // must never give away: the database and its journal files (its whole folder when that lies
  // inside the page's), the configuration, which may hold the keys, and the port file. Throws
  // std::runtime_error when the page's folder is the database's own.
  static Options ForServer(const std::string& dir, const std::string& dbUrl,
                           const std::string& configPath, const std::string& portFile);

  // Reads the folder; throws std::runtime_error when it is missing or is not a folder.
  explicit StaticFiles(const Options& options);
  ~StaticFiles();

  // Answers a GET or HEAD for a path that no API route took: the file, a 304 when the client's
  // copy is current, else 404 (405 for any other method on a file we have).
  void Serve(const HttpRequest& req, HttpResponse& res) const;

  size_t Files() const;
  size_t Bytes() const;  // raw sizes, without the gzip copies

  // What a file name says about caching: a name with a content hash in it (app.3f2a9c1b.js,
  // app-3f2a9c1b.wasm) never changes its content, so it may be kept for a year.
  static bool HashedName(const std::string& name);
  static std::string ContentType(const std::string& name);
  // Whether an Accept-Encoding header takes gzip ("gzip", "gzip;q=0.5", "*"; not "gzip;q=0").
  static bool AcceptsGzip(const std::string& acceptEncoding);

  struct Entry;

 private:
  std::map<std::string, std::unique_ptr<Entry>> mFiles;  // by URL path, "/" for index.html
  size_t mBytes = 0;
};

}  // namespace qf::server
