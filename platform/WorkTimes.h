#pragma once
// Process-wide totals of the time spent in a few kinds of loading work, so
// that a measurement of the start-up can say where its time went. A scope
// adds its duration when it ends; a scope inside another of its kind on the
// same thread adds nothing.
//
//   { WorkScope timed(Work::DecodingImages); ...decode... }
//   uint64_t ns = workNanoseconds(Work::DecodingImages);

#include <cstdint>

namespace vt {

enum class Work : int
{
    ReadingResourceFiles,
    DecodingImages,
    DecodingSounds,
};
constexpr int kWorkKinds = 3;

/// The total of every ended scope of that kind, in nanoseconds.
uint64_t workNanoseconds(Work kind);

class WorkScope
{
public:
    explicit WorkScope(Work kind);
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

private:
    Work _kind;
    uint64_t _start;
};

} // namespace vt
