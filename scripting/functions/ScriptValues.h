#pragma once
// The numbers scripts give the game, checked where a script function turns
// them into a position, size, duration, colour or tile: the ranges the game
// still draws and runs in. A text is read the way the platform reads any
// number (its leading one, or 0); what then lies outside the range, an
// infinity or a NaN included, is refused by the function, which says so
// (once per script owner, ScriptEngineFunction::refuse) and does nothing.

#include "components/FieldLimits.h"

#include <map>
#include <string>
#include <string_view>

namespace vt::script_values {

/// Where a number may lie, both ends included; `whole` reads an int's
/// syntax ("$" and "%" too, the fraction dropped).
struct Range
{
    double min;
    double max;
    bool whole = false;
};

/// Pixels from 0 that a position or size may reach: the largest map, as
/// for data (FieldLimits.h); a step past it leaves what the tile probes
/// and a float hold.
constexpr double kMaxPixels = kestrix::limits::kMaxMapPixels;
/// A text box's size and place on the 220 x 144 virtual screen: a box many
/// screens across is never seen, and its frame is tiled across its width
/// every frame.
constexpr double kMaxBoxPixels = 4096.0;
/// A duration in milliseconds: an hour, as for data.
constexpr double kMaxMilliseconds = kestrix::limits::kMaxMilliseconds;
/// Frames in an hour at 60 a second.
constexpr double kMaxFrames = kMaxMilliseconds * 60.0 / 1000.0;
/// The largest 0xRRGGBB colour.
constexpr double kMaxColour = 0xFFFFFF;

/// An option's number as the script functions take it: the text's
/// leading decimal (textToFloat), or with `whole` its leading integer
/// summed without wrapping (textToWholeNumber); 0 when it has none. Only
/// the range then decides, so a text too large to hold is refused rather
/// than wrapped onto a small value.
[[nodiscard]] double readNumber(std::string_view text, bool whole);

/// "" when `value` lies in the range (a NaN never does); else
/// "<name> = <value> is out of range (<min> to <max>)".
[[nodiscard]] std::string rangeProblem(const std::string& name, double value, const Range& range);

/// "" when the text's number (readNumber) lies in the range, `value` then
/// set to it; else "<name> = \"<text>\" is out of range (<min> to <max>)".
[[nodiscard]] std::string textProblem(const std::string& name, const std::string& text,
                                      const Range& range, double& value);

/// A number as a line shows it: whole values as ints, "nan", "inf".
[[nodiscard]] std::string shown(double value);

/// Reads numbers from keyword options (key text -> value text), keeping
/// the first problem: an absent key reads as its default, a given one as
/// readNumber reads it, which must lie in its range.
class OptionNumbers
{
public:
    explicit OptionNumbers(const std::map<std::string, std::string>& options) : _options(options) {}
    double operator()(const std::string& key, const Range& range, double absent = 0.0);
    /// "" while every number read was sound.
    [[nodiscard]] const std::string& problem() const noexcept { return _problem; }
    /// The key of the first problem.
    [[nodiscard]] const std::string& key() const noexcept { return _key; }

private:
    const std::map<std::string, std::string>& _options;
    std::string _problem;
    std::string _key;
};

} // namespace vt::script_values
