// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/settings_apply.h"

#include <QDialog>

#include <utility>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace velmora {

class CommandGridView;
class CoreHost;

/// "Настройки": every option of the program and the command grid, on five pages. It holds no
/// settings of its own: each opening fills the controls afresh, "OK" hands them to the core
/// (`Application::applySettings`), "Отмена" only hides the dialog. Shown without blocking the
/// main window; no close box.
class SettingsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit SettingsDialog(CoreHost& core, QWidget* parent = nullptr);

    /// Fills the controls from the settings in force (unless the dialog is open already) and
    /// shows it.
    void openForEditing();

  public slots:
    /// "Отмена": nothing is applied.
    void reject() override;

  signals:
    /// OK's steps have run, all of them or up to a field that stopped them.
    void settingsApplied();

  private:
    struct SwitchBox {
        QCheckBox* box;
        bool Settings::*setting;
    };

    QWidget* buildGeneralPage();
    QWidget* buildAdministrationPage();
    QWidget* buildBotPage();
    QWidget* buildMorePage();
    QCheckBox* switchBox(const QString& caption, bool Settings::*setting, const char* name, QWidget* parent);

    void fill();
    void updateEnabling();
    [[nodiscard]] SettingsForm form() const;
    void apply();
    void showStop(const SettingsApplied::Stop& stop);

    CoreHost& m_core;
    std::vector<SwitchBox> m_switches;
    QTabWidget* m_pages = nullptr;
    QTabWidget* m_morePages = nullptr;
    QRadioButton* m_slow = nullptr;
    QRadioButton* m_medium = nullptr;
    QRadioButton* m_fast = nullptr;
    QLineEdit* m_adminPassword = nullptr;
    QLineEdit* m_moderatorPassword = nullptr;
    QLineEdit* m_attempts = nullptr;
    QPlainTextEdit* m_botInfo = nullptr;
    QPlainTextEdit* m_botHello = nullptr;
    QLineEdit* m_pingPeriod = nullptr;
    QLineEdit* m_pingTimeout = nullptr;
    QLineEdit* m_reconnectPeriod = nullptr;
    QLineEdit* m_folder = nullptr;
    CommandGridView* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace velmora
