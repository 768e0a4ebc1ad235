#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qf::test {

// One input through everything that reads save streams: the reader, both class decoders with
// their row and flag operations, the save tool's JSON, and the writer. Aborts on a broken
// promise (an error without a text, or a decoded object that does not survive a round trip);
// anything the sanitizers object to fails too.
int FuzzSaveStream(const uint8_t* data, size_t size);

// Small valid streams that reach every record kind, for mutation.
std::vector<std::vector<uint8_t>> FuzzSeeds();

}  // namespace qf::test
