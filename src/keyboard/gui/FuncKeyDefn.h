#pragma once
// The user-key definition dialog: attribute, two caption lines and command
// string of user keys f1 to f8. Control characters of a command string are
// shown as the character of their code + 224 ("Morvex Large" draws those
// codes as control-code glyphs).

#include <QDialog>
#include <array>
#include <string>
#include <tuple>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mv {

class App;
class FunctionKeys;

// User keys f1 to f8 as the dialog stores them: each key's two caption
// lines, attribute (-1 when no entry is selected) and command string.
struct UserKeyValues {
    std::array<std::string, 8> Label1, Label2, String;
    std::array<int, 8> Attr{};

    // The user keys as the terminal holds them.
    static UserKeyValues Of(const FunctionKeys& fk);

    template <class Self>
    static auto Fields(Self& v)
    {
        return std::tie(v.Label1, v.Label2, v.Attr, v.String);
    }
};

class FuncKeyDefn : public QDialog {
    Q_OBJECT
public:
    explicit FuncKeyDefn(App& app, QWidget* parent = nullptr);

    // Display form of a command string and back.
    static QString DisplayForm(const std::string& text);
    static std::string StoredForm(const QString& text);

    // The boxes, in the order of the key rows (tests drive them).
    std::array<QComboBox*, 8> KeyAttr{};
    std::array<QLineEdit*, 8> KeyLine1{};
    std::array<QLineEdit*, 8> KeyLine2{};
    std::array<QLineEdit*, 8> KeyValue{};
    std::array<QLabel*, 8> KeyLabel{};
    std::array<QPushButton*, 3> FuncCmd{};  // OK, Cancel, Reset Defaults
    QCheckBox* DspFuncBox = nullptr;
    // The edit box that last had the focus: 0 none, k+1 KeyLine1(k),
    // k+9 KeyLine2(k), k+17 KeyValue(k).
    int LastFocusBox = 0;

    void FuncCmd_Click(int Index);
    // The boxes as OK would store them.
    UserKeyValues Boxes() const;
    // True after Cancel; OK and the window's close box store the edits.
    bool Cancelled() const { return cancelled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Esc does not close the dialog

private:
    void Form_Load();
    void WriteBack();
    bool KeyValue_KeyPress(int k, QKeyEvent* e);

    App& app_;
    std::array<bool, 8> attrTypedOver_{};
    UserKeyValues opened_;  // the boxes as the dialog opened
    bool done_ = false;
    bool cancelled_ = false;
};

// The Terminal menu's "Define Function Keys..." command: runs the dialog and,
// unless it was cancelled, saves the user keys and shows them on the row.
void DefnFuncKeys_Click(App& app, QWidget* parent);

} // namespace mv
