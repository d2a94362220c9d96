#pragma once
// The start of a Google Benchmark program: Google Benchmark takes its own
// --benchmark_* options and answers --help itself (here after the
// program's usage line); anything else on the command line is refused as
// the project's other programs refuse it, status 2 with the usage line,
// where Google Benchmark's own main would end with status 1.

#include "bench/Arguments.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace kxbench {

namespace internal {

// Google Benchmark's help printer is a plain function: the usage it
// prints first lives here.
inline std::string g_benchmarkUsage;

inline void printBenchmarkHelp()
{
    std::printf("usage: %s\n\n", g_benchmarkUsage.c_str());
    benchmark::PrintDefaultHelp();
}

} // namespace internal

/// Google Benchmark's Initialize for `program`: it answers --help and
/// takes its own options out of `argc` and `argv`; whatever is left ends
/// the program with status 2.
inline void initializeBenchmarks(int& argc, char** argv, const std::string& program)
{
    const Usage usage(program, program + " [Google Benchmark's --benchmark_* options]");
    internal::g_benchmarkUsage = usage.line();
    benchmark::Initialize(&argc, argv, internal::printBenchmarkHelp);
    if (argc > 1)
        usage.refuseArgument(argv[1], " (or a value Google Benchmark does not take)");
}

/// The main of a program of benchmarks and nothing after them.
inline int runBenchmarks(int argc, char** argv, const std::string& program)
{
    initializeBenchmarks(argc, argv, program);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kxbench
