// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>

#include <filesystem>
#include <set>

class QAction;
class QLabel;
class QListWidget;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;

namespace velmora {

class AboutBox;
class ChatListDialog;
class ContactFieldsDialog;
class ContactPickerDialog;
class CoreHost;
class MessageInput;
class OwnAccountDialog;
class PrivateMessageWindow;
class SettingsDialog;
class TextViewer;
class WindowBridge;
enum class MessageIcon;
struct PickerDelivery;

/// The operator's console: the message log, the member panel, the input box, the three
/// buttons, the menus and the tray icon. It shows what the core tells it through the bridge
/// and hands every action that may wait (sending, connecting, files) to the core's thread.
class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    MainWindow(CoreHost& core, WindowBridge& bridge);
    ~MainWindow() override;

    /// Puts the stored geometry in force and minimises when the settings ask for it; the
    /// window is shown here.
    void showAtStartUp();
    /// Closes the window, shuts the program down, and quits at once even when a file could not
    /// be written (a stop signal has no one to read the boxes).
    void closeForStopSignal();

    /// Whether the desktop offers a tray; without one the window never hides.
    [[nodiscard]] bool hasTray() const;
    /// The history.txt installed with the program, shown when the data folder has none.
    void setInstalledProgramHistory(std::filesystem::path path) {
        m_installedProgramHistory = std::move(path);
    }

  signals:
    /// The shut-down is done and every box it opened was read: the program may end.
    void finished();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void buildMenus();
    void buildConsole();
    void buildDialogs();
    void deliverPickedRow(const PickerDelivery& delivery);
    void openPrivateMessage();
    QAction* addItem(QMenu* menu, const QString& text, const char* name);

    void send();
    void toggleSendOnEnter();
    void showSendOnEnter(bool on);
    void clearChat();
    void showChatHistory();
    void showProgramHistory();

    void appendLine(const QString& line);
    void showMembers(const QStringList& nicks);
    void setScheme(bool online);
    void setTrayOnline(bool online);
    void showMessage(const QString& text, const QString& caption, MessageIcon icon);
    void refuseConnect(const QString& text, const QString& caption);
    void restoreFromTray();
    void finishWhenBoxesAreRead();

    CoreHost& m_core;
    QPlainTextEdit* m_log = nullptr;
    QListWidget* m_members = nullptr;
    MessageInput* m_input = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_modeButton = nullptr;
    QPushButton* m_connectButton = nullptr;
    QAction* m_botItem = nullptr;
    QAction* m_sendOnEnterItem = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QLabel* m_onlineLabel = nullptr; ///< the online state, where no tray shows it
    OwnAccountDialog* m_ownAccount = nullptr;
    ChatListDialog* m_chatList = nullptr;
    ContactFieldsDialog* m_addContact = nullptr;
    ContactFieldsDialog* m_authorize = nullptr;
    ContactFieldsDialog* m_ban = nullptr;
    ContactFieldsDialog* m_deleteContact = nullptr;
    ContactFieldsDialog* m_unban = nullptr;
    ContactPickerDialog* m_picker = nullptr;
    PrivateMessageWindow* m_privateMessage = nullptr;
    SettingsDialog* m_settings = nullptr;
    TextViewer* m_viewer = nullptr;
    std::filesystem::path m_installedProgramHistory;
    AboutBox* m_about = nullptr;
    int m_logLines = 0;
    bool m_shutDown = false;
    bool m_quitWithoutBoxes = false; ///< a stop signal: nobody is there to read the boxes
    bool m_waitingForBoxes = false;  ///< shut down; the program ends when the last box is closed
    std::set<QMessageBox*> m_openBoxes;
};

} // namespace velmora
