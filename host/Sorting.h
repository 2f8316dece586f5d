// Keeping the short lists of a frame in order (what is on the screen by layer, the
// touchables in reading order, the fingers by id, the ads' loads by due time): a few
// dozen items at most, most already in order. Both keep equal items in the order they
// came, and ask for no memory beyond the list's own: std::stable_sort would ask for a
// buffer on every call, and these two are less code on the page than std::sort and
// vector::insert.
#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

namespace qf {

template <class Iterator, class Less> void stableSort(Iterator first, Iterator last, Less less) {
    if (first == last) return;
    // Each item moves back past those after which it belongs.
    for (Iterator i = std::next(first); i != last; ++i)
        for (Iterator j = i; j != first && less(*j, *std::prev(j)); --j)
            std::iter_swap(j, std::prev(j));
}

// `item` into the ordered `list`, after every item that is not after it.
template <class T, class Less> void insertSorted(std::vector<T>& list, T item, Less less) {
    list.push_back(std::move(item));
    stableSort(list.begin(), list.end(), less);
}

} // namespace qf
