/*
 * Both entry points wrap the window's exec() in a callback for Platform::RunModal, and the
 * callback leaves the outcome in a local it holds by reference. When RunModal returns false that
 * local is not used, and each function gives its own cancelled value instead.
 */
#include "platform/gui/ModalLoop.h"

#include "platform/Platform.h"
#include "platform/gui/TextFit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace mv {

namespace {

std::string Named(const QDialog& dialog)
{
    const QString title = dialog.windowTitle();
    std::string what = "the modal window";
    if (!title.isEmpty()) what += " \"" + title.toStdString() + "\"";
    return what;
}

} // namespace

int ExecModal(Platform& platform, QDialog& dialog)
{
    int result = QDialog::Rejected;
    if (!platform.RunModal(Named(dialog), [&] { result = dialog.exec(); })) {
        // Going through the virtual reject() lets the dialog's own override and whatever is
        // connected to rejected() run, although exec() never did.
        dialog.reject();
        return QDialog::Rejected;
    }
    return result;
}

QMessageBox::StandardButton AskModal(Platform& platform, QMessageBox::Icon icon, QWidget* parent,
                                     const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    KeepTitleWhole(box);
    auto* buttonBox = box.findChild<QDialogButtonBox*>();
    // The mask visits one flag at a time in ascending order, so Yes | No adds Yes (0x4000) before
    // No (0x10000).
    for (unsigned mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
        const unsigned standard = buttons & mask;
        if (!standard) continue;
        QPushButton* button = box.addButton(static_cast<QMessageBox::StandardButton>(standard));
        if (box.defaultButton()) continue;
        // Yes has YesRole, not AcceptRole, so a Yes | No box without a named default gets none
        // here.
        const bool chosen = defaultButton == QMessageBox::NoButton
                                ? buttonBox && buttonBox->buttonRole(button) == QDialogButtonBox::AcceptRole
                                : standard == static_cast<unsigned>(defaultButton);
        if (chosen) box.setDefaultButton(button);
    }
    int result = 0;
    if (!platform.RunModal(Named(box), [&] { result = box.exec(); })) return QMessageBox::NoButton;
    if (result == -1) return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

} // namespace mv
