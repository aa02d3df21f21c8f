// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contacts/contact_list.h"
#include "oscar/session_ports.h"

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::test {

/// One call of `sendInstantMessage`.
struct SentMessage {
    // The five arguments exactly as sendInstantMessage received them.
    std::string sender;
    std::string recipient;
    std::string text;
    bool direct;
    bool relayed;

    // The defaulted comparison checks all five fields, so tests can compare whole vectors of sent
    // messages.
    bool operator==(const SentMessage&) const = default;
};

// The hook gtest uses to print a SentMessage when an assertion fails.
inline void PrintTo(const SentMessage& m, std::ostream* os) {
    *os << "{" << m.sender << " -> " << m.recipient << ", \"" << m.text << "\", direct " << m.direct
        << ", relayed " << m.relayed << "}";
}

/// Records what is asked of the session. Like the real server-list step, it can list a new
/// UIN under "USER" and a number.
class RecordingSession : public SessionActions {
  public:
    explicit RecordingSession(ContactList& contacts) : m_contacts(contacts) {}

    void sendInstantMessage(const std::string& senderUin, const std::string& recipientUin,
                            const std::string& text, bool direct, bool relayed) override {
        std::lock_guard lock(m_mutex);
        m_sent.push_back({senderUin, recipientUin, text, direct, relayed});
    }
    void sendAuthorizationGrant(const std::string& uin) override {
        std::lock_guard lock(m_mutex);
        m_grants.push_back(uin);
    }
    // Every call is recorded. A contact is added only when listing is switched on and the UIN is
    // not yet listed, and only then does the counter rise: two new UINs become USER1 and USER2,
    // and a repeated UIN leaves the counter unchanged.
    void addContactToServerList(const std::string& uin) override {
        std::lock_guard lock(m_mutex);
        m_serverListAdds.push_back(uin);
        if (m_addNewContactsToServer && !m_contacts.containsUin(uin))
            static_cast<void>(m_contacts.add(uin, "USER" + std::to_string(++m_lastItemId)));
    }

    void listNewContactsOnServer(bool on) { m_addNewContactsToServer = on; }
    std::vector<SentMessage> sent() const {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }
    std::vector<std::string> grants() const {
        std::lock_guard lock(m_mutex);
        return m_grants;
    }
    std::vector<std::string> serverListAdds() const {
        std::lock_guard lock(m_mutex);
        return m_serverListAdds;
    }
    // Only sent messages are cleared; grants and server-list adds are kept.
    void clear() {
        std::lock_guard lock(m_mutex);
        m_sent.clear();
    }

  private:
    // A held reference, so the contact list must outlive this session.
    ContactList& m_contacts;
    mutable std::mutex m_mutex;
    std::vector<SentMessage> m_sent;
    std::vector<std::string> m_grants;
    std::vector<std::string> m_serverListAdds;
    bool m_addNewContactsToServer = false;
    int m_lastItemId = 0;
};

} // namespace velmora::test
