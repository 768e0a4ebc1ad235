#pragma once
// Unpredictable bytes from the system (getentropy: the kernel on the desktop, the browser's
// crypto.getRandomValues in the page), for request nonces and keys. Not the game's seeded
// generator: these never repeat from a seed.
#include <cstddef>

namespace qf {

class SecureRandom {
 public:
  // Fills the buffer; false (and the buffer unspecified) when the system gave none.
  static bool Fill(void* data, size_t size);
};

}  // namespace qf
