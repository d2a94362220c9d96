/*
 * Turns raw byte transfers into typed values and text, and opens streams by URL. The typed calls
 * funnel through readBytes and writeBytes, which turn a short transfer into an exception, while
 * readLine and readAll call read directly and treat a short result as the end. A concrete stream
 * supplies only the raw transfer and its position, over owned memory, borrowed memory or a C file.
 * openStream splits the URL, handles plain paths and "file" itself and offers other protocols to a
 * shared list of factories until one returns a stream.
 */
#include "platform/stream/Stream.h"

#include "platform/Embedded.h"
#include "platform/reflect/Registry.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace vt {

// --- Stream helpers ----------------------------------------------------------

void Stream::readBytes(void* buffer, size_t n)
{
    // A single read must deliver everything. On a short read the bytes that did arrive are already
    // consumed, so the position has moved when the exception leaves. Zero bytes never reach read,
    // so n = 0 succeeds even at the end.
    if (n && read(buffer, n) != n)
        throw StreamReadException();
}

void Stream::writeBytes(const void* buffer, size_t n)
{
    // As with reading, part of the data may already be written when this throws.
    if (n && write(buffer, n) != n)
        throw StreamWriteException();
}

// Assembles the value from its bytes by shifting, so the result does not depend on the machine's
// byte order: the bytes 34 12 (hex) read as uint16_t give 0x34 | 0x12 << 8 = 0x1234.
template <class T>
static T readLittle(Stream& s)
{
    unsigned char b[sizeof(T)];
    s.readBytes(b, sizeof b);
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= uint64_t(b[i]) << (8 * i);
    return static_cast<T>(v);
}

// The mirror of readLittle: lowest byte first, so 0x1234 as uint16_t goes out as 34 12. T fixes
// how many bytes are written, which is why callers cast to the exact width first.
template <class T>
static void writeLittle(Stream& s, T value)
{
    unsigned char b[sizeof(T)];
    uint64_t v = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        b[i] = static_cast<unsigned char>(v >> (8 * i));
    s.writeBytes(b, sizeof b);
}

uint8_t Stream::readByte()
{
    return readLittle<uint8_t>(*this);
}
uint16_t Stream::readShort()
{
    return readLittle<uint16_t>(*this);
}
uint32_t Stream::readUInt()
{
    return readLittle<uint32_t>(*this);
}
int32_t Stream::readInt()
{
    return static_cast<int32_t>(readLittle<uint32_t>(*this));
}
int64_t Stream::readLong()
{
    return static_cast<int64_t>(readLittle<uint64_t>(*this));
}

float Stream::readFloat()
{
    uint32_t bits = readUInt();
    float f;
    // Copies the bit pattern; a cast would convert the number, and reading through a float pointer
    // would break the aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double Stream::readDouble()
{
    uint64_t bits = static_cast<uint64_t>(readLong());
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string Stream::readString(size_t n)
{
    std::string s(n, '\0');
    readBytes(s.data(), n);
    return s;
}

// Reads one byte per call so that nothing after the line feed is consumed. An empty line and the
// end of the stream both give "", so loops must test eof to tell them apart.
std::string Stream::readLine()
{
    std::string line;
    char c;
    while (read(&c, 1) == 1) {
        if (c == '\n')
            break;
        line.push_back(c);
    }
    // Drops one carriage return at most, also on a last line that has no line feed. Carriage
    // returns inside the line stay.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string Stream::readAll()
{
    std::string out;
    char buf[8192];
    size_t n;
    // Only a read of 0 ends the loop; a short block just means another round.
    while ((n = read(buf, sizeof buf)) > 0)
        out.append(buf, n);
    return out;
}

void Stream::writeByte(uint8_t v)
{
    writeLittle(*this, v);
}
void Stream::writeShort(uint16_t v)
{
    writeLittle(*this, v);
}
void Stream::writeInt(int32_t v)
{
    writeLittle(*this, static_cast<uint32_t>(v));
}
void Stream::writeUInt(uint32_t v)
{
    writeLittle(*this, v);
}
void Stream::writeLong(int64_t v)
{
    writeLittle(*this, static_cast<uint64_t>(v));
}

void Stream::writeFloat(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeUInt(bits);
}

void Stream::writeDouble(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeLong(static_cast<int64_t>(bits));
}

void Stream::writeString(const std::string& text)
{
    writeBytes(text.data(), text.size());
}
void Stream::writeLine(const std::string& text)
{
    writeString(text + "\n");
}

// --- MemoryStream ------------------------------------------------------------

Ref<MemoryStream> MemoryStream::fromBytes(const void* data, size_t n)
{
    auto* p = static_cast<const uint8_t*>(data);
    // The bytes are copied, so the caller may free its buffer afterwards.
    return Ref<MemoryStream>(new MemoryStream(std::vector<uint8_t>(p, p + n)));
}

size_t MemoryStream::read(void* buffer, size_t n)
{
    // The test comes before the subtraction because size_t would wrap to a huge count if the
    // position were past the end.
    size_t left = _pos < _bytes.size() ? _bytes.size() - _pos : 0;
    size_t k = n < left ? n : left;
    if (k)
        std::memcpy(buffer, _bytes.data() + _pos, k);
    _pos += k;
    return k;
}

// Overwrites in place and grows only for the part past the end: with 10 bytes and position 8,
// writing 4 replaces two, extends the size to 12 and leaves the position at 12.
size_t MemoryStream::write(const void* buffer, size_t n)
{
    if (_pos + n > _bytes.size())
        _bytes.resize(_pos + n);
    if (n)
        std::memcpy(_bytes.data() + _pos, buffer, n);
    _pos += n;
    return n;
}

bool MemoryStream::seek(int64_t position)
{
    // The end itself is a valid position, for appending. Anything beyond is refused, so a later
    // write cannot leave a gap.
    if (position < 0 || position > int64_t(_bytes.size()))
        return false;
    _pos = size_t(position);
    return true;
}

// --- ByteViewStream ----------------------------------------------------------

size_t ByteViewStream::read(void* buffer, size_t n)
{
    size_t left = _pos < _size ? _size - _pos : 0;
    size_t k = n < left ? n : left;
    if (k)
        std::memcpy(buffer, _data + _pos, k);
    _pos += k;
    return k;
}

bool ByteViewStream::seek(int64_t position)
{
    if (position < 0 || position > int64_t(_size))
        return false;
    _pos = size_t(position);
    return true;
}

// --- FileStream --------------------------------------------------------------

FileStream::~FileStream()
{
    close();
}

Ref<FileStream> FileStream::open(const std::string& path, bool readable, bool writeable)
{
    if (!readable && !writeable)
        return nullptr;
    // Regular files only: the C library opens a directory as an endless
    // empty file, a device such as /dev/zero never ends, and opening a FIFO
    // waits for a writer. Checked before opening, and again on what opened.
    struct stat st;
    // A failed stat is let through: the file may not exist yet, and opening for writing may create
    // it.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return nullptr;
    // "r+b" keeps the contents, whereas "wb" empties the file at once.
    const char* mode = readable && writeable ? "r+b" : (readable ? "rb" : "wb");
    std::FILE* f = std::fopen(path.c_str(), mode);
    // "r+b" does not create a missing file, so reading and writing falls back to a mode that does.
    if (!f && readable && writeable)
        f = std::fopen(path.c_str(), "w+b");
    if (!f)
        return nullptr;
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    Ref<FileStream> s(new FileStream());
    s->_file = f;
    s->_readable = readable;
    return s;
}

size_t FileStream::read(void* buffer, size_t n)
{
    return (_file && _readable) ? std::fread(buffer, 1, n, _file) : 0;
}

// On a file opened for both, C asks for a seek or flush between writing and then reading; that is
// left to the caller.
size_t FileStream::write(const void* buffer, size_t n)
{
    return _file ? std::fwrite(buffer, 1, n, _file) : 0;
}

int64_t FileStream::pos() const
{
    return _file ? int64_t(std::ftell(_file)) : 0;
}

// Finds the length by moving to the end and back, so the shared file position changes for a moment
// although the method is const. The inherited eof comes through here on each call.
int64_t FileStream::size() const
{
    if (!_file)
        return 0;
    long here = std::ftell(_file);
    std::fseek(_file, 0, SEEK_END);
    long end = std::ftell(_file);
    std::fseek(_file, here, SEEK_SET);
    return end;
}

bool FileStream::seek(int64_t position)
{
    return _file && position >= 0 && std::fseek(_file, long(position), SEEK_SET) == 0;
}

void FileStream::flush()
{
    if (_file)
        std::fflush(_file);
}

void FileStream::close()
{
    if (_file)
        std::fclose(_file);
    // Clearing the pointer makes a second close, or the destructor after a close, do nothing;
    // closing the same FILE twice is undefined.
    _file = nullptr;
}

// --- Opening by URL ----------------------------------------------------------

namespace {

class IncbinStreamFactory : public StreamFactory
{
public:
    Ref<Stream> CreateStream(const std::string&, const std::string& protocol,
                             const std::string& path, bool, bool writeable) override
    {
        // Null means "not mine" and lets openStream ask the next factory. Writing is refused
        // because the view is read-only.
        if (protocol != "incbin" || writeable)
            return nullptr;
        EmbeddedData d = findEmbedded(path);
        // The stream points straight at the embedded bytes without copying them.
        return d ? Ref<Stream>(new ByteViewStream(d.data, d.size)) : nullptr;
    }
};

std::vector<Ref<StreamFactory>>& factories()
{
    // Built on first use, so a factory can be registered from another file's static initialiser.
    // The built-in factory is first in the list and is therefore asked first.
    static std::vector<Ref<StreamFactory>> all{Ref<StreamFactory>(new IncbinStreamFactory())};
    return all;
}

} // namespace

void registerStreamFactory(Ref<StreamFactory> factory)
{
    if (factory)
        factories().push_back(std::move(factory));
}

void splitUrl(const std::string& url, std::string& protocol, std::string& path)
{
    size_t sep = url.find("::");
    if (sep == std::string::npos) {
        protocol.clear();
        path = url;
    } else {
        protocol = url.substr(0, sep);
        path = url.substr(sep + 2);
    }
}

Ref<Stream> openStream(const std::string& url, bool readable, bool writeable)
{
    std::string protocol, path;
    splitUrl(url, protocol, path);
    if (protocol.empty() || protocol == "file")
        return FileStream::open(path, readable, writeable);
    // Goes by index and holds its own reference to the factory, so a CreateStream that registers
    // another factory, and so may move the vector's storage, does not upset the loop.
    for (size_t i = 0; i < factories().size(); ++i) {
        Ref<StreamFactory> f = factories()[i];
        if (Ref<Stream> s = f->CreateStream(url, protocol, path, readable, writeable))
            return s;
    }
    return nullptr;
}

// Rebuilds the text with uniform line ends: "a\r\nb" becomes "a\nb\n" and a NUL. The last line
// gains a line feed even if the stream had none, and an empty stream gives the NUL alone. That NUL
// is a real character and counts in the string's size.
std::string readTerminatedLines(Stream& stream)
{
    std::string text;
    while (!stream.eof()) {
        text += stream.readLine();
        text += '\n';
    }
    text += '\0';
    return text;
}

bool loadText(const std::string& url, std::string& text)
{
    Ref<Stream> s = readStream(url);
    // On failure the caller's text is left as it was.
    if (!s)
        return false;
    text = s->readAll();
    return true;
}

void registerStreamTypes()
{
    registerClass<Stream>("Stream");
    registerClass<MemoryStream>("MemoryStream");
    registerClass<ByteViewStream>("ByteViewStream");
    registerClass<FileStream>("FileStream");
    registerClass<StreamFactory>("StreamFactory");
}

} // namespace vt
