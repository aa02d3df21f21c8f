// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/private_message_window.h"

#include "app/qt_platform/text_codec.h"
#include "app/ui/contact_picker_dialog.h"
#include "app/ui/core_host.h"
#include "app/ui/push_button.h"
#include "app/ui/window_bridge.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

// Starting size in pixels; resize only sets it, and the user can still resize or maximise.
constexpr int kDesignedWidth = 385;
constexpr int kDesignedHeight = 354;

} // namespace

// Qt::Window with the min/max and close hints makes this a normal top-level window rather than a
// dialog frame.
PrivateMessageWindow::PrivateMessageWindow(CoreHost& core, ContactPickerDialog& picker, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_core(core), m_picker(picker), m_recipient(new QLineEdit(this)), m_log(new QPlainTextEdit(this)),
      m_input(new QPlainTextEdit(this)) {
    setObjectName("privateMessageWindow");
    setWindowTitle(QStringLiteral("Сообщения"));
    m_recipient->setObjectName("recipientField");
    // Shown only; the recipient changes through the picker and showChosenRecipient.
    m_recipient->setReadOnly(true);
    m_log->setObjectName("sentLog");
    m_log->setReadOnly(true);
    // The sent log keeps no undo history, which would otherwise grow with every appended line.
    m_log->setUndoRedoEnabled(false);
    m_input->setObjectName("messageInput");
    m_input->setFixedHeight(72);
    QPushButton* pick = pushButton(QStringLiteral("..."), "pickButton", this);
    pick->setFixedWidth(28);
    QPushButton* sendButton = pushButton(QStringLiteral("Отправить"), "sendButton", this);
    QPushButton* cancel = pushButton(QStringLiteral("Отмена"), "cancelButton", this);
    connect(pick, &QPushButton::clicked, this, [this] { m_picker.openIn(PickerMode::PrivateMessage); });
    connect(sendButton, &QPushButton::clicked, this, &PrivateMessageWindow::send);
    // Cancel hides rather than rejecting, so the typed text and the log stay for next time.
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);

    auto* recipientRow = new QHBoxLayout;
    recipientRow->addWidget(m_recipient);
    recipientRow->addWidget(pick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sendButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(recipientRow);
    layout->addWidget(m_log, 1);
    layout->addWidget(m_input);
    layout->addLayout(buttons);
    resize(kDesignedWidth, kDesignedHeight);
}

// The recipient text is read on the core's thread; only in the answer is the field set and the
// window raised, so it comes up already showing the new name.
void PrivateMessageWindow::showChosenRecipient() {
    m_core.ask([](Application& app) { return app.dialogs().privateMessage().recipientText(); }, this,
               [this](const std::string& recipient) {
                   m_recipient->setText(fromCp1251(recipient));
                   bringToFront();
               });
}

void PrivateMessageWindow::bringToFront() {
    show();
    raise();
    activateWindow();
}

void PrivateMessageWindow::send() {
    // Focus goes back to the input so typing can go on after clicking the button.
    m_input->setFocus();
    QString typed = m_input->toPlainText();
    // Line breaks go out as CR LF: "a\nb" becomes "a\r\nb" before the cp1251 conversion.
    typed.replace(QChar('\n'), QStringLiteral("\r\n"));
    m_core.ask(
        [text = toCp1251(typed)](Application& app) { return app.dialogs().privateMessage().send(text); },
        this,
        [this, typed](const PrivateMessageOutcome& outcome) {
            // On Nothing and ChooseRecipient the input is left as it is; ChooseRecipient opens the
            // picker so a contact can be chosen first.
            switch (outcome.action) {
            case PrivateMessageOutcome::Action::Nothing:
                return;
            case PrivateMessageOutcome::Action::ChooseRecipient:
                m_picker.openIn(PickerMode::PrivateMessage);
                return;
            case PrivateMessageOutcome::Action::Sent:
                // The input is cleared only if it still matches what was sent, converted the same
                // way to CR LF.
                for (const std::string& line : outcome.logLines)
                    m_log->appendPlainText(screenText(line));
                // What was typed after pressing "Отправить" has not been sent and stays.
                if (m_input->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n")) == typed)
                    m_input->clear();
                return;
            }
        });
}

} // namespace velmora
