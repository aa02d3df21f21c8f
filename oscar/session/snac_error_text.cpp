// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session/snac_error_text.h"

#include <array>

namespace velmora {

namespace {

// Indexed by code - 1.
constexpr std::array<std::string_view, 24> kSnacErrorTexts{
    "Global error: Invalid SNAC header.",
    "Server rate limit exceeded",
    "Client rate limit exceeded",
    "Recipient is not logged in",
    "Requested service unavailable",
    "Requested service not defined",
    "You sent obsolete SNAC",
    "Not supported by server",
    "Not supported by client",
    "Refused by client",
    "Reply too big",
    "Responses lost",
    "Request denied",
    "Incorrect SNAC format",
    "Insufficient rights",
    "In local permit/deny (recipient blocked)",
    "Sender too evil",
    "Receiver too evil",
    "User temporarily unavailable",
    "No match",
    "List overflow",
    "Request ambiguous",
    "Server queue full",
    "Not while on AOL",
};

} // namespace

// Looks up the console text of a SNAC error code in the table above.
std::string_view snacErrorText(std::uint16_t code) {
    // Code 0 and codes above 24 have no entry and yield an empty view; the subtraction below
    // therefore never sees 0.
    if (code == 0 || code > kSnacErrorTexts.size()) return {};
    // Codes start at 1 and the table at index 0: code 1 gives "Global error: Invalid SNAC
    // header.", code 24 gives the last entry, index 23.
    return kSnacErrorTexts[code - 1];
}

} // namespace velmora
