/*
 * Matches a whole text against a wildcard pattern by walking both from the left and recursing at
 * each star. The entry point settles empty arguments, then starts the walk at the beginning of
 * both.
 */
#include "framework/WildcardMatch.h"

namespace vt {

// `t` indexes `text`; the previous text character is needed for the
// protected-dot rule.
static bool matchFrom(std::string_view text, size_t t, std::string_view pattern, size_t p,
                      int flags)
{
    const bool pathMode = (flags & WILDCARD_PATHNAME) != 0;
    while (p < pattern.size()) {
        if (t >= text.size())
            return false;
        char pc = pattern[p];
        if (pc == '?') {
            if (pathMode && text[t] == '/')
                return false;
            // A dot at the very start of the text is not protected, as no slash precedes it.
            if ((flags & WILDCARD_PERIOD) && text[t] == '.' && t > 0 && text[t - 1] == '/')
                return false;
            ++t;
            ++p;
        } else if (pc == '\\' && !(flags & WILDCARD_NOESCAPE)) {
            // A trailing backslash stands for itself.
            char wanted = p + 1 < pattern.size() ? pattern[p + 1] : '\\';
            if (text[t] != wanted)
                return false;
            ++t;
            // For a trailing backslash this lands one past the pattern's end, which the loop test
            // accepts as finished.
            p += 2;
        } else if (pc == '*') {
            while (p < pattern.size() && pattern[p] == '*')
                ++p;
            if (p == pattern.size())
                return true;
            // The star first tries to take nothing, then one character more each time: "a*bd" on
            // "abcbd" fails at 1 and 2 and matches at 3.
            for (size_t at = t; at < text.size(); ++at) {
                if (matchFrom(text, at, pattern, p, flags))
                    return true;
                if (pathMode && text[at] == '/')
                    return false;
            }
            return false;
        } else {
            if (text[t] != pc)
                return false;
            ++t;
            ++p;
        }
    }
    return t == text.size();
}

bool wildcardMatch(std::string_view text, std::string_view pattern, int flags)
{
    if (text.empty() || pattern.empty())
        return text.empty() && pattern.empty();
    return matchFrom(text, 0, pattern, 0, flags);
}

} // namespace vt
