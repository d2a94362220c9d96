#pragma once
// The headless platform for tests that draw, play sounds or run screens:
// SDL's dummy video driver with the software renderer (pixels are read
// back from it), the dummy audio driver, a fake clock and scripted keys.
//
//   class MyTest : public HeadlessTest {};
//   TEST_F(MyTest, Draws) { openDisplay(220, 144); ...; EXPECT_EQ(pixel(3, 4), 0xFF0000u); }

#include "platform/Time.h"
#include "platform/media/image/Pixmap.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kxtest {

class HeadlessTest : public ::testing::Test
{
protected:
    /// Registers the graphics classes and the built-in font, picks the
    /// dummy drivers, installs the fake clock, starts polled input with no
    /// key pending and resets the drawing state.
    void SetUp() override;
    /// Closes the display and the audio device, stops every channel.
    void TearDown() override;

    /// Opens a window of that size; with a virtual size, draws in it. The
    /// back buffer starts black.
    void openDisplay(int width, int height, float virtualWidth = 0, float virtualHeight = 0);
    /// Opens the dummy audio device (the mixer then runs on SDL's thread).
    void openAudio();
    /// A key pressed and released, as the window system would report it.
    static void pressKey(int vk);
    /// A back-buffer pixel in window pixels as 0xRRGGBB.
    static uint32_t pixel(int x, int y);
    /// Window pixels of a rectangle as text rows, '#' where the pixel is
    /// `on` and '.' elsewhere: compact pictures for assertions.
    static std::vector<std::string> picture(int x, int y, int width, int height,
                                            uint32_t on = 0xFFFFFF);
    /// The window pixels (0xRRGGBB) of a rectangle given in pixels of a
    /// virtual screen drawn at `scale` (the game's is 2).
    static std::vector<uint32_t> pixels(int x, int y, int width, int height, int scale = 2);
    /// The summed channel differences of two pictures of one rectangle.
    static int64_t distance(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

    vt::FakeClock _clock;
};

/// Every back-buffer pixel of the window's top-left width x height, row by
/// row, as 0xRRGGBB: a whole picture to compare with another.
std::vector<uint32_t> windowPixels(int width, int height);
/// The pixmap as PNG bytes (8-bit RGBA).
std::string pngBytes(const vt::Pixmap& pixmap);
/// A pixmap from rows of characters: each character picks its colour from
/// the legend ("#=FF0000 .=FF00FF"), as 0xAARRGGBB with alpha FF unless
/// the legend gives eight digits.
vt::Ref<vt::Pixmap> pixmapFrom(const std::vector<std::string>& rows, const std::string& legend);

} // namespace kxtest
