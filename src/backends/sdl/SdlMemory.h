#pragma once
// SDL's memory, through the game's functions: libc's, and a spare block faulted in ahead of time.
//
// A fresh block of many megabytes costs its pages' first touch: some 0.45 ms a megabyte on a virtual
// machine, all on the thread that touches it. SDL's rasteriser makes every texture as such a block
// and clears it at once, so a growing atlas page cost a frame of 8 to 10 ms. The renderer asks for a
// spare of the size its next texture will have; a thread of its own allocates it and touches every
// page, and SDL's next allocation of that size (within SDL's alignment padding) takes it.
//
//     SdlMemory::Install();                 // first thing in main, before SDL starts
//     SdlMemory::PrepareSpare(bytes);       // a texture of `bytes` pixels will be made soon
//
// Nothing changes for any other allocation. A spare not taken within 10 s is handed back. In the
// browser there is no spare.

#include <cstddef>

namespace pv {

class SdlMemory {
public:
    // Routes SDL_malloc, SDL_calloc, SDL_realloc and SDL_free through these functions (libc's).
    static void Install();
    // Starts faulting in a spare of `bytes` (plus SDL's padding) on a thread of its own; an untaken
    // spare of another size is freed there first. Ignored while the last one is still being made.
    static void PrepareSpare(std::size_t bytes);
    // The spare, when it is ready and an allocation of `bytes` is what it was made for; else null.
    static void* TakeSpare(std::size_t bytes);
    // When a spare of `bytes` is being made or ready: waits until it is ready (the rest of its pages
    // cost less than touching them all on this thread) and answers whether it is there to take.
    // False at once when there is none of that size.
    static bool AwaitSpare(std::size_t bytes);
    // Spares taken so far.
    static unsigned SparesTaken();
};

} // namespace pv
