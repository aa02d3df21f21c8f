// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/text_viewer.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

// No close box in the title bar: the window is left by "Закрыть", Enter or Escape, and each of
// these only hides it, so showText can reuse the same window.
TextViewer::TextViewer(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_text(new QPlainTextEdit(this)) {
    setObjectName("textViewer");
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName("closeButton");
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    resize(520, 400);
}

// Calling again while the window is shown replaces the text and caption in place.
void TextViewer::showText(const QString& caption, const QString& text) {
    m_text->clear();
    m_text->setPlainText(text);
    setWindowTitle(caption);
    show();
    raise();
    activateWindow();
}

QString TextViewer::text() const { return m_text->toPlainText(); }

// Return, Enter and Escape hide the window and are accepted here, so QDialog's own handling never
// sees them; every other key goes on to QDialog.
void TextViewer::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        hide();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace velmora
