#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qf::test {

// One input through the run record's reader: refused with a reason, or a record that writes
// itself back to bytes the reader takes as the same record. Aborts on a broken promise; anything
// the sanitizers object to fails too.
int FuzzRunRecord(const uint8_t* data, size_t size);

// Small valid records that reach every field and kind of step, for mutation.
std::vector<std::vector<uint8_t>> RunRecordSeeds();

}  // namespace qf::test
