#include "Shared/IdleMemory.h"

#include <QCoreApplication>
#include <QTimer>

#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

struct Range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    bool overlaps(const Range& other) const { return begin < other.end && other.begin < end; }
};

// Drops this process's mapping of each read-only loadable segment of the
// executable, except the one the dynamic linker relocated and then sealed.
int dropReadOnlySegments(dl_phdr_info* info, size_t, void*)
{
    // The first object is the executable itself.
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    Range relro;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_GNU_RELRO) {
            const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
            relro = {begin & ~(page - 1), (begin + header.p_memsz + page - 1) & ~(page - 1)};
        }
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W))
            continue;
        const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        // Whole pages inside the segment only: a page it shares with its neighbour stays.
        const Range segment {(begin + page - 1) & ~(page - 1), (begin + header.p_filesz) & ~(page - 1)};
        if (segment.begin >= segment.end || segment.overlaps(relro))
            continue;
        madvise(reinterpret_cast<void*>(segment.begin), segment.end - segment.begin, MADV_DONTNEED);
    }
    return 1;  // only the executable
}

}

namespace IdleMemory {

void release()
{
    malloc_trim(0);
    dl_iterate_phdr(dropReadOnlySegments, nullptr);
}

void releaseSoon()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] { release(); });
}

}
