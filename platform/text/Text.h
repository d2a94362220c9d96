#pragma once
// Text and number conversions shared by every subsystem.
//
// The conversions never depend on the locale. Integer reading skips leading
// white space, takes an optional sign, then "$" hexadecimal, "%" binary or
// decimal digits up to the first other character; no digits give 0. Float
// reading takes the leading decimal number (none gives 0). Floats are written
// as plain decimals, never in exponent form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

int64_t textToInt(std::string_view text) noexcept;
/// A decimal past a double's range gives an infinity when it is large, 0
/// when it is tiny, whether or not it is written with an exponent.
double textToFloat(std::string_view text) noexcept;
/// textToInt's number summed in a double instead of wrapping: textToInt's
/// value (to a double's precision) wherever that fits an int64, while a
/// text too long for one keeps its size, for a range check to refuse.
double textToWholeNumber(std::string_view text) noexcept;

/// Strict readings, for checking data rather than taking it: the text,
/// white space around it aside, must be one number and nothing else, or
/// none is returned. A whole number in the integer syntax above, as
/// textToWholeNumber sums it.
std::optional<double> readWholeNumber(std::string_view text);
/// A decimal with an optional exponent, valued as textToFloat values it.
std::optional<double> readDecimalNumber(std::string_view text);

std::string intToText(int64_t value);
/// Shortest plain decimal that reads back as the same float ("0.5", "12", "-3.25").
std::string floatToText(float value);
/// Shortest plain decimal that reads back as the same double.
std::string doubleToText(double value);

/// ASCII-only case folding; the data tree is ASCII.
char toLowerAscii(char c) noexcept;
char toUpperAscii(char c) noexcept;
std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b) noexcept;
/// Three-way comparison of the ASCII-lower-cased texts (-1, 0, 1).
int compareIgnoreCase(std::string_view a, std::string_view b) noexcept;

bool isSpace(char c) noexcept;
std::string trim(std::string_view text);
std::string trimLeft(std::string_view text);
std::string trimRight(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix) noexcept;
bool endsWith(std::string_view text, std::string_view suffix) noexcept;
/// Splits at every occurrence of the separator; an empty text gives one empty part.
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

} // namespace vt
