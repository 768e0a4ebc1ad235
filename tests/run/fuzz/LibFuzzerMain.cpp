// libFuzzer entry point (built by tests/run/fuzz/run-libfuzzer with clang).
#include "FuzzRunRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qf::test::FuzzRunRecord(data, size);
}
