// Headless frames are finished like presented ones: the GL driver does not
// queue every frame's drawing until exit, so a long headless run keeps its
// memory flat.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "tests/harness/Harness.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LV_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LV_ASAN 1
#endif
#ifdef LV_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

// Resident memory in bytes, as the kernel counts it, after the allocator
// gave back what it only keeps for reuse (the sanitizer's quarantine of
// freed blocks would otherwise grow with any churn at all).
long residentBytes() {
#ifdef LV_ASAN
    __sanitizer_purge_allocator();
#endif
    malloc_trim(0);
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long size = 0, resident = -1;
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
    std::fclose(f);
    return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

// The whole game launched headless, as `lumivale --headless` runs it: left
// unfinished, its frames grew memory by tens of kilobytes each, which 2000
// frames turn into far more than the bound (the sound game grows by about
// 1 MB in as many, most of it the sanitizer's own). Measured now and then along the way, so that the
// sanitizer's quarantine never holds more than a few hundred frames' worth
// of freed blocks.
TEST(FramesTest, ThousandsOfHeadlessFramesKeepMemoryFlat) {
    Harness h;
    h.step(300);  // caches, pools and the driver settle
    const long before = residentBytes();
    ASSERT_GT(before, 0);
    long after = before;
    for (int i = 0; i < 10; ++i) {
        h.step(200);
        after = residentBytes();
    }
    std::printf("resident: %.1f MB before, %.1f MB after 2000 more frames\n", before / 1048576.0, after / 1048576.0);
    EXPECT_LT(after - before, 8L * 1024 * 1024);
}

}  // namespace
