/*
 * Turns WAV and Ogg Vorbis bytes into sounds and adds their channels to the mixer's buffer.
 * Sound::load picks the decoder by the first four bytes; WAV and short Ogg become stereo floats at
 * Audio::RATE, while a long Ogg stays encoded and each channel playing it decodes through its own
 * OggDecoder. play hands a channel to Audio, whose mix calls mixInto until it returns false.
 * Damage that still lets a sound decode is kept on it as text instead of failing the load.
 */
#include "platform/media/audio/Sound.h"

#include "platform/WorkTimes.h"
#include "platform/media/audio/Audio.h"
#include "platform/media/sdl/SdlContext.h"
#include "platform/stream/Stream.h"

#include <ogg/ogg.h>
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
    // The result is negative on error, 0 when the data is already in the mixer's format and
    // positive when a conversion is needed.
    int rc = SDL_BuildAudioCVT(&cvt, format, Uint8(channels), rate, AUDIO_F32SYS, 2, Audio::RATE);
    // SDL counts bytes in int, so the enlarged buffer must fit one: with a len_mult of 8 the input
    // may be at most 268435455 bytes.
    if (rc < 0 || len > size_t(INT32_MAX) / size_t(cvt.len_mult > 0 ? cvt.len_mult : 1))
        return false;
    // SDL converts in place and may need room for len_mult times the input while it works.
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

/// What is wrong with a WAV file's chunks: a file that ends inside them
/// (cut short) decodes as far as SDL takes it, or not at all.
std::string wavDamage(const std::string& bytes)
{
    // Reads a little-endian number whatever the machine's order. Going through uint8_t stops a
    // byte such as 0xFF from being sign-extended. The caller ensures that four bytes are there.
    const auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 12)
        return "it ends inside its header (cut short)";
    // Chunks start after the 12 bytes of RIFF header; each is a four-byte name, a four-byte size
    // and its contents.
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        // Held in 64 bits so that a size near 4 GiB cannot wrap the sum compared below.
        const uint64_t size = le32(at + 4);
        const bool samples = bytes.compare(at, 4, "data") == 0;
        // For a data chunk at 36 that claims 1000 bytes in a file of 544, 544 - 36 - 8 gives "it
        // ends 500 bytes into its 1000 bytes of samples".
        if (at + 8 + size > bytes.size())
            return std::string("it ends ") + std::to_string(bytes.size() - at - 8) +
                   " bytes into " + (samples ? "its " : "a chunk of ") + std::to_string(size) +
                   (samples ? " bytes of samples" : " bytes") + " (cut short)";
        if (samples)
            return "";
        // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return "it holds no samples (no \"data\" chunk)";
}

/// What is wrong with an Ogg stream's pages: bytes that are no whole page
/// with a sound checksum (damage, or a file cut inside a page), or a last
/// page that does not end the stream (a file cut between pages).
std::string oggDamage(const std::string& bytes)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, long(bytes.size()));
    ogg_page page;
    size_t skipped = 0, read = 0;
    bool ended = false;
    // A positive result is the length of a whole page, a negative one the count of bytes skipped
    // to find the next. 0 asks for more data, and as all of it was handed over, that is the end.
    for (long n; (n = ogg_sync_pageseek(&sync, &page)) != 0;) {
        if (n < 0) {
            skipped += size_t(-n);
        } else {
            read += size_t(n);
            // Overwritten by each page, so the last one decides.
            ended = ogg_page_eos(&page) != 0;
        }
    }
    ogg_sync_clear(&sync);
    // What is in neither count is the start of an unfinished page: 10000 bytes with 9000 read and
    // none skipped leave 1000.
    const size_t partial = bytes.size() - read - skipped;
    if (partial > 0)
        return "it ends inside a page, " + std::to_string(partial) + " bytes into it (cut short)";
    if (skipped > 0)
        return std::to_string(skipped) + " of its bytes are no part of a sound page (damaged)";
    if (!ended)
        return "it ends without the page that ends its stream (cut short)";
    return "";
}

bool decodeWav(const std::string& bytes, std::vector<float>& out)
{
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw)
        return false;
    SDL_AudioSpec wavFormat;
    Uint8* data = nullptr;
    Uint32 len = 0;
    // The 1 makes SDL close rw on success and on failure alike, so it is not freed here. The
    // samples are SDL's, and go back through SDL_FreeWAV once converted.
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &data, &len))
        return false;
    bool ok = toMixerFormat(wavFormat.format, wavFormat.channels, wavFormat.freq, data, len, out);
    SDL_FreeWAV(data);
    return ok;
}

// In frames: 5 * 44100 = 220500, five seconds. Only longer Ogg sounds are streamed.
size_t g_streamingAbove = size_t(5) * Audio::RATE;

} // namespace

/// One decoding of Ogg Vorbis bytes held in memory, into the mixer's
/// stereo floats at its rate.
class OggDecoder
{
public:
    /// Null when the bytes are no Ogg Vorbis stream.
    static std::unique_ptr<OggDecoder> open(std::shared_ptr<const std::string> bytes)
    {
        // On the heap because vorbisfile keeps this address as its data source, so the decoder
        // must not move after opening.
        std::unique_ptr<OggDecoder> d(new OggDecoder(std::move(bytes)));
        ov_callbacks callbacks{readBytes, seekBytes, closeBytes, tellBytes};
        if (ov_open_callbacks(d.get(), &d->_file, nullptr, 0, callbacks) != 0)
            return nullptr;
        d->_opened = true;
        vorbis_info* info = ov_info(&d->_file, -1);
        // The channel count is narrowed to Uint8 and the rate to int below, so values that would
        // not fit are refused first.
        if (!info || info->channels <= 0 || info->channels > 255 || info->rate <= 0 ||
            info->rate > INT32_MAX)
            return nullptr;
        d->_channels = info->channels;
        d->_rate = int(info->rate);
        d->_convert = SDL_NewAudioStream(AUDIO_F32SYS, Uint8(d->_channels), d->_rate, AUDIO_F32SYS,
                                         2, Audio::RATE);
        return d->_convert ? std::move(d) : nullptr;
    }

    ~OggDecoder()
    {
        // open can give up at any stage, so each part is released only if it was set up.
        if (_convert)
            SDL_FreeAudioStream(_convert);
        if (_opened)
            ov_clear(&_file);
    }

    /// The length in frames at the mixer's rate; 0 when unknown.
    size_t frames()
    {
        const ogg_int64_t total = ov_pcm_total(&_file, -1);
        // 96000 frames at 48000 Hz become 88200 at the mixer's rate; the 0.5 rounds to the
        // nearest. An error from vorbisfile is negative and counts as unknown.
        return total > 0 ? size_t(double(total) * Audio::RATE / _rate + 0.5) : 0;
    }

    /// Up to `frames` stereo frames into `out`; fewer only at the end (or on
    /// an error, which ends the stream).
    size_t read(float* out, size_t frames)
    {
        const int wanted = int(frames * 2 * sizeof(float));
        // Decodes until the converter holds enough finished output. What is left over stays there
        // for the next call.
        while (!_ended && SDL_AudioStreamAvailable(_convert) < wanted) {
            float** pcm = nullptr;
            const long n = ov_read_float(&_file, &pcm, 1024, &_section);
            // A hole is a gap that decoding can continue past. Other negative results are counted
            // too, but end the stream.
            if (n == OV_HOLE) {
                ++_holes;
                continue;
            }
            if (n < 0)
                ++_holes;
            if (n <= 0) {
                _ended = true;
                // The converter holds back some samples while it waits for more input; flushing
                // releases them, or the tail of the sound would be lost.
                SDL_AudioStreamFlush(_convert);
                break;
            }
            // Vorbis gives one array per channel, while the converter takes frames with their
            // channels side by side.
            _interleaved.resize(size_t(n) * size_t(_channels));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < _channels; ++c)
                    _interleaved[size_t(i) * size_t(_channels) + size_t(c)] = pcm[c][i];
            if (SDL_AudioStreamPut(_convert, _interleaved.data(),
                                   int(_interleaved.size() * sizeof(float))) != 0) {
                _ended = true;
                SDL_AudioStreamFlush(_convert);
            }
        }
        const int got = SDL_AudioStreamGet(_convert, out, wanted);
        return got > 0 ? size_t(got) / (2 * sizeof(float)) : 0;
    }

    /// How many times decoding met damaged data (a hole, a broken link).
    [[nodiscard]] int holes() const noexcept { return _holes; }

    /// Back to the first sample; false when the stream cannot seek.
    bool rewind()
    {
        // Converted samples from the old position must go, and _ended must be cleared, or read
        // would play leftovers or give nothing.
        SDL_AudioStreamClear(_convert);
        _ended = false;
        return ov_pcm_seek(&_file, 0) == 0;
    }

private:
    explicit OggDecoder(std::shared_ptr<const std::string> bytes) : _bytes(std::move(bytes)) {}

    // Follows fread: the result counts whole items, not bytes. With 10 bytes left and items of 4,
    // a request for 5 gives 2 and moves on by 8.
    static size_t readBytes(void* ptr, size_t size, size_t count, void* source)
    {
        auto* d = static_cast<OggDecoder*>(source);
        if (size == 0 || d->_pos >= d->_bytes->size())
            return 0;
        const size_t n = std::min(count, (d->_bytes->size() - d->_pos) / size);
        std::memcpy(ptr, d->_bytes->data() + d->_pos, n * size);
        d->_pos += n * size;
        return n;
    }
    static int seekBytes(void* source, ogg_int64_t offset, int whence)
    {
        auto* d = static_cast<OggDecoder*>(source);
        const int64_t base = whence == SEEK_CUR   ? int64_t(d->_pos)
                             : whence == SEEK_END ? int64_t(d->_bytes->size())
                                                  : 0;
        // The end itself is a valid position. A target outside the data is refused and leaves _pos
        // alone.
        const int64_t to = base + offset;
        if (to < 0 || to > int64_t(d->_bytes->size()))
            return -1;
        d->_pos = size_t(to);
        return 0;
    }
    // Nothing to close: the bytes are released with the decoder's reference to them.
    static int closeBytes(void*) { return 0; }
    static long tellBytes(void* source) { return long(static_cast<OggDecoder*>(source)->_pos); }

    std::shared_ptr<const std::string> _bytes;
    size_t _pos = 0;
    OggVorbis_File _file{};
    bool _opened = false;
    int _channels = 0;
    int _rate = 0;
    int _section = 0;
    bool _ended = false;
    int _holes = 0;
    SDL_AudioStream* _convert = nullptr;
    std::vector<float> _interleaved;
};

namespace {

/// A short Ogg Vorbis sound decoded whole; a long one kept encoded.
/// `holes` counts the damage decoding met.
Ref<Sound> loadOgg(std::shared_ptr<const std::string> bytes, int flags, bool& streamed, int& holes)
{
    std::unique_ptr<OggDecoder> decoder = OggDecoder::open(bytes);
    if (!decoder)
        return nullptr;
    const size_t frames = decoder->frames();
    // An unknown length comes as 0 and is never above the limit, so such a sound is decoded whole.
    streamed = frames > g_streamingAbove;
    // Only an empty shell: the caller must still give it its length and encoded bytes.
    if (streamed)
        return Sound::fromSamples({}, flags);
    // The length is only a starting size. When it is unknown the buffer starts at 8192 floats, and
    // doubles whenever fewer than 1024 are free.
    std::vector<float> samples(frames > 0 ? frames * 2 + 512 : 8192);
    size_t done = 0;
    for (;;) {
        if (samples.size() - done < 1024)
            samples.resize(samples.size() * 2);
        const size_t got = decoder->read(samples.data() + done, (samples.size() - done) / 2);
        if (got == 0)
            break;
        done += got * 2;
    }
    holes = decoder->holes();
    // A stream that opens but yields no samples counts as a failed load.
    if (done == 0)
        return nullptr;
    samples.resize(done);
    return Sound::fromSamples(std::move(samples), flags);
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
    WorkScope timed(Work::DecodingSounds);
    int64_t start = stream.pos();
    char magic[4] = {};
    // The decoders need the bytes from the start, so the four just read are put back by seeking. A
    // stream too short or unable to seek fails here.
    if (stream.read(magic, 4) != 4 || !stream.seek(start))
        return nullptr;
    std::vector<float> samples;
    bool ok = false;
    std::string damage;
    if (std::memcmp(magic, "RIFF", 4) == 0) {
        const std::string bytes = stream.readAll();
        // Looked for before decoding and kept only if decoding succeeds.
        damage = wavDamage(bytes);
        ok = decodeWav(bytes, samples);
    } else if (std::memcmp(magic, "OggS", 4) == 0) {
        auto bytes = std::make_shared<const std::string>(stream.readAll());
        bool streamed = false;
        int holes = 0;
        Ref<Sound> sound = loadOgg(bytes, flags, streamed, holes);
        if (sound && streamed) {
            // Opened again just to get the length, as loadOgg's decoder is already gone. Setting
            // _encoded is what makes channels stream this sound.
            std::unique_ptr<OggDecoder> decoder = OggDecoder::open(bytes);
            sound->_frames = decoder->frames();
            sound->_encoded = bytes;
        }
        if (sound) {
            sound->_damage = oggDamage(*bytes);
            // Page damage is the more exact message, so holes are mentioned only when the pages
            // show nothing wrong.
            if (sound->_damage.empty() && holes > 0)
                sound->_damage = "its samples have " + std::to_string(holes) +
                                 " hole(s) the decoder skipped (damaged)";
        }
        return sound;
    }
    if (!ok)
        return nullptr;
    Ref<Sound> sound = fromSamples(std::move(samples), flags);
    sound->_damage = damage;
    return sound;
}

Ref<Sound> Sound::fromSamples(std::vector<float> samples, int flags)
{
    Ref<Sound> sound(new Sound());
    sound->_flags = flags;
    sound->_samples = std::move(samples);
    // Samples come in left and right pairs: 5 floats are padded with silence to 6, making 3
    // frames.
    if (sound->_samples.size() % 2)
        sound->_samples.push_back(0.0f);
    sound->_frames = sound->_samples.size() / 2;
    return sound;
}

void Sound::setStreamingAbove(size_t frames)
{
    // Affects later loads only; sounds already loaded stay as they are.
    g_streamingAbove = frames;
}

Ref<Channel> Sound::play()
{
    // Each call makes a new channel with its own position, so one sound can overlap itself. The
    // channel's reference keeps the sound alive while it plays.
    Ref<Channel> channel(new Channel(Ref<Sound>(this)));
    Audio::addChannel(channel);
    return channel;
}

Channel::Channel(Ref<Sound> sound) : _sound(std::move(sound))
{
    if (_sound && _sound->_encoded)
        _decoder = OggDecoder::open(_sound->_encoded);
    // With nothing to play the channel starts out finished, and the mixer drops it on its first
    // pass. This also keeps mixInto from indexing an empty sample list.
    if (!_sound || _sound->frames() == 0 || (_sound->_encoded && !_decoder))
        _playing.store(false);
}

Channel::~Channel() = default;

void Channel::stop()
{
    // Only the flag changes; the channel leaves the mixer's list at the next mix.
    _playing.store(false);
}

// Adds to what is in the buffer, so the caller must clear it before the first channel. False means
// finished, though frames added earlier in the same call remain; a paused channel gives true and
// keeps its place.
bool Channel::mixInto(float* out, size_t frames)
{
    if (!_playing.load())
        return false;
    if (_paused.load())
        return true;
    float v = _volume.load();
    if (_decoder)
        return mixStreamed(out, frames, v);
    const std::vector<float>& s = _sound->samples();
    size_t total = _sound->frames();
    for (size_t i = 0; i < frames; ++i) {
        // Checked before each frame, so a sound ending exactly with the block is found finished,
        // or wraps to 0, on the next call.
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

bool Channel::mixStreamed(float* out, size_t frames, float volume)
{
    // The scratch buffer only grows, so blocks of a steady size allocate once.
    if (_decoded.size() < frames * 2)
        _decoded.resize(frames * 2);
    size_t done = 0;
    bool nothingSinceRewind = false; // a tune that decodes to nothing must not spin
    while (done < frames) {
        // Fewer frames than asked for means the stream ended. If 600 of 1024 remain in a looped
        // tune, this pass adds 600, and after the rewind the next adds 424 from offset 1200.
        const size_t got = _decoder->read(_decoded.data(), frames - done);
        for (size_t i = 0; i < got * 2; ++i)
            out[done * 2 + i] += _decoded[i] * volume;
        done += got;
        _position += got;
        if (got > 0)
            nothingSinceRewind = false;
        // Comes before the rewind, so a block filled exactly to the end leaves looping to the next
        // call.
        if (done == frames)
            break;
        if (!_sound->isLooped() || nothingSinceRewind || !_decoder->rewind()) {
            _playing.store(false);
            return false;
        }
        // Cleared by the next read that gives samples; if that read gives none, the test above
        // ends the channel.
        nothingSinceRewind = true;
        _position = 0;
    }
    return true;
}

} // namespace vt
