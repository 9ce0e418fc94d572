/*
 * Computes exponential, logarithm, power and reciprocal on four floats at a time. Exp and Log
 * split a number into a power of two and a small remainder, approximate the remainder with a
 * polynomial and join the parts again; Pow chains the two. Without SSE2 the header provides
 * nothing, so callers have to test QUARVIN_HAS_SSE2 and keep a scalar path.
 */
#pragma once

// Four-lane single-precision helpers for the mapping buffers (Cephes polynomials).

#if defined(__SSE2__)
#include <emmintrin.h>
#define QUARVIN_HAS_SSE2 1

namespace Quarvin::MappingTools::Vec {

inline __m128 Exp(__m128 x)
{
    const __m128 one = _mm_set1_ps(1.0f);
    // The constant is the second operand, which minps returns for NaN, so a NaN lane continues as
    // 88.37626.
    x = _mm_min_ps(x, _mm_set1_ps(88.37626f));
    x = _mm_max_ps(x, _mm_set1_ps(-88.37626f));

    // n = floor(x / ln2 + 0.5)
    __m128 fx = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(1.442695f)), _mm_set1_ps(0.5f));
    __m128 tr = _mm_cvtepi32_ps(_mm_cvttps_epi32(fx));
    // Truncation rounds negative fractions up, so 1 is taken off where that happened: -1.3
    // truncates to -1 and becomes -2.
    __m128 mask = _mm_and_ps(_mm_cmpgt_ps(tr, fx), one);
    fx = _mm_sub_ps(tr, mask);

    // Leaves a remainder of about ±0.35. For x = 1, n is 1 and the remainder 0.3069; e^0.3069 is
    // 1.359, doubled 2.718.
    x = _mm_sub_ps(x, _mm_mul_ps(fx, _mm_set1_ps(0.6931472f)));
    const __m128 z = _mm_mul_ps(x, x);

    __m128 y = _mm_set1_ps(1.9875691500E-4f);
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.3981999507E-3f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(8.3334519073E-3f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(4.1665795894E-2f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.6666665459E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(5.0000001201E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, z), x);
    y = _mm_add_ps(y, one);

    // 2^n; n lies in [-127, 128] after the clamp, so guard the exponent field.
    __m128i n = _mm_cvttps_epi32(fx);
    n = _mm_add_epi32(n, _mm_set1_epi32(127));
    // SSE2 has no 32-bit min or max. The 16-bit forms work because the biased values are small;
    // 255 would encode infinity, and 0 makes the factor zero.
    n = _mm_max_epi16(n, _mm_setzero_si128());
    n = _mm_min_epi16(n, _mm_set1_epi32(254));
    const __m128 pow2n = _mm_castsi128_ps(_mm_slli_epi32(n, 23));
    return _mm_mul_ps(y, pow2n);
}

inline __m128 Log(__m128 x)
{
    const __m128 one = _mm_set1_ps(1.0f);
    // Zero, negative and NaN lanes become the smallest normal number too, so the result there is
    // about -87.3.
    x = _mm_max_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x00800000))); // smallest normal

    __m128i e = _mm_srli_epi32(_mm_castps_si128(x), 23);
    x = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(~0x7f800000)));
    x = _mm_or_ps(x, _mm_set1_ps(0.5f));
    e = _mm_sub_epi32(e, _mm_set1_epi32(0x7f));
    // The extra 1 matches a mantissa in [0.5, 1): 8 is 0.5 * 2^4, while its unbiased exponent is
    // 3.
    __m128 fe = _mm_add_ps(_mm_cvtepi32_ps(e), one);

    // Keep the mantissa in [sqrt(1/2), sqrt(2)).
    const __m128 mask = _mm_cmplt_ps(x, _mm_set1_ps(0.70710677f));
    const __m128 tmp = _mm_and_ps(x, mask);
    x = _mm_sub_ps(x, one);
    fe = _mm_sub_ps(fe, _mm_and_ps(one, mask));
    // Where the mask is set this makes 2m - 1, with the exponent lowered by 1 to match. For 8, m =
    // 0.5 gives 0 and the exponent 3, so the result is 3 ln 2.
    x = _mm_add_ps(x, tmp);

    const __m128 z = _mm_mul_ps(x, x);
    __m128 y = _mm_set1_ps(7.0376836292E-2f);
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(-1.1514610310E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.1676998740E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(-1.2420140846E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.4249322787E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(-1.6668057665E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(2.0000714765E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(-2.4999993993E-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(3.3333331174E-1f));
    y = _mm_mul_ps(_mm_mul_ps(y, x), z);
    // ln 2 is split into 0.693359375 - 0.00021219444; adding the small part first loses less to
    // rounding.
    y = _mm_add_ps(y, _mm_mul_ps(fe, _mm_set1_ps(-2.12194440e-4f)));
    y = _mm_sub_ps(y, _mm_mul_ps(z, _mm_set1_ps(0.5f)));
    x = _mm_add_ps(x, y);
    return _mm_add_ps(x, _mm_mul_ps(fe, _mm_set1_ps(0.693359375f)));
}

// x^p as e^(p ln x), for x > 0.
inline __m128 Pow(__m128 x, __m128 p)
{
    return Exp(_mm_mul_ps(p, Log(x)));
}

// Reciprocal estimate refined by one Newton-Raphson step.
inline __m128 Rcp(__m128 a)
{
    const __m128 r = _mm_rcp_ps(a);
    // For a = 0 the estimate is infinite and 0 * infinity makes the result NaN, so callers have to
    // handle zero themselves.
    return _mm_mul_ps(r, _mm_sub_ps(_mm_set1_ps(2.0f), _mm_mul_ps(a, r)));
}

// Each mask lane must be all ones or all zeros, as SSE comparisons produce, or bits of both inputs
// get mixed.
inline __m128 Select(__m128 mask, __m128 ifTrue, __m128 ifFalse)
{
    return _mm_or_ps(_mm_and_ps(mask, ifTrue), _mm_andnot_ps(mask, ifFalse));
}

} // namespace Quarvin::MappingTools::Vec
#endif
