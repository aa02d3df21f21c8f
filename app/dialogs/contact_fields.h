// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace velmora {

/// The two texts of the contact dialogs' fields "UIN:" and "Ник:", and of one contact
/// picker row. Windows-1251 bytes, as typed: nothing is trimmed or checked here.
struct ContactFields {
    std::string uin;
    std::string nick;

    bool operator==(const ContactFields&) const = default;
};

} // namespace velmora
