// The products are blocked as the optimised BLAS products are: a slice of Kc rows of b is
// packed into panels of Nr columns (one panel stays in the first-level cache while it is
// used), a block of Mc rows of a into slivers of Mr rows (the block stays in the second-level
// cache), and an Mr by Nr tile of the result is kept in registers while the slice runs. A tile
// carries on from the partial sums the slice before it left in c, so the order of each
// element's terms is that of k; the exact product's first slice starts its tiles from zero
// instead, so that c is neither cleared beforehand nor read. Kc and Mc follow the caches'
// sizes, read at run time.
//
// This file is compiled with -ffp-contract=off: the exact product must never have its
// multiplications and additions fused by the compiler; the subtracting kernels ask for fused
// multiply-adds by name.

#include "lang/block_product.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "lang/run_state.h"

namespace {

std::size_t at(int i, int j, int ld) { return static_cast<std::size_t>(i) * ld + j; }

// A kernel works on one full tile: c (Mr x Nr, leading dimension ldc) +=, or -=, the packed
// sliver (depth columns of Mr doubles) times the packed panel (depth rows of Nr doubles).
using Kernel = void (*)(const double* ap, const double* bp, int depth, double* c, int ldc);
// The kernels of one path: carry adds to the tile's sums in c; fresh, where given, sums from
// zero and only writes c (0 + p is p's bits, -0 made +0, as the plain loop's first term).
struct Kernels {
  Kernel carry;
  Kernel fresh;
};

// Packs b[k0..k0+depth) x [j0..j0+Nr) into dst (row by row, Nr doubles each), zero-padding
// columns past n so that the kernel never reads outside b.
template <int Nr>
void packPanel(const double* b, int ldb, int n, int k0, int depth, int j0, double* dst) {
  const int width = std::min(Nr, n - j0);
  for (int m = k0; m < k0 + depth; ++m) {
    const double* src = b + at(m, j0, ldb);
    if (width == Nr) {
      std::memcpy(dst, src, sizeof(double) * Nr);
    } else {
      int j = 0;
      for (; j < width; ++j) dst[j] = src[j];
      for (; j < Nr; ++j) dst[j] = 0.0;
    }
    dst += Nr;
  }
}

// Packs the panels of count * Nr columns from j0, each panelSize doubles from the one before:
// full panels row by row of b, so that b is read along its rows (a panel at a time strides
// down b and read a tenth slower), the one b ends in as packPanel does.
template <int Nr>
void packPanels(const double* b, int ldb, int n, int k0, int depth, int j0, int count, double* dst,
                std::size_t panelSize) {
  const int full = std::max(0, std::min(count, (n - j0) / Nr));
  for (int m = 0; m < depth; ++m) {
    const double* src = b + at(k0 + m, j0, ldb);
    double* row = dst + static_cast<std::size_t>(m) * Nr;
    for (int p = 0; p < full; ++p) std::memcpy(row + p * panelSize, src + p * Nr, sizeof(double) * Nr);
  }
  for (int p = full; p < count; ++p) packPanel<Nr>(b, ldb, n, k0, depth, j0 + p * Nr, dst + p * panelSize);
}

// Packs rows [i0..i0+Mr) of a, columns [k0..k0+depth), column by column (Mr doubles each),
// zero-padding rows past r.
template <int Mr>
void packSliver(const double* a, int lda, int r, int i0, int k0, int depth, double* dst) {
  const int rows = std::min(Mr, r - i0);
  for (int rr = 0; rr < Mr; ++rr) {
    if (rr < rows) {
      const double* src = a + at(i0 + rr, k0, lda);
      for (int m = 0; m < depth; ++m) dst[m * Mr + rr] = src[m];
    } else {
      for (int m = 0; m < depth; ++m) dst[m * Mr + rr] = 0.0;
    }
  }
}

// packSliver for the AVX-512 kernel's slivers of 8 rows: blocks of eight by eight elements
// turned in registers, so that the packed columns are written whole (a third of the time of
// writing them element by element).
// (GCC 12 takes the undefined start of the shuffles' results for a use of an unset variable.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f"))) void packSliver8(const double* a, int lda, int r, int i0, int k0,
                                                    int depth, double* dst) {
  if (r - i0 < 8) {
    packSliver<8>(a, lda, r, i0, k0, depth, dst);
    return;
  }
  const double* src = a + at(i0, k0, lda);
  int m = 0;
  for (; m + 8 <= depth; m += 8) {
    const __m512d r0 = _mm512_loadu_pd(src + at(0, m, lda)), r1 = _mm512_loadu_pd(src + at(1, m, lda));
    const __m512d r2 = _mm512_loadu_pd(src + at(2, m, lda)), r3 = _mm512_loadu_pd(src + at(3, m, lda));
    const __m512d r4 = _mm512_loadu_pd(src + at(4, m, lda)), r5 = _mm512_loadu_pd(src + at(5, m, lda));
    const __m512d r6 = _mm512_loadu_pd(src + at(6, m, lda)), r7 = _mm512_loadu_pd(src + at(7, m, lda));
    // Pairs of rows interleaved, then pairs of pairs by 128-bit lanes, then the halves.
    const __m512d t0 = _mm512_unpacklo_pd(r0, r1), t1 = _mm512_unpackhi_pd(r0, r1);
    const __m512d t2 = _mm512_unpacklo_pd(r2, r3), t3 = _mm512_unpackhi_pd(r2, r3);
    const __m512d t4 = _mm512_unpacklo_pd(r4, r5), t5 = _mm512_unpackhi_pd(r4, r5);
    const __m512d t6 = _mm512_unpacklo_pd(r6, r7), t7 = _mm512_unpackhi_pd(r6, r7);
    const __m512d u0 = _mm512_shuffle_f64x2(t0, t2, 0x88), u1 = _mm512_shuffle_f64x2(t0, t2, 0xDD);
    const __m512d u2 = _mm512_shuffle_f64x2(t1, t3, 0x88), u3 = _mm512_shuffle_f64x2(t1, t3, 0xDD);
    const __m512d u4 = _mm512_shuffle_f64x2(t4, t6, 0x88), u5 = _mm512_shuffle_f64x2(t4, t6, 0xDD);
    const __m512d u6 = _mm512_shuffle_f64x2(t5, t7, 0x88), u7 = _mm512_shuffle_f64x2(t5, t7, 0xDD);
    double* out = dst + static_cast<std::size_t>(m) * 8;
    _mm512_storeu_pd(out + 0 * 8, _mm512_shuffle_f64x2(u0, u4, 0x88));
    _mm512_storeu_pd(out + 1 * 8, _mm512_shuffle_f64x2(u2, u6, 0x88));
    _mm512_storeu_pd(out + 2 * 8, _mm512_shuffle_f64x2(u1, u5, 0x88));
    _mm512_storeu_pd(out + 3 * 8, _mm512_shuffle_f64x2(u3, u7, 0x88));
    _mm512_storeu_pd(out + 4 * 8, _mm512_shuffle_f64x2(u0, u4, 0xDD));
    _mm512_storeu_pd(out + 5 * 8, _mm512_shuffle_f64x2(u2, u6, 0xDD));
    _mm512_storeu_pd(out + 6 * 8, _mm512_shuffle_f64x2(u1, u5, 0xDD));
    _mm512_storeu_pd(out + 7 * 8, _mm512_shuffle_f64x2(u3, u7, 0xDD));
  }
  for (; m < depth; ++m)
    for (int rr = 0; rr < 8; ++rr) dst[m * 8 + rr] = src[at(rr, m, lda)];
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Packing space kept by each thread and reused: fresh memory costs a page fault per 4 KiB on
// its first touch, which for a product of order 200 can take longer than the arithmetic. The
// blocks of columns (Nc) bound it to a few MiB whatever the size of the product.
class PackSpace {
 public:
  double* get(std::size_t count) {
    if (count > capacity_) {
      data_.reset(static_cast<double*>(::operator new[](sizeof(double) * count, std::align_val_t{64})));
      capacity_ = count;
    }
    return data_.get();
  }

 private:
  struct Free {
    void operator()(double* p) const { ::operator delete[](p, std::align_val_t{64}); }
  };
  std::unique_ptr<double[], Free> data_;
  std::size_t capacity_ = 0;
};

thread_local PackSpace packSpaceA, packSpaceB;

// The depth of the slices of b (Kc) and the rows of a's blocks (Mc) for panels of Nr columns.
// A panel takes half the first-level cache, leaving the other half to the sliver of a that
// streams past it and to the tile of c (a panel filling the cache with the sliver ran a few
// per cent slower); a block of a takes about a third of the second-level cache. The sizes
// the system gives are bounded to the range tried, and stand in where it gives none.
struct Blocking {
  int kc, mc;
};
long cacheSize(int name, long fallback) {
  const long size = sysconf(name);
  return size > 0 ? size : fallback;
}
Blocking blockingFor(int nr) {
  static const long l1 = cacheSize(_SC_LEVEL1_DCACHE_SIZE, 32 * 1024);
  static const long l2 = cacheSize(_SC_LEVEL2_CACHE_SIZE, 512 * 1024);
  const long kc = std::clamp(l1 / 2 / (nr * static_cast<long>(sizeof(double))) / 16 * 16, 96L, 256L);
  // Whole slivers of 8 and of 6 rows.
  const long mc = std::clamp(l2 * 3 / 10 / (kc * static_cast<long>(sizeof(double))) / 24 * 24, 48L, 384L);
  return {static_cast<int>(kc), static_cast<int>(mc)};
}

// The depth of the slices that k is cut into, about kc each: even ones, so that no thin last
// slice pays a pass over c for little work; up to a quarter deeper than kc where that saves a
// slice.
int sliceDepth(int k, int kc) {
  const int slices = std::max(1, (4 * k + 5 * kc - 1) / (5 * kc));
  return (k + slices - 1) / slices;
}

// The driver, for kernels of Mr x Nr tiles with slices blockingFor(Nr).kc deep, blocks of
// blockingFor(Nr).mc rows and of Nc columns. Within a block of columns the slices run in order
// of k, so each element still gets its terms in that order. With kernels.fresh the product
// overwrites c (c = a b), else it adds to it.
//
// wholeB, when given, is b packed beforehand (SharedRightOperand, with slices as deep; b is
// then not read): bands of rows that threads take share it instead of each packing all of b
// again.
template <int Mr, int Nr, int Nc>
bool blocked(Kernels kernels, const double* a, int lda, const double* b, int ldb, double* c, int ldc, int r,
             int k, int n, const double* wholeB = nullptr) {
  static_assert(Nc % Nr == 0, "blocks hold whole panels");
  if (r <= 0 || n <= 0) return true;
  if (k <= 0) {
    if (kernels.fresh)
      for (int i = 0; i < r; ++i) std::fill(c + at(i, 0, ldc), c + at(i, n, ldc), 0.0);
    return true;
  }
  static const Blocking sizes = blockingFor(Nr);
  const int Kc = sliceDepth(k, sizes.kc), Mc = sizes.mc / Mr * Mr;
  // Sized for what this product needs (left uninitialised: every element is packed before
  // it is read), so that a small product does not claim a large block.
  const int maxDepth = std::min(Kc, k);
  const int maxRows = std::min(Mc, (r + Mr - 1) / Mr * Mr);
  const int maxPanels = (std::min(Nc, n) + Nr - 1) / Nr;
  double* const packedB =
      wholeB ? nullptr : packSpaceB.get(static_cast<std::size_t>(maxPanels) * maxDepth * Nr);
  double* const packedA = packSpaceA.get(static_cast<std::size_t>(maxRows) * maxDepth);
  alignas(64) double edge[Mr * Nr];
  for (int jb = 0; jb < n; jb += Nc) {
    const int panels = (std::min(Nc, n - jb) + Nr - 1) / Nr;
    for (int k0 = 0; k0 < k; k0 += Kc) {
      const int depth = std::min(Kc, k - k0);
      const std::size_t panelSize = static_cast<std::size_t>(depth) * Nr;
      const bool fresh = k0 == 0 && kernels.fresh;
      const Kernel kernel = fresh ? kernels.fresh : kernels.carry;
      // The slice's panels, packed here one after the other, or found in the whole of b packed
      // beforehand: there every slice of k holds all its panels so, one slice after the other.
      const double* slice = packedB;
      if (wholeB) {
        const std::size_t allPanels = static_cast<std::size_t>(n + Nr - 1) / Nr;
        slice = wholeB + static_cast<std::size_t>(k0) * allPanels * Nr +
                static_cast<std::size_t>(jb / Nr) * panelSize;
      } else {
        packPanels<Nr>(b, ldb, n, k0, depth, jb, panels, packedB, panelSize);
      }
      for (int i0 = 0; i0 < r; i0 += Mc) {
        // A block is a few milliseconds of work, the product of large matrices minutes.
        if (vkBreakHeld()) return false;
        const int blockRows = std::min(Mc, r - i0);
        const int slivers = (blockRows + Mr - 1) / Mr;
        const std::size_t sliverSize = static_cast<std::size_t>(depth) * Mr;
        for (int s = 0; s < slivers; ++s)
          if constexpr (Mr == 8)  // only the AVX-512 kernels take slivers of 8 rows
            packSliver8(a, lda, r, i0 + s * Mr, k0, depth, packedA + s * sliverSize);
          else
            packSliver<Mr>(a, lda, r, i0 + s * Mr, k0, depth, packedA + s * sliverSize);
        for (int p = 0; p < panels; ++p) {
          const double* panel = slice + p * panelSize;
          const int j0 = jb + p * Nr;
          const int width = std::min(Nr, n - j0);
          for (int s = 0; s < slivers; ++s) {
            const int i = i0 + s * Mr;
            const int rows = std::min(Mr, r - i);
            double* tile = c + at(i, j0, ldc);
            const double* sliver = packedA + s * sliverSize;
            if (rows == Mr && width == Nr) {
              kernel(sliver, panel, depth, tile, ldc);
              continue;
            }
            // A tile at the edge runs in a full-size copy; the padding's sums are dropped.
            if (!fresh) {
              std::fill(edge, edge + Mr * Nr, 0.0);
              for (int rr = 0; rr < rows; ++rr)
                std::copy(tile + at(rr, 0, ldc), tile + at(rr, width, ldc), edge + rr * Nr);
            }
            kernel(sliver, panel, depth, edge, Nr);
            for (int rr = 0; rr < rows; ++rr)
              std::copy(edge + rr * Nr, edge + rr * Nr + width, tile + at(rr, 0, ldc));
          }
        }
      }
    }
  }
  return true;
}

// Portable kernels, 6 x 8. Fresh ones start from zero instead of c.
template <bool Subtract, bool Fresh = false>
void kernelPortable(const double* ap, const double* bp, int depth, double* c, int ldc) {
  constexpr int Mr = 6, Nr = 8;
  double acc[Mr * Nr];
  for (int rr = 0; rr < Mr; ++rr)
    for (int j = 0; j < Nr; ++j) acc[rr * Nr + j] = Fresh ? 0.0 : c[at(rr, j, ldc)];
  for (int m = 0; m < depth; ++m) {
    const double* b = bp + m * Nr;
    const double* x = ap + m * Mr;
    for (int rr = 0; rr < Mr; ++rr)
      for (int j = 0; j < Nr; ++j) {
        if (Subtract)
          acc[rr * Nr + j] -= x[rr] * b[j];
        else
          acc[rr * Nr + j] += x[rr] * b[j];
      }
  }
  for (int rr = 0; rr < Mr; ++rr)
    for (int j = 0; j < Nr; ++j) c[at(rr, j, ldc)] = acc[rr * Nr + j];
}

// AVX2 kernels, 6 x 8: twelve accumulators of four doubles, two for the panel's row and one
// for the broadcast element leave one of the sixteen registers for the product.
template <bool Subtract, bool Fresh = false>
__attribute__((target("avx2,fma"))) void kernelAvx2(const double* ap, const double* bp, int depth, double* c,
                                                    int ldc) {
  constexpr int Mr = 6;
  __m256d s[Mr][2];
#pragma GCC unroll 6
  for (int rr = 0; rr < Mr; ++rr) {
    s[rr][0] = Fresh ? _mm256_setzero_pd() : _mm256_loadu_pd(c + at(rr, 0, ldc));
    s[rr][1] = Fresh ? _mm256_setzero_pd() : _mm256_loadu_pd(c + at(rr, 4, ldc));
  }
  for (int m = 0; m < depth; ++m) {
    const __m256d b0 = _mm256_load_pd(bp), b1 = _mm256_load_pd(bp + 4);
#pragma GCC unroll 6
    for (int rr = 0; rr < Mr; ++rr) {
      const __m256d x = _mm256_broadcast_sd(ap + rr);
      if (Subtract) {
        s[rr][0] = _mm256_fnmadd_pd(x, b0, s[rr][0]);
        s[rr][1] = _mm256_fnmadd_pd(x, b1, s[rr][1]);
      } else {
        s[rr][0] = _mm256_add_pd(s[rr][0], _mm256_mul_pd(x, b0));
        s[rr][1] = _mm256_add_pd(s[rr][1], _mm256_mul_pd(x, b1));
      }
    }
    ap += Mr;
    bp += 8;
  }
#pragma GCC unroll 6
  for (int rr = 0; rr < Mr; ++rr) {
    _mm256_storeu_pd(c + at(rr, 0, ldc), s[rr][0]);
    _mm256_storeu_pd(c + at(rr, 4, ldc), s[rr][1]);
  }
}

// One step of k of the AVX-512 kernels: the sliver's column times the panel's row.
template <bool Subtract>
__attribute__((target("avx512f,fma"), always_inline)) inline void stepAvx512(__m512d (&s)[8][2],
                                                                             const double* ap,
                                                                             const double* bp) {
  const __m512d b0 = _mm512_load_pd(bp), b1 = _mm512_load_pd(bp + 8);
#pragma GCC unroll 8
  for (int rr = 0; rr < 8; ++rr) {
    const __m512d x = _mm512_set1_pd(ap[rr]);
    if (Subtract) {
      s[rr][0] = _mm512_fnmadd_pd(x, b0, s[rr][0]);
      s[rr][1] = _mm512_fnmadd_pd(x, b1, s[rr][1]);
    } else {
      s[rr][0] = _mm512_add_pd(s[rr][0], _mm512_mul_pd(x, b0));
      s[rr][1] = _mm512_add_pd(s[rr][1], _mm512_mul_pd(x, b1));
    }
  }
}

// AVX-512 kernels, 8 x 16: sixteen accumulators of eight doubles in the 32 registers, the
// panel's row in two and the broadcast elements taken from memory by the multiplications.
// Two steps of k a turn of the loop: where another thread shares the core, its instructions
// decide the pace more than the arithmetic does, and the loop's own then show (steps one at a
// time ran about a tenth slower so; four at a time slower still).
template <bool Subtract, bool Fresh = false>
__attribute__((target("avx512f,fma"))) void kernelAvx512(const double* ap, const double* bp, int depth,
                                                         double* c, int ldc) {
  constexpr int Mr = 8;
  __m512d s[Mr][2];
#pragma GCC unroll 8
  for (int rr = 0; rr < Mr; ++rr) {
    s[rr][0] = Fresh ? _mm512_setzero_pd() : _mm512_loadu_pd(c + at(rr, 0, ldc));
    s[rr][1] = Fresh ? _mm512_setzero_pd() : _mm512_loadu_pd(c + at(rr, 8, ldc));
  }
  int m = 0;
  for (; m + 2 <= depth; m += 2) {
    stepAvx512<Subtract>(s, ap, bp);
    stepAvx512<Subtract>(s, ap + Mr, bp + 16);
    ap += 2 * Mr;
    bp += 32;
  }
  if (m < depth) stepAvx512<Subtract>(s, ap, bp);
#pragma GCC unroll 8
  for (int rr = 0; rr < Mr; ++rr) {
    _mm512_storeu_pd(c + at(rr, 0, ldc), s[rr][0]);
    _mm512_storeu_pd(c + at(rr, 8, ldc), s[rr][1]);
  }
}

SimdPath widestPath() {
  static const SimdPath widest = [] {
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma")) return SimdPath::Avx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return SimdPath::Avx2;
    return SimdPath::Portable;
  }();
  return widest;
}

// Set once the path was named (PRAVELLA_SIMD or a cap set by the program): the products then
// take exactly that path and nothing is measured.
std::atomic<bool> pathNamed{false};

std::atomic<int>& cap() {
  static std::atomic<int> value = [] {
    const char* v = std::getenv("PRAVELLA_SIMD");
    if (v && std::strcmp(v, "portable") == 0) {
      pathNamed.store(true);
      return static_cast<int>(SimdPath::Portable);
    }
    if (v && std::strcmp(v, "avx2") == 0) {
      pathNamed.store(true);
      return static_cast<int>(SimdPath::Avx2);
    }
    return static_cast<int>(SimdPath::Avx512);
  }();
  return value;
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Where AVX-512 runs its vectors as two halves (as on some processors that have it), the AVX2
// kernel is the quicker one; the instruction sets alone do not tell, so the exact product times
// both once, on a product that fits the caches as the blocks do, and keeps the quicker. Both
// give the same bits, so the choice changes only the time. The thread's processor time keeps
// waits for a core on a busy machine out of the comparison; the best of three turns each.
SimdPath measuredExactPath() {
  static const SimdPath measured = [] {
    constexpr int r = 128, k = 256, n = 128;
    std::vector<double> a(static_cast<std::size_t>(r) * k), b(static_cast<std::size_t>(k) * n),
        c(static_cast<std::size_t>(r) * n);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<double>(i % 97) / 97.0 - 0.5;
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<double>(i % 89) / 89.0 - 0.5;
    double best[2] = {1e300, 1e300};
    for (int turn = 0; turn < 3; ++turn)
      for (int w = 0; w < 2; ++w) {
        const double t0 = threadSeconds();
        if (w == 0)
          blocked<8, 16, 1024>({kernelAvx512<false>, kernelAvx512<false, true>}, a.data(), k, b.data(), n,
                               c.data(), n, r, k, n);
        else
          blocked<6, 8, 1024>({kernelAvx2<false>, kernelAvx2<false, true>}, a.data(), k, b.data(), n,
                              c.data(), n, r, k, n);
        best[w] = std::min(best[w], threadSeconds() - t0);
      }
    return best[1] < best[0] ? SimdPath::Avx2 : SimdPath::Avx512;
  }();
  return measured;
}

// The path of the exact product: the named one, or on a processor with AVX-512 the quicker of
// AVX-512 and AVX2 once a product is large enough for the time of measuring not to show.
SimdPath exactPath(int r, int k, int n) {
  const SimdPath allowed = blockProductPath();
  if (pathNamed.load(std::memory_order_relaxed) || allowed != SimdPath::Avx512) return allowed;
  if (static_cast<double>(r) * k * n < 1.0e8) return SimdPath::Avx512;
  return measuredExactPath();
}

// The panel width of each path's kernel, which b packed whole is laid out by.
int panelWidth(SimdPath path) { return path == SimdPath::Avx512 ? 16 : 8; }

// The exact product overwrites c (c = a b); the subtracting one takes from it.
template <bool Subtract>
bool onPath(SimdPath path, const double* a, int lda, const double* b, int ldb, double* c, int ldc, int r,
            int k, int n, const double* wholeB = nullptr) {
  const auto kernels = [](Kernel carry, Kernel fresh) { return Kernels{carry, Subtract ? nullptr : fresh}; };
  switch (path) {
    case SimdPath::Avx512:
      return blocked<8, 16, 1024>(kernels(kernelAvx512<Subtract>, kernelAvx512<false, true>), a, lda, b, ldb,
                                  c, ldc, r, k, n, wholeB);
    case SimdPath::Avx2:
      return blocked<6, 8, 1024>(kernels(kernelAvx2<Subtract>, kernelAvx2<false, true>), a, lda, b, ldb, c,
                                 ldc, r, k, n, wholeB);
    case SimdPath::Portable:
      break;
  }
  return blocked<6, 8, 1024>(kernels(kernelPortable<Subtract>, kernelPortable<false, true>), a, lda, b, ldb,
                             c, ldc, r, k, n, wholeB);
}

template <bool Subtract>
bool product(const double* a, int lda, const double* b, int ldb, double* c, int ldc, int r, int k, int n) {
  // The subtracting products fuse their operations, so each path rounds its own way: they keep
  // the widest path, so that a factorisation gives the same bits in every run.
  return onPath<Subtract>(Subtract ? blockProductPath() : exactPath(r, k, n), a, lda, b, ldb, c, ldc, r, k,
                          n);
}

}  // namespace

SimdPath blockProductPath() {
  return static_cast<SimdPath>(
      std::min(static_cast<int>(widestPath()), cap().load(std::memory_order_relaxed)));
}

void setBlockProductCap(SimdPath path) {
  pathNamed.store(true, std::memory_order_relaxed);
  cap().store(static_cast<int>(path), std::memory_order_relaxed);
}

SimdPath blockProductExactPath(int r, int k, int n) { return exactPath(r, k, n); }

namespace {
// The panels one part of the shared b packs: a part is a small share of the work, so threads
// that start late still take some.
constexpr int kPanelsPerPart = 4;
// The widest panel of any path (AVX-512's), which bounds the packed b.
constexpr int kWidestPanel = 16;

// The memory of the last shared b, kept for the next: fresh memory costs a page fault per
// 4 KiB on its first touch, which took longer than the product of order 1000 itself on the
// development machine. Only copies up to kKeptShared doubles (16 MiB) are kept.
constexpr std::size_t kKeptShared = std::size_t{1} << 21;
std::mutex keptSharedLock;
double* keptShared = nullptr;
std::size_t keptSharedCount = 0;

double* takeSharedSpace(std::size_t count) {
  {
    const std::lock_guard<std::mutex> hold(keptSharedLock);
    if (keptShared && keptSharedCount >= count) return std::exchange(keptShared, nullptr);
  }
  return static_cast<double*>(::operator new[](sizeof(double) * count, std::align_val_t{64}));
}

void returnSharedSpace(double* space, std::size_t count) {
  if (count <= kKeptShared) {
    const std::lock_guard<std::mutex> hold(keptSharedLock);
    if (!keptShared || keptSharedCount < count) {
      std::swap(space, keptShared);
      keptSharedCount = count;
    }
  }
  if (space) ::operator delete[](space, std::align_val_t{64});
}
}  // namespace

SharedRightOperand::SharedRightOperand(const double* b, int r, int k, int n)
    : b_(b), k_(k), n_(n), path_(static_cast<int>(exactPath(r, k, n))) {
  nr_ = panelWidth(static_cast<SimdPath>(path_));
  const int panels = (n + nr_ - 1) / nr_;
  parts_ = (panels + kPanelsPerPart - 1) / kPanelsPerPart;
  count_ = static_cast<std::size_t>(panels) * nr_ * std::max(k, 1);
  packed_ = takeSharedSpace(count_);
}

SharedRightOperand::~SharedRightOperand() { returnSharedSpace(packed_, count_); }

double SharedRightOperand::packedSize(int k, int n) {
  return static_cast<double>(k) * ((n + kWidestPanel - 1) / kWidestPanel * kWidestPanel);
}

void SharedRightOperand::pack(int part) {
  const int panels = (n_ + nr_ - 1) / nr_;
  const int last = std::min(panels, (part + 1) * kPanelsPerPart);
  // Slices as deep as the driver takes them for this panel width.
  const int deep = sliceDepth(k_, blockingFor(nr_).kc);
  for (int k0 = 0; k0 < k_; k0 += deep) {
    const int depth = std::min(deep, k_ - k0);
    double* const slice = packed_ + static_cast<std::size_t>(k0) * panels * nr_;
    const int first = part * kPanelsPerPart;
    const std::size_t panelSize = static_cast<std::size_t>(depth) * nr_;
    double* const panel = slice + first * panelSize;
    if (nr_ == 16)
      packPanels<16>(b_, n_, n_, k0, depth, first * 16, last - first, panel, panelSize);
    else
      packPanels<8>(b_, n_, n_, k0, depth, first * 8, last - first, panel, panelSize);
  }
}

bool SharedRightOperand::rows(const double* a, double* c, int rows) const {
  return onPath<false>(static_cast<SimdPath>(path_), a, k_, b_, n_, c, n_, rows, k_, n_, packed_);
}

bool blockProduct(const double* a, int lda, const double* b, int ldb, double* c, int ldc, int r, int k,
                  int n) {
  return product<false>(a, lda, b, ldb, c, ldc, r, k, n);
}

bool blockProductSubtract(const double* a, int lda, const double* b, int ldb, double* c, int ldc, int r,
                          int k, int n) {
  return product<true>(a, lda, b, ldb, c, ldc, r, k, n);
}
