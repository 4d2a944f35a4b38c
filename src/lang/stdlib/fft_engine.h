#pragma once
// The transform engine behind both Fourier engines of the language (`cfft` and `fft_czt`):
// self-sorting passes of radix 16, 8 and 4 with vector code that read and write the caller's
// interleaved (and shorter split) arrays directly, in-place radix-4 levels on longer split
// arrays, mixed-radix passes (fft_mixed.h) for lengths with factors 2, 3 and 5, Rader's algorithm
// for the primes one past such a length, and Bluestein's chirp-z algorithm on either for the
// other lengths. Twiddles and chirps
// are taken once per length and kept in a small process-wide cache (guarded, so overlapping
// runs may share it), work arrays once per thread. The sign and scale conventions of the two
// engines are their callers' business: here a transform is forward (e^(-2 pi i j k / N)) or
// inverse (e^(+2 pi i j k / N)) and its result is multiplied by `scale`. Values so near the
// largest double that a sum on the way would overflow are taken down by a power of two and the
// result back up, so that only a result past the largest double is inf; on the direct paths from
// 16 points (split arrays up to 2^16) and the mixed-radix ones, values so small that products on the way would
// round to subnormals are taken up and the result back down, so that it keeps the digits its
// own values hold.
//
// Each routine returns false, with the data untouched, when its tables or work memory cannot
// be had.

#include <cstddef>

namespace pravella::fft {

// n a power of two, in place.
bool transformSplit(double* re, double* im, std::size_t n, bool inverse, double scale);

// n a power of two: interleaved (real, imaginary, ...) values from `in` to `out`, which may be
// the same array.
bool transformInterleaved(const double* in, double* out, std::size_t n, bool inverse, double scale);

// Any n >= 1 in place; the result is divided by n when `divideByN`. Lengths with no prime factor
// above 5 take the mixed-radix passes directly, primes one past such a length Rader's
// convolution over n - 1 points, others the chirp-z algorithm over M >= 2n - 1
// points (of the lengths up to the next power of two with factors 2, 3 and 5, the one whose
// passes are estimated to be quickest).
bool chirpZ(double* re, double* im, std::size_t n, bool inverse, bool divideByN);

// Any n >= 1 on n interleaved (real, imaginary) pairs, as chirpZ, from `in` to `out` (which may
// be the same pairs): the first pass reads `in` and the last writes `out` directly, so a
// transform out of place needs no copy of its input.
bool transformPairs(const double* in, double* out, std::size_t n, bool inverse, bool divideByN);

// Circular convolution of a with b over n (a power of two) points into a, divided by n; b is
// left holding its forward transform. Signals whose transforms or product would pass the largest
// double on the way are taken down first, so that a result (or b's transform) is inf only where
// it passes the largest double itself.
bool convolveSplit(double* ar, double* ai, double* br, double* bi, std::size_t n);

// Drops every kept table and this thread's work arrays (tests compare fresh and kept plans).
void clearPlanCache();

// Which build of the vector kernels runs: the best that the processor takes (the default), the
// one for AVX2 with FMA even where AVX-512 is there, or the one for any x86-64 (tests run each
// that the processor has).
enum class KernelSet { best, avx2, portable };
void useKernels(KernelSet set);

}  // namespace pravella::fft
