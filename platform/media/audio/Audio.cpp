#include "platform/media/audio/Audio.h"

#include "platform/media/audio/Sound.h"
#include "platform/media/sdl/SdlContext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace vt {

namespace {

// Guards the channel list, shared by the audio thread and the main thread.
std::mutex g_mixLock;
std::vector<Ref<Channel>> g_channels;
SDL_AudioDeviceID g_device = 0;
std::string g_driverName;

void SDLCALL fillDevice(void*, Uint8* stream, int len)
{
    Audio::mix(reinterpret_cast<float*>(stream), size_t(len) / (2 * sizeof(float)));
}

} // namespace

bool Audio::setDriver(const std::string& name)
{
    close();
    g_driverName = name;
    if (SDL_WasInit(SDL_INIT_AUDIO))
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (!name.empty() && name != "FreeAudio")
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, name.c_str(), SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER); // the environment's or SDL's own choice
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fillDevice;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes, so
    // the mixer always works in one format.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_device == 0)
        return false;
    // A program that ends by returning from main would otherwise destroy
    // the channel list while the device's thread still mixes it.
    static const bool closedAtExit = (std::atexit([] { Audio::close(); }), true);
    (void)closedAtExit;
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

std::string Audio::driverName()
{
    return g_driverName;
}

bool Audio::isOpen()
{
    return g_device != 0;
}

void Audio::close()
{
    if (g_device != 0) {
        SDL_CloseAudioDevice(g_device);
        g_device = 0;
    }
}

void Audio::addChannel(const Ref<Channel>& channel)
{
    std::lock_guard<std::mutex> lock(g_mixLock);
    g_channels.push_back(channel);
}

int Audio::playingChannels()
{
    std::lock_guard<std::mutex> lock(g_mixLock);
    return int(std::count_if(g_channels.begin(), g_channels.end(),
                             [](const Ref<Channel>& c) { return c->isPlaying(); }));
}

void Audio::mix(float* out, size_t frames)
{
    std::memset(out, 0, frames * 2 * sizeof(float));
    std::vector<Ref<Channel>> finished;
    {
        std::lock_guard<std::mutex> lock(g_mixLock);
        for (size_t i = 0; i < g_channels.size();) {
            if (g_channels[i]->mixInto(out, frames)) {
                ++i;
                continue;
            }
            // Released outside the lock: a channel may hold the last
            // reference to its sound.
            finished.push_back(std::move(g_channels[i]));
            g_channels[i] = std::move(g_channels.back());
            g_channels.pop_back();
        }
    }
    for (size_t i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Audio::stopAll()
{
    std::lock_guard<std::mutex> lock(g_mixLock);
    for (const Ref<Channel>& c : g_channels)
        c->stop();
}

} // namespace vt
