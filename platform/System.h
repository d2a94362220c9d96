#pragma once
// Process-level services: immediate exit, the guarded entry point, the
// debug-output sink and standard input and output.

#include <functional>
#include <string>

namespace vt {

/// Asks the background threads to stop (waiting for them a moment at most),
/// flushes standard output and error and ends the process at once.
[[noreturn]] void immediateExit(int status);

/// Runs `body`; an uncaught failure prints its text to standard error and
/// ends the process with status -1. Every thread entry goes through it too.
int runGuarded(const std::function<int()>& body);

/// Sends a line to the debug-output sink (discarded unless a sink is set).
void debugOutput(const std::string& text);
/// Installs the sink; an empty function discards again.
void setDebugSink(std::function<void(const std::string&)> sink);

void printText(const std::string& text);
void printLine(const std::string& text);
/// Prints the prompt and reads one line without its end; false at end of input.
bool readLine(const std::string& prompt, std::string& line);

/// Standard output goes to /dev/null while it lives (the descriptor itself,
/// so what the interpreter writes is caught too); benchmarks and tests use
/// it where a program's diagnostic lines would bury what they measure.
class DiscardedOutput
{
public:
    DiscardedOutput();
    ~DiscardedOutput();
    DiscardedOutput(const DiscardedOutput&) = delete;
    DiscardedOutput& operator=(const DiscardedOutput&) = delete;

private:
    int _saved;
};

} // namespace vt
