#include "platform/BlockPool.h"
#include "platform/Sanitizer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vt;

namespace {

TEST(BlockPool, BlocksMadeInARowLieSideBySideAndGivenBackAreReusedFirst)
{
    if (KX_ADDRESS_SANITIZER)
        GTEST_SKIP() << "every block is an allocation of its own here";
    // A size no other object of this suite has, so the chunk is this test's.
    constexpr size_t kBytes = 352;
    const internal::PoolUse before = internal::poolUse();
    std::vector<char*> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(static_cast<char*>(internal::poolAllocate(kBytes)));
    int adjacent = 0;
    for (size_t i = 1; i < blocks.size(); ++i)
        adjacent += blocks[i] == blocks[i - 1] + kBytes;
    EXPECT_GE(adjacent, 6) << "at most one chunk boundary among eight blocks";
    EXPECT_EQ(internal::poolUse().blockBytesInUse - before.blockBytesInUse, ptrdiff_t(8 * kBytes));
    internal::poolFree(blocks[3], kBytes);
    EXPECT_EQ(internal::poolAllocate(kBytes), blocks[3]);
    for (char* block : blocks)
        internal::poolFree(block, kBytes);
    EXPECT_EQ(internal::poolUse().blockBytesInUse, before.blockBytesInUse);

    // Larger objects come from the heap and go back there.
    void* large = internal::poolAllocate(4096);
    ASSERT_NE(large, nullptr);
    internal::poolFree(large, 4096);
}

} // namespace
