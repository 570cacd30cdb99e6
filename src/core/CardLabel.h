#pragma once
// The text drawn on a tile: the number 2^value, shortened with "K" once it no longer fits.

#include <string>

namespace pv {

// 1..13 -> "2" .. "8192"; 14 and up -> thousands, truncated, with "K" ("16K", "131K").
// A value no board can hold (below 1, or beyond 63 where 2^value leaves 64 bits) gets no label.
std::string CardLabel(int value);

} // namespace pv
