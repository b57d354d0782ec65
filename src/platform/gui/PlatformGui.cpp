#include "platform/gui/PlatformGui.h"

#include "shell/App.h"
#include "shell/gui/DisplayErrorForm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

namespace mv {

namespace {

// The desktop's own services. Files and addresses go to the desktop's own
// handlers, never to a shell.
class QtDesktop : public DesktopPort {
public:
    void Beep() override { QApplication::beep(); }
    bool OpenFile(const std::string& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(path.c_str())));
    }
    bool OpenUrl(const std::string& url) override
    {
        return QDesktopServices::openUrl(QUrl(QString::fromLocal8Bit(url.c_str()), QUrl::StrictMode));
    }
    void MessageBox(const std::string& title, const std::string& text) override
    {
        // The program separates a message's lines with CR, which a label
        // would not break on.
        QMessageBox::information(QApplication::activeWindow(), QString::fromLocal8Bit(title.c_str()),
                                 QString::fromLocal8Bit(Platform::DisplayLines(text).c_str()));
    }
    void ErrorWindow(const std::string& caption, const std::string& message, const std::string& line) override
    {
        DisplayErrorForm form;
        form.Show(caption, message, line);
    }
    // Modal as ever, but shown without a local event loop: the caller goes
    // on, and the window tells when the user has closed it.
    void OpenErrorWindow(const std::string& caption, const std::string& message, const std::string& line,
                         std::function<void()> closed) override
    {
        auto* form = new DisplayErrorForm;
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->setWindowModality(Qt::ApplicationModal);
        form->Fill(caption, message, line);
        form->Centre();
        QObject::connect(form, &QDialog::finished, form, [closed = std::move(closed)] {
            if (closed) closed();
        });
        open_ = form;
        form->open();
    }
    void ErrorWindowRepeated(int repeats) override
    {
        if (open_) open_->SetRepeats(repeats);
    }
    // Host text, never read as markup.
    void OpenPlainMessage(const std::string& title, const std::string& text, std::function<void()> closed) override
    {
        auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromLocal8Bit(title.c_str()),
                                    QString::fromLocal8Bit(Platform::DisplayLines(text).c_str()), QMessageBox::Ok,
                                    QApplication::activeWindow());
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)] {
            if (closed) closed();
        });
        box->open();
    }

    void OpenQuestion(const std::string& title, const std::string& text,
                      std::function<void(bool yes)> answered) override
    {
        auto* box = new QMessageBox(QMessageBox::Question, QString::fromLocal8Bit(title.c_str()),
                                    QString::fromLocal8Bit(Platform::DisplayLines(text).c_str()),
                                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box->setTextFormat(Qt::PlainText);
        box->setDefaultButton(QMessageBox::No);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        QObject::connect(box, &QDialog::finished, box, [box, answered = std::move(answered)] {
            const bool yes = box->clickedButton() == box->button(QMessageBox::Yes);
            if (answered) answered(yes);
        });
        box->open();
    }

private:
    QPointer<DisplayErrorForm> open_;
};

} // namespace

void InstallDesktopPlatform(App& app)
{
    // One instance serves the program's application object.
    static QtDesktop desktop;
    app.platform.SetDesktop(&desktop);
}

} // namespace mv
