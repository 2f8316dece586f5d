// Heap allocations made by this program so far: operator new is counted (the bench
// programs replace it; see Allocations.cpp).
#pragma once

namespace qfbench {
long allocations();
} // namespace qfbench
