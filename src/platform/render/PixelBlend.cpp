/*
 * Mixes rows of one colour or of picture pixels into surface pixels, 32-bit values with red in the
 * lowest byte and alpha in the highest. BlendSpan and PutPixels share one shape: a vector loop
 * takes whole groups of pixels, then the index it stopped at tells BlendSpanPlain or
 * PutPixelsPlain where to finish the row. With neither instruction set that index is still 0 and
 * the plain loop does it all. The arithmetic is written out once per path, so a change to one has
 * to be made in the others, or a row's tail would differ from its start.
 */
#include "platform/render/PixelBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif
// Eight pixels at a time with AVX2 where the processor has it (asked once, at the first mix),
// though the build itself assumes no more than SSE2.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__AVX2__)
#define QF_BLEND_AVX2 1
#include <immintrin.h>
#endif

namespace qf {

#if defined(QF_BLEND_AVX2)
namespace {

// BlendSpan's sums eight pixels at a time; returns how many pixels it mixed (a multiple of 8).
__attribute__((target("avx2"))) int BlendSpanAvx2(uint32_t* d, int n, uint32_t cr, uint32_t cg,
                                                  uint32_t cb, uint32_t ia) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i vIa = _mm256_set1_epi16(short(ia));
  // Lanes follow the bytes in memory: red, green, blue, alpha. The alpha lane adds 0 because its
  // result is overwritten by `opaque` anyway.
  const __m256i vC =
      _mm256_setr_epi16(short(cr), short(cg), short(cb), 0, short(cr), short(cg), short(cb), 0,
                        short(cr), short(cg), short(cb), 0, short(cr), short(cg), short(cb), 0);
  const __m256i one = _mm256_set1_epi16(1);
  const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    // Interleaving with zero widens each byte to a 16-bit lane. The low half of a product is the
    // whole product here, since 255 * 254 = 64770 still fits.
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(px, zero), vIa), vC);
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(px, zero), vIa), vC);
    // Div255 in every lane. The shifts must be the logical ones: a sum above 32767 would count as
    // negative in an arithmetic shift.
    lo =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(lo, one), _mm256_srli_epi16(lo, 8)), 8);
    hi =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(hi, one), _mm256_srli_epi16(hi, 8)), 8);
    // unpacking and packing work within each half alike, so the pixels keep their places
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
  }
  // The caller goes on from here, with up to 7 pixels left over.
  return i;
}

bool HasAvx2() {
  // A function's static is initialised once, even with several threads drawing, so later calls
  // only read the flag.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace
#endif

void BlendSpanPlain(uint32_t* d, int n, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ia) {
  for (int i = 0; i < n; ++i) {
    const uint32_t o = d[i];
    // The colour comes already multiplied by its alpha, so only the surface needs a product. With
    // a channel of 100 at alpha 100 over 200: 10000 + 200 * 155 = 41000, and Div255 gives 160.
    d[i] = 0xff000000u | Div255(cb + ((o >> 16) & 0xff) * ia) << 16 |
           Div255(cg + ((o >> 8) & 0xff) * ia) << 8 | Div255(cr + (o & 0xff) * ia);
  }
}

void PutPixelsPlain(uint32_t* d, const uint32_t* s, int n, int step, const PixelTint& t) {
  // The source moves in the loop header, so the `continue`s below still advance it together with
  // i.
  for (int i = 0; i < n; ++i, s += step) {
    const uint32_t p = *s;
    // A tint of 256 is the neutral one: 255 * 256 >> 8 is 255, while a tint of 255 gives 254 and
    // sends a solid pixel through the mix.
    const uint32_t a = (p >> 24) * t.a >> 8;
    if (a == 0) continue;
    const uint32_t r = (p & 0xff) * t.r >> 8, g = ((p >> 8) & 0xff) * t.g >> 8,
                   b = ((p >> 16) & 0xff) * t.b >> 8;
    if (a >= 255) {
      d[i] = 0xff000000u | b << 16 | g << 8 | r;
      continue;
    }
    // Picture colours are not multiplied by their alpha beforehand, so that happens here, after
    // the tint.
    const uint32_t ia = 255 - a, o = d[i];
    d[i] = 0xff000000u | Div255(b * a + ((o >> 16) & 0xff) * ia) << 16 |
           Div255(g * a + ((o >> 8) & 0xff) * ia) << 8 | Div255(r * a + (o & 0xff) * ia);
  }
}

// In 16-bit lanes, two pixels a register half: every sum stays below 65536 (a channel times a
// tint is at most 255 * 256; a mix is at most 255 * 255, plus the rounding step's 255), so
// nothing wraps and the lanes give the plain loop's bytes. A mix of alpha 255 is the tinted
// pixel itself, as the plain loop's copy; pixels whose alpha comes to 0 keep the surface's bytes.
void BlendSpan(uint32_t* d, int n, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ia) {
  int i = 0;
#if defined(QF_BLEND_AVX2)
  // Each stage starts where the one before stopped: for n = 15, AVX2 mixes 8 pixels, SSE2 the next
  // 4 and the plain loop the last 3.
  if (n >= 8 && HasAvx2()) i = BlendSpanAvx2(d, n, cr, cg, cb, ia);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i vIa = _mm_set1_epi16(short(ia));
  const __m128i vC =
      _mm_setr_epi16(short(cr), short(cg), short(cb), 0, short(cr), short(cg), short(cb), 0);
  const __m128i one = _mm_set1_epi16(1);
  const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
  // Takes two widened pixels and returns their mixed channels, each at most 255, so the pack below
  // never has to saturate.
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
    // The unsigned shift matters, as sums reach past 32767: 65025 + 1 + 254 = 65280, and shifted
    // by 8 that is 255.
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

void PutPixels(uint32_t* d, const uint32_t* s, int n, int step, const PixelTint& t) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // The tint needs 16-bit lanes: its top value, 256, does not fit in a byte.
  const __m128i vT = _mm_setr_epi16(short(t.r), short(t.g), short(t.b), short(t.a), short(t.r),
                                    short(t.g), short(t.b), short(t.a));
  const __m128i v255 = _mm_set1_epi16(255);
  const __m128i one = _mm_set1_epi16(1);
  const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
  // Two pixels: their tinted channels mixed over the surface's, and the lanes of the clear ones.
  auto mix = [&](__m128i px, __m128i under, __m128i& clear) {
    const __m128i c = _mm_srli_epi16(_mm_mullo_epi16(px, vT), 8);
    // Copies lane 3 of each pixel, its tinted alpha, over all four of its lanes, so that every
    // channel is multiplied by its own pixel's alpha.
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xff), 0xff);
    // All ones in every lane of a pixel whose tinted alpha is 0, else zero; the mask is used once
    // both halves are mixed.
    clear = _mm_cmpeq_epi16(a, zero);
    const __m128i x =
        _mm_add_epi16(_mm_mullo_epi16(c, a), _mm_mullo_epi16(under, _mm_sub_epi16(v255, a)));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    __m128i px;
    // Only the sign of step is looked at, so this loop relies on step being 1 or -1.
    if (step > 0) {
      px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    } else {  // s[-i - 3] .. s[-i], turned round
      // For i = 4 this loads s[-7] to s[-4], and the shuffle puts s[-4] first, to land on d[4].
      // Loading from s - i would read on the wrong side.
      px = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s - i - 3)), 0x1b);
    }
    const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i clearLo, clearHi;
    const __m128i lo = mix(_mm_unpacklo_epi8(px, zero), _mm_unpacklo_epi8(under, zero), clearLo);
    const __m128i hi = mix(_mm_unpackhi_epi8(px, zero), _mm_unpackhi_epi8(under, zero), clearHi);
    const __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), opaque);
    // The signed pack keeps the mask: a lane of all ones is -1 and becomes the byte 0xff, where
    // the unsigned pack would make it 0.
    const __m128i clear = _mm_packs_epi16(clearLo, clearHi);
    // `under` was read before `opaque` was set, so a clear pixel keeps even its old alpha byte.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_and_si128(clear, under), _mm_andnot_si128(clear, out)));
  }
#elif defined(__wasm_simd128__)
  const v128_t zero = wasm_i16x8_splat(0);
  const v128_t vT = wasm_i16x8_make(int16_t(t.r), int16_t(t.g), int16_t(t.b), int16_t(t.a),
                                    int16_t(t.r), int16_t(t.g), int16_t(t.b), int16_t(t.a));
  const v128_t v255 = wasm_i16x8_splat(255);
  const v128_t one = wasm_i16x8_splat(1);
  const v128_t opaque = wasm_i32x4_splat(int32_t(0xff000000u));
  auto mix = [&](v128_t px, v128_t under, v128_t& clear) {
    const v128_t c = wasm_u16x8_shr(wasm_i16x8_mul(px, vT), 8);
    // Lanes 3 and 7 are the two pixels' tinted alphas, each spread over its own pixel.
    const v128_t a = wasm_i16x8_shuffle(c, c, 3, 3, 3, 3, 7, 7, 7, 7);
    clear = wasm_i16x8_eq(a, zero);
    const v128_t x =
        wasm_i16x8_add(wasm_i16x8_mul(c, a), wasm_i16x8_mul(under, wasm_i16x8_sub(v255, a)));
    return wasm_u16x8_shr(wasm_i16x8_add(wasm_i16x8_add(x, one), wasm_u16x8_shr(x, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    v128_t px;
    if (step > 0) {
      px = wasm_v128_load(s + i);
    } else {  // s[-i - 3] .. s[-i], turned round
      const v128_t back = wasm_v128_load(s - i - 3);
      px = wasm_i32x4_shuffle(back, back, 3, 2, 1, 0);
    }
    const v128_t under = wasm_v128_load(d + i);
    v128_t clearLo, clearHi;
    const v128_t lo =
        mix(wasm_u16x8_extend_low_u8x16(px), wasm_u16x8_extend_low_u8x16(under), clearLo);
    const v128_t hi =
        mix(wasm_u16x8_extend_high_u8x16(px), wasm_u16x8_extend_high_u8x16(under), clearHi);
    const v128_t out = wasm_v128_or(wasm_u8x16_narrow_i16x8(lo, hi), opaque);
    // Takes bits from `under` where the mask is set and from `out` elsewhere. The signed narrowing
    // keeps -1 as 0xff.
    wasm_v128_store(d + i,
                    wasm_v128_bitselect(under, out, wasm_i8x16_narrow_i16x8(clearLo, clearHi)));
  }
#endif
  // The source offset carries the sign of step: after 4 mirrored pixels the rest starts at s - 4.
  PutPixelsPlain(d + i, s + i * step, n - i, step, t);
}

}  // namespace qf
