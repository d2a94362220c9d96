// Sounds from WAV and Ogg Vorbis, and our mixer over SDL's dummy driver.

#include "support/Headless.h"

#include "platform/media/audio/Audio.h"
#include "platform/media/audio/Sound.h"
#include "platform/stream/Stream.h"

#include <cmath>
#include <fstream>
#include <iterator>

using namespace kxtest;

namespace vt {
namespace {

/// A 16-bit PCM WAV of `count` samples of one value.
std::string wavBytes(int rate, int channels, int count, int16_t value)
{
    MemoryStream s;
    uint32_t data = uint32_t(count * channels * 2);
    s.writeString("RIFF");
    s.writeUInt(36 + data);
    s.writeString("WAVEfmt ");
    s.writeUInt(16);
    s.writeShort(1);
    s.writeShort(uint16_t(channels));
    s.writeUInt(uint32_t(rate));
    s.writeUInt(uint32_t(rate * channels * 2));
    s.writeShort(uint16_t(channels * 2));
    s.writeShort(16);
    s.writeString("data");
    s.writeUInt(data);
    for (int i = 0; i < count * channels; ++i)
        s.writeShort(uint16_t(value));
    return s.text();
}

/// Writes again the checksum of the Ogg page at `at`, the last of the
/// bytes (CRC-32 of polynomial 0x04c11db7 over the page with its checksum
/// field zero).
void resealOggPage(std::string& bytes, size_t at)
{
    for (size_t i = 22; i < 26; ++i)
        bytes[at + i] = 0;
    uint32_t crc = 0;
    for (size_t i = at; i < bytes.size(); ++i) {
        crc ^= uint32_t(uint8_t(bytes[i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    for (size_t i = 0; i < 4; ++i)
        bytes[at + 22 + i] = char((crc >> (8 * i)) & 0xff);
}

class Audio_ : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        Audio::close(); // mixing by hand: no device thread pulling samples
    }
    static std::vector<float> mixed(size_t frames)
    {
        std::vector<float> out(frames * 2, 9.0f);
        Audio::mix(out.data(), frames);
        return out;
    }
};

TEST_F(Audio_, WavDecodesIntoStereoAtTheMixerRate)
{
    TempDir dir;
    std::string path = dir.write("a.wav", wavBytes(22050, 1, 1000, 16384));
    Ref<Sound> sound = Sound::load(path, SOUND_LOOP);
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->isLooped());
    EXPECT_NEAR(double(sound->frames()), 2000.0, 8.0);
    const std::vector<float>& s = sound->samples();
    EXPECT_NEAR(s[1000], 0.5, 0.01);
    EXPECT_NEAR(s[1001], 0.5, 0.01);
}

TEST_F(Audio_, OggDecodesThroughStreamCallbacks)
{
    Ref<Sound> sound = Sound::load(std::string(KX_PLATFORM_TEST_DATA) + "/tone.ogg");
    ASSERT_TRUE(sound);
    EXPECT_FALSE(sound->isLooped());
    // A quarter second of a 440 Hz tone at half volume, mono at 22050 Hz.
    EXPECT_NEAR(double(sound->frames()), 0.25 * Audio::RATE, 200.0);
    float peak = 0;
    for (float v : sound->samples())
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5, 0.1);
}

TEST_F(Audio_, LongOggSoundsDecodeAsTheyPlay)
{
    const std::string tone = std::string(KX_PLATFORM_TEST_DATA) + "/tone.ogg";
    Ref<Sound> whole = Sound::load(tone);
    Sound::setStreamingAbove(0);
    Ref<Sound> streamed = Sound::load(tone);
    Ref<Sound> looped = Sound::load(tone, SOUND_LOOP);
    Sound::setStreamingAbove(5 * Audio::RATE);
    ASSERT_TRUE(whole && streamed && looped);
    EXPECT_FALSE(whole->isStreamed());
    EXPECT_TRUE(streamed->isStreamed());
    EXPECT_TRUE(streamed->samples().empty());
    EXPECT_NEAR(double(streamed->frames()), double(whole->frames()), 2.0);

    // What the mixer hears is the whole decoding, in blocks of any size.
    const std::vector<float>& w = whole->samples();
    Ref<Channel> channel = streamed->play();
    std::vector<float> heard;
    for (size_t block : {1, 700, 64, 4096, 4096, 4096}) {
        std::vector<float> out = mixed(block);
        heard.insert(heard.end(), out.begin(), out.end());
    }
    ASSERT_GE(heard.size(), w.size());
    double worst = 0;
    for (size_t i = 0; i < w.size(); ++i)
        worst = std::max(worst, double(std::fabs(heard[i] - w[i])));
    EXPECT_LT(worst, 0.02);
    EXPECT_FLOAT_EQ(heard.back(), 0.0f) << "silent after its end";
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(Audio::playingChannels(), 0);

    // A looped one starts again at its end, more than once in one block.
    Ref<Channel> again = looped->play();
    const size_t n = looped->frames();
    std::vector<float> out = mixed(n * 2 + 200);
    EXPECT_TRUE(again->isPlaying());
    for (size_t i : {size_t(500), size_t(2000)}) {
        EXPECT_NEAR(out[2 * (n + i)], w[2 * i], 0.02) << "second pass, frame " << i;
        EXPECT_NEAR(out[2 * (2 * n + i / 20)], w[2 * (i / 20)], 0.02) << "third pass";
    }
    again->stop();
    mixed(1);
}

TEST_F(Audio_, OtherBytesGiveNoSound)
{
    TempDir dir;
    std::string wav = wavBytes(22050, 1, 100, 1);
    EXPECT_FALSE(Sound::load(dir.write("x.wav", "RIFFnonsense")));
    EXPECT_FALSE(Sound::load(dir.write("y.ogg", "OggS and then nothing")));
    EXPECT_FALSE(Sound::load(dir.write("z.mp3", "ID3")));
    EXPECT_FALSE(Sound::load(dir.file("missing.wav")));
}

// A file cut short, or with bytes that are no part of its stream, still
// plays what decodes, and says what is wrong with it; a whole one says
// nothing. Streamed or decoded whole alike.
TEST_F(Audio_, DamageTheDecoderMeetsIsSaid)
{
    TempDir dir;
    const std::string wav = wavBytes(22050, 1, 4000, 1000);
    // A tune of the game's: many pages, so that a cut leaves some whole.
    std::ifstream in(std::string(KX_PLATFORM_TEST_DATA) +
                         "/../../../data/resource_db/music/game_over.ogg",
                     std::ios::binary);
    const std::string ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(ogg.size(), 20000u);
    std::string flipped = ogg;
    flipped[ogg.size() / 2] = char(flipped[ogg.size() / 2] ^ 0x55);
    // The last page's header type, at 5 from its "OggS", marks the end of
    // the stream; without it (and its checksum made again) the file ends
    // between pages.
    std::string unended = ogg;
    const size_t last = ogg.rfind("OggS");
    unended[last + 5] = char(unended[last + 5] & ~4);
    resealOggPage(unended, last);
    const struct
    {
        const char* name;
        std::string bytes;
        std::string damage; // "" for a whole file
    } cases[] = {
        {"whole.wav", wav, ""},
        {"cut.wav", wav.substr(0, wav.size() / 2),
         "it ends 3978 bytes into its 8000 bytes of samples (cut short)"},
        {"whole.ogg", ogg, ""},
        {"cut.ogg", ogg.substr(0, ogg.size() * 2 / 3), "bytes into it (cut short)"},
        {"flipped.ogg", flipped, "of its bytes are no part of a sound page (damaged)"},
        {"unended.ogg", unended, "it ends without the page that ends its stream (cut short)"},
    };
    for (bool streamed : {false, true}) {
        Sound::setStreamingAbove(streamed ? 100 : size_t(5) * Audio::RATE);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (streamed ? ", streamed" : ""));
            Ref<Sound> sound = Sound::load(dir.write(c.name, c.bytes));
            ASSERT_TRUE(sound) << "what decodes plays";
            EXPECT_GT(sound->frames(), 0u);
            if (c.damage.empty())
                EXPECT_EQ(sound->damage(), "");
            else
                EXPECT_NE(sound->damage().find(c.damage), std::string::npos) << sound->damage();
        }
    }
    Sound::setStreamingAbove(size_t(5) * Audio::RATE);
}

TEST_F(Audio_, MixerPlaysToTheEndThenDropsTheChannel)
{
    Ref<Sound> sound = Sound::fromSamples(std::vector<float>(200, 0.25f)); // 100 frames
    Ref<Channel> channel = sound->play();
    EXPECT_TRUE(channel->isPlaying());
    EXPECT_EQ(Audio::playingChannels(), 1);
    std::vector<float> out = mixed(60);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[119], 0.25f);
    out = mixed(60);
    EXPECT_FLOAT_EQ(out[79], 0.25f); // frame 39 of this block, 99 of the sound
    EXPECT_FLOAT_EQ(out[80], 0.0f);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(Audio::playingChannels(), 0);
}

TEST_F(Audio_, LoopedSoundsWrapAndChannelsAddUp)
{
    Ref<Sound> looped = Sound::fromSamples({0.5f, 0.5f, 0.0f, 0.0f}, SOUND_LOOP);
    Ref<Sound> steady = Sound::fromSamples(std::vector<float>(2000, 0.75f));
    Ref<Channel> a = looped->play();
    Ref<Channel> b = steady->play();
    std::vector<float> out = mixed(5);
    EXPECT_FLOAT_EQ(out[0], 1.0f); // 0.5 + 0.75, limited to 1
    EXPECT_FLOAT_EQ(out[2], 0.75f);
    EXPECT_FLOAT_EQ(out[8], 1.0f); // frame 4: the loop started again
    a->setVolume(0.5f);
    b->setPaused(true);
    out = mixed(2);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 0.25f);
    a->stop();
    b->stop();
    mixed(1);
    EXPECT_EQ(Audio::playingChannels(), 0);
}

TEST_F(Audio_, PlaysAndStopsOnTheDummyDriver)
{
    openAudio();
    EXPECT_TRUE(Audio::isOpen());
    EXPECT_EQ(Audio::driverName(), "dummy");
    TempDir dir;
    Ref<Sound> wav = Sound::load(dir.write("a.wav", wavBytes(44100, 2, 44100, 1000)), SOUND_LOOP);
    Ref<Sound> ogg = Sound::load(std::string(KX_PLATFORM_TEST_DATA) + "/tone.ogg");
    ASSERT_TRUE(wav && ogg);
    Ref<Channel> one = wav->play();
    Ref<Channel> two = ogg->play();
    EXPECT_TRUE(one->isPlaying());
    EXPECT_TRUE(two->isPlaying());
    EXPECT_NE(one, two);
    one->stop();
    two->stop();
    EXPECT_FALSE(one->isPlaying());
    EXPECT_FALSE(two->isPlaying());
    Audio::close();
    EXPECT_FALSE(Audio::isOpen());
}

TEST_F(Audio_, UnknownDriverOpensNoDevice)
{
    EXPECT_FALSE(Audio::setDriver("no-such-driver"));
    EXPECT_FALSE(Audio::isOpen());
    // Sounds still load and play silently.
    Ref<Channel> c = Sound::fromSamples({0.1f, 0.1f})->play();
    EXPECT_TRUE(c->isPlaying());
    c->stop();
}

} // namespace
} // namespace vt
