// SPDX-License-Identifier: GPL-3.0-or-later
// Near names for a message's "did you mean": the keyword, option or file
// name a text misses by a typo or two. Long texts are near nothing.
#ifndef VORTIL_REPORT_NEAREST_H
#define VORTIL_REPORT_NEAREST_H

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace vortil {

constexpr size_t kNearLongest = 32;
constexpr size_t kFar = static_cast<size_t>(-1);  // the distance of texts too long to compare

// Edit distance (insertions, deletions, substitutions and swaps of two
// neighbours) between two texts; kFar when either is longer than
// kNearLongest bytes.
inline size_t edit_distance(std::string_view a, std::string_view b) {
    if (a.size() > kNearLongest || b.size() > kNearLongest) return kFar;
    size_t rows[3][kNearLongest + 1];  // the rows for i - 2, i - 1 and i
    for (size_t j = 0; j <= b.size(); ++j) rows[1][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t* before = rows[0];
        size_t* last = rows[1];
        size_t* row = rows[2];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t best = std::min(last[j] + 1, row[j - 1] + 1);
            best = std::min(best, last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1));
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, before[j - 2] + 1);
            row[j] = best;
        }
        std::memcpy(rows[0], rows[1], sizeof rows[0]);
        std::memcpy(rows[1], rows[2], sizeof rows[1]);
    }
    return rows[1][b.size()];
}

// Whether a text at distance from name can be taken for a typo of it: one
// edit from a name of up to five bytes, two from a longer one.
inline bool near_enough(size_t distance, std::string_view name) {
    return distance <= (name.size() >= 6 ? 2u : 1u);
}

}  // namespace vortil

#endif
