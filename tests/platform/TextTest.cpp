/*
 * Checks the conversions between text and numbers and the small string helpers. There are two
 * families of readers: textToInt, textToWholeNumber and textToFloat take the number a text starts
 * with and give 0 when there is none, while readWholeNumber and readDecimalNumber take the whole
 * text or give nullopt. Most tests are tables run through one loop, which prints the text of a
 * failing row. A new rule for a reader belongs in its table, and often in the tables of the
 * related readers, whose results are compared with it.
 */
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using namespace vt;

TEST(Text, IntegersFromText)
{
    // Leading blanks are skipped, a sign comes before the base mark, "$" starts hex and "%"
    // binary, and reading stops at the first character that does not fit. So "%102" reads 1 and 0,
    // stops at the 2 and gives 2, and "- 5" stops at the blank and gives 0.
    const struct
    {
        const char* text;
        int64_t value;
    } cases[] = {
        {"12", 12},  {"  42", 42},   {"-7", -7},  {"+9", 9},   {"12abc", 12}, {"", 0},
        {"abc", 0},  {"$ff", 255},   {"$1A", 26}, {"%101", 5}, {"%102", 2},   {"-$10", -16},
        {"3.75", 3}, {"\t\n 5x", 5}, {"$", 0},    {"- 5", 0},  {"1.2.3", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textToInt(c.text), c.value) << "\"" << c.text << "\"";
}

TEST(Text, FloatsFromText)
{
    // An exponent counts only with digits after it: "1e3" is 1000 but "1e" is 1.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"0.5", 0.5}, {"  -2.25xyz", -2.25}, {"", 0.0},   {"abc", 0.0}, {"12", 12.0},  {".5", 0.5},
        {"3.", 3.0},  {"1e3", 1000.0},       {"1e", 1.0}, {"-", 0.0},   {"0.5s", 0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(textToFloat(c.text), c.value) << "\"" << c.text << "\"";
}

// Past a double's range a number is as large or as small as it is, however
// it is written: an infinity or 0, never the one for the other.
TEST(Text, NumbersPastADoubleReadTheSameWithOrWithoutAnExponent)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A double ends near 1.8e308, so a 1 with 400 zeros is past it. With the zeros behind the
    // point the 1 stands for 1e-401, and "e800" lifts that to 1e399, again too large.
    const std::string zeros(400, '0');
    const struct
    {
        std::string text;
        double value;
    } cases[] = {
        {"1" + zeros, inf},
        {"-1" + zeros + ".5", -inf},
        {"0." + zeros + "1", 0.0},
        {"-0." + zeros + "1", -0.0},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0},
        {"0." + zeros + "1e800", inf}, // the exponent lifts it past
        {"1" + zeros + "e-800", 0.0},
        {"1e99999999999999999999", inf},
        {"0.001e309", 1e306},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textToFloat(c.text), c.value) << c.text.substr(0, 12);
        EXPECT_EQ(textToFloat(c.text + "px"), c.value) << "the leading number";
        EXPECT_EQ(readDecimalNumber(" " + c.text + " "), c.value) << c.text.substr(0, 12);
        // -0.0 equals 0.0 under ==, so the sign of a zero needs this check of its own.
        EXPECT_EQ(std::signbit(textToFloat(c.text)), std::signbit(c.value));
    }
}

// textToInt's number without its wrap: equal where an int64 holds it.
TEST(Text, WholeNumbersSummedWithoutWrapping)
{
    // "2.0" belongs here because both functions stop at the point and give 2.
    for (const char* text : {"12", "-7", "$ff", "%101", "2.0", "12abc", "", "abc", " -$10", "- 5"})
        EXPECT_EQ(textToWholeNumber(text), double(textToInt(text))) << "\"" << text << "\"";
    // The largest int64 is about 9.2e18, so 1e20 does not fit.
    EXPECT_EQ(textToWholeNumber("100000000000000000000"), 1e20) << "where textToInt wraps";
    // Forty hex digits f are just under 16^40, about 1.46e48.
    EXPECT_LT(textToWholeNumber("-$" + std::string(40, 'f')), -1e48);
}

TEST(Text, StrictReadingsTakeOneNumberAndNothingElse)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The two columns differ on purpose: the whole reader takes "$" and "%" but no point or
    // exponent, the decimal reader the reverse. A decimal too large is still a reading, infinity,
    // and not nullopt.
    const struct
    {
        const char* text;
        std::optional<double> whole;
        std::optional<double> decimal;
    } cases[] = {
        {" 12 ", 12.0, 12.0},
        {"-$ff", -255.0, std::nullopt},
        {"%101", 5.0, std::nullopt},
        {"2.5", std::nullopt, 2.5},
        {"1e30", std::nullopt, 1e30},
        {"1e999", std::nullopt, inf},
        {"-1e999", std::nullopt, -inf},
        {"1e-999", std::nullopt, 0.0},
        {"99999999999", 99999999999.0, 99999999999.0},
        {"12abc", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readWholeNumber(c.text), c.whole) << "\"" << c.text << "\"";
        EXPECT_EQ(readDecimalNumber(c.text), c.decimal) << "\"" << c.text << "\"";
    }
}

TEST(Text, FloatsPrintAsPlainDecimals)
{
    EXPECT_EQ(floatToText(0.5f), "0.5");
    EXPECT_EQ(floatToText(12.0f), "12");
    EXPECT_EQ(floatToText(-3.25f), "-3.25");
    EXPECT_EQ(floatToText(0.1f), "0.1");
    // The sign of a negative zero is dropped.
    EXPECT_EQ(floatToText(-0.0f), "0");
    // Never exponent form, even for very large or small values.
    EXPECT_EQ(floatToText(1e20f).find('e'), std::string::npos);
    EXPECT_EQ(doubleToText(1e-7).find('e'), std::string::npos);
    EXPECT_FLOAT_EQ(float(textToFloat(floatToText(1234.5678f))), 1234.5678f);
    // The smallest int64 cannot be written as one literal, because the digits without the minus do
    // not fit in a long long.
    EXPECT_EQ(intToText(-9223372036854775807LL - 1), "-9223372036854775808");
}

TEST(Text, CaseAndSplitting)
{
    EXPECT_TRUE(equalsIgnoreCase("SpriteRenderingService", "spriterenderingservice"));
    EXPECT_FALSE(equalsIgnoreCase("abc", "abd"));
    // The case is folded before comparing; by character code "B" would come before "a".
    EXPECT_EQ(compareIgnoreCase("apple", "Banana"), -1);
    EXPECT_EQ(compareIgnoreCase("B", "a"), 1);
    EXPECT_EQ(toUpper("a-b:c"), "A-B:C");
    EXPECT_EQ(trim("  x y \t"), "x y");
    EXPECT_EQ(split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
    // An empty text still gives one piece, an empty one.
    EXPECT_EQ(split("", ","), (std::vector<std::string>{""}));
    EXPECT_EQ(replaceAll("aXbXc", "X", "--"), "a--b--c");
    EXPECT_EQ(join({"a", "b"}, ", "), "a, b");
}
