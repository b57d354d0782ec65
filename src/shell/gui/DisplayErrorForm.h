#pragma once
// The error window: a small modal window titled by the reporter, with the
// message over the report line, closed with its close box (or Esc).

#include <QDialog>
#include <string>

class QLabel;

namespace mv {

class DisplayErrorForm : public QDialog {
    Q_OBJECT
public:
    explicit DisplayErrorForm(QWidget* parent = nullptr);
    // Fills the window and shows it modally; returns when it has been closed.
    void Show(const std::string& caption, const std::string& message, const std::string& line);
    // Fills the window and lays it out for the text, without showing it.
    void Fill(const std::string& caption, const std::string& message, const std::string& line);
    // Centres the window on the screen (that of the window it stands in
    // front of).
    void Centre();
    // Shows how many times the same error has been reported again while the
    // window is up (nothing for 0), below the report line.
    void SetRepeats(int repeats);
    // The text of that count.
    static std::string RepeatText(int repeats);

    QLabel* MsgLabel = nullptr;
    QLabel* NumLabel = nullptr;
    QLabel* RepeatLabel = nullptr;  // hidden until the error repeats

private:
    void LayOut();
};

} // namespace mv
