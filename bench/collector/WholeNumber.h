#pragma once
// The benchmarks' numbers on the command line, read whole: decimal digits
// and nothing else (no sign, no space, no letter after them), so that a
// slip is refused rather than read as some other number.

#include <cstdint>
#include <optional>
#include <string_view>

/// The number the text writes when it lies in [least, most]; nothing else.
inline std::optional<uint64_t> wholeNumber(std::string_view text, uint64_t least, uint64_t most)
{
    if (text.empty())
        return std::nullopt;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = uint64_t(c - '0');
        if (digit > most || n > (most - digit) / 10)
            return std::nullopt; // past the most, and perhaps past what 64 bits hold
        n = n * 10 + digit;
    }
    if (n < least)
        return std::nullopt;
    return n;
}
