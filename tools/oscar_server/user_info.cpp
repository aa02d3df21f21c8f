// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/user_info.h"

#include "oscar/wire/snac_ids.h"

namespace velmora {
namespace {

constexpr std::uint16_t kTlvUserClass = 0x0001;
constexpr std::uint16_t kTlvSignOnTime = 0x0003;
constexpr std::uint16_t kTlvStatus = 0x0006;
/// An ICQ user with no other flags.
constexpr std::uint16_t kUserClassIcq = 0x0050;
// Status value 0 is what every information block reports: online.
constexpr std::uint32_t kStatusOnline = 0x00000000;

} // namespace

void writeUserInfo(PayloadWriter& out, std::string_view uin, std::uint32_t signOnTime) {
    out.putScreenName(uin);
    out.putU16(0); // warning level
    // The count must equal the number of TLVs written below.
    out.putU16(3); // TLVs below
    out.putTlvU16(kTlvUserClass, kUserClassIcq);
    out.putTlvU32(kTlvStatus, kStatusOnline);
    out.putTlvU32(kTlvSignOnTime, signOnTime);
}

// An arrival reuses the full information block, so it carries the same three TLVs as
// writeUserInfo, under request id 0.
std::vector<std::uint8_t> encodeArrival(std::string_view uin, std::uint32_t signOnTime) {
    PayloadWriter out(kSnac_03_0B_ContactArrived, 0);
    writeUserInfo(out, uin, signOnTime);
    return out.take();
}

std::vector<std::uint8_t> encodeDeparture(std::string_view uin) {
    PayloadWriter out(kSnac_03_0C_ContactDeparted, 0);
    out.putScreenName(uin);
    out.putU16(0); // warning level
    // A departure carries only the user class TLV, hence a count of 1 and no status or sign-on
    // time.
    out.putU16(1); // TLVs below
    out.putTlvU16(kTlvUserClass, kUserClassIcq);
    return out.take();
}

} // namespace velmora
