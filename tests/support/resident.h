// resident.h - what a child process may hold resident beyond its parent
// when it reads a file whose header promises far more pixels than it has.
#pragma once

// AddressSanitizer keeps a shadow byte for every 8 bytes of a block, and
// writes it for a new block: 2 GB cost 256 MB of shadow under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kShadowKB = 2147385336L / 8 / 1024;
#else
constexpr long kShadowKB = 0;
#endif
