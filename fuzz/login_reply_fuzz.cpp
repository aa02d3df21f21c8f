// SPDX-License-Identifier: GPL-3.0-or-later
// evaluateLoginReply over any login reply. Bit 0 of the first input byte says whether the
// reply came on the BOS connection; the rest is the payload. The verdict must follow from the
// TLVs the walk reached: no BOS target after an error (TLV 8), a sign-off elsewhere or a
// foreign UIN, none on the BOS connection, and a target always fits its buffers.
#include "oscar/session/login.h"
#include "oscar/wire/tlv.h"

#include "fuzz_support.h"

#include <algorithm>
#include <string_view>

namespace {

using velmora::fuzz::require;

constexpr std::string_view kOwnUin = "123456";

/// What the TLVs the walk reaches say, up to the first malformed one.
struct Walked {
    bool error = false;                                 ///< TLV 8
    bool signedOnElsewhere = false;                     ///< TLV 9 starting with reason 1
    bool foreignUin = false;                            ///< TLV 1 that is not the own UIN
    std::vector<std::span<const std::uint8_t>> cookies; ///< every TLV 6 value
};

Walked walk(std::span<const std::uint8_t> payload) {
    Walked walked;
    velmora::TlvRun run{velmora::ByteReader(payload)};
    while (const auto tlv = run.next()) {
        const std::string_view value(reinterpret_cast<const char*>(tlv->value.data()), tlv->value.size());
        switch (tlv->type) {
        case 0x0001:
            walked.foreignUin = walked.foreignUin || value != kOwnUin;
            break;
        case 0x0006:
            walked.cookies.push_back(tlv->value);
            break;
        case 0x0008:
            walked.error = true;
            break;
        case 0x0009:
            walked.signedOnElsewhere =
                walked.signedOnElsewhere || value.starts_with(std::string_view("\0\1", 2));
            break;
        default:
            break;
        }
    }
    return walked;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    if (size == 0) return 0;
    const bool bosStage = (data[0] & 1) != 0;
    const std::span<const std::uint8_t> payload(data + 1, size - 1);
    const LoginReply reply = evaluateLoginReply(payload, bosStage, kOwnUin);
    const Walked walked = walk(payload);

    for (const LoginLine& line : reply.lines)
        require(!line.text.empty(), "no empty console line");
    require(!reply.resetButton || reply.verdict == LoginVerdict::LoginError,
            "only an error code resets the button");
    if (bosStage) {
        require(reply.verdict == LoginVerdict::NoCookie || reply.verdict == LoginVerdict::SignedOnElsewhere,
                "on the BOS connection only TLV 9 counts");
    }
    switch (reply.verdict) {
    case LoginVerdict::SignedOnElsewhere:
        require(walked.signedOnElsewhere, "sign-off elsewhere needs TLV 9 reason 1");
        break;
    case LoginVerdict::LoginError:
        require(walked.error, "an error verdict needs TLV 8");
        break;
    case LoginVerdict::ForeignUin:
        require(walked.foreignUin, "a foreign UIN verdict needs a foreign TLV 1");
        break;
    case LoginVerdict::ConnectBos:
        require(!walked.error, "never a BOS target when TLV 8 is present");
        require(!walked.signedOnElsewhere && !walked.foreignUin,
                "never a BOS target after a stop or a foreign UIN");
        require(!reply.bosHost.empty() && reply.bosHost.size() < kBosAddressMaxLength,
                "host fits the address buffer");
        require(reply.bosHost.find_first_of(std::string_view(":\0", 2)) == std::string::npos,
                "host is cut at the port and at a NUL");
        require(reply.bosPort != 0, "a port is named");
        require(reply.cookie.size() <= kAuthCookieSize, "the cookie fits");
        require(
            std::any_of(walked.cookies.begin(), walked.cookies.end(),
                        [&](std::span<const std::uint8_t> c) { return std::ranges::equal(c, reply.cookie); }),
            "the cookie is a TLV 6 of the reply");
        break;
    case LoginVerdict::BadBosAddress:
        require(!walked.error && !walked.cookies.empty(), "a bad address comes with a cookie and no error");
        break;
    case LoginVerdict::NoCookie:
        break;
    }
    return 0;
}
