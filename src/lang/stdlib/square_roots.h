#pragma once
// Element-wise square roots of large blocks at the speed of memory: the test that every value
// has a real root and the roots themselves, each in one vectorised pass.

#include <cstddef>

namespace pravella::numerics {

// Whether every value is a number at or above zero (-0 included), so that it has a real root.
bool allHaveRoots(const double* in, std::size_t n);

// out[i] = sqrt(in[i]) for n values that all have roots; out may be in. Results bit-equal to
// std::sqrt (correctly rounded either way).
void rootsOf(const double* in, double* out, std::size_t n);

}  // namespace pravella::numerics
