#pragma once
// The difference hash of a picture: 64 bits saying, on a 9 × 8 shrunken
// copy, whether each pixel is brighter than its right neighbour. Near-equal
// frames differ in few bits whatever their size or overall brightness.
#include <cstdint>

#include "analysis/picture.h"

namespace loupewise::analysis {

// The hash of `grey` (area averages over a 9 × 8 grid); 0 for an empty picture.
std::uint64_t difference_hash(const Grey& grey);

// How many bits two hashes differ in, 0 to 64.
int hash_distance(std::uint64_t a, std::uint64_t b);

}  // namespace loupewise::analysis
