#include "platform/HeapGrowth.h"

#include <cstdlib> // defines __GLIBC__ where it applies
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)
// glibc's own default step (DEFAULT_TOP_PAD), and one large enough that a
// catalogue of hundreds of files grows each heap only a few times.
constexpr int kUsualPad = 128 * 1024;
constexpr int kLoadingPad = 64 * 1024 * 1024;
// Setting any of these ends glibc's sliding mmap threshold, so they are set
// where it would have slid to after a large load (its ceiling, and twice that
// for trimming): a file's buffers then come from the heaps instead of an
// mmap and munmap each, which lock the address space as well.
constexpr int kMmapThreshold = 32 * 1024 * 1024;
constexpr int kTrimThreshold = 2 * kMmapThreshold;
#endif

} // namespace

ScopedHeapGrowth::ScopedHeapGrowth()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_TOP_PAD, kLoadingPad);
#endif
}

ScopedHeapGrowth::~ScopedHeapGrowth()
{
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, kUsualPad);
#endif
}
