#pragma once
// The print dialog: range, copies, font size and header, the printer set-up,
// and the status panel that shows the page being printed with its Cancel.

#include <QDialog>

#include <functional>
#include <string>
#include <tuple>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace mv {

class App;

// The print settings the dialog's boxes hold: copies and font size as the
// boxes show them, the header box.
struct PrintChoices {
    std::string Copies, FontSize;
    bool Header = false;

    // The boxes as they show the terminal's print settings.
    static PrintChoices Of(App& app);

    template <class Self>
    static auto Fields(Self& v)
    {
        return std::tie(v.Copies, v.FontSize, v.Header);
    }
};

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

    // OK prints with the settings the user changed in the boxes; the others
    // as they stand at OK (the host may have set them while the dialog was up).
    void PrintOK_Click();
    PrintChoices Boxes() const;

private:
    void FitToFont(int tx);

    App& app_;
    PrintChoices opened_;  // the boxes as the dialog opened
    static PrintScreen* showing_;
};

} // namespace mv
