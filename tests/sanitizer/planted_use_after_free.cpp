// A read of freed memory: AddressSanitizer must report it.
#include <cstdio>

int main(int argc, char**)
{
    int* p = new int[4]{1, 2, 3, 4};
    delete[] p;
    std::printf("%d\n", p[argc]); // freed
    return 0;
}
