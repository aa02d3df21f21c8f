// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/misbehaviour.h"

#include <array>
#include <utility>

namespace velmora {
namespace {

// Shared by parseMisbehaviour and misbehaviourName. The array size must equal the number of pairs,
// so a new mode needs both a pair here and a larger count. "none" is accepted even though the
// --misbehave help does not list it.
constexpr std::array<std::pair<Misbehaviour, std::string_view>, 10> kNames{{
    {Misbehaviour::None, "none"},
    {Misbehaviour::BadStartByte, "bad-start-byte"},
    {Misbehaviour::TruncatedFrame, "truncated-frame"},
    {Misbehaviour::BytePauses, "byte-pauses"},
    {Misbehaviour::HugeLength, "huge-length"},
    {Misbehaviour::Flood, "flood"},
    {Misbehaviour::NoKeepAliveAnswer, "no-keepalive"},
    {Misbehaviour::Silent, "silent"},
    {Misbehaviour::MessageFlood, "message-flood"},
    {Misbehaviour::Reset, "reset"},
}};

} // namespace

std::optional<Misbehaviour> parseMisbehaviour(std::string_view name) {
    // An exact, case-sensitive match against the table; for example "Flood" gives nothing.
    for (const auto& [mode, modeName] : kNames)
        if (modeName == name) return mode;
    return std::nullopt;
}

std::optional<MisbehaviourStage> parseMisbehaviourStage(std::string_view name) {
    if (name == "login") return MisbehaviourStage::Login;
    if (name == "bos") return MisbehaviourStage::Bos;
    return std::nullopt;
}

std::string_view misbehaviourName(Misbehaviour mode) {
    for (const auto& [known, modeName] : kNames)
        if (known == mode) return modeName;
    // Reached only for a value that has no pair in the table.
    return "none";
}

} // namespace velmora
