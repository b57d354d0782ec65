#pragma once
// The windows' modal dialogs and boxes run their own event loop through the
// platform's counted operation (Platform::RunModal): while one is up the
// command gate sees work under way, and where events may not run the window
// does not open, is reported as a fault and returns as cancelled.

#include <QMessageBox>

class QDialog;
class QWidget;

namespace mv {

class Platform;

// dialog.exec(), counted; returns its result. Refused, the dialog is not
// shown: it is cancelled as Esc would cancel it (its reject()) and the
// result is QDialog::Rejected.
int ExecModal(Platform& platform, QDialog& dialog);

// A message box as QMessageBox's static functions (information, warning,
// question …) build it: the buttons in their standard order, the default
// the one given or else the first that accepts. Returns the button pressed
// (Cancel for a box closed without a button); refused, NoButton, which no
// caller takes for a yes.
QMessageBox::StandardButton AskModal(Platform& platform, QMessageBox::Icon icon, QWidget* parent,
                                     const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

} // namespace mv
