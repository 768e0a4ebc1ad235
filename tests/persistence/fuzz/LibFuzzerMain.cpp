// libFuzzer entry point (built by tests/persistence/fuzz/run-libfuzzer with clang).
#include "FuzzSaveStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qf::test::FuzzSaveStream(data, size);
}
