#include "platform/media/audio/Sound.h"

#include "platform/media/audio/Audio.h"
#include "platform/media/sdl/SdlContext.h"
#include "platform/stream/Stream.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

namespace vt {

namespace {

/// Converts PCM of any SDL format into the mixer's stereo floats.
bool toMixerFormat(SDL_AudioFormat format, int channels, int rate, const Uint8* data, size_t len,
                   std::vector<float>& out)
{
    SDL_AudioCVT cvt;
    int rc = SDL_BuildAudioCVT(&cvt, format, Uint8(channels), rate, AUDIO_F32SYS, 2, Audio::RATE);
    if (rc < 0 || len > size_t(INT32_MAX) / size_t(cvt.len_mult > 0 ? cvt.len_mult : 1))
        return false;
    std::vector<Uint8> buffer(len * size_t(cvt.len_mult));
    std::memcpy(buffer.data(), data, len);
    cvt.buf = buffer.data();
    cvt.len = int(len);
    if (rc > 0 && SDL_ConvertAudio(&cvt) != 0)
        return false;
    size_t bytes = rc > 0 ? size_t(cvt.len_cvt) : len;
    out.resize(bytes / sizeof(float));
    std::memcpy(out.data(), buffer.data(), out.size() * sizeof(float));
    return true;
}

bool decodeWav(const std::string& bytes, std::vector<float>& out)
{
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw)
        return false;
    SDL_AudioSpec wavFormat;
    Uint8* data = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &data, &len))
        return false;
    bool ok = toMixerFormat(wavFormat.format, wavFormat.channels, wavFormat.freq, data, len, out);
    SDL_FreeWAV(data);
    return ok;
}

// libvorbisfile reads through these, straight from our stream.
size_t oggRead(void* ptr, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    return static_cast<Stream*>(source)->read(ptr, size * count) / size;
}

int oggSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* stream = static_cast<Stream*>(source);
    int64_t base = whence == SEEK_CUR ? stream->pos() : whence == SEEK_END ? stream->size() : 0;
    return stream->seek(base + offset) ? 0 : -1;
}

int oggClose(void*)
{
    return 0; // the stream belongs to the caller
}

long oggTell(void* source)
{
    return long(static_cast<Stream*>(source)->pos());
}

bool decodeOgg(Stream& stream, std::vector<float>& out)
{
    OggVorbis_File file;
    ov_callbacks callbacks{oggRead, oggSeek, oggClose, oggTell};
    if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0)
        return false;
    vorbis_info* info = ov_info(&file, -1);
    int channels = info ? info->channels : 0;
    int rate = info ? int(info->rate) : 0;
    std::vector<Uint8> pcm;
    char buffer[4096];
    int section = 0;
    bool ok = channels > 0 && rate > 0;
    while (ok) {
        long n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n == 0)
            break;
        if (n < 0 && n != OV_HOLE) {
            ok = false;
            break;
        }
        if (n > 0)
            pcm.insert(pcm.end(), buffer, buffer + n);
    }
    ov_clear(&file);
    return ok && toMixerFormat(AUDIO_S16LSB, channels, rate, pcm.data(), pcm.size(), out);
}

} // namespace

Ref<Sound> Sound::load(const std::string& url, int flags)
{
    Ref<Stream> stream = readStream(url);
    if (!stream)
        return nullptr;
    Ref<Sound> sound = load(*stream, flags);
    stream->close();
    return sound;
}

Ref<Sound> Sound::load(Stream& stream, int flags)
{
    int64_t start = stream.pos();
    char magic[4] = {};
    if (stream.read(magic, 4) != 4 || !stream.seek(start))
        return nullptr;
    std::vector<float> samples;
    bool ok = false;
    if (std::memcmp(magic, "RIFF", 4) == 0)
        ok = decodeWav(stream.readAll(), samples);
    else if (std::memcmp(magic, "OggS", 4) == 0)
        ok = decodeOgg(stream, samples);
    return ok ? fromSamples(std::move(samples), flags) : nullptr;
}

Ref<Sound> Sound::fromSamples(std::vector<float> samples, int flags)
{
    Ref<Sound> sound(new Sound());
    sound->_flags = flags;
    sound->_samples = std::move(samples);
    if (sound->_samples.size() % 2)
        sound->_samples.push_back(0.0f);
    return sound;
}

Ref<Channel> Sound::play()
{
    Ref<Channel> channel(new Channel(Ref<Sound>(this)));
    Audio::addChannel(channel);
    return channel;
}

Channel::Channel(Ref<Sound> sound) : _sound(std::move(sound))
{
    if (!_sound || _sound->frames() == 0)
        _playing.store(false);
}

void Channel::stop()
{
    _playing.store(false);
}

bool Channel::mixInto(float* out, size_t frames)
{
    if (!_playing.load())
        return false;
    if (_paused.load())
        return true;
    const std::vector<float>& s = _sound->samples();
    size_t total = _sound->frames();
    float v = _volume.load();
    for (size_t i = 0; i < frames; ++i) {
        if (_position >= total) {
            if (!_sound->isLooped()) {
                _playing.store(false);
                return false;
            }
            _position = 0;
        }
        out[2 * i] += s[2 * _position] * v;
        out[2 * i + 1] += s[2 * _position + 1] * v;
        ++_position;
    }
    return true;
}

} // namespace vt
