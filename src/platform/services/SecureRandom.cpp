/*
 * Asks getentropy piece by piece, so 600 bytes take calls of 256, 256 and 88; an interrupted piece
 * is asked for again, and a zero size succeeds without a call.
 */
#include "platform/services/SecureRandom.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#if __has_include(<sys/random.h>)
#include <sys/random.h>
#endif

namespace qf {

bool SecureRandom::Fill(void* data, size_t size) {
  auto* p = static_cast<unsigned char*>(data);
  while (size > 0) {
    const size_t chunk = std::min<size_t>(size, 256);  // getentropy's most at a time
    if (getentropy(p, chunk) != 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += chunk;
    size -= chunk;
  }
  return true;
}

}  // namespace qf
