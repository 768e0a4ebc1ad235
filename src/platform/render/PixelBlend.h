#pragma once
// Internal: the renderer's commonest mixes, a row at a time. Mixing a colour of alpha a over a
// surface pixel makes each channel (c * a + d * (255 - a)) / 255, rounded down, and the alpha
// byte 255. Four pixels at a time where the processor has vector instructions (SSE2, or
// WebAssembly's SIMD, which the browser build enables), a veil eight at a time with AVX2 where
// the processor has it, else one by one; every way gives the same bytes.
#include <cstdint>

namespace qf {

// x / 255 for 0 <= x < 65535, without a division: a blend's sum is at most 255 * 255.
inline uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// One colour over a row (a veil, a lit touch area): cr, cg, cb are the colour's channels times
// its alpha, ia = 255 - alpha. Requires cr, cg, cb <= 255 * (255 - ia) and 1 <= ia <= 254.
void BlendSpan(uint32_t* d, int n, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ia);
// The same one pixel at a time, with no vector instructions (the measure of the other).
void BlendSpanPlain(uint32_t* d, int n, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ia);

// A picture's tint as whole factors of 256 (0 to 256 each), as every pixel uses it.
struct PixelTint {
  uint32_t r, g, b, a;
};

// Puts n picture pixels over d[0], ..., d[n - 1], each tinted and then mixed by its own alpha:
// picture pixel s[i] when step is 1, s[-i] when it is -1 (a mirrored picture). A channel
// becomes channel * tint >> 8, the alpha too; a pixel whose alpha comes to 0 leaves the surface
// pixel as it was, one of 255 replaces it.
void PutPixels(uint32_t* d, const uint32_t* s, int n, int step, const PixelTint& t);
// The same one pixel at a time, with no vector instructions.
void PutPixelsPlain(uint32_t* d, const uint32_t* s, int n, int step, const PixelTint& t);

}  // namespace qf
