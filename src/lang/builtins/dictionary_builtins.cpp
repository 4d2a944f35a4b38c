/*
 * Built-in functions that read dictionary books: they list the dictionaries, look up a search's
 * page range, run written, kana or conditional searches, read the headings at given hit positions,
 * and turn Shift-JIS text into its plain kana reading. Each entry pops its arguments from the
 * calculator stack last argument first, into the shared buffers vk_ta, vk_tb and vk_tc, then
 * pushes a matrix or a string. Every book read happens inside a block holding a ReaderLock. A book
 * for which is_That_HONMON2_EPWING_V6 holds is opened through the shared zip state and closed
 * inside that block; any other book is read by name. Failures are reported through error_disp and
 * return 0.
 */
#include "lang/builtins/dictionary_builtins.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lang/builtins/builtin_args.h"
#include "lang/builtins/builtin_table.h"
#include "lang/stdlib/kana_conversion.h"
#include "lang/stdlib/kanji_code.h"
#include "lang/stdlib/not_finite.h"
#include "net/edic/dictionary_table.h"
#include "net/edic/index_search.h"
#include "net/edic/reader_lock.h"

namespace {

using pravella::edic::IndexKind;
using pravella::edic::ReaderLock;

// String arguments are popped into the same double buffers as numbers, so their bytes are read
// through this view.
char* text(double* buffer) { return reinterpret_cast<char*>(buffer); }

// Entries return 0 on failure, so `return fail(...)` reports and ends an entry in one step.
int fail(const char* message) {
  error_disp(message);
  return 0;
}

// Keys of the searches hold at most this many bytes.
constexpr std::size_t kMaxKeyBytes = 250;

// Pops into vk_tb, so each key is copied out before the next pop overwrites the buffer. It returns
// 0 when the pop fails, and refuses an argument that is not a string or is longer than 250 bytes.
int popKey(CalcStackEntry* stack, int* sp, std::string& key) {
  VkArg arg;
  if (!vkPopArg(stack, sp, vk_tb, &arg)) return 0;
  if (!arg.isString()) return vkInvalidArguments();
  key.assign(text(vk_tb), std::strlen(text(vk_tb)));
  return key.size() <= kMaxKeyBytes ? 1 : vkInvalidArguments();
}

// One of the K searches: dictionary, key, optional second key, range (start page, count).
int kensakuJikkou(int argc, IndexKind kind, CalcStackEntry* stack, int* sp) {
  // The range is popped first because the last argument is on top. It must be a 1x2 real matrix,
  // and both parts are truncated toward zero: [3.9, 2.1] gives start 3 and 2 pages.
  VkArg range;
  if (!vkPopArg(stack, sp, vk_ta, &range)) return 0;
  if (!range.isReal() || range.rows != 1 || range.cols != 2) return vkInvalidArguments();
  const auto start = static_cast<int64_t>(std::trunc(vk_ta[0]));
  const auto pages = static_cast<int64_t>(std::trunc(vk_ta[1]));
  std::string second, key;
  // With four arguments the second key lies above the first. With three there is none, and
  // `second` stays empty.
  if (argc == 4 && !popKey(stack, sp, second)) return 0;
  if (!popKey(stack, sp, key)) return 0;
  VkArg name;
  if (!vkPopArg(stack, sp, vk_ta, &name)) return 0;
  if (!name.isString()) return vkInvalidArguments();
  const std::string book = text(vk_ta);
  // The hits must fit the result buffer, whose size `element` may have lowered.
  const std::size_t limit =
      std::min<std::size_t>(pravella::edic::kMaxHits, static_cast<std::size_t>(TNumber) / 4);

  // Each hit fills four doubles of vk_tc, so a TNumber of 1000 allows at most 250 hits, fewer if
  // kMaxHits is lower.
  std::vector<EBHit> hits;
  int found = 0;
  {
    // The lock covers opening, searching and closing. It is released at the end of the block, and
    // also on the early return after a failed open.
    ReaderLock lock;
    if (is_That_HONMON2_EPWING_V6(book)) {
      ZIP_Data& state = sharedZipData();
      // A book that cannot be opened is a reported error, unlike a search that finds nothing.
      if (!eb_zopen_epwzipped(state, book)) return fail("Bad EPWING File");
      if (kind == IndexKind::Written)
        found = KensakuJikkou_Hyouki_EPWING_V6(state, key, start, pages, hits, limit);
      else if (kind == IndexKind::Kana)
        found = KensakuJikkou_KANA_EPWING_V6(state, key, second, start, pages, hits, limit);
      else
        found = KensakuJikkou_cond_EPWING_V6(state, key, start, pages, hits, limit);
      // Closed whatever the search found, before the lock is released.
      eb_zclose(state);
    } else if (kind == IndexKind::Written) {
      found = KensakuJikkou_Hyouki(book, key, start, pages, hits, limit);
    } else if (kind == IndexKind::Kana) {
      found = KensakuJikkou_KANA(book, key, second, start, pages, hits, limit);
    } else {
      found = KensakuJikkou_cond(book, key, start, pages, hits, limit);
    }
  }
  // A search that fails is no error: it finds nothing.
  if (!found) hits.clear();
  // Each hit becomes one row: text page, text offset, heading page, heading offset. The result has
  // hits.size() rows and 4 columns, with 0 rows when nothing was found.
  for (std::size_t i = 0; i < hits.size(); ++i) {
    vk_tc[i * 4] = static_cast<double>(hits[i].textPage);
    vk_tc[i * 4 + 1] = static_cast<double>(hits[i].textOffset);
    vk_tc[i * 4 + 2] = static_cast<double>(hits[i].headingPage);
    vk_tc[i * 4 + 3] = static_cast<double>(hits[i].headingOffset);
  }
  return vkPushReals(stack, sp, vk_tc, static_cast<int>(hits.size()), 4);
}

// Shift-JIS pairs to JIS, in place (an odd last byte pairs with the terminator), then the
// plain kana reading of the result.
int seionOf(CalcStackEntry* stack, int* sp, std::string& reading) {
  // Each byte pair is converted in place. For an odd length n the last pair takes the terminator
  // at n: with 5 bytes the pairs start at 0, 2 and 4, and the pair at 4 is bytes 4 and 5.
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  auto* bytes = reinterpret_cast<unsigned char*>(vk_ta);
  const std::size_t n = std::strlen(text(vk_ta));
  for (std::size_t i = 0; i < n; i += 2) sjistojis(bytes + i);
  // The last pair's conversion may have changed the terminator, so it is written again before
  // strlen-based use.
  bytes[n] = 0;
  std::vector<uint16_t> plain;
  // The JIS codes are reduced to their plain kana, and a failure is reported as "Bad code".
  if (!to_seion(pravella::jisCodesOf(std::string(text(vk_ta), n)), plain)) return fail("Bad code");
  reading = pravella::bytesOfJisCodes(plain);
  return 1;
}

}  // namespace

// The one argument must be real and its value is not used. The titles string that
// checkEBDictionary fills is pushed as given.
int checkDictionaryEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg arg;
  if (!vkPopArg(stack, sp, vk_ta, &arg)) return 0;
  if (!arg.isReal()) return fail("need data");
  std::string titles;
  checkEBDictionary(titles);
  return vkPushString(stack, sp, titles.c_str(), static_cast<int>(titles.size()));
}

// The search number is truncated and must be 0 to 255: 255.7 passes as 255, -0.5 passes as 0,
// while 256 and nan are refused because the comparison fails.
int dicKensakuListEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg id;
  if (!vkPopArg(stack, sp, vk_tb, &id)) return 0;
  if (!id.isNumber()) return fail("Invalid type");
  const double truncated = std::trunc(vk_tb[0]);
  if (!(truncated >= 0 && truncated <= 255))
    return pravella::refuseNumber("Invalid arguments", "search number", vk_tb[0], "outside 0 to 255");
  VkArg name;
  if (!vkPopArg(stack, sp, vk_ta, &name)) return 0;
  if (!name.isString()) return fail("Invalid URL");
  const std::string book = text(vk_ta);
  int64_t pair[2] = {-1, -1};
  int found = 0;
  {
    ReaderLock lock;
    if (is_That_HONMON2_EPWING_V6(book)) {
      ZIP_Data& state = sharedZipData();
      if (!eb_zopen_epwzipped(state, book)) return fail("Bad EPWING File");
      found = getDicKensakuList_EPWING_V6(state, static_cast<int>(truncated), pair);
      eb_zclose(state);
    } else {
      found = getDicKensakuList(book, static_cast<int>(truncated), pair);
    }
  }
  // Pushes a 1x2 pair, or [-1, -1] when the book gives no list for that number.
  const double range[2] = {found ? static_cast<double>(pair[0]) : -1.0,
                           found ? static_cast<double>(pair[1]) : -1.0};
  return vkPushReals(stack, sp, range, 1, 2);
}

// The first argument is an n x 4 real matrix of positions in the row layout kensakuJikkou pushes.
// The headings of all rows come back as one string.
int eBookMidashiListEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg positions;
  if (!vkPopArg(stack, sp, vk_tc, &positions)) return 0;
  if (!positions.isReal() || positions.rows < 1 || positions.cols != 4) return vkInvalidArguments();
  VkArg name;
  if (!vkPopArg(stack, sp, vk_ta, &name)) return 0;
  if (!name.isString()) return vkInvalidArguments();
  const std::string book = text(vk_ta);
  std::vector<EBHit> hits(static_cast<std::size_t>(positions.rows));
  // Each value goes through a 32-bit int, so fractions are truncated before it is widened.
  for (std::size_t i = 0; i < hits.size(); ++i) {
    // Each number goes to the reader as a 32-bit integer.
    auto at = [&](std::size_t k) { return static_cast<int64_t>(static_cast<int32_t>(vk_tc[i * 4 + k])); };
    hits[i] = {at(0), at(1), at(2), at(3)};
  }
  std::string headings;
  {
    ReaderLock lock;
    if (is_That_HONMON2_EPWING_V6(book)) {
      ZIP_Data& state = sharedZipData();
      if (!eb_zopen_epwzipped(state, book)) return fail("Bad EPWING File");
      const int read = getEBookMidashiList_EPWING_V6(state, hits, headings);
      eb_zclose(state);
      // An EPWING read failure is reported only after the book has been closed.
      if (!read) return fail("Bad EBook");
    } else if (!getEBookMidashiList(book, hits, headings)) {
      return fail("Bad EBook");
    }
  }
  // Headings of TNumber*8 bytes or more are refused as "Bad EBook" instead of being pushed.
  if (headings.size() >= static_cast<std::size_t>(TNumber) * 8) return fail("Bad EBook");
  return vkPushString(stack, sp, headings.c_str(), static_cast<int>(headings.size()));
}

// The three search entries differ only in IndexKind. The record's argc tells kensakuJikkou whether
// a second key was given.
int kensakuJikkouHyoukiEntry(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return kensakuJikkou(code[*pc].argc, IndexKind::Written, stack, sp);
}

int kensakuJikkouCondEntry(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return kensakuJikkou(code[*pc].argc, IndexKind::Condition, stack, sp);
}

int kensakuJikkouKanaEntry(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  return kensakuJikkou(code[*pc].argc, IndexKind::Kana, stack, sp);
}

// The JIS reading is turned back into Shift-JIS in place. Its length is taken again with strlen,
// because the conversion works on the terminated buffer.
int sjis2sjisSeionEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string reading;
  if (!seionOf(stack, sp, reading)) return 0;
  DoJis2sJis(reading.data());
  return vkPushString(stack, sp, reading.c_str(), static_cast<int>(std::strlen(reading.c_str())));
}

// Pushes the JIS reading without converting it back.
int sjis2jisSeionEntry(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string reading;
  if (!seionOf(stack, sp, reading)) return 0;
  return vkPushString(stack, sp, reading.c_str(), static_cast<int>(reading.size()));
}
