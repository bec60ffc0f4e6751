#pragma once

#include <cstddef>

constexpr std::size_t kFloatTextCapacity = 32;  // bytes, enough for any float as %.9g writes it

// Writes `value` exactly as printf's "%.9g" does (nine significant digits, which read back as
// the same float, rounded half to even, trailing zeros dropped) into `buffer`, which holds
// kFloatTextCapacity bytes; returns the end of the text. Nothing is terminated. It works the
// digits out in integers, without printf's general machinery, for the cost of a CSV row.
char* formatFloat(float value, char* buffer);
