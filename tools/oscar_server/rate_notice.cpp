// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/rate_notice.h"

#include "oscar/wire/snac_ids.h"
#include "tools/link/payload_writer.h"
#include "tools/link/rate_class_wire.h"

namespace velmora {
namespace {
/// The prefixed block: one TLV of four bytes, eight bytes in all.
constexpr std::uint16_t kPrefixBlockLength = 8;
constexpr std::uint16_t kPrefixTlvType = 0x0001;
} // namespace

std::vector<std::uint8_t> encodeRateNotice(const RateNotice& notice) {
    const bool prefixed = notice.form == RateNoticeForm::Prefixed;
    PayloadWriter out(kSnac_01_0A_RateChange, 0, prefixed ? kSnacFlagPrefixedBlock : 0);
    if (prefixed) {
        out.putU16(kPrefixBlockLength);
        out.putTlvU32(kPrefixTlvType, 0);
    }
    out.putU16(notice.code);
    writeRateClassRecord(out, notice.record);
    return out.take();
}

} // namespace velmora
