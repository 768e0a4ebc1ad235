#include "platform/render/PixelBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace qf {

void BlendSpanPlain(uint32_t* d, int n, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ia) {
  for (int i = 0; i < n; ++i) {
    const uint32_t o = d[i];
    d[i] = 0xff000000u | Div255(cb + ((o >> 16) & 0xff) * ia) << 16 |
           Div255(cg + ((o >> 8) & 0xff) * ia) << 8 | Div255(cr + (o & 0xff) * ia);
  }
}

// In 16-bit lanes, two pixels a register half: every sum stays below 65536 (255 * 255 at most,
// plus the rounding step's 255), so nothing wraps and the lanes give the plain loop's bytes.
void BlendSpan(uint32_t* d, int n, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ia) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i vIa = _mm_set1_epi16(short(ia));
  const __m128i vC =
      _mm_setr_epi16(short(cr), short(cg), short(cb), 0, short(cr), short(cg), short(cb), 0);
  const __m128i one = _mm_set1_epi16(1);
  const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
  auto mix = [&](__m128i x) {
    x = _mm_add_epi16(_mm_mullo_epi16(x, vIa), vC);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i out =
        _mm_packus_epi16(mix(_mm_unpacklo_epi8(px, zero)), mix(_mm_unpackhi_epi8(px, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(out, opaque));
  }
#elif defined(__wasm_simd128__)
  const v128_t vIa = wasm_i16x8_splat(int16_t(ia));
  const v128_t vC = wasm_i16x8_make(int16_t(cr), int16_t(cg), int16_t(cb), 0, int16_t(cr),
                                    int16_t(cg), int16_t(cb), 0);
  const v128_t one = wasm_i16x8_splat(1);
  const v128_t opaque = wasm_i32x4_splat(int32_t(0xff000000u));
  auto mix = [&](v128_t x) {
    x = wasm_i16x8_add(wasm_i16x8_mul(x, vIa), vC);
    return wasm_u16x8_shr(wasm_i16x8_add(wasm_i16x8_add(x, one), wasm_u16x8_shr(x, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    const v128_t px = wasm_v128_load(d + i);
    const v128_t out = wasm_u8x16_narrow_i16x8(mix(wasm_u16x8_extend_low_u8x16(px)),
                                               mix(wasm_u16x8_extend_high_u8x16(px)));
    wasm_v128_store(d + i, wasm_v128_or(out, opaque));
  }
#endif
  BlendSpanPlain(d + i, n - i, cr, cg, cb, ia);
}

}  // namespace qf
