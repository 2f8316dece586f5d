// A stable sort that asks for no memory, for the short lists a frame sorts (what is on the
// screen by layer, the touchables in reading order): a few dozen items, most already in
// order. std::stable_sort would ask for a buffer each time, and std::sort keeps no order
// among equals.
#pragma once

#include <algorithm>
#include <iterator>

namespace qf {

template <class Iterator, class Less> void stableSort(Iterator first, Iterator last, Less less) {
    if (first == last) return;
    // Each item moves back past those after which it belongs.
    for (Iterator i = std::next(first); i != last; ++i)
        for (Iterator j = i; j != first && less(*j, *std::prev(j)); --j)
            std::iter_swap(j, std::prev(j));
}

} // namespace qf
