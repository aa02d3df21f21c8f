// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/own_account_dialog.h"

#include "app/qt_platform/text_codec.h"
#include "app/ui/core_host.h"
#include "common/settings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace velmora {
namespace {

/// The UIN, password and nick fields take as many characters as a credential field holds.
constexpr int kFieldMaxLength = static_cast<int>(kCredentialMaxLength);

// Builds one named line edit filled from the stored cp1251 text and capped at kFieldMaxLength, so
// nothing longer than a credential field can be typed.
QLineEdit* field(QWidget* parent, const char* name, const std::string& cp1251) {
    auto* edit = new QLineEdit(fromCp1251(cp1251), parent);
    edit->setObjectName(name);
    edit->setMaxLength(kFieldMaxLength);
    return edit;
}

} // namespace

// Customize with only the title hint gives a title bar without a close button; the dialog is left
// through OK, Отмена or Escape, which calls reject.
OwnAccountDialog::OwnAccountDialog(CoreHost& core, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_core(core) {
    setObjectName("ownAccountDialog");
    setWindowTitle(QStringLiteral("Пользователь"));
    const OwnAccount& account = core.application().ownAccount();
    m_uin = field(this, "uinField", account.uin());
    m_password = field(this, "passwordField", account.password());
    m_password->setEchoMode(QLineEdit::Password);
    m_nick = field(this, "nickField", account.nick());

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName("okButton");
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName("cancelButton");
    // Only OK is the default button, so Enter in any field confirms; the other buttons must not
    // take Enter over.
    cancel->setAutoDefault(false);
    auto* pick = new QPushButton(QStringLiteral("..."), this);
    pick->setObjectName("pickButton");
    pick->setAutoDefault(false);
    pick->setFixedWidth(28);
    connect(pick, &QPushButton::clicked, this, &OwnAccountDialog::pickRequested);
    connect(m_ok, &QPushButton::clicked, this, &OwnAccountDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &OwnAccountDialog::reject);

    auto* uinRow = new QHBoxLayout;
    uinRow->addWidget(m_uin);
    uinRow->addWidget(pick);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("UIN:"), uinRow);
    form->addRow(QStringLiteral("Пароль:"), m_password);
    form->addRow(QStringLiteral("Ник:"), m_nick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Fixed at the layout's own size hint, widened to 280 pixels when the hint is narrower.
    setFixedSize(sizeHint().expandedTo(QSize(280, 0)));

    // The start-up texts are the first snapshot, so Отмена restores something even if reject comes
    // before openForEditing.
    m_rememberedUin = m_uin->text();
    m_rememberedPassword = m_password->text();
    m_rememberedNick = m_nick->text();
}

void OwnAccountDialog::openForEditing() {
    // A fresh snapshot at each opening, so Отмена undoes only this session's edits, picks from
    // takePicked included.
    m_rememberedUin = m_uin->text();
    m_rememberedPassword = m_password->text();
    m_rememberedNick = m_nick->text();
    show();
    raise();
    activateWindow();
}

void OwnAccountDialog::takePicked(const QString& uin, const QString& nick) {
    m_uin->setText(uin);
    m_nick->setText(nick);
}

// Restores the snapshot, then posts the cancellation to the core's thread without waiting for an
// answer.
void OwnAccountDialog::reject() {
    m_uin->setText(m_rememberedUin);
    m_password->setText(m_rememberedPassword);
    m_nick->setText(m_rememberedNick);
    m_core.post([](Application& app) { app.cancelOwnAccountDialog(); });
    hide();
}

void OwnAccountDialog::confirm() {
    // One confirmation at a time: the answer comes back once the core has written the file.
    m_ok->setEnabled(false);
    // The texts are converted to cp1251 here and captured by value, so the core's thread never
    // touches the widgets.
    m_core.ask([uin = toCp1251(m_uin->text()), password = toCp1251(m_password->text()),
                nick = toCp1251(m_nick->text())](
                   Application& app) { return app.confirmOwnAccount(uin, password, nick); },
               this,
               [this](OwnAccount::Confirmed result) {
                   // Re-enabled on every outcome, a timed-out lock included, so the user can try
                   // again.
                   m_ok->setEnabled(true);
                   // A busy AccList.ini leaves the dialog open with nothing written.
                   if (result == OwnAccount::Confirmed::LockTimedOut) return;
                   hide();
                   // A failed write still hides the dialog; only the signal tells that the account
                   // was not stored.
                   if (result == OwnAccount::Confirmed::WriteFailed) emit accountNotStored();
               });
}

} // namespace velmora
