// While a long document goes in, its storage grows as mappings of their own, whatever large
// blocks the process freed before: grown on the heap, each doubling would be copied whole on the
// window's thread.

#include <gtest/gtest.h>

#include <malloc.h>

#include <QTextCursor>
#include <QTextDocument>
#include <cstdlib>
#include <cstring>

#include "platform/large_blocks.h"

namespace {

TEST(LargeBlocks, ALongDocumentGrowsInMappingsWhileHeldAfterALargeBlockWasFreed) {
  // A large block used and given back, as a read of a big file does: by itself the library
  // would then serve blocks up to that size from the heap.
  constexpr size_t kFreed = size_t{24} << 20;
  void* freed = std::malloc(kFreed);
  ASSERT_NE(freed, nullptr);
  std::memset(freed, 1, kFreed);
  std::free(freed);

  pravella::holdLargeBlocksMapped();
  pravella::holdLargeBlocksMapped();
  const size_t mappedBefore = mallinfo2().hblkhd;
  QTextDocument doc;
  doc.setUndoRedoEnabled(false);
  QTextCursor at(&doc);
  for (int line = 0; line < 100000; ++line) {
    at.insertText(QStringLiteral(" q"));
    at.insertBlock();
  }
  ASSERT_EQ(doc.blockCount(), 100001);
  // Its tables of pieces and of paragraphs are megabytes each by now.
  EXPECT_GE(mallinfo2().hblkhd, mappedBefore + (size_t{4} << 20));
  pravella::releaseLargeBlocksMapped();
  EXPECT_TRUE(pravella::largeBlocksMapped());
  pravella::releaseLargeBlocksMapped();
  EXPECT_FALSE(pravella::largeBlocksMapped());
}

}  // namespace
