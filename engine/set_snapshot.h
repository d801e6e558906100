// What a kernel's copy of a current-element set was made from: the stamp of
// the set's state (CurrentSet::stamp, unique to one set and one state) and
// the offset the copy moved its elements by.  The copy is kept while both
// are the same.  Internal to the engine.
#pragma once

#include <cstdint>
#include <cstring>

#include "current.h"

namespace engine::detail {

struct SetSnapshot {
    bool taken = false;
    std::uint64_t stamp = 0;
    float off[3] = {0.0f, 0.0f, 0.0f};

    // The offset is compared by its bits: -0 and +0 place the elements alike
    // but are kept apart, as a copy made with one is kept for that one.
    bool matches(const CurrentSet& set, const float* offset) const {
        return taken && stamp == set.stamp() && std::memcmp(off, offset, sizeof off) == 0;
    }

    void take(const CurrentSet& set, const float* offset) {
        taken = true;
        stamp = set.stamp();
        std::memcpy(off, offset, sizeof off);
    }
};

}  // namespace engine::detail
