#pragma once
// Internal: mixing one colour over a row of surface pixels, the renderer's commonest blend (a
// veil or a lit touch area over the screen). Each channel becomes (c + d * ia) / 255, rounded
// down, with c the colour's channel times its alpha and ia = 255 - alpha; the alpha byte
// becomes 255. Four pixels at a time where the processor has vector instructions (SSE2, or
// WebAssembly's SIMD when the build enables it), else one by one; every way gives the same bytes.
#include <cstdint>

namespace qf {

// x / 255 for 0 <= x < 65535, without a division: a blend's sum is at most 255 * 255.
inline uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// Requires cr, cg, cb <= 255 * (255 - ia) and 1 <= ia <= 254.
void BlendSpan(uint32_t* d, int n, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ia);
// The same one pixel at a time, with no vector instructions (the measure of the other).
void BlendSpanPlain(uint32_t* d, int n, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ia);

}  // namespace qf
