#pragma once
// A console reporter that also keeps one counter of every benchmark run, by
// benchmark name, so that a bench program can print ratios between its
// benchmarks once they have all run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kxbench {

class Keeper : public benchmark::ConsoleReporter
{
public:
    explicit Keeper(std::string counter) : _counter(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.counters.count(_counter))
                kept[r.benchmark_name()] = r.counters.at(_counter);
        ConsoleReporter::ReportRuns(runs);
    }
    /// The counter of the named benchmark; 0 when it did not run.
    [[nodiscard]] double get(const std::string& name) const
    {
        auto it = kept.find(name);
        return it == kept.end() ? 0.0 : it->second;
    }

    std::map<std::string, double> kept;

private:
    std::string _counter;
};

} // namespace kxbench
