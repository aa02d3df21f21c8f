// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velmora {

/// The main window's saved position and sizes, as the settings file keeps them.
/// Left and top are signed: a window pushed past the screen's edge keeps e.g. left -8.
struct WindowGeometry {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::uint16_t width = 586; ///< the main window's designed size
    std::uint16_t height = 410;
    /// The toolkit's own second pair of sizes; equal to width and height when never set.
    std::uint16_t dockedWidth = 586;
    std::uint16_t dockedHeight = 410;
    bool maximised = false;

    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

} // namespace velmora
