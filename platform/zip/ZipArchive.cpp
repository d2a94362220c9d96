/*
 * Lists a ZIP archive with minizip and extracts single entries into memory. Opening walks the
 * directory once and saves names and positions under a shared index; an extraction looks the name
 * up and jumps to its position. Plain entries are inflated and checked by minizip, while encrypted
 * ones are read raw, deciphered, inflated with zlib and checked here. The archive has one handle
 * with one current entry, which extraction moves, so extractions from the same archive must not
 * overlap.
 */
#include "platform/zip/ZipArchive.h"

#include "platform/text/Text.h"

#include <cstdio>
#include <cstring>
#include <unzip.h>
#include <zlib.h>

namespace vt {

ZipArchive::~ZipArchive()
{
    close();
}

Ref<ZipArchive> ZipArchive::open(const std::string& path)
{
    unzFile handle = unzOpen64(path.c_str());
    if (!handle)
        return nullptr;
    Ref<ZipArchive> archive(new ZipArchive());
    archive->_handle = handle;
    // Remember where each entry sits so that extraction goes straight to it.
    for (int rc = unzGoToFirstFile(handle); rc == UNZ_OK; rc = unzGoToNextFile(handle)) {
        // The name's length first: a name may be longer than any fixed buffer
        // (the format allows 65,535 bytes), and minizip does not terminate a
        // name it has to cut.
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        std::string name(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(handle, &info, name.data(), uLong(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
            break;
        name.resize(std::strlen(name.c_str())); // as far as a NUL, as C names go
        unz_file_pos pos;
        unzGetFilePos(handle, &pos);
        // Both lists grow together, after the checks that can leave the loop, so _names[i] and
        // _positions[i] describe the same entry; extractAt relies on it.
        archive->_names.push_back(std::move(name));
        archive->_positions.push_back({pos.pos_in_zip_directory, pos.num_of_file});
    }
    return archive;
}

int ZipArchive::find(const std::string& name, bool ignoreCase) const
{
    // The names stay listed after close, so the handle test is what keeps extract from going on
    // with a null handle.
    if (name.empty() || !_handle)
        return -1;
    for (size_t i = 0; i < _names.size(); ++i) {
        if (ignoreCase ? equalsIgnoreCase(_names[i], name) : _names[i] == name)
            return int(i);
    }
    return -1;
}

namespace {

// The traditional PKWARE cipher. The system's minizip may be built
// without it, so encrypted entries are read raw and deciphered here.
class ZipCipher
{
public:
    // The password bytes run through the keys in order. The keys then change with each deciphered
    // byte, so one object serves one entry, from its first byte on.
    explicit ZipCipher(const std::string& password)
    {
        for (unsigned char c : password)
            update(c);
    }
    uint8_t decrypt(uint8_t c)
    {
        // t is cut to 16 bits, so the product below is at most 65535 * 65534 and fits 32 bits. If
        // the low 16 bits of the key are 0, t is 2, the product 6 and the mask byte 0.
        uint32_t t = (_keys[2] | 2) & 0xffff;
        uint8_t plain = c ^ uint8_t((t * (t ^ 1)) >> 8);
        update(plain);
        return plain;
    }

private:
    void update(uint8_t c)
    {
        // The order matters: the second key takes in the new first key, and the third the new
        // second one.
        _keys[0] = crc(_keys[0], c);
        _keys[1] = (_keys[1] + (_keys[0] & 0xff)) * 134775813u + 1;
        _keys[2] = crc(_keys[2], uint8_t(_keys[1] >> 24));
    }
    uint32_t crc(uint32_t value, uint8_t b) const
    {
        // One table step of CRC-32, without the inversions before and after that zlib's crc32
        // applies, so that function cannot stand in for it.
        return uint32_t(_table[(value ^ b) & 0xff]) ^ (value >> 8);
    }
    const z_crc_t* _table = get_crc_table();
    uint32_t _keys[3] = {305419896u, 591751049u, 878082192u};
};

constexpr size_t CIPHER_HEADER = 12;
constexpr int METHOD_STORED = 0;
constexpr int METHOD_DEFLATED = 8;

bool inflateRaw(const uint8_t* data, size_t n, std::vector<uint8_t>& out)
{
    z_stream z{};
    // Negative window bits select a bare deflate stream, as ZIP holds it, with no zlib header or
    // trailer.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(n);
    unsigned char buffer[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        if (rc == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    inflateEnd(&z);
    // Input that runs out before the end of the stream leaves the loop with Z_BUF_ERROR and so
    // counts as a failure.
    return rc == Z_STREAM_END;
}

bool readRaw(unzFile handle, std::vector<uint8_t>& raw)
{
    int method = 0;
    int level = 0;
    // The last argument asks for raw mode: the bytes arrive still compressed and encrypted, and
    // minizip makes no CRC check.
    if (unzOpenCurrentFile2(handle, &method, &level, 1) != UNZ_OK)
        return false;
    unsigned char buffer[65536];
    int n;
    while ((n = unzReadCurrentFile(handle, buffer, sizeof buffer)) > 0)
        raw.insert(raw.end(), buffer, buffer + n);
    unzCloseCurrentFile(handle);
    return n == 0;
}

// An encrypted entry: deciphered, skipping the cipher header, then
// inflated when compressed. The caller checks the CRC.
bool extractEncrypted(unzFile handle, const unz_file_info64& info, const std::string& password,
                      std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> raw;
    if (password.empty() || !readRaw(handle, raw) || raw.size() < CIPHER_HEADER)
        return false;
    ZipCipher cipher(password);
    for (uint8_t& b : raw)
        b = cipher.decrypt(b);
    // The header had to be deciphered too, because it moves the keys on, but it is not content:
    // 112 raw bytes leave 100.
    const uint8_t* data = raw.data() + CIPHER_HEADER;
    size_t n = raw.size() - CIPHER_HEADER;
    if (info.compression_method == METHOD_STORED) {
        bytes.assign(data, data + n);
        return true;
    }
    return info.compression_method == METHOD_DEFLATED && inflateRaw(data, n, bytes);
}

bool extractPlain(unzFile handle, std::vector<uint8_t>& bytes)
{
    if (unzOpenCurrentFile(handle) != UNZ_OK)
        return false;
    unsigned char buffer[65536];
    int n;
    while ((n = unzReadCurrentFile(handle, buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // Closing reports the CRC check once everything was read.
    int closed = unzCloseCurrentFile(handle);
    return n == 0 && closed == UNZ_OK;
}

} // namespace

bool ZipArchive::extractAt(int index, const std::string& password, std::vector<uint8_t>& bytes)
{
    unzFile handle = static_cast<unzFile>(_handle);
    unz_file_pos pos{_positions[size_t(index)].directoryOffset,
                     _positions[size_t(index)].fileNumber};
    unz_file_info64 info;
    if (unzGoToFilePos(handle, &pos) != UNZ_OK ||
        unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    bytes.clear();
    // Bit 0 of the flags marks an encrypted entry; for the others the password is ignored.
    if (!(info.flag & 1))
        return extractPlain(handle, bytes);
    // A wrong password deciphers to bytes that fail the check.
    return extractEncrypted(handle, info, password, bytes) &&
           bytes.size() == info.uncompressed_size &&
           crc32(0L, bytes.data(), uInt(bytes.size())) == info.crc;
}

bool ZipArchive::extract(const std::string& name, const std::string& password, bool ignoreCase,
                         std::vector<uint8_t>& bytes)
{
    int index = find(name, ignoreCase);
    if (index < 0)
        return false;
    if (extractAt(index, password, bytes))
        return true;
    // A failed extraction may already have appended part of the entry, which the caller must not
    // see.
    bytes.clear();
    return false;
}

Ref<MemoryStream> ZipArchive::extractToStream(const std::string& name, const std::string& password,
                                              bool ignoreCase)
{
    std::vector<uint8_t> bytes;
    if (!extract(name, password, ignoreCase, bytes))
        return nullptr;
    return Ref<MemoryStream>(new MemoryStream(std::move(bytes)));
}

bool ZipArchive::extractToFile(const std::string& name, const std::string& target,
                               const std::string& password, bool ignoreCase)
{
    std::vector<uint8_t> bytes;
    // Extracting before the target is opened leaves an existing file untouched when the entry
    // cannot be read.
    if (!extract(name, password, ignoreCase, bytes))
        return false;
    std::FILE* f = std::fopen(target.c_str(), "wb");
    if (!f)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write; its result counts because
    // buffered data may only be written then.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

void ZipArchive::close()
{
    if (_handle)
        unzClose(static_cast<unzFile>(_handle));
    _handle = nullptr;
}

} // namespace vt
