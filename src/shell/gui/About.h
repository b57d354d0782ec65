#pragma once
// The About window: the program's name and where its documentation lives.

#include <QDialog>
#include <string>

class QPushButton;

namespace mv {

class About : public QDialog {
    Q_OBJECT
public:
    // mainWindow: the window it is placed over (centred across, a third down).
    About(const std::string& documentationAddress, QWidget* mainWindow);

    QPushButton* AboutClose = nullptr;
    // The lines drawn into the window, in order.
    std::vector<std::string> Lines;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load(QWidget* mainWindow);
    void AboutClose_Click();
};

} // namespace mv
