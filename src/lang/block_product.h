#pragma once
// Blocked matrix products on row-major matrices with leading dimensions (the distance between
// rows), shared by the "*" operator and the factorisations. Both pack blocks of the operands
// so that they stay in cache and keep a tile of the result in registers; the widest vectors
// the processor has (AVX-512, AVX2 with FMA) are picked at run time, with a portable form for
// the rest.

#include <cstddef>

// Both products look at the break test between blocks of rows and return false, with c partly
// done, when the button has been held; the caller then reports the break.

// c (r x n) = a (r x k) b (k x n); c is only written. Each element is summed from zero with its
// terms in order of k, each a rounded product added with a rounded sum (no fused multiply-add,
// no split of the sum), so that the result is the plain triple loop's to the last bit on every
// path.
[[nodiscard]] bool blockProduct(const double* a, int lda, const double* b, int ldb, double* c, int ldc, int r,
                                int k, int n);

// The exact product of bands of rows of a (r x k, rows k doubles apart) by one b (k x n, rows
// n doubles apart) that threads share: b is packed once, in parts that threads may take in
// any order (pack), and every band then reads the packed b instead of packing all of it again
// (rows). The bits are blockProduct's.
class SharedRightOperand {
 public:
  // Takes the path blockProduct takes for the whole r x k by k x n product; b must outlive
  // the packing.
  SharedRightOperand(const double* b, int r, int k, int n);
  ~SharedRightOperand();
  SharedRightOperand(const SharedRightOperand&) = delete;
  SharedRightOperand& operator=(const SharedRightOperand&) = delete;

  // How many doubles the packed b takes at most: the caller weighs that against memory.
  static double packedSize(int k, int n);
  int parts() const { return parts_; }
  void pack(int part);
  // c (rows x n, rows n doubles apart) = those rows of a times b, once every part is packed.
  [[nodiscard]] bool rows(const double* a, double* c, int rows) const;

 private:
  const double* b_;
  int k_, n_, path_, nr_, parts_;
  std::size_t count_;
  double* packed_;
};

// c (r x n) -= a (r x k) b (k x n), with fused multiply-adds where the processor has them: the
// rounding differs between paths, as any order of the sum may.
[[nodiscard]] bool blockProductSubtract(const double* a, int lda, const double* b, int ldb, double* c,
                                        int ldc, int r, int k, int n);

// The vector paths, narrowest first.
enum class SimdPath { Portable = 0, Avx2 = 1, Avx512 = 2 };

// The path the products take: the widest the processor has, no wider than the cap. The cap
// starts from PRAVELLA_SIMD ("portable" or "avx2"; unset means no cap), so that the narrower
// paths can be timed on a machine that has the wider ones, and tests set it to check every
// path against the others.
SimdPath blockProductPath();
// Naming a cap also pins the exact product to it (no measuring): tests check each path so.
void setBlockProductCap(SimdPath cap);
// The path the exact product of r x k by k x n takes: the capped one when a path was named,
// else, where AVX-512 is there, whichever of AVX-512 and AVX2 a measurement made once (at the
// first large product) found quicker on this processor.
SimdPath blockProductExactPath(int r, int k, int n);
