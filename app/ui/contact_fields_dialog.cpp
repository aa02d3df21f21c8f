// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/contact_fields_dialog.h"

#include "app/qt_platform/text_codec.h"
#include "app/ui/contact_picker_dialog.h"
#include "app/ui/core_host.h"
#include "app/ui/message_boxes.h"
#include "app/ui/push_button.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

// The window is made once per dialog kind and only hidden between uses, so the two line edits keep
// their texts across openings. The setup is moved in and kept const for the window's lifetime.
ContactFieldsDialog::ContactFieldsDialog(CoreHost& core, ContactPickerDialog& picker,
                                         ContactDialogSetup setup, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_core(core),
      m_setup(std::move(setup)), m_uin(new QLineEdit(this)), m_nick(new QLineEdit(this)) {
    setObjectName(m_setup.objectName);
    setWindowTitle(m_setup.caption);
    m_uin->setObjectName("uinField");
    m_nick->setObjectName("nickField");
    m_actionButton = pushButton(m_setup.actionText, "actionButton", this);
    QPushButton* cancel = pushButton(QStringLiteral("Отмена"), "cancelButton", this);
    connect(m_actionButton, &QPushButton::clicked, this, &ContactFieldsDialog::act);
    connect(cancel, &QPushButton::clicked, this, &ContactFieldsDialog::reject);
    // Enter acts only through these returnPressed connections, because keyPressEvent swallows
    // Enter in every case; without enterAndEscape, Enter therefore does nothing.
    if (m_setup.enterAndEscape) {
        connect(m_uin, &QLineEdit::returnPressed, this, &ContactFieldsDialog::act);
        connect(m_nick, &QLineEdit::returnPressed, this, &ContactFieldsDialog::act);
    }

    auto* uinRow = new QHBoxLayout;
    uinRow->addWidget(m_uin);
    if (const auto mode = m_setup.pickerMode) {
        QPushButton* pick = pushButton(QStringLiteral("..."), "pickButton", this);
        pick->setFixedWidth(28);
        // The picker is captured by reference, so it must outlive this window. The mode is copied
        // out of the optional, so every press opens the picker in that same mode.
        connect(pick, &QPushButton::clicked, this, [&picker, mode = *mode] { picker.openIn(mode); });
        uinRow->addWidget(pick);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("UIN:"), uinRow);
    form->addRow(QStringLiteral("Ник:"), m_nick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_actionButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The height follows the layout's hint and the width is at least 260; the fixed size keeps the
    // window from being resized.
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

void ContactFieldsDialog::openFromMenu() {
    // The texts are copied on the window thread before posting. The core keeps them as the texts a
    // later reject brings back, even if the fields are edited or filled from the picker in
    // between.
    m_core.post([current = fields()](Application& app) { app.dialogs().remembered().remember(current); });
    show();
    raise();
    activateWindow();
}

void ContactFieldsDialog::takePicked(const ContactFields& row, bool show) {
    setFields(row);
    if (!show) return;
    this->show();
    raise();
    activateWindow();
}

// The window hides at once. The remembered texts arrive later through ask on the window thread,
// and are dropped if this dialog no longer exists.
void ContactFieldsDialog::reject() {
    hide();
    m_core.ask([](Application& app) { return app.dialogs().remembered().restore(); }, this,
               [this](const ContactFields& remembered) { setFields(remembered); });
}

void ContactFieldsDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // The key is accepted even when enterAndEscape is off, so QDialog's own Escape handling
        // never closes the window behind the core's back.
        if (m_setup.enterAndEscape) reject();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept(); // a field's Enter has acted already, where Enter acts at all
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void ContactFieldsDialog::act() {
    // One action at a time: the window shows each outcome before the next one starts.
    if (m_acting) return;
    // The guard and the disabled button stay set until showOutcome runs with the core's answer.
    // The action and the typed texts go to the core by value.
    m_acting = true;
    m_actionButton->setEnabled(false);
    m_core.ask([action = m_setup.action, typed = fields()](Application& app) { return action(app, typed); },
               this, [this](const DialogOutcome& outcome) { showOutcome(outcome); });
}

void ContactFieldsDialog::showOutcome(const DialogOutcome& outcome) {
    // This clears what act set, so another action can start. When the outcome asks for both, the
    // message is shown and then the window hides.
    m_acting = false;
    m_actionButton->setEnabled(true);
    if (outcome.message) showDialogMessage(this, *outcome.message);
    if (outcome.close) hide();
}

ContactFields ContactFieldsDialog::fields() const {
    // The fields are converted to CP1251 bytes here and back in setFields, so the core always sees
    // the same encoding it stores.
    return {toCp1251(m_uin->text()), toCp1251(m_nick->text())};
}

void ContactFieldsDialog::setFields(const ContactFields& fields) {
    m_uin->setText(fromCp1251(fields.uin));
    m_nick->setText(fromCp1251(fields.nick));
}

} // namespace velmora
