#pragma once
// The print dialog: range, copies, font size and header, the printer set-up,
// and the status panel that shows the page being printed with its Cancel.

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace mv {

class App;

class PrintScreen : public QDialog {
    Q_OBJECT
public:
    explicit PrintScreen(App& app, QWidget* parent = nullptr);
    ~PrintScreen() override;

    // The dialog open last (the one that shows the page being printed), or nullptr.
    static PrintScreen* Showing() { return showing_; }
    // The status panel's page.
    void ShowPage(int page);

    QRadioButton* PrintAll = nullptr;
    QRadioButton* PrintDisplay = nullptr;
    QRadioButton* PrintSelection = nullptr;
    QPushButton* PrintOK = nullptr;
    QPushButton* Setup = nullptr;
    QPushButton* PrintCancel = nullptr;
    QCheckBox* PrintHeader = nullptr;
    QComboBox* PFontSize = nullptr;
    QComboBox* NumberOfCopies = nullptr;
    QFrame* StatusPanel = nullptr;
    QLabel* StatusLabel = nullptr;      // "Printing page:"
    QLabel* StatusPageLabel = nullptr;
    QPushButton* StatusCancel = nullptr;

    void PrintOK_Click();

private:
    void FitToFont(int tx);

    App& app_;
    static PrintScreen* showing_;
};

} // namespace mv
