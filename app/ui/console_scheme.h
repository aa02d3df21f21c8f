// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace velmora::scheme {

/// Background of the message log, the member panel and the input box in both schemes.
inline const QColor kBackground{117, 117, 117};
inline const QColor kOfflineLogText{128, 0, 0};
inline const QColor kOfflineMemberText{192, 192, 192};
inline const QColor kOnlineLogText{166, 202, 240};
inline const QColor kOnlineMemberText{0, 255, 0};

} // namespace velmora::scheme
