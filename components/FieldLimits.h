#pragma once
// FieldLimits: the range of every number a template gives a component, and
// the longest text, declared once in one table, and the one check of a
// template's values against it.
//
// Each range is the widest in which the game still draws and runs: past it
// a count hangs a frame or exhausts memory (a heart sprite for each two
// health points, a particle sprite each, a path point each), a launcher
// fires every frame, or a position leaves what a float and the tile probes
// hold. The values are checked as the file wrote them, before the factory
// reads them as numbers: "abc" and 99,999,999,999 would otherwise become 0
// and a wrapped int without a word.

#include "content/EntityTemplate.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrix::limits {

/// Tile width and height in pixels: 65535 tiles of 256 px (the largest map)
/// stay whole pixels in a float (below 2^24).
constexpr int kMaxTileSize = 256;
/// Pixels across the largest map: a position, size or per-frame step read
/// from data lies within this of 0.
constexpr double kMaxMapPixels = 65535.0 * kMaxTileSize;
/// The heart row: hearts 12 px apart from x 2; the 18th is the last that
/// ends on the 220 px screen.
constexpr int kMaxHearts = 18;
/// The player's health points: two a heart.
constexpr int kMaxPlayerHealth = 2 * kMaxHearts;
/// Health and damage points of any entity: sums and differences of two of
/// them stay far inside an int.
constexpr int kMaxHealthPoints = 1000000;
/// Particle sprites one generator scatters: each is drawn and moved every
/// frame for as long as the generator lives.
constexpr int kMaxParticles = 2000;
/// Points of one path: each is an object, and a path needs one to walk.
constexpr int kMaxPathPoints = 1024;
/// A timer, lifespan or interval in milliseconds: an hour (a float still
/// counts 16 ms frames exactly there).
constexpr double kMaxMilliseconds = 3600000.0;
/// The shortest launcher interval: a launcher fires at most once a frame
/// and carries the rest, so 0 or less would fire every frame for good.
constexpr double kMinLauncherInterval = 1.0;
/// A whole turn: the most a sprite can turn from one frame to the next.
constexpr double kMaxRotationStep = 360.0;
/// Characters of one text value (a sign's words, a name): a text request
/// draws a line from one image of it, which stays a few megabytes.
constexpr std::size_t kMaxTextLength = 4096;

/// How a field's text must read: an int (the platform's integer syntax, no
/// fraction) or a decimal number.
enum class Kind
{
    Whole,
    Number
};

/// The allowed range of one component field.
struct FieldLimit
{
    const char* component; ///< the component's name, as templates write it
    const char* field;
    Kind kind;
    double min;
    double max;
    const char* onlyWith; ///< applies only beside this component; nullptr: always
};

/// Every limited field, once.
[[nodiscard]] const std::vector<FieldLimit>& fieldLimits();

/// "file F, line L: template "name"" (without the file part when the
/// template was not read from one): how every line about a template starts.
[[nodiscard]] std::string describe(const vt::EntityTemplate& t);

/// The template's values that break a limit, one line each naming the
/// file, the template, the field, the value and the allowed range; empty
/// when every value is allowed. Also refuses a path without points or with
/// more than kMaxPathPoints, and a text longer than kMaxTextLength (scripts
/// aside: the interpreter has limits of its own).
[[nodiscard]] std::vector<std::string> checkFieldLimits(const vt::EntityTemplate& t);

} // namespace kestrix::limits
