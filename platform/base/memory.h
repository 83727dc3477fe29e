// How a batch program asks the C library to keep memory it frees for the next
// allocation. A publish allocates and frees many picture-sized buffers; by
// default each large one is mapped and unmapped, or the heap trimmed, and on
// a virtual machine every return costs a flush of the address space on all
// processors and the next buffer its page faults again.
#pragma once

namespace plx {

// Buffers up to 32 MB come from the heap, and the heap is not trimmed below
// 256 MB of free space. Every thread takes its buffers from that one heap: a
// heap of its own per thread would keep what that thread freed for it alone,
// so a picture encoded on another thread would touch new pages (and the
// process grow). Call once at the start of a program (not of a library),
// before it starts threads; the memory goes back when the program ends.
void KeepFreedMemoryForReuse();

}  // namespace plx
