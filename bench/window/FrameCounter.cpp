// A frame counter for the real game, preloaded into it by bench/window.sh:
// every present of the renderer adds one to a 64-bit count kept in the file
// named by KX_FRAME_COUNT_FILE, which the script reads while the game runs.
// The game itself is not changed; without the variable nothing is counted.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

using Present = void (*)(void*);

std::atomic<uint64_t>* mapCount()
{
    const char* path = std::getenv("KX_FRAME_COUNT_FILE");
    if (!path)
        return nullptr;
    const int fd = open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0)
        return nullptr;
    void* at = MAP_FAILED;
    if (ftruncate(fd, sizeof(uint64_t)) == 0)
        at = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return at == MAP_FAILED ? nullptr : static_cast<std::atomic<uint64_t>*>(at);
}

} // namespace

extern "C" void SDL_RenderPresent(void* renderer)
{
    static const Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static std::atomic<uint64_t>* const count = mapCount();
    if (real)
        real(renderer);
    if (count)
        count->fetch_add(1, std::memory_order_relaxed);
}
