/*
 * Builds ZIP archives by preparing each entry's bytes in memory and having minizip store them
 * untouched. writeZip takes the CRC of the plain data, rawEntry deflates and enciphers as asked,
 * and closing the entry records that CRC with the plain size. Two helpers write and read whole
 * files byte for byte.
 */
#include "support/Zip.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <zip.h>
#include <zlib.h>

namespace kxtest {

namespace {

// The traditional PKWARE cipher, for writing encrypted entries: the
// system's minizip may be built without it.
class Cipher
{
public:
    explicit Cipher(const std::string& password)
    {
        for (unsigned char c : password)
            update(c);
    }
    unsigned char encrypt(unsigned char plain)
    {
        uint32_t t = (_keys[2] | 2) & 0xffff;
        unsigned char c = plain ^ uint8_t((t * (t ^ 1)) >> 8);
        // The keys advance on the plain byte, after it is enciphered, so that a reader can follow
        // by updating with each byte it recovers.
        update(plain);
        return c;
    }

private:
    void update(unsigned char c)
    {
        // Order matters: each key is mixed from the one just updated before it.
        _keys[0] = crc(_keys[0], c);
        _keys[1] = (_keys[1] + (_keys[0] & 0xff)) * 134775813u + 1;
        _keys[2] = crc(_keys[2], uint8_t(_keys[1] >> 24));
    }
    uint32_t crc(uint32_t v, unsigned char b) const
    {
        return uint32_t(_table[(v ^ b) & 0xff]) ^ (v >> 8);
    }
    const z_crc_t* _table = get_crc_table();
    uint32_t _keys[3] = {305419896u, 591751049u, 878082192u};
};

std::string deflateRaw(const std::string& in)
{
    z_stream z{};
    // Negative window bits give a bare deflate stream without zlib's header and trailer, as ZIP
    // entries need.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets a single deflate call with Z_FINISH complete the stream.
    std::string out(deflateBound(&z, uLong(in.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The entry's bytes as they stand in the archive: compressed unless
// stored, then enciphered behind the 12-byte header when a password is set.
std::string rawEntry(const ZipEntrySpec& e, uLong crc, const std::string& password)
{
    std::string payload = e.stored ? e.data : deflateRaw(e.data);
    if (password.empty())
        return payload;
    Cipher cipher(password);
    std::string out;
    for (int i = 0; i < 10; ++i)
        out += char(cipher.encrypt(uint8_t(i * 37 + 11)));
    // The header ends with the CRC's top two bytes, by which a reader can test the password: for
    // 0x12345678 they are 0x34, then 0x12.
    out += char(cipher.encrypt(uint8_t(crc >> 16)));
    out += char(cipher.encrypt(uint8_t(crc >> 24)));
    for (unsigned char b : payload)
        out += char(cipher.encrypt(b));
    return out;
}

} // namespace

void writeZip(const std::string& path, const std::vector<ZipEntrySpec>& entries,
              const std::string& password)
{
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf)
        throw std::runtime_error("cannot create " + path);
    for (const ZipEntrySpec& e : entries) {
        zip_fileinfo info{};
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size()));
        int method = e.stored ? 0 : Z_DEFLATED;
        // The 1 after the level selects raw mode, so minizip neither compresses nor enciphers; the
        // later 1 or 0 sets the entry's encryption flag.
        int rc = zipOpenNewFileInZip4_64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         method, e.stored ? 0 : Z_BEST_COMPRESSION, 1, -MAX_WBITS,
                                         DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                         password.empty() ? 0 : 1, 0);
        if (rc != ZIP_OK)
            throw std::runtime_error("cannot add " + e.name);
        std::string raw = rawEntry(e, crc, password);
        zipWriteInFileInZip(zf, raw.data(), unsigned(raw.size()));
        // In raw mode minizip can't work out the plain size and CRC, so they are passed here.
        zipCloseFileInZipRaw64(zf, e.data.size(), crc);
    }
    zipClose(zf, nullptr);
}

void writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readTextFile(const std::string& path)
{
    // A file that can't be opened reads as an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace kxtest
