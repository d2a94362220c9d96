#pragma once
// Console_Color: text writers that turn %-codes embedded in a text into
// console colours.
//
// Codes: "%" + a foreground letter of "krgybmpcwKRGYBMPCW" (black, red,
// green, yellow, blue, magenta, purple = magenta, cyan, white; upper case
// bright), "%" + a background digit of "01234567", "%n" for the normal
// colours (grey-white on black), "%%" for a percent sign. A colour stays in
// force until another code changes it. Colours are console attribute values
// (1 blue, 2 green, 4 red, 8 bright), rendered as ANSI sequences on a
// terminal and dropped when standard output is not one.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <string>

namespace vt {

class Console_Color : public Object
{
    VT_CLASS(Console_Color, Object)
public:
    /// Writes the text to standard output with its codes applied.
    virtual void write(const std::string& text) = 0;
    /// The text as the writer would show it.
    virtual std::string convert(const std::string& text) = 0;
};

class Console_Color_Win32 final : public Console_Color
{
    VT_CLASS(Console_Color_Win32, Console_Color)
public:
    static constexpr const char* FOREGROUND_LOOKUP = "krgybmpcwKRGYBMPCW";
    static constexpr const char* BACKGROUND_LOOKUP = "01234567";

    void write(const std::string& text) override { Write(text); }
    std::string convert(const std::string& text) override { return Convert(text); }

    static void Write(const std::string& text);
    /// The text unchanged.
    static std::string Convert(const std::string& text) { return text; }

    /// The current colours (attribute values), one pair for the program.
    static int foreground();
    static int background();
    /// Whether colours are written as ANSI sequences; on by default when
    /// standard output is a terminal.
    static void setAnsiEnabled(bool enabled);
};

void consoleWrite(const std::string& text);
void consoleWriteLine(const std::string& text);

} // namespace vt
