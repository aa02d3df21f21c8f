// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dialogs/contact_picker.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QTableWidget;

namespace velmora {

class CoreHost;

/// "Список контактов": a grid of UINs and nicks from which the other windows take a contact
/// by double click (or Space). Which contacts it lists and who waits for a row is the core's
/// picker; this window shows its listing and passes the chosen row on.
class ContactPickerDialog : public QDialog {
    Q_OBJECT

  public:
    explicit ContactPickerDialog(CoreHost& core, QWidget* parent = nullptr);

    /// Opens (or refills, when open) in `mode`; a delivering mode's window waits for a row.
    void openIn(PickerMode mode);

  signals:
    /// A chosen row for the window that waited first; the picker has closed.
    void rowDelivered(const velmora::PickerDelivery& delivery);

  public slots:
    /// "OK", Enter or Escape: closes, and the windows still waiting get nothing.
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showView(const PickerView& view);
    void choose(int row);
    void closeAfterChoice();

    CoreHost& m_core;
    QTableWidget* m_grid;
    QCheckBox* m_onlineOnly;
    QLabel* m_hintTop;
    QLabel* m_hintBottom;
};

} // namespace velmora
