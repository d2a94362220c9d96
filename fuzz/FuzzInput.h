#pragma once
// What every fuzz target shares: the input as a memory stream, and a
// check that stops the run with a message when a round trip disagrees.

#include "platform/stream/Stream.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kxfuzz {

inline vt::MemoryStream streamOf(const uint8_t* data, size_t size)
{
    return vt::MemoryStream(std::vector<uint8_t>(data, data + size));
}

/// Whether a reader's account of input it could not read says where the
/// bytes ran out: at the input's end (or a negative length in it).
inline bool saysWhereItEnds(const std::string& said, size_t size)
{
    return said.find(size == 0 ? " is empty" : " ends at byte " + std::to_string(size) + ",") !=
               std::string::npos ||
           said.find("a negative length") != std::string::npos;
}

#define KX_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: round trip differs: %s\n", __FILE__, __LINE__,            \
                         #condition);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

} // namespace kxfuzz
