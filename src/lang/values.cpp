/*
 * Holds the language's shared state and small value helpers. VkBytes stores a value's bytes inline
 * up to kSmall and above that in a heap Block with an atomic reference count, which copies share
 * until a change needs a private block; an exclusive block may be kept while the value is small,
 * and large blocks freed by drop go to a two-slot spare pool that newBlock draws from. The globals
 * hold the run's settings, tables and the three aligned scratch arrays that vkAllocScratchBuffers
 * sets up. The remaining functions intern names, tell variable types by their last byte, classify
 * code items into opcodes, and word or refuse NaN values.
 */
#include "lang/values.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "lang/report.h"
#include "platform/cformat.h"

// ---------------------------------------------------------------------------------------
// VkBytes

namespace {

// Large blocks freed during a run are kept (a few, until the run ends) for the next value of
// about their size: a statement repeated in a loop then writes into memory that is already
// mapped, instead of mapping, faulting in and unmapping tens of megabytes every turn.
constexpr std::size_t kSpareMin = std::size_t{1} << 20;
constexpr int kSpareBlocks = 2;
std::mutex spareMutex;
void* spare[kSpareBlocks] = {};
std::size_t spareCapacity[kSpareBlocks] = {};

// A spare fits when it holds the request and exceeds it by at most a quarter of the request: for 4
// MiB a 5 MiB block is taken, a 6 MiB block is not. Its slot is emptied; newBlock reads the
// capacity stored in the block itself.
void* takeSpare(std::size_t capacity) {
  std::lock_guard lock(spareMutex);
  for (int k = 0; k < kSpareBlocks; ++k) {
    if (spare[k] && spareCapacity[k] >= capacity && spareCapacity[k] - capacity <= capacity / 4) {
      void* p = spare[k];
      spare[k] = nullptr;
      return p;
    }
  }
  return nullptr;
}

// Fills the first empty slot; false when both are taken, so drop frees the block instead.
bool keepSpare(void* p, std::size_t capacity) {
  std::lock_guard lock(spareMutex);
  for (int k = 0; k < kSpareBlocks; ++k) {
    if (!spare[k]) {
      spare[k] = p;
      spareCapacity[k] = capacity;
      return true;
    }
  }
  return false;
}

}  // namespace

// Frees the parked blocks; deleting an empty slot's null pointer does nothing.
void VkBytes::releaseSpareBlocks() noexcept {
  std::lock_guard lock(spareMutex);
  for (int k = 0; k < kSpareBlocks; ++k) {
    ::operator delete(spare[k]);
    spare[k] = nullptr;
  }
}

// Large requests try the spare pool first; a reused block keeps its own, possibly larger,
// capacity. Otherwise the header plus `capacity` bytes (at least one) are taken without throwing,
// so failure returns nullptr. The count is built in place at 1, since the memory is raw or its
// count was destroyed in drop.
VkBytes::Block* VkBytes::newBlock(std::size_t capacity) noexcept {
  void* p = nullptr;
  std::size_t have = capacity;
  if (capacity >= kSpareMin) {
    p = takeSpare(capacity);
    if (p) have = static_cast<Block*>(p)->capacity;
  }
  if (!p) p = ::operator new(offsetof(Block, bytes) + (capacity ? capacity : 1), std::nothrow);
  if (!p) return nullptr;
  Block* b = static_cast<Block*>(p);
  new (&b->refs) std::atomic<int>(1);
  b->capacity = have;
  return b;
}

// Only the last holder frees; acq_rel makes the other holders' writes visible before the block
// goes. A block of kSpareMin bytes or more is parked while a slot is free. heap_ is cleared either
// way, so this value no longer refers to the block.
void VkBytes::drop() noexcept {
  if (heap_ && heap_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    heap_->refs.~atomic<int>();
    if (heap_->capacity < kSpareMin || !keepSpare(heap_, heap_->capacity)) ::operator delete(heap_);
  }
  heap_ = nullptr;
}

// Gives this value a private block of exactly size_ bytes holding its current bytes; it expects
// those bytes in heap_, and unlike the other members it throws bad_alloc.
void VkBytes::unshare() {
  Block* b = newBlock(size_);
  if (!b) throw std::bad_alloc();
  if (size_) std::memcpy(b->bytes, heap_->bytes, size_);
  drop();
  heap_ = b;
}

// A copy shares the heap block by counting it once more; inline bytes are copied whole.
VkBytes::VkBytes(const VkBytes& other) noexcept : size_(other.size_), heapInUse_(other.heapInUse_) {
  if (heapInUse_) {
    heap_ = other.heap_;
    heap_->refs.fetch_add(1, std::memory_order_relaxed);
  } else {
    std::memcpy(small_, other.small_, kSmall);
  }
}

VkBytes& VkBytes::operator=(const VkBytes& other) noexcept {
  if (this == &other) return *this;
  if (other.heapInUse_) {
    // When both already refer to the same block the count stays as it is.
    if (heap_ != other.heap_) {
      other.heap_->refs.fetch_add(1, std::memory_order_relaxed);
      drop();
      heap_ = other.heap_;
    }
  } else {
    std::memcpy(small_, other.small_, kSmall);
    // A small value keeps its block only when exclusive and at most kKeepForScalar bytes, so a
    // later growth can reuse it.
    if (heap_ && (heap_->capacity > kKeepForScalar || heap_->refs.load(std::memory_order_relaxed) != 1)) drop();
  }
  size_ = other.size_;
  heapInUse_ = other.heapInUse_;
  return *this;
}

// The source is left empty and inline, so its destructor frees nothing.
VkBytes::VkBytes(VkBytes&& other) noexcept
    : heap_(other.heap_), size_(other.size_), heapInUse_(other.heapInUse_) {
  std::memcpy(small_, other.small_, kSmall);
  other.heap_ = nullptr;
  other.size_ = 0;
  other.heapInUse_ = false;
}

VkBytes& VkBytes::operator=(VkBytes&& other) noexcept {
  if (this != &other) {
    drop();
    heap_ = other.heap_;
    size_ = other.size_;
    heapInUse_ = other.heapInUse_;
    std::memcpy(small_, other.small_, kSmall);
    other.heap_ = nullptr;
    other.size_ = 0;
    other.heapInUse_ = false;
  }
  return *this;
}

// Sets the length without keeping the bytes. A block is reused only when exclusive, large enough
// and at most four times n: with capacity 1000, n 300 reuses it, n 200 takes a new one. The new
// block is taken before drop, so on failure the value is unchanged.
bool VkBytes::resize(std::size_t n) noexcept {
  if (n <= kSmall) {
    heapInUse_ = false;
    size_ = n;
    if (heap_ && (heap_->capacity > kKeepForScalar || heap_->refs.load(std::memory_order_relaxed) != 1)) drop();
    return true;
  }
  const bool reusable = heap_ && heap_->refs.load(std::memory_order_relaxed) == 1 && n <= heap_->capacity &&
                        heap_->capacity / 4 <= n;
  if (!reusable) {
    Block* b = newBlock(n);
    if (!b) return false;
    drop();
    heap_ = b;
  }
  heapInUse_ = true;
  size_ = n;
  return true;
}

// Keeps the first min(n, size_) bytes. An exclusive block with room only changes size_; otherwise
// a new block is taken, at least 1.5 times the old capacity when the size increases: capacity 100
// at size 100 grown to 120 gets 150. A shared block is always copied, so grow also unshares.
bool VkBytes::grow(std::size_t n) noexcept {
  if (n <= kSmall && !heapInUse_) {
    size_ = n;
    return true;
  }
  if (heapInUse_ && heap_->refs.load(std::memory_order_relaxed) == 1 && n <= heap_->capacity) {
    size_ = n;
    return true;
  }
  const std::size_t old = heapInUse_ ? heap_->capacity : kSmall;
  std::size_t capacity = n;
  if (n > size_ && capacity < old + old / 2) capacity = old + old / 2;
  Block* b = newBlock(capacity);
  if (!b) return false;
  const std::size_t keep = n < size_ ? n : size_;
  if (keep) std::memcpy(b->bytes, data(), keep);
  drop();
  heap_ = b;
  heapInUse_ = true;
  size_ = n;
  return true;
}

bool VkBytes::assign(const void* src, std::size_t n) noexcept {
  if (n <= kSmall) {
    // src may be this value's own block: copy before the block can go.
    unsigned char tmp[kSmall];
    if (n) std::memcpy(tmp, src, n);
    resize(n);
    if (n) std::memcpy(small_, tmp, n);
    return true;
  }
  const bool reusable = heap_ && heap_->refs.load(std::memory_order_relaxed) == 1 && n <= heap_->capacity &&
                        heap_->capacity / 4 <= n;
  if (reusable) {
    // src may lie inside this very block, so the copy must allow overlap.
    std::memmove(heap_->bytes, src, n);
  } else {
    Block* b = newBlock(n);
    if (!b) return false;
    // Copied before drop, so a src inside the old block is still valid here.
    std::memcpy(b->bytes, src, n);
    drop();
    heap_ = b;
  }
  heapInUse_ = true;
  size_ = n;
  return true;
}

// Leaves an empty inline value; a shared block lives on for its other holders.
void VkBytes::release() noexcept {
  drop();
  size_ = 0;
  heapInUse_ = false;
}

// ---------------------------------------------------------------------------------------
// Globals

int TNumber = 1000000;
// These point into the scratch arrays owned below; null until vkAllocScratchBuffers succeeds.
double* vk_ta = nullptr;
double* vk_tb = nullptr;
double* vk_tc = nullptr;
std::string ResultString;
std::string DispFormat = "%10.4f";
std::string SaveFormat = "%g";
int ByteOrderBigEndian = 0;
int vk_level = 0;
int breakLevel = 0;
int restM = 10;
int restN = 5;
int OpeMode = 32;
uint16_t opC[3] = {32768, 32768, 32768};
int pv_displayModeStatus = 0;
std::atomic<int> pvSoundStatus{1};
std::string current_fullPath;
std::string backup_fullPath;
std::string vkDataPathString;
std::string NowLoadSaveName;
std::vector<VariableRecord> variableTable;
std::vector<UserModuleSlot> UFNtable;
std::vector<AliasEntry> fncAliasTable;
std::atomic<const void*> mainWindowRef{nullptr};

namespace {

// On a cache line: the Fourier transforms and the products work in these, and take a slower
// path for arrays off a 32-byte boundary (where the allocator's own header leaves them).
constexpr std::align_val_t kScratchAlignment{64};

struct ScratchDelete {
  // Memory from aligned new must be freed by aligned delete with the same alignment.
  void operator()(double* p) const noexcept { ::operator delete[](p, kScratchAlignment); }
};
using Scratch = std::unique_ptr<double[], ScratchDelete>;

Scratch scratchA, scratchB, scratchC;
bool tablesReady = false;

// nothrow gives nullptr on failure, which the caller tests; the doubles are left uninitialized.
Scratch newScratch(std::size_t n) { return Scratch(new (kScratchAlignment, std::nothrow) double[n]); }

}  // namespace

// All three arrays are taken before any is replaced, so on failure the old arrays and pointers
// stay in use and the new ones are freed; on success the old arrays are freed as their owners are
// reassigned.
int vkAllocScratchBuffers(int tnumber) {
  if (tnumber < 1) return 0;
  const auto n = static_cast<std::size_t>(tnumber);
  Scratch a = newScratch(n);
  Scratch b = newScratch(n);
  Scratch c = newScratch(n);
  if (!a || !b || !c) return 0;
  scratchA = std::move(a);
  scratchB = std::move(b);
  scratchC = std::move(c);
  vk_ta = scratchA.get();
  vk_tb = scratchB.get();
  vk_tc = scratchC.get();
  return 1;
}

bool vkTablesReady() { return tablesReady; }
void vkSetTablesReady(bool ready) { tablesReady = ready; }

// The strings are emptied first; reserving kPathBytes can throw, and that is reported as 0.
int initPath() {
  current_fullPath.clear();
  backup_fullPath.clear();
  vkDataPathString.clear();
  NowLoadSaveName.clear();
  try {
    current_fullPath.reserve(kPathBytes);
    backup_fullPath.reserve(kPathBytes);
    vkDataPathString.reserve(kPathBytes);
    NowLoadSaveName.reserve(kPathBytes);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int initAliasTable() {
  fncAliasTable.clear();
  // Cleared first so no old entry survives the resize to kAliasEntries default entries.
  fncAliasTable.resize(kAliasEntries);
  return 1;
}

// Ids count from 0 in order of first request, the map size read before insertion: "a", "b", "a"
// give 0, 1, 0. The static mutex guards the map across threads.
int vkInternName(const std::string& name) {
  static std::mutex mutex;
  static std::unordered_map<std::string, int> ids;
  std::lock_guard lock(mutex);
  auto [it, inserted] = ids.try_emplace(name, static_cast<int>(ids.size()));
  return it->second;
}

// Accepts 1 to kNameBytes - 1 bytes. The last byte sets the type; only real names are checked for
// ASCII punctuation other than "_", so "a.b" is refused while "a.b$" is accepted; bytes of 0x80
// and above always pass. type is written only on success.
bool isVariable(const std::string& name, int* type) {
  if (name.empty() || name.size() >= static_cast<std::size_t>(kNameBytes)) return false;
  const char last = name.back();
  int t = kValueReal;
  if (last == '$')
    t = kValueString;
  else if (last == '#')
    t = kValuePicture;
  else if (last == '%')
    t = kValueInt;
  if (t == kValueReal) {
    for (unsigned char ch : name) {
      if (ch < 0x80 && std::ispunct(ch) && ch != '_') return false;
    }
  }
  if (type) *type = t;
  return true;
}

// Stores the opcode in r.op and returns it; anything unmatched is kOpOther. Operators are one
// byte, "<>" is the not-equal relation, and goto also covers every name beginning "gotoX-".
int vkOpcodeOf(vk_Code& r) {
  int op = kOpOther;
  const std::string& n = r.name;
  switch (r.kind) {
    case kCodeOperator:
      if (n.size() == 1) {
        switch (n[0]) {
          case '+':
            op = kOpAdd;
            break;
          case '-':
            op = kOpSub;
            break;
          case '*':
            op = kOpMul;
            break;
          case '/':
            op = kOpDiv;
            break;
          case 'x':
            op = kOpElemMul;
            break;
          case '%':
            op = kOpElemDiv;
            break;
          case '^':
            op = kOpPow;
            break;
          case ';':
            op = kOpDisplay;
            break;
          default:
            break;
        }
      }
      break;
    case kCodeRelation:
      if (n == ">")
        op = kRelGt;
      else if (n == ">=")
        op = kRelGe;
      else if (n == "==")
        op = kRelEq;
      else if (n == "<=")
        op = kRelLe;
      else if (n == "<")
        op = kRelLt;
      else if (n == "<>")
        op = kRelNe;
      break;
    case kCodeControl:
      if (n == "if")
        op = kCtlIf;
      else if (n == "goto" || n.compare(0, 6, "gotoX-") == 0)
        op = kCtlGoto;
      break;
    default:
      break;
  }
  r.op = op;
  return op;
}

// v != v holds only for NaN. Finite values get at most 15 significant digits: 0.1 gives "0.1",
// 1e20 gives "1e+20".
std::string vkNumberWords(double v) {
  if (v != v) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return pravella::cformat("%.15g", v);
}

// Tells whether v can serve as a condition, not whether it is true: 0 yields true; only NaN yields
// false, after the message.
bool vkConditionHolds(double v) {
  if (v == v) return true;
  error_disp("Invalid condition: it is nan, not a number, so neither true nor false.");
  return false;
}

int vkRefuseNanWhole(const std::string& what) {
  error_disp("Invalid data: " + what + ", not a number, and a whole number cannot hold it.");
  return 0;
}

// Stops at the first NaN. A single value names the value itself, a row or column names element k +
// 1, a matrix names (row, column) from 1 in row-major order: with 3 columns, k = 4 is element (2,
// 2).
bool vkWholeNumbersHold(const double* values, int rows, int cols, const std::string& name) {
  const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  for (std::size_t k = 0; k < n; ++k) {
    if (values[k] == values[k]) continue;
    if (n == 1) return vkRefuseNanWhole(name + " is given nan");
    const std::string place = rows == 1 || cols == 1
                                  ? pravella::cformat("element %zu", k + 1)
                                  : pravella::cformat("element (%zu, %zu)", k / cols + 1, k % cols + 1);
    return vkRefuseNanWhole(place + " of " + name + " is given nan");
  }
  return true;
}
