/*
 * Builds the frames byte by byte, so that they can contradict themselves in ways the sending
 * classes would not produce. Each is a header, whose sizes and flag are chosen freely, joined to a
 * body that is literal, random or deflated. The random bodies use fixed seeds and are the same on
 * every run. The tests send the bytes and compare the error as a prefix.
 */
#pragma once
// A table of frames a peer could send that no well-behaved sender makes,
// each with the start of the error text it must be rejected with.

#include "net/MessageIn.h"

#include <random>
#include <vector>

#include <zlib.h>

#include "NetTestSupport.h"

namespace nettest {

inline std::vector<uint8_t> randomBytes(size_t n, unsigned seed)
{
    // The seed alone determines the bytes, because the standard fixes the sequence of mt19937. A
    // failure can therefore be repeated.
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(gen());
    return v;
}

inline std::vector<uint8_t> deflated(const std::vector<uint8_t>& plain)
{
    // compressBound gives the largest size the result can have; compress then writes the real size
    // into n, and the resize below cuts off the unused rest.
    uLongf n = compressBound(uLong(plain.size()));
    std::vector<uint8_t> out(n);
    compress(out.data(), &n, plain.data(), uLong(plain.size()));
    out.resize(n);
    return out;
}

// Takes a by value, so appending to it leaves the caller's vector unchanged.
inline std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Frames a peer could send that no well-behaved sender makes.
struct HostileFrame
{
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error; // the start of the error text
};

inline std::vector<HostileFrame> hostileFrames()
{
    // The expected texts below spell out this limit and numbers derived from it, 1048577 and
    // 2097152, so changing it means changing them too.
    const int max = vt::MessageIn::DEFAULT_MAX_MESSAGE_SIZE;
    std::vector<uint8_t> zeros(2 * size_t(max), 0);
    // Twice the maximum in zeros deflates to a small body, so the claimed unpacked size decides
    // which check stops it.
    std::vector<uint8_t> bomb = deflated(zeros);
    std::vector<uint8_t> small = deflated(std::vector<uint8_t>(100, 'x'));
    // In the truncated entry 17 + 100 bytes are announced and 17 + 10 are held, hence 117 against
    // 27. The small body inflates to 100 bytes, so claims of 200 and 50 miss on either side.
    return {
        {"flag 2", concat(header(1, 2, 4, 4), {1, 2, 3, 4}), "Malformed message: packed flag 2"},
        {"flag 255", header(1, 255, 0, 0), "Malformed message: packed flag 255"},
        {"negative size", header(1, 0, -1, -1), "Malformed message: negative size"},
        {"huge size", header(1, 0, 0x7FFFFFFF, 0x7FFFFFFF),
         "Malformed message: body of 2147483647 bytes exceeds the maximum of 1048576"},
        {"just over the maximum", header(1, 0, max + 1, max + 1),
         "Malformed message: body of 1048577 bytes exceeds"},
        {"plain sizes differ", concat(header(1, 0, 4, 8), {1, 2, 3, 4}),
         "Malformed message: inconsistent sizes (packed 4, unpacked 8)"},
        {"plain body, unpacked 0", concat(header(1, 0, 4, 0), {1, 2, 3, 4}),
         "Malformed message: inconsistent sizes"},
        {"packed, unpacked 0", concat(header(1, 1, 4, 0), {1, 2, 3, 4}),
         "Malformed message: inconsistent sizes"},
        {"packed body beyond zlib's bound", concat(header(1, 1, 5000, 10), randomBytes(5000, 2)),
         "Malformed message: inconsistent sizes"},
        {"truncated body", concat(header(1, 0, 100, 100), randomBytes(10, 3)),
         "Malformed message: frame of 117 bytes exceeds the 27 bytes held"},
        {"not zlib", concat(header(1, 1, 10, 50), randomBytes(10, 4)),
         "Malformed message: packed body does not inflate to 50 bytes"},
        {"inflates short", concat(header(1, 1, int(small.size()), 200), small),
         "Malformed message: packed body does not inflate to 200 bytes"},
        {"inflates long", concat(header(1, 1, int(small.size()), 50), small),
         "Malformed message: packed body does not inflate to 50 bytes"},
        {"zlib bomb, modest claim", concat(header(1, 1, int(bomb.size()), 100000), bomb),
         "Malformed message: packed body does not inflate to 100000 bytes"},
        {"zlib bomb, claim at the maximum", concat(header(1, 1, int(bomb.size()), max), bomb),
         "Malformed message: packed body does not inflate to 1048576 bytes"},
        {"zlib bomb, true claim", concat(header(1, 1, int(bomb.size()), 2 * max), bomb),
         "Malformed message: body of 2097152 bytes exceeds the maximum"},
        {"trailing garbage after the stream",
         concat(header(1, 1, int(small.size()) + 3, 100), concat(small, {1, 2, 3})),
         "Malformed message: packed body does not inflate to 100 bytes"},
    };
}

} // namespace nettest
