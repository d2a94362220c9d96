#pragma once
// Streams: byte sources and sinks opened by URL.
//
// A URL is a protocol name, "::" and a path ("incbin::small-font.ttf",
// "zip::data/a.zip://b.vask"); a plain path is a file. Protocols are added
// by registering stream factories at start-up. Integers are little-endian.
// Reading past the end throws StreamReadException: readers that accept a
// short file test eof() first.

#include "platform/Exception.h"
#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vt {

class StreamReadException : public Exception
{
public:
    StreamReadException() : Exception("Error reading from stream") {}
};

class StreamWriteException : public Exception
{
public:
    StreamWriteException() : Exception("Error writing to stream") {}
};

class Stream : public Object
{
    VT_CLASS(Stream, Object)
public:
    /// Reads up to n bytes; returns how many were read (0 at the end).
    virtual size_t read(void* buffer, size_t n) = 0;
    /// Writes up to n bytes; returns how many were written.
    virtual size_t write(const void* buffer, size_t n) = 0;
    [[nodiscard]] virtual int64_t pos() const = 0;
    [[nodiscard]] virtual int64_t size() const = 0;
    /// Moves to an absolute position; false when it cannot.
    virtual bool seek(int64_t position) = 0;
    virtual void flush() {}
    virtual void close() {}
    [[nodiscard]] virtual bool eof() const { return pos() >= size(); }

    /// Exactly n bytes, or StreamReadException.
    void readBytes(void* buffer, size_t n);
    void writeBytes(const void* buffer, size_t n);

    uint8_t readByte();
    uint16_t readShort();
    uint32_t readUInt();
    int32_t readInt();
    int64_t readLong();
    float readFloat();
    double readDouble();
    /// n bytes as text, one character per byte.
    std::string readString(size_t n);
    /// Up to the next line feed (dropped, with a carriage return before it);
    /// at the end, what is left ("" when nothing).
    std::string readLine();
    /// Everything from the position to the end.
    std::string readAll();

    void writeByte(uint8_t v);
    void writeShort(uint16_t v);
    void writeInt(int32_t v);
    void writeUInt(uint32_t v);
    void writeLong(int64_t v);
    void writeFloat(float v);
    void writeDouble(double v);
    void writeString(const std::string& text);
    /// The text and a line feed.
    void writeLine(const std::string& text);
};

/// A stream over bytes held in memory; grows when written past its end.
class MemoryStream : public Stream
{
    VT_CLASS(MemoryStream, Stream)
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : _bytes(std::move(bytes)) {}
    explicit MemoryStream(const std::string& text) : _bytes(text.begin(), text.end()) {}
    static Ref<MemoryStream> fromBytes(const void* data, size_t n);

    size_t read(void* buffer, size_t n) override;
    size_t write(const void* buffer, size_t n) override;
    int64_t pos() const override { return int64_t(_pos); }
    int64_t size() const override { return int64_t(_bytes.size()); }
    bool seek(int64_t position) override;

    [[nodiscard]] const std::vector<uint8_t>& bytes() const noexcept { return _bytes; }
    [[nodiscard]] std::string text() const { return std::string(_bytes.begin(), _bytes.end()); }

private:
    std::vector<uint8_t> _bytes;
    size_t _pos = 0;
};

/// A read-only stream over bytes someone else keeps alive (built-in data).
class ByteViewStream : public Stream
{
    VT_CLASS(ByteViewStream, Stream)
public:
    ByteViewStream() = default;
    ByteViewStream(const unsigned char* data, size_t n) : _data(data), _size(n) {}
    size_t read(void* buffer, size_t n) override;
    size_t write(const void*, size_t) override { return 0; }
    int64_t pos() const override { return int64_t(_pos); }
    int64_t size() const override { return int64_t(_size); }
    bool seek(int64_t position) override;

private:
    const unsigned char* _data = nullptr;
    size_t _size = 0;
    size_t _pos = 0;
};

/// A file on disk.
class FileStream : public Stream
{
    VT_CLASS(FileStream, Stream)
public:
    FileStream() = default;
    ~FileStream() override;
    /// Null when the file cannot be opened. Writing without reading
    /// truncates; reading and writing keeps the contents.
    static Ref<FileStream> open(const std::string& path, bool readable, bool writeable);

    size_t read(void* buffer, size_t n) override;
    size_t write(const void* buffer, size_t n) override;
    int64_t pos() const override;
    int64_t size() const override;
    bool seek(int64_t position) override;
    void flush() override;
    void close() override;

private:
    std::FILE* _file = nullptr;
    bool _readable = false;
};

/// Opens streams for one protocol.
class StreamFactory : public Object
{
    VT_CLASS(StreamFactory, Object)
public:
    /// A stream for the URL, or Null when this factory does not serve it.
    /// `path` is the part after "protocol::".
    virtual Ref<Stream> CreateStream(const std::string& url, const std::string& protocol,
                                     const std::string& path, bool readable, bool writeable) = 0;
};

/// Adds a factory; factories are asked in the order registered.
void registerStreamFactory(Ref<StreamFactory> factory);
/// Opens a URL; Null when it cannot be opened.
Ref<Stream> openStream(const std::string& url, bool readable, bool writeable);
inline Ref<Stream> readStream(const std::string& url)
{
    return openStream(url, true, false);
}
inline Ref<Stream> writeStream(const std::string& url)
{
    return openStream(url, false, true);
}
/// Splits "protocol::path"; a URL without "::" has the protocol "".
void splitUrl(const std::string& url, std::string& protocol, std::string& path);
/// The stream's lines from its position on, each ended by a line feed
/// (carriage returns before it dropped), then a NUL that text parsers stop
/// on. Both the Vask reader and the Lisp reader read their files this way.
std::string readTerminatedLines(Stream& stream);
/// The whole content of a URL; false when it cannot be opened.
bool loadText(const std::string& url, std::string& text);

void registerStreamTypes();

} // namespace vt
