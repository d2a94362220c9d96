#pragma once
// Sounds and the channels they play on.
//
// A short sound is decoded whole when it loads (WAV through SDL, Ogg Vorbis
// through libvorbisfile) into the mixer's format, so playing it never
// decodes. A long Ogg Vorbis sound (a tune) stays encoded in memory and each
// channel playing it decodes as the mixer goes: a tune decoded whole would
// cost its loading screen a tenth of a second and the game ten megabytes.
// Playing makes a new channel of the mixer (Audio.h); the channel plays
// until the sound ends, or for ever for a looped sound, or until it is
// stopped.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace vt {

class Stream;
class Channel;

enum SoundFlags : int
{
    /// The sound starts again at its end instead of stopping.
    SOUND_LOOP = 1,
};

class Sound : public Object
{
    VT_CLASS(Sound, Object)
public:
    /// Loads a WAV or Ogg Vorbis file by URL, told apart by their first
    /// bytes; Null when it cannot be opened or decoded.
    static Ref<Sound> load(const std::string& url, int flags = 0);
    static Ref<Sound> load(Stream& stream, int flags = 0);
    /// A sound from samples already in the mixer's format (interleaved
    /// stereo floats at Audio::RATE).
    static Ref<Sound> fromSamples(std::vector<float> samples, int flags = 0);
    /// Ogg Vorbis sounds longer than this many frames at Audio::RATE load
    /// encoded and decode as they play (5 seconds unless set).
    static void setStreamingAbove(size_t frames);

    [[nodiscard]] bool isLooped() const noexcept { return (_flags & SOUND_LOOP) != 0; }
    [[nodiscard]] int flags() const noexcept { return _flags; }
    /// Length in sample frames at Audio::RATE.
    [[nodiscard]] size_t frames() const noexcept { return _frames; }
    /// The decoded samples; empty for a sound that decodes as it plays.
    [[nodiscard]] const std::vector<float>& samples() const noexcept { return _samples; }
    [[nodiscard]] bool isStreamed() const noexcept { return _encoded != nullptr; }
    /// What the decoder found wrong with the file while loading it (cut
    /// short, bytes that are no part of the stream, a hole in the samples);
    /// "" for a sound read whole. A damaged sound still plays what decodes.
    [[nodiscard]] const std::string& damage() const noexcept { return _damage; }

    /// Starts the sound on a new channel and returns that channel.
    Ref<Channel> play();

private:
    friend class Channel;
    int _flags = 0;
    size_t _frames = 0;
    std::vector<float> _samples;
    std::shared_ptr<const std::string> _encoded; // Ogg Vorbis bytes of a streamed sound
    std::string _damage;
};

class OggDecoder;

class Channel : public Object
{
    VT_CLASS(Channel, Object)
public:
    explicit Channel(Ref<Sound> sound);
    ~Channel() override;

    /// Ends playing at once; a stopped channel never plays again.
    void stop();
    [[nodiscard]] bool isPlaying() const noexcept { return _playing.load(); }
    void setPaused(bool paused) noexcept { _paused.store(paused); }
    [[nodiscard]] bool isPaused() const noexcept { return _paused.load(); }
    /// 0 (silent) to 1 (as recorded).
    void setVolume(float volume) noexcept { _volume.store(volume); }
    [[nodiscard]] float volume() const noexcept { return _volume.load(); }
    [[nodiscard]] const Ref<Sound>& sound() const noexcept { return _sound; }

    /// Mixer side: adds up to `frames` frames into `out` and moves on; false
    /// once the channel has finished.
    bool mixInto(float* out, size_t frames);

private:
    bool mixStreamed(float* out, size_t frames, float volume);

    Ref<Sound> _sound;
    size_t _position = 0;
    std::unique_ptr<OggDecoder> _decoder; // a streamed sound's own decoding
    std::vector<float> _decoded;          // its mixer-side buffer
    std::atomic<bool> _playing{true};
    std::atomic<bool> _paused{false};
    std::atomic<float> _volume{1.0f};
};

} // namespace vt
