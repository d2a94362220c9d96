// A signed overflow: UndefinedBehaviorSanitizer must report it, and the
// run must stop there rather than go on.
#include <climits>
#include <cstdio>

int main(int argc, char**)
{
    volatile int big = INT_MAX;
    int sum = big + argc; // overflows
    std::printf("%d\n", sum);
    return 0;
}
