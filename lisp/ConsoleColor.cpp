/*
 * Splits a text at its percent codes and prints the plain run before a code in the colours in
 * force until then. A code changes the two colour values at file scope, and applyAttribute turns
 * them into an ANSI sequence. The values outlive the call, so a colour left on at the end of one
 * text also covers the next.
 */
#include "lisp/ConsoleColor.h"

#include "platform/System.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vt {

namespace {

// Runs parallel to FOREGROUND_LOOKUP, so both must change together: G is at position 11, and entry
// 11 is 10, bright green.
const int kForegroundCodes[] = {0, 4, 2, 6, 1, 5, 5, 3, 7, 8, 12, 10, 14, 9, 13, 13, 11, 15};
const int kBackgroundCodes[] = {0, 4, 2, 6, 1, 5, 3, 7};

int g_foreground = 0;
int g_background = 0;
int g_ansi = -1; // -1: not decided yet

bool ansiEnabled()
{
    if (g_ansi < 0)
        g_ansi = isatty(fileno(stdout)) ? 1 : 0;
    return g_ansi == 1;
}

/// The ANSI colour index (red 1, green 2, blue 4) of an attribute's colour bits.
int ansiIndex(int attribute)
{
    return ((attribute & 4) ? 1 : 0) | ((attribute & 2) ? 2 : 0) | ((attribute & 1) ? 4 : 0);
}

/// In place of setting the console's text attribute to foreground + background * 16.
void applyAttribute()
{
    if (!ansiEnabled())
        return;
    if (g_foreground == 7 && g_background == 0) {
        printText("\x1b[0m"); // the terminal's normal colours
        return;
    }
    // The bright bit only moves the base: attribute 12 gives 90 + 1 = 91.
    const int fg = (g_foreground & 8 ? 90 : 30) + ansiIndex(g_foreground);
    const int bg = 40 + ansiIndex(g_background);
    char sequence[32];
    std::snprintf(sequence, sizeof sequence, "\x1b[0;%d;%dm", fg, bg);
    printText(sequence);
}

} // namespace

void Console_Color_Win32::Write(const std::string& text)
{
    std::string pending;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A percent sign that ends the text has no code after it and is printed as it is.
        if (c != '%' || i + 1 == text.size()) {
            pending += c;
            continue;
        }
        if (!pending.empty())
            printText(pending);
        pending.clear();
        const char d = text[++i];
        // strchr also matches the terminator, so a zero character would give an index just past
        // the code table; the tests of d below exclude it.
        const char* fg = std::strchr(FOREGROUND_LOOKUP, d);
        const char* bg = std::strchr(BACKGROUND_LOOKUP, d);
        if (d == '%') {
            pending.push_back('%'); // a literal percent sign
        } else if (d == 'n') {
            g_foreground = 7;
            g_background = 0;
        } else if (d != '\0' && fg) {
            g_foreground = kForegroundCodes[fg - FOREGROUND_LOOKUP];
        } else if (d != '\0' && bg) {
            g_background = kBackgroundCodes[bg - BACKGROUND_LOOKUP];
        }
        // An unknown code prints nothing and leaves the colours as they were.
        applyAttribute();
    }
    printText(pending);
}

int Console_Color_Win32::foreground()
{
    return g_foreground;
}

int Console_Color_Win32::background()
{
    return g_background;
}

void Console_Color_Win32::setAnsiEnabled(bool enabled)
{
    g_ansi = enabled ? 1 : 0;
}

void consoleWrite(const std::string& text)
{
    Console_Color_Win32::Write(text);
}

void consoleWriteLine(const std::string& text)
{
    consoleWrite(text + "\n");
}

} // namespace vt
