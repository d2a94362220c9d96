/*
 * Converts script text to numbers, tests them against a range and words the complaint when they
 * fall outside it. OptionNumbers runs each option it finds through textProblem and remembers the
 * first complaint, so a caller can read several options in a row and check once at the end.
 */
#include "scripting/functions/ScriptValues.h"

#include "platform/text/Text.h"

#include <cmath>

namespace vt::script_values {

namespace {

/// The longest text a line quotes.
constexpr size_t kQuoted = 40;

std::string quoted(const std::string& text)
{
    // A text of 41 characters shows its first 40 followed by "...", which keeps a long script
    // value from flooding the message.
    return "\"" + (text.size() <= kQuoted ? text : text.substr(0, kQuoted) + "...") + "\"";
}

std::string rangeText(const Range& range)
{
    return "(" + shown(range.min) + " to " + shown(range.max) + ")";
}

} // namespace

double readNumber(std::string_view text, bool whole)
{
    return whole ? textToWholeNumber(text) : textToFloat(text);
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
    const double read = readNumber(text, range.whole);
    // Written as a negated "inside" test because a NaN fails both comparisons; testing for below
    // or above the range would let it through.
    if (!(read >= range.min && read <= range.max))
        return name + " = " + quoted(text) + " is out of range " + rangeText(range);
    value = read;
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
    // The default is returned unchecked, so it may lie outside the range.
    if (it == _options.end())
        return absent;
    double value = absent;
    std::string problem = textProblem(key, it->second, range, value);
    // Later problems don't replace the first: if :DURATION and then :INTENSITY are both bad, the
    // message and key stay those of :DURATION.
    if (!problem.empty() && _problem.empty()) {
        _problem = std::move(problem);
        _key = key;
    }
    // After a refusal this is still the default, since textProblem leaves value alone on failure;
    // callers have to look at problem() before using the number.
    return value;
}

} // namespace vt::script_values
