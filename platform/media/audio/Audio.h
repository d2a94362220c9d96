#pragma once
// Audio output: SDL's audio device, opened by driver name, fed by a mixer of
// our own that adds up every playing channel.
//
// Channels are mixed whether or not a device is open; without one nothing
// pulls samples, so sounds stay silent and do not advance. Tests run the
// "dummy" driver, or call mix() themselves to check what would be heard.

#include "platform/Object.h"

#include <cstddef>
#include <string>

namespace vt {

class Channel;

class Audio
{
public:
    /// Output sample rate of the mixer, in frames per second.
    static constexpr int RATE = 44100;

    /// Opens the output device through the named driver: an SDL audio driver
    /// name ("dummy", "pulseaudio", "alsa", ...), or "FreeAudio" or "" for
    /// the system's default. A device already open is closed first. False
    /// when no device could be opened; sounds then stay silent.
    static bool setDriver(const std::string& name);
    /// The driver asked for by the last setDriver ("" before).
    [[nodiscard]] static std::string driverName();
    [[nodiscard]] static bool isOpen();
    static void close();

    /// Adds a channel to the mixer (Sound::play does this).
    static void addChannel(const Ref<Channel>& channel);
    /// Channels that have not finished yet.
    [[nodiscard]] static int playingChannels();
    /// Fills `frames` stereo frames of interleaved floats with the mix of
    /// every playing channel, advancing them; finished channels leave.
    static void mix(float* out, size_t frames);
    /// Stops every channel.
    static void stopAll();
};

} // namespace vt
