// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace velmora {

/// The program's icon in its online or offline colours, drawn at the sizes a tray and a title
/// bar ask for.
[[nodiscard]] QIcon statusIcon(bool online);

} // namespace velmora
