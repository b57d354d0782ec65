#pragma once
// The "Terminal Preferences" dialog: display width, the two Enter keys,
// smart Enter, caps-only typing, the cursor style, language, the host's
// character set and the keyboard layout. Built from the current settings at
// every opening; OK stores the choices the user changed (the others keep the
// settings the host may have changed while the dialog was up), Cancel, Esc
// and the close box store nothing.

#include "settings/TermSetupValues.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace mv {

class App;

class TermSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TermSetupForm(App& app, QWidget* parent = nullptr);

    // The width options can be chosen (not while forms are drawn in the
    // terminal window).
    void SetWidthEnabled(bool enabled);

    // The dialog's outcome once it has closed.
    const TermSetupResult& Result() const { return result_; }

    void OK_Click();
    void Cancel_Click();

    // The controls as they stand.
    TermSetupChoices Choices() const;

    QGroupBox* DisplaySizeFrame = nullptr;
    // 0, 1 keyboard Enter; 2, 3, 4 numeric-pad Enter; 5, 6, 7 widths 200, 132, 80.
    std::array<QRadioButton*, 8> KeyDefnOption{};
    std::array<QGroupBox*, 3> KeyDefnFrame{};
    QLabel* KeyLabel = nullptr;
    QGroupBox* SmartReturnFrame = nullptr;
    QCheckBox* SmartReturnBox = nullptr;
    std::array<QCheckBox*, 2> TermModeButton{};  // Caps Only Mode, Block Cursor
    QComboBox* LanguageBox = nullptr;
    QComboBox* HostCodeSet = nullptr;
    QComboBox* KeybrdStyleBox = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void Form_Load();

    App& app_;
    TermSetupResult result_;
    TermSetupChoices opened_;  // the controls as the dialog opened
};

// The "Preferences..." command: shows the dialog and applies a confirmed one.
// configure, when given, sets the dialog up before it is shown.
void TermSetup_Click(App& app, QWidget* parent, const std::function<void(TermSetupForm&)>& configure = {});

} // namespace mv
