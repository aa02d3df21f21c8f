// SPDX-License-Identifier: GPL-3.0-or-later
// ByteReader and TLV runs over arbitrary bytes: every value lies inside the input, and a
// run that walks to its end without a malformed element consumed exactly its bytes.
#include "oscar/wire/byte_reader.h"
#include "oscar/wire/tlv.h"

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::span<const std::uint8_t> input(data, size);
    TlvRun run{ByteReader(input)};
    std::size_t consumed = 0;
    while (auto tlv = run.next()) {
        fuzz::require(tlv->value.data() >= data && tlv->value.data() + tlv->value.size() <= data + size,
                      "TLV value inside the input");
        consumed += 4 + tlv->value.size();
    }
    if (!run.malformed()) fuzz::require(consumed == size, "a clean walk uses every byte");

    ByteReader counted(input);
    if (auto count = counted.readU16()) static_cast<void>(TlvRun::takeByCount(counted, *count));
    fuzz::require(counted.remaining() <= size, "reader stays inside the input");
    return 0;
}
