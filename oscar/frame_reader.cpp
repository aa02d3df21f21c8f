// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/frame_reader.h"

#include "common/connection.h"
#include "common/console_port.h"
#include "common/cp1251.h"
#include "common/settings.h"
#include "common/system_line.h"
#include "oscar/received_frame_queue.h"
#include "oscar/session_state.h"
#include "oscar/wire/flap.h"

#include <algorithm>
#include <span>
#include <utility>

namespace velmora {
namespace {

/// The dispatcher acts on the sign-on, SNAC and sign-off channels and ignores every other one.
/// Frames on the others (keep-alive frames above all) are dropped here instead of queued, so
/// that a flood of them cannot fill the queue and push out the frames that matter.
bool isDispatched(std::uint8_t channel) {
    switch (static_cast<FlapChannel>(channel)) {
    case FlapChannel::SignOn:
    case FlapChannel::SnacData:
    case FlapChannel::SignOff:
        return true;
    default:
        return false;
    }
}

} // namespace

FrameReader::FrameReader(ReceivedFrameQueue& queue, ConsolePort& console, const SettingsStore& settings,
                         const SessionState& state, ForcedReconnect forcedReconnect)
    : m_queue(queue), m_console(console), m_settings(settings), m_state(state),
      m_forcedReconnect(std::move(forcedReconnect)) {}

void FrameReader::onReadable(Connection& connection) {
    m_console.setConsoleScheme(m_state.bosStage());
    readAndCut(connection);
}

void FrameReader::resume(Connection& connection) {
    if (m_held) readAndCut(connection);
}

void FrameReader::readAndCut(Connection& connection) {
    if (!queueHeld()) return;
    // A resynchronisation throws away input that is here now, read in pieces of the buffer's
    // size; what arrives at a later event is looked at afresh.
    std::size_t discardLeft = 0;
    // Frames assembled before a stop come first.
    if (cutFrames(discardLeft) != Cut::NeedMore) return;
    // Ends when the connection has nothing more: it reads only what has already arrived.
    for (;;) {
        const std::size_t count = std::min(connection.read(m_readBuffer), m_readBuffer.size());
        if (count == 0) return;
        std::span<const std::uint8_t> arrived(m_readBuffer.data(), count);
        const std::size_t skipped = std::min(discardLeft, arrived.size());
        discardLeft -= skipped;
        m_assembler.append(arrived.subspan(skipped));
        if (cutFrames(discardLeft) != Cut::NeedMore) return;
    }
}

bool FrameReader::queueHeld() {
    if (!m_held) return true;
    if (m_queue.push(std::move(*m_held)) != FramePushResult::Queued) return false;
    m_held.reset();
    return true;
}

FrameReader::Cut FrameReader::cutFrames(std::size_t& discardLeft) {
    ReceivedFrame frame;
    for (;;) {
        switch (m_assembler.next(frame)) {
        case AssemblyStatus::NeedMore:
            return Cut::NeedMore;
        case AssemblyStatus::Frame:
            if (!isDispatched(frame.channel)) break;
            if (m_queue.push(std::move(frame)) != FramePushResult::Queued) {
                m_held = std::move(frame);
                return Cut::QueueFull;
            }
            break;
        case AssemblyStatus::BadStartByte:
            writeSystemLine("Ошибка: стартовый байт на равен 0x2a");
            writeSystemLine("Возможна потеря нескольких входящих сообщений.");
            discardLeft = kResyncDiscardBytes - m_assembler.discard(kResyncDiscardBytes);
            if (m_state.bosStage()) break;
            // The login exchange cannot be resumed part-way: start it again.
            writeSystemLine("Производится вынужденное переподключение.");
            m_assembler.clear();
            if (m_forcedReconnect) m_forcedReconnect();
            return Cut::GaveUp;
        }
    }
}

void FrameReader::writeSystemLine(const char* utf8Text) {
    velmora::writeSystemLine(m_console, m_settings, cp1251::fromUtf8(utf8Text));
}

} // namespace velmora
