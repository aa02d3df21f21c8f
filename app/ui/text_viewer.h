// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace velmora {

/// A read-only text with "Закрыть"; the caption is the caller's. Enter or Escape close it.
class TextViewer : public QDialog {
    Q_OBJECT

  public:
    explicit TextViewer(QWidget* parent = nullptr);

    /// Replaces the text, sets the caption and shows the window without blocking its parent.
    void showText(const QString& caption, const QString& text);
    [[nodiscard]] QString text() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPlainTextEdit* m_text;
};

} // namespace velmora
