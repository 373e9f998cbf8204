#include "Shared/IdleMemory.h"

#include <QCoreApplication>
#include <QTimer>

#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

struct Range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    bool overlaps(const Range& other) const { return begin < other.end && other.begin < end; }
};

// An object whose code the dynamic linker patched in place (text
// relocations) holds changed pages in its read-only segments: they stay.
bool patchesItsText(const dl_phdr_info* info)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_DYNAMIC)
            continue;
        for (const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + header.p_vaddr);
             entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL)))
                return true;
        }
    }
    return false;
}

// Drops this process's mapping of each read-only loadable segment of one
// object, except the one the dynamic linker relocated and then sealed.
void dropReadOnlySegments(const dl_phdr_info* info)
{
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
}

int dropObject(dl_phdr_info* info, size_t, void*)
{
    // The kernel's own shared object (the vDSO) is no file's pages.
    const bool kernels = info->dlpi_name && std::strstr(info->dlpi_name, "linux-vdso");
    if (!kernels && !patchesItsText(info))
        dropReadOnlySegments(info);
    return 0;
}

}

namespace IdleMemory {

void release()
{
    malloc_trim(0);
    dl_iterate_phdr(dropObject, nullptr);
}

void releaseSoon()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] { release(); });
}

}
