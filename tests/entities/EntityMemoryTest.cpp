#include "entities/EntityMemory.h"
#include "platform/Sanitizer.h"

#include "EntityTestTypes.h"

#include <set>

using namespace vt;
using namespace vt::test;

namespace {

using EntityMemoryTest = EntityTest;

// Entities and components of several sizes (a derived component is larger
// than its base) all give back exactly what they took: a block returned
// under the wrong size would go to another size's chunks.
TEST_F(EntityMemoryTest, EveryBlockGoesBackUnderItsOwnSize)
{
    const size_t before = internal::entityMemoryUse().blockBytesInUse;
    {
        std::vector<Ref<EntityComponent>> held;
        for (int i = 0; i < 100; ++i) {
            makeEntity({positionClass(), velocityClass(), healthClass(), bodyClass()});
            held.push_back(make<FastPositionComponent>());
        }
        if (!KX_ADDRESS_SANITIZER) {
            EXPECT_GT(internal::entityMemoryUse().blockBytesInUse, before);
        }
        world->clearEntities();
        world = make<World>();
    }
    EXPECT_EQ(internal::entityMemoryUse().blockBytesInUse, before);
}

TEST(EntityMemory, BlocksMadeInARowLieSideBySideAndGivenBackAreReusedFirst)
{
    if (KX_ADDRESS_SANITIZER)
        GTEST_SKIP() << "every block is an allocation of its own here";
    // A size no other test object has, so the chunk is this test's.
    constexpr size_t kBytes = 496;
    std::vector<char*> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(static_cast<char*>(internal::takeEntityBlock(kBytes)));
    int adjacent = 0;
    for (size_t i = 1; i < blocks.size(); ++i)
        adjacent += blocks[i] == blocks[i - 1] + kBytes;
    EXPECT_GE(adjacent, 6) << "at most one chunk boundary among eight blocks";
    internal::giveEntityBlock(blocks[3], kBytes);
    EXPECT_EQ(internal::takeEntityBlock(kBytes), blocks[3]);
    for (char* block : blocks)
        internal::giveEntityBlock(block, kBytes);

    // Larger objects come from the heap and go back there.
    void* large = internal::takeEntityBlock(4096);
    ASSERT_NE(large, nullptr);
    internal::giveEntityBlock(large, 4096);
}

} // namespace
