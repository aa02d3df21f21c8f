// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/console.h"
#include "app/qt_platform/ordered_hand_over.h"
#include "common/thread_affinity.h"
#include "oscar/session_ports.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace velmora {

/// The window side of the core's ports. Every call, from whichever thread, is copied, turned
/// into screen text and queued to the window thread, so the windows see the calls in the order
/// they were made and the caller never waits for a widget or a person. The windows connect to
/// the signals.
class WindowBridge : public QObject, public ConsoleView, public SessionWindowPort {
    Q_OBJECT

  public:
    explicit WindowBridge(QObject* parent = nullptr);

    // ConsoleView
    void appendLine(const std::string& text) override;
    void showMembers(const std::vector<std::string>& nicks) override;
    void setScheme(bool online) override;
    void setTrayOnline(bool online) override;
    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;

    // SessionWindowPort
    void setButtonCaption(const std::string& caption) override;
    void setWindowTitle(const std::string& title) override;
    void refuseConnect(const std::string& text, const std::string& caption) override;

  signals:
    void lineAppended(const QString& text);
    void membersShown(const QStringList& nicks);
    void schemeChanged(bool online);
    void trayOnlineChanged(bool online);
    void messageRequested(const QString& text, const QString& caption, velmora::MessageIcon icon);
    void buttonCaptionChanged(const QString& caption);
    void windowTitleChanged(const QString& title);
    void connectRefused(const QString& text, const QString& caption);

  private:
    /// Runs `emitter` on the window thread, after everything queued before it.
    void queue(std::function<void()> emitter) {
        m_handOver.handOver([this, emitter = std::move(emitter)] {
            m_windowThread.assertOnThread("a WindowBridge signal");
            emitter();
        });
    }

    OrderedHandOver m_handOver; ///< on the window thread, where the bridge is made
    const ThreadAffinity m_windowThread{"WindowBridge"};
};

/// Screen text of a Windows-1251 console text: CR LF and lone CRs become line breaks, so no
/// stray CR glyph shows.
[[nodiscard]] QString screenText(const std::string& cp1251);

} // namespace velmora
