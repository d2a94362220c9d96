/*
 * Converts between text and numbers and does ASCII-only case, trimming and splitting work,
 * independent of the C locale. Number parsing comes in two manners: the textTo functions take the
 * longest valid beginning and give 0 when there is none, while the read functions demand that the
 * whole trimmed text be a number and otherwise give no value. Both manners share the same
 * scanners, so they agree on what a number looks like. Whole numbers may carry a sign and then "$"
 * for hexadecimal or "%" for binary.
 */
#include "platform/text/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vt {

bool isSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Stops at the first character that is not a digit of the base: "12abc" gives 12, "-$10" gives -16
// and "%102" gives 2. With no digits at all the result is 0.
int64_t textToInt(std::string_view text) noexcept
{
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == '%') {
        base = 2;
        ++i;
    }
    // Unsigned accumulation wraps instead of overflowing; huge inputs are
    // garbage in either case, but must not be undefined behaviour.
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // Catches 2 to 9 after "%", which the first test accepts as decimal digits.
        if (digit >= base)
            break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    // Negating while still unsigned keeps the lowest int64_t value reachable without signed
    // overflow.
    return static_cast<int64_t>(negative ? (0 - value) : value);
}

namespace {

bool isDigitIn(char c, int base)
{
    if (base == 2)
        return c == '0' || c == '1';
    if (c >= '0' && c <= '9')
        return true;
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Returns a view into the caller's text, so it lives no longer than that text.
std::string_view trimmed(std::string_view t)
{
    while (!t.empty() && isSpace(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && isSpace(t.back()))
        t.remove_suffix(1);
    return t;
}

/// The end of the decimal number that begins at `i` (a sign, digits with
/// an optional fraction, then an exponent only when it has digits); `i`
/// itself when there are no digits before the exponent.
size_t decimalEnd(std::string_view t, size_t i)
{
    const size_t begin = i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" are numbers but "." is
    // not.
    size_t digits = 0;
    for (; i < t.size() && isDigitIn(t[i], 10); ++i)
        ++digits;
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && isDigitIn(t[i], 10); ++i)
            ++digits;
    if (digits == 0)
        return begin;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        // Looks ahead with a second index and moves i only once an exponent digit is found. "2e+"
        // therefore ends after the 2, leaving "e+" as trailing text.
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            ++j;
        const size_t expStart = j;
        while (j < t.size() && isDigitIn(t[j], 10))
            ++j;
        if (j > expStart)
            i = j;
    }
    return i;
}

/// Whether a decimal past a double's range is large (rather than tiny):
/// the power of ten of its first non-zero digit, plus its exponent, is
/// positive. `number` is unsigned, as decimalEnd takes it.
bool isLarge(std::string_view number)
{
    // For "0.001e5" the first non-zero digit has power -3, and -3 + 5 = 2 counts as large. For
    // "1e-400" the sum is -400, which counts as tiny. Looking at the exponent alone would misjudge
    // a long run of digits or zeros.
    size_t i = 0;
    while (i < number.size() && isDigitIn(number[i], 10))
        ++i;
    const size_t intDigits = i;
    int64_t power = 0;
    bool found = false;
    for (size_t k = 0; k < intDigits && !found; ++k)
        if (number[k] != '0') {
            // In "0250" there are 4 integer digits and the 2 is at index 1, so its power is 4 - 1
            // - 1 = 2, the hundreds.
            power = int64_t(intDigits - 1 - k);
            found = true;
        }
    if (i < number.size() && number[i] == '.')
        for (int64_t q = 1; ++i < number.size() && isDigitIn(number[i], 10); ++q)
            if (!found && number[i] != '0') {
                power = -q;
                found = true;
            }
    int64_t exponent = 0;
    if (i < number.size()) { // the exponent, "e" and its digits
        bool negative = false;
        if (++i < number.size() && (number[i] == '+' || number[i] == '-'))
            negative = number[i++] == '-';
        // Saturated: a billion is past any double either way.
        for (; i < number.size(); ++i)
            exponent = std::min<int64_t>(exponent * 10 + (number[i] - '0'), 1000000000);
        if (negative)
            exponent = -exponent;
    }
    return power + exponent > 0;
}

/// The value of a whole decimal number as decimalEnd finds it: past a
/// double's range, an infinity when it is large and 0 when it is tiny, the
/// way either reading written with or without an exponent rounds.
double decimalValue(std::string_view number)
{
    const bool negative = !number.empty() && number[0] == '-';
    // std::from_chars does not accept a leading plus, and isLarge expects no sign, so the sign is
    // taken off here and put back at the end.
    if (!number.empty() && (number[0] == '+' || number[0] == '-'))
        number.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves value untouched when out of range and does not say in which direction, so
    // isLarge has to decide.
    if (result.ec == std::errc::result_out_of_range)
        value = isLarge(number) ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

} // namespace

// Ignores whatever follows the number: "3.5px" gives 3.5 and "abc" gives 0. The "$" and "%"
// prefixes are not understood here.
double textToFloat(std::string_view text) noexcept
{
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    const size_t end = decimalEnd(text, i);
    return end == i ? 0.0 : decimalValue(text.substr(i, end - i));
}

// Takes the same notation as textToInt but accumulates in a double, so large values lose low
// digits rather than wrap: "$FFFFFFFFFFFFFFFF" gives about 1.8e19 here and -1 there.
double textToWholeNumber(std::string_view text) noexcept
{
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == '%'))
        base = text[i++] == '$' ? 16 : 2;
    double value = 0;
    for (; i < text.size() && isDigitIn(text[i], base); ++i) {
        const char c = toLowerAscii(text[i]);
        // Multiplies by the base and adds the digit. The character is already lower case and known
        // to be a digit of the base, so anything above '9' is a letter from a to f: "$1F" goes 1,
        // then 1 * 16 + 15 = 31.
        value = value * base + (c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return negative ? -value : value;
}

// Checks the whole text first and leaves the arithmetic to textToWholeNumber, so the two must go
// on accepting the same signs and prefixes.
std::optional<double> readWholeNumber(std::string_view text)
{
    const std::string_view t = trimmed(text);
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    int base = 10;
    if (i < t.size() && (t[i] == '$' || t[i] == '%'))
        base = t[i++] == '$' ? 16 : 2;
    // Rejects empty text as well as a lone sign or prefix, such as "-" or "$", which the loop
    // below would let through.
    if (i == t.size())
        return std::nullopt;
    for (; i < t.size(); ++i)
        if (!isDigitIn(t[i], base))
            return std::nullopt;
    return textToWholeNumber(t);
}

std::optional<double> readDecimalNumber(std::string_view text)
{
    const std::string_view t = trimmed(text);
    const size_t end = decimalEnd(t, 0);
    // An end of 0 means no number was found; an end short of the size means something follows it,
    // as in "1.5x".
    if (end == 0 || end != t.size())
        return std::nullopt;
    return decimalValue(t);
}

std::string intToText(int64_t value)
{
    // An int64_t needs at most 20 characters, sign included, so the conversion cannot run out of
    // room.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// Writes the fewest digits that read back as the same value, never with an exponent: 1e20 becomes
// a 1 and twenty zeros. Being a template keeps a float a float; widened to double, 0.1f would
// print as 0.10000000149011612.
template <class F>
static std::string plainDecimal(F value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Without an exponent the largest doubles take 309 digits and the tiniest well over 300 places
    // after the point, so a small buffer would not do.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string out(buf, res.ptr);
    // Only negative zero prints as "-0"; tiny negative values keep their digits and their sign.
    if (out == "-0")
        out = "0";
    return out;
}

std::string floatToText(float value)
{
    return plainDecimal(value);
}
std::string doubleToText(double value)
{
    return plainDecimal(value);
}

// Changes A to Z alone, so the bytes of multi-byte UTF-8 characters pass through unchanged.
char toLowerAscii(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
char toUpperAscii(char c) noexcept
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

std::string toLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = toLowerAscii(c);
    return out;
}

std::string toUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = toUpperAscii(c);
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) noexcept
{
    // Case mapping here is byte for byte, so texts of different length can never match.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (toLowerAscii(a[i]) != toLowerAscii(b[i]))
            return false;
    return true;
}

// Gives -1, 0 or 1. When one text is the beginning of the other, the shorter comes first: "ab"
// sorts before "ABC".
int compareIgnoreCase(std::string_view a, std::string_view b) noexcept
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned so that bytes from 0x80 up sort after ASCII even where char is
        // signed.
        unsigned char x = static_cast<unsigned char>(toLowerAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(toLowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

namespace {
std::string_view withoutLeadingSpace(std::string_view text) noexcept
{
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return text.substr(i);
}
std::string_view withoutTrailingSpace(std::string_view text) noexcept
{
    size_t n = text.size();
    while (n > 0 && isSpace(text[n - 1]))
        --n;
    return text.substr(0, n);
}
} // namespace

std::string trimLeft(std::string_view text)
{
    return std::string(withoutLeadingSpace(text));
}

std::string trimRight(std::string_view text)
{
    return std::string(withoutTrailingSpace(text));
}

// One copy, of the trimmed text only.
std::string trim(std::string_view text)
{
    return std::string(withoutLeadingSpace(withoutTrailingSpace(text)));
}

bool startsWith(std::string_view text, std::string_view prefix) noexcept
{
    // substr shortens the count to what the text has, so a prefix longer than the text simply
    // compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) noexcept
{
    // The size test must come first: without it the subtraction would wrap and substr would throw,
    // which ends the process in a noexcept function.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Keeps empty parts, so n separators give n + 1 parts: "a,,b" gives "a", "" and "b", and an empty
// text gives one empty part.
std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    // An empty separator is found at every position without moving start forward, so the loop
    // would never end.
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    size_t start = 0;
    while (true) {
        size_t pos = text.find(separator, start);
        if (pos == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, pos - start));
        start = pos + separator.size();
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

// Works left to right on the original text and does not search what it has inserted, so a
// replacement containing the searched text cannot loop. Matches do not overlap: "aaa" with "aa"
// replaced by "b" gives "ba".
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(text);
    std::string out;
    size_t start = 0;
    while (true) {
        size_t pos = text.find(from, start);
        if (pos == std::string_view::npos) {
            out += text.substr(start);
            return out;
        }
        out += text.substr(start, pos - start);
        out += to;
        start = pos + from.size();
    }
}

} // namespace vt
