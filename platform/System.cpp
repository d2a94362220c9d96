#include "platform/System.h"

#include "platform/BackgroundThread.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace vt {

void immediateExit(int status)
{
    // Nothing is torn down here, so a loader could run on unharmed; it is
    // stopped all the same, waiting a moment at most, so that every way out
    // ends it alike and Escape still answers at once.
    BackgroundThread::stopAll(std::chrono::milliseconds(200));
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(status);
}

int runGuarded(const std::function<int()>& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown failure\n");
    }
    immediateExit(-1);
}

static std::mutex g_sinkLock;
static std::function<void(const std::string&)> g_sink;

void debugOutput(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_sinkLock);
    if (g_sink)
        g_sink(text);
}

void setDebugSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::mutex> lock(g_sinkLock);
    g_sink = std::move(sink);
}

void printText(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void printLine(const std::string& text)
{
    printText(text + "\n");
}

bool readLine(const std::string& prompt, std::string& line)
{
    printText(prompt);
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n')
            return true;
        line.push_back(static_cast<char>(c));
    }
    return any;
}

DiscardedOutput::DiscardedOutput() : _saved(dup(STDOUT_FILENO))
{
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
}

DiscardedOutput::~DiscardedOutput()
{
    std::fflush(stdout);
    dup2(_saved, STDOUT_FILENO);
    close(_saved);
}

} // namespace vt
