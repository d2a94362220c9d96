/*
 * Feeds key and character input by hand and checks what the polling queries return. The fixture
 * turns polling on and clears the keys before each of its tests, then turns polling off again; the
 * plain tests run without it. The last test goes through the SDL event queue instead, so it covers
 * the path from a key event to a typed character.
 */
#include "platform/media/Input.h"

#include "platform/media/SdlEvents.h"

#include <SDL.h>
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
    // The release in between makes this a second press, so the hit count is 2 while the key is
    // still down.
    Input::feedKey(VK_SPACE, true);
    EXPECT_TRUE(Input::keyDown(VK_SPACE));
    EXPECT_EQ(Input::keyHit(VK_SPACE), 2);
    EXPECT_EQ(Input::keyHit(VK_SPACE), 0);
    // The key was never released, so only the flush can clear its down state.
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
    // Key numbers outside the table give 0 hits.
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

// Text input carries neither backspace nor enter: the key events queue them
// as typed characters (repeats too); the grave key is the console's 223.
TEST_F(InputPolling, BackspaceAndEnterAreTypedFromTheirKeys)
{
    EXPECT_EQ(Input::virtualKeyForScancode(SDL_SCANCODE_GRAVE), 223);
    // The event queue must be running before events can be pushed to it.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    for (SDL_Scancode code : {SDL_SCANCODE_A, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_RETURN}) {
        // Only the type and scancode are filled in. The letter is pushed first, so if its key
        // event typed anything, that would come out ahead of the 8.
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }
    pumpSdlEvents();
    EXPECT_EQ(Input::getChar(), 8);
    EXPECT_EQ(Input::getChar(), 13);
    EXPECT_EQ(Input::getChar(), 0) << "a letter types through text input only";
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
