/*
 * Shifts 1 left by the value and divides by 1000 from 14 up: 20 gives 1048576, shown as 1048K.
 */
#include "core/CardLabel.h"

#include <cstdint>

namespace pv {

std::string CardLabel(int value) {
    if (value < 1 || value > 63) return {};
    const std::uint64_t number = std::uint64_t{1} << value;
    if (value <= 13) return std::to_string(number);
    return std::to_string(number / 1000) + "K";
}

} // namespace pv
