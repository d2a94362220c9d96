#include "platform/media/Input.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

using namespace vt;

class InputPolling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Input::enablePolling();
        Input::flushKeys();
    }
    void TearDown() override { Input::disablePolling(); }
};

TEST_F(InputPolling, HitsCountPressesUntilQueried)
{
    Input::feedKey(VK_SPACE, true);
    Input::feedKey(VK_SPACE, false);
    Input::feedKey(VK_SPACE, true);
    EXPECT_TRUE(Input::keyDown(VK_SPACE));
    EXPECT_EQ(Input::keyHit(VK_SPACE), 2);
    EXPECT_EQ(Input::keyHit(VK_SPACE), 0);
    Input::flushKeys();
    EXPECT_FALSE(Input::keyDown(VK_SPACE));
}

TEST_F(InputPolling, TypedCharactersQueue)
{
    Input::feedChar('a');
    Input::feedChar('b');
    EXPECT_EQ(Input::getChar(), 'a');
    EXPECT_EQ(Input::getChar(), 'b');
    EXPECT_EQ(Input::getChar(), 0);
}

TEST(Input, WithoutPollingNothingChanges)
{
    Input::flushKeys();
    Input::feedKey('S', true);
    EXPECT_FALSE(Input::keyDown('S'));
    EXPECT_EQ(Input::keyHit(-1), 0);
    EXPECT_EQ(Input::keyHit(999), 0);
}

TEST(Input, ScancodesMapToVirtualKeys)
{
    EXPECT_EQ(Input::virtualKeyForScancode(SDL_SCANCODE_ESCAPE), 27);
    EXPECT_EQ(Input::virtualKeyForScancode(SDL_SCANCODE_SPACE), 32);
    EXPECT_EQ(Input::virtualKeyForScancode(SDL_SCANCODE_LEFT), 37);
    EXPECT_EQ(Input::virtualKeyForScancode(SDL_SCANCODE_DOWN), 40);
    EXPECT_EQ(Input::virtualKeyForScancode(SDL_SCANCODE_S), 'S');
    EXPECT_EQ(Input::virtualKeyForScancode(SDL_SCANCODE_0), '0');
    EXPECT_EQ(Input::virtualKeyForScancode(SDL_SCANCODE_BACKSPACE), 8);
    EXPECT_EQ(Input::virtualKeyForScancode(SDL_SCANCODE_RETURN), 13);
}
