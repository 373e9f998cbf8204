#pragma once

// What a process that goes idle gives back once its busy part is over (the
// launch, a closed window): the heap's free pages, which the allocator would
// otherwise keep for later use, and read-only pages of code and constants
// that the busy part brought in. The kernel maps whole runs of those at each
// touch, most of them used once; dropping them from this process leaves them
// in the page cache, and what the idling application still runs comes back
// on its next touch. Relocated and writable pages are never dropped.
namespace IdleMemory {

// Now: the executable's pages and every shared library's.
void release();
// Once the event loop has finished its current turn.
void releaseSoon();

}
