// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>

#include <functional>

namespace velmora {

/// The main window's input box. Enter sends when exactly one of "send on Enter" and a held
/// Ctrl is true; otherwise it makes a new line.
class MessageInput : public QPlainTextEdit {
    Q_OBJECT

  public:
    /// `sendOnEnter` is asked at every Enter, so the box follows the setting as it changes.
    MessageInput(std::function<bool()> sendOnEnter, QWidget* parent = nullptr);

  signals:
    void sendRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::function<bool()> m_sendOnEnter;
};

} // namespace velmora
