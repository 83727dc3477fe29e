// How a batch program asks the C library to keep memory it frees for the next
// allocation. A publish allocates and frees many picture-sized buffers; by
// default each large one is mapped and unmapped, or the heap trimmed, and on
// a virtual machine every return costs a flush of the address space on all
// processors and the next buffer its page faults again.
#pragma once

namespace plx {

// Buffers up to 32 MB come from the heap, and the heap is not trimmed below
// 256 MB of free space. Call once at the start of a program (not of a
// library); the memory goes back when the program ends.
void KeepFreedMemoryForReuse();

}  // namespace plx
