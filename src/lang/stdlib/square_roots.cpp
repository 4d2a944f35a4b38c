#include "lang/stdlib/square_roots.h"

#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define PRAVELLA_X86_ROOTS 1
#endif

namespace pravella::numerics {

namespace {

// Past this many bytes out of a block the output does not stay in the caches, so it is
// written around them: the write then costs no read of the old line first.
constexpr std::size_t kStreamBytes = std::size_t{4} << 20;

#ifdef PRAVELLA_X86_ROOTS

// The AVX forms where the processor has them (chosen once, at the first call).
__attribute__((target("avx"))) bool allHaveRootsAvx(const double* in, std::size_t n) {
  const __m256d zero = _mm256_setzero_pd();
  std::size_t i = 0;
  // Blocks of 64 values are tested together; a NaN compares false, as a negative value does.
  for (; i + 64 <= n; i += 64) {
    __m256d ok = _mm256_cmp_pd(_mm256_loadu_pd(in + i), zero, _CMP_GE_OQ);
    for (std::size_t j = 4; j < 64; j += 4)
      ok = _mm256_and_pd(ok, _mm256_cmp_pd(_mm256_loadu_pd(in + i + j), zero, _CMP_GE_OQ));
    if (_mm256_movemask_pd(ok) != 0xf) return false;
  }
  for (; i < n; ++i)
    if (!(in[i] >= 0)) return false;
  return true;
}

__attribute__((target("avx"))) void rootsOfAvx(const double* in, double* out, std::size_t n) {
  std::size_t i = 0;
  if (n * sizeof(double) >= kStreamBytes && in != out) {
    // Streaming stores need 32-byte alignment of the output.
    for (; i < n && (reinterpret_cast<std::uintptr_t>(out + i) & 31) != 0; ++i) out[i] = std::sqrt(in[i]);
    for (; i + 8 <= n; i += 8) {
      _mm256_stream_pd(out + i, _mm256_sqrt_pd(_mm256_loadu_pd(in + i)));
      _mm256_stream_pd(out + i + 4, _mm256_sqrt_pd(_mm256_loadu_pd(in + i + 4)));
    }
    _mm_sfence();
  } else {
    for (; i + 4 <= n; i += 4) _mm256_storeu_pd(out + i, _mm256_sqrt_pd(_mm256_loadu_pd(in + i)));
  }
  for (; i < n; ++i) out[i] = std::sqrt(in[i]);
}

bool hasAvx() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}

#endif

}  // namespace

bool allHaveRoots(const double* in, std::size_t n) {
#ifdef PRAVELLA_X86_ROOTS
  if (hasAvx()) return allHaveRootsAvx(in, n);
  const __m128d zero = _mm_setzero_pd();
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m128d ok = _mm_cmpge_pd(_mm_loadu_pd(in + i), zero);
    for (std::size_t j = 2; j < 32; j += 2) ok = _mm_and_pd(ok, _mm_cmpge_pd(_mm_loadu_pd(in + i + j), zero));
    if (_mm_movemask_pd(ok) != 0x3) return false;
  }
  for (; i < n; ++i)
    if (!(in[i] >= 0)) return false;
  return true;
#else
  bool ok = true;
  for (std::size_t i = 0; i < n; ++i) ok &= in[i] >= 0;
  return ok;
#endif
}

void rootsOf(const double* in, double* out, std::size_t n) {
#ifdef PRAVELLA_X86_ROOTS
  if (hasAvx()) return rootsOfAvx(in, out, n);
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) _mm_storeu_pd(out + i, _mm_sqrt_pd(_mm_loadu_pd(in + i)));
  for (; i < n; ++i) out[i] = std::sqrt(in[i]);
#else
  for (std::size_t i = 0; i < n; ++i) out[i] = std::sqrt(in[i]);
#endif
}

}  // namespace pravella::numerics
