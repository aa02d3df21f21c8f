// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/live_command_table.h"

#include <utility>

namespace velmora {

LiveCommandTable::LiveCommandTable(CommandTable initial)
    : m_table(std::make_shared<const CommandTable>(std::move(initial))) {}

std::shared_ptr<const CommandTable> LiveCommandTable::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_table;
}

void LiveCommandTable::replace(CommandTable table) {
    auto fresh = std::make_shared<const CommandTable>(std::move(table));
    {
        std::lock_guard lock(m_mutex);
        m_table.swap(fresh);
    }
    // `fresh` now holds the old table; freeing it outside the lock keeps readers from
    // waiting on the destruction of 30 entries.
}

} // namespace velmora
