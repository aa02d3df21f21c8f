// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chat/command_table.h"

#include <memory>
#include <mutex>

namespace velmora {

/// The command table in force. The dispatcher thread reads it for every incoming line
/// while the window thread may replace it as a whole (the settings dialog's OK). A reader
/// holds a snapshot: a replacement never changes or frees a table that is still being read.
class LiveCommandTable {
  public:
    explicit LiveCommandTable(CommandTable initial);

    /// The table in force now; it stays valid and unchanged for as long as it is held.
    [[nodiscard]] std::shared_ptr<const CommandTable> snapshot() const;
    /// Puts `table` in force; readers holding the old one finish with it.
    void replace(CommandTable table);

  private:
    mutable std::mutex m_mutex; ///< guards m_table, held only to copy or swap the pointer
    std::shared_ptr<const CommandTable> m_table;
};

} // namespace velmora
