// quilbyfardon-save: look into the game's save files and write them by hand.
//   quilbyfardon-save dump FILE               prints the file's root object as JSON
//   quilbyfardon-save encode JSON_FILE OUT    writes such a JSON back as a save file
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "SaveJson.h"
#include "persistence/NrbfReader.h"

namespace {

constexpr const char* USAGE =
    "usage: quilbyfardon-save dump FILE\n"
    "       quilbyfardon-save encode JSON_FILE OUT_FILE\n";

// Returns the exit status so that a caller can report and leave in one statement.
int Fail(const std::string& what) {
  std::cerr << "quilbyfardon-save: " << what << "\n";
  return 1;
}

bool ReadFile(const std::string& path, std::string& out, std::string& error) {
  std::error_code ec;
  // Comes before the size query and catches missing files and folders alike, since the call
  // returns false for both.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "cannot read " + path + ": not a file";
    return false;
  }
  const auto size = std::filesystem::file_size(path, ec);
  // Encode reads its JSON text through here too, so the limit is eight times the stream reader's
  // own.
  if (ec || size > qf::NrbfReader::MAX_STREAM_SIZE * 8) {
    error = "cannot read " + path + ": " + (ec ? ec.message() : "file too large");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  // The copy works on the buffer and leaves the flags of in alone, so this catches a file that did
  // not open. An empty file sets a flag only on s and comes back as an empty string.
  if (!in && !in.eof()) {
    error = "cannot read " + path;
    return false;
  }
  out = s.str();
  return true;
}

int Dump(const std::string& path) {
  std::string bytes, error;
  if (!ReadFile(path, bytes, error)) return Fail(error);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  qf::NrbfReader::Result r = qf::NrbfReader::Read({data, bytes.size()});
  // A missing root is the sign of failure; error then holds the reason.
  if (!r.root) return Fail(path + " is not a readable save file: " + r.error);
  std::cout << qf::SaveJson::ToJson(*r.root).dump(2) << "\n";
  return 0;
}

int Encode(const std::string& jsonPath, const std::string& outPath) {
  std::string text, error;
  if (!ReadFile(jsonPath, text, error)) return Fail(error);
  // Exceptions are off, so bad syntax yields a discarded value.
  const qf::SaveJson::Json json = qf::SaveJson::Json::parse(text, nullptr, false);
  if (json.is_discarded()) return Fail(jsonPath + " is not valid JSON");
  qf::SaveJson::Result r = qf::SaveJson::Encode(json);
  if (!r.bytes) return Fail(jsonPath + ": " + r.error);
  // Opened only once Encode has succeeded, because trunc empties an existing file; a rejected JSON
  // leaves the old save as it was.
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(r.bytes->data()),
            static_cast<std::streamsize>(r.bytes->size()));
  // Closing flushes the buffer, so the test below also sees an error in the last write.
  out.close();
  if (!out) return Fail("cannot write " + outPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Leaves out the program name, so the sizes below count real arguments.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  if (args.size() == 3 && args[0] == "encode") return Encode(args[1], args[2]);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << USAGE;
    return 0;
  }
  // Help that was asked for goes to standard output with status 0; a wrong command line gets the
  // same text on standard error with status 2.
  std::cerr << USAGE;
  return 2;
}
