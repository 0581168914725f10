#include "display_scale.h"

#include <cmath>
#include <cstdlib>

namespace platform::user {

namespace {
constexpr double kSmallest = 0.5;
constexpr double kLargest = 4.0;
}  // namespace

double chooseDisplayScale(double desktopDpi, const char* override) {
    if (override && *override) {
        char* rest = nullptr;
        const double asked = std::strtod(override, &rest);
        const bool whole = rest && *rest == '\0';
        if (whole && std::isfinite(asked) && asked >= kSmallest && asked <= kLargest) return asked;
    }
    if (!(desktopDpi > 0) || !std::isfinite(desktopDpi)) return 1.0;
    const double steps = std::round(desktopDpi / 96.0 * 4.0) / 4.0;
    if (steps < kSmallest) return kSmallest;
    return steps > kLargest ? kLargest : steps;
}

}  // namespace platform::user
