#include "scripting/functions/ScriptValues.h"

#include "platform/text/Text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vt::script_values {

namespace {

/// The longest text a line quotes.
constexpr size_t kQuoted = 40;

bool isDigitIn(char c, int base)
{
    if (base == 2)
        return c == '0' || c == '1';
    if (c >= '0' && c <= '9')
        return true;
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

std::optional<double> readWhole(std::string_view t)
{
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    int base = 10;
    if (i < t.size() && (t[i] == '$' || t[i] == '%'))
        base = t[i++] == '$' ? 16 : 2;
    if (i == t.size())
        return std::nullopt;
    double value = 0; // summed in a double: no text overflows
    for (; i < t.size(); ++i) {
        if (!isDigitIn(t[i], base))
            return std::nullopt;
        const char c = toLowerAscii(t[i]);
        value = value * base + (c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return negative ? -value : value;
}

std::optional<double> readDecimal(std::string_view t)
{
    size_t i = 0, digits = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    const size_t start = i;
    for (; i < t.size() && isDigitIn(t[i], 10); ++i)
        ++digits;
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && isDigitIn(t[i], 10); ++i)
            ++digits;
    if (digits == 0)
        return std::nullopt;
    bool bigExponent = false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1, expDigits = 0;
        bigExponent = !(j < t.size() && t[j] == '-');
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            ++j;
        for (; j < t.size() && isDigitIn(t[j], 10); ++j)
            ++expDigits;
        if (expDigits == 0)
            return std::nullopt;
        i = j;
    }
    if (i != t.size())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(t.data() + start, t.data() + t.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) // past a double either way
        value = bigExponent ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

std::string quoted(const std::string& text)
{
    return "\"" + (text.size() <= kQuoted ? text : text.substr(0, kQuoted) + "...") + "\"";
}

std::string rangeText(const Range& range)
{
    return "(" + shown(range.min) + " to " + shown(range.max) + ")";
}

} // namespace

std::optional<double> readNumber(std::string_view text, bool whole)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return whole ? readWhole(text) : readDecimal(text);
}

std::string rangeProblem(const std::string& name, double value, const Range& range)
{
    if (value >= range.min && value <= range.max) // false for a NaN
        return "";
    return name + " = " + shown(value) + " is out of range " + rangeText(range);
}

std::string textProblem(const std::string& name, const std::string& text, const Range& range,
                        double& value)
{
    std::optional<double> read = readNumber(text, range.whole);
    if (!read) {
        const bool decimal = range.whole && readNumber(text, false);
        return name + " = " + quoted(text) +
               (decimal ? " is not a whole number " : " is not a number ") + rangeText(range);
    }
    if (!(*read >= range.min && *read <= range.max))
        return name + " = " + quoted(text) + " is out of range " + rangeText(range);
    value = *read;
    return "";
}

std::string shown(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Whole values within an int64 print as ints; the rest as decimals.
    if (value == std::floor(value) && std::fabs(value) < 9.2e18)
        return intToText(int64_t(value));
    return doubleToText(value);
}

double OptionNumbers::operator()(const std::string& key, const Range& range, double absent)
{
    auto it = _options.find(key);
    if (it == _options.end())
        return absent;
    double value = absent;
    std::string problem = textProblem(key, it->second, range, value);
    if (!problem.empty() && _problem.empty()) {
        _problem = std::move(problem);
        _key = key;
    }
    return value;
}

} // namespace vt::script_values
