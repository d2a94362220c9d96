#pragma once
// How the project's programs read their command line, one way for all:
// a lone --help (or -h) is answered with the usage on standard output and
// status 0; an option or value a program does not take stops it before it
// does any work, with its reason and the usage line on standard error and
// status 2; a number is read whole, its digits and nothing else, within
// the range the program gives (so "--help", "5x", "-1" or an empty text is
// never read as 0). A benchmark that took a slip for a number would print
// figures of a run nobody asked for, or run without the limit it measures.
//
// Header only, on the standard library alone: the interpreter's benchmarks
// link nothing of the game, and every program can include it whatever
// libraries it links.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kxbench {

/// `text` as a decimal whole number: one to twenty digits and nothing
/// else (no sign, no space, no unit), at most `max`; nothing otherwise.
[[nodiscard]] inline std::optional<unsigned long long> wholeNumber(std::string_view text,
                                                                   unsigned long long max)
{
    if (text.empty() || text.size() > 20 ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    errno = 0;
    const unsigned long long value = std::strtoull(std::string(text).c_str(), nullptr, 10);
    if (errno != 0 || value > max)
        return std::nullopt;
    return value;
}

/// A program's usage: its name, said before every refusal, and its usage
/// line, said after "usage: " to --help and with every refusal.
class Usage
{
public:
    /// `about`, when not empty, follows the usage line in the --help answer
    /// only: what the program does, its defaults.
    Usage(std::string program, std::string line, std::string about = "")
        : _program(std::move(program)), _line(std::move(line)), _about(std::move(about))
    {
    }

    /// Ends the program with status 0 after the usage on standard output,
    /// when its only argument is --help or -h; else returns.
    void answerHelp(int argc, char** argv) const
    {
        if (argc != 2 ||
            (std::string_view(argv[1]) != "--help" && std::string_view(argv[1]) != "-h"))
            return;
        std::printf("usage: %s\n", _line.c_str());
        if (!_about.empty())
            std::printf("%s\n", _about.c_str());
        std::fflush(stdout);
        std::exit(0);
    }

    /// For a program that takes no arguments: answers --help, refuses any
    /// other argument.
    void takeNothing(int argc, char** argv) const
    {
        answerHelp(argc, argv);
        if (argc > 1)
            refuseArgument(argv[1]);
    }

    /// Refuses `argument` of a program that takes none: as an unknown
    /// option, `optionNote` after it, when it starts with "-".
    [[noreturn]] void refuseArgument(const std::string& argument,
                                     const std::string& optionNote = "") const
    {
        refuse(argument.rfind('-', 0) == 0 ? "unknown option '" + argument + "'" + optionNote
                                           : "it takes no arguments, not '" + argument + "'");
    }

    /// Ends the program with status 2: "<program>: <why>" and the usage
    /// line on standard error.
    [[noreturn]] void refuse(const std::string& why) const
    {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\nusage: %s\n", _program.c_str(), why.c_str(), _line.c_str());
        std::exit(2);
    }

    /// `text` read whole as a number from `min` to `max` (wholeNumber);
    /// anything else is refused, naming `what` the number is.
    unsigned long long whole(const std::string& what, std::string_view text, unsigned long long min,
                             unsigned long long max) const
    {
        const std::optional<unsigned long long> value = wholeNumber(text, max);
        if (!value || *value < min)
            refuse(what + " needs a whole number from " + std::to_string(min) + " to " +
                   std::to_string(max) + ", not '" + std::string(text) + "'");
        return *value;
    }

    /// For a program that takes one number or none: answers --help, refuses
    /// more arguments, and reads the one given as `whole` does; `fallback`
    /// without one.
    unsigned long long oneWholeOr(int argc, char** argv, const std::string& what,
                                  unsigned long long min, unsigned long long max,
                                  unsigned long long fallback) const
    {
        answerHelp(argc, argv);
        if (argc > 2)
            refuse("one argument at most, not " + std::to_string(argc - 1));
        return argc == 2 ? whole(what, argv[1], min, max) : fallback;
    }

    /// The value after the option at `i` (which moves past it); refused
    /// when the command line ends there.
    std::string_view valueOf(int argc, char** argv, int& i) const
    {
        if (i + 1 >= argc)
            refuse(std::string(argv[i]) + " needs a value");
        return argv[++i];
    }

    [[nodiscard]] const std::string& program() const noexcept { return _program; }
    [[nodiscard]] const std::string& line() const noexcept { return _line; }

private:
    std::string _program;
    std::string _line;
    std::string _about;
};

} // namespace kxbench
