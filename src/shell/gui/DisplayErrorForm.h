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

    QLabel* MsgLabel = nullptr;
    QLabel* NumLabel = nullptr;
};

} // namespace mv
