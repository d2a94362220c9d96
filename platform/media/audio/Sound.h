#pragma once
// Sounds and the channels they play on.
//
// A sound is decoded whole when it loads (WAV through SDL, Ogg Vorbis
// through libvorbisfile) into the mixer's format, so loading may happen on
// any thread and playing never decodes. Playing makes a new channel of the
// mixer (Audio.h); the channel plays until the sound ends, or for ever for a
// looped sound, or until it is stopped.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <atomic>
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

    [[nodiscard]] bool isLooped() const noexcept { return (_flags & SOUND_LOOP) != 0; }
    [[nodiscard]] int flags() const noexcept { return _flags; }
    /// Length in sample frames at Audio::RATE.
    [[nodiscard]] size_t frames() const noexcept { return _samples.size() / 2; }
    [[nodiscard]] const std::vector<float>& samples() const noexcept { return _samples; }

    /// Starts the sound on a new channel and returns that channel.
    Ref<Channel> play();

private:
    int _flags = 0;
    std::vector<float> _samples;
};

class Channel : public Object
{
    VT_CLASS(Channel, Object)
public:
    explicit Channel(Ref<Sound> sound);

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
    Ref<Sound> _sound;
    size_t _position = 0;
    std::atomic<bool> _playing{true};
    std::atomic<bool> _paused{false};
    std::atomic<float> _volume{1.0f};
};

} // namespace vt
