#include "platform/gui/PlatformGui.h"

#include "platform/gui/DialogOwner.h"
#include "platform/gui/TextFit.h"
#include "shell/App.h"
#include "shell/gui/DisplayErrorForm.h"

#include <QApplication>
#include <QDialog>
#include <QDesktopServices>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace mv {

namespace {

// A window the user looks at: the splash, the main window, the forms window,
// a dialog; not a menu, a tool tip or an error window.
bool UserWindow(const QWidget* w)
{
    if (!w || !w->isWindow() || qobject_cast<const DisplayErrorForm*>(w)) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool:
    case Qt::SplashScreen: return true;
    default: return false;
    }
}

// The window the user is looking at now (null when none is up).
QWidget* WindowInView()
{
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && UserWindow(active)) return active;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && UserWindow(modal)) return modal;
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && UserWindow(w)) shown = w;
    return shown;
}

// Keeps an open error window in front of the window the user looks at. It
// belongs to that window; one that comes up while it is open (the main
// window after the splash, the forms window) takes it over, so the window
// that holds all input is never hidden behind another.
class InFrontKeeper : public QObject {
public:
    explicit InFrontKeeper(QWidget* form) : QObject(form), form_(form)
    {
        StandBefore(WindowInView());
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window shown or raised by the program (the forms window raises
        // itself after each resize).
        if ((event->type() != QEvent::Show && event->type() != QEvent::ZOrderChange) || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // A modal window opened later takes the input itself and stays on top.
        if (w == form_ || !UserWindow(w) || w->isModal()) return false;
        // The window is put on the screen after its show event: the error
        // window is brought forward once that has happened.
        QPointer<QWidget> shown(w);
        QTimer::singleShot(0, form_, [this, shown] {
            if (shown && shown->isVisible()) StandBefore(shown);
            form_->raise();
            form_->activateWindow();
        });
        return false;
    }

private:
    void StandBefore(QWidget* w)
    {
        if (!w) return;
        form_->winId();  // the window exists before it is shown
        if (QWindow* own = form_->windowHandle()) own->setTransientParent(w->window()->windowHandle());
    }

    QWidget* form_;
};

// The desktop's own services. Files and addresses go to the desktop's own
// handlers, never to a shell. Message boxes open over the forms window
// while it shows, else over the main window.
class QtDesktop : public DesktopPort {
public:
    App* app = nullptr;  // the application the boxes belong to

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
        QMessageBox box(QMessageBox::Information, QString::fromLocal8Bit(title.c_str()),
                        QString::fromLocal8Bit(Platform::DisplayLines(text).c_str()), QMessageBox::Ok, Owner());
        KeepTitleWhole(box);
        box.exec();
    }
    void ErrorWindow(const std::string& caption, const std::string& message, const std::string& line) override
    {
        DisplayErrorForm form;
        new InFrontKeeper(&form);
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
        new InFrontKeeper(form);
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
        PlainMessage(title, text, std::move(closed));
    }
    void OpenFormMessage(const std::string& title, const std::string& text, std::function<void()> closed) override
    {
        formMessages_.erase(std::remove_if(formMessages_.begin(), formMessages_.end(),
                                           [](const QPointer<QMessageBox>& b) { return b.isNull(); }),
                            formMessages_.end());
        formMessages_.push_back(PlainMessage(title, text, std::move(closed)));
    }
    void FormsWindowClosed() override
    {
        // The form's messages go as after their OK.
        for (const QPointer<QMessageBox>& box : formMessages_)
            if (box) box->accept();
        formMessages_.clear();
        if (!app) return;
        // The other boxes over the forms window stay up over the window
        // shown in its place, modal to it as they were to the forms window.
        auto* forms = dynamic_cast<QWidget*>(&app->forms.Life.Window());
        QWidget* shown = DialogOwner(app->shell.Window(), app->forms.Life.Window(), OwnerFirst::Main);
        if (!forms || !shown || shown == forms) return;
        for (QDialog* box : forms->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
            if (!box->isVisible()) continue;
            box->setParent(shown, box->windowFlags());
            box->show();
            box->raise();
        }
    }

    // A modal box resting on a window, open without a loop of its own (the
    // platform counts those with one).
    bool BoxUp() const override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible() && w->isModal() && w->parentWidget()) return true;
        return false;
    }

private:
    QMessageBox* PlainMessage(const std::string& title, const std::string& text, std::function<void()> closed)
    {
        auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromLocal8Bit(title.c_str()),
                                    QString::fromLocal8Bit(Platform::DisplayLines(text).c_str()), QMessageBox::Ok,
                                    Owner());
        box->setTextFormat(Qt::PlainText);
        KeepTitleWhole(*box);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)] {
            if (closed) closed();
        });
        box->open();
        return box;
    }

public:
    void OpenQuestion(const std::string& title, const std::string& text,
                      std::function<void(bool yes)> answered) override
    {
        auto* box = new QMessageBox(QMessageBox::Question, QString::fromLocal8Bit(title.c_str()),
                                    QString::fromLocal8Bit(Platform::DisplayLines(text).c_str()),
                                    QMessageBox::Yes | QMessageBox::No, Owner());
        box->setTextFormat(Qt::PlainText);
        KeepTitleWhole(*box);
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
    QWidget* Owner() const
    {
        return app ? DialogOwner(app->shell.Window(), app->forms.Life.Window(), OwnerFirst::Forms) : nullptr;
    }
    QPointer<DisplayErrorForm> open_;
    std::vector<QPointer<QMessageBox>> formMessages_;
};

} // namespace

void InstallDesktopPlatform(App& app)
{
    // One instance serves the program's application object.
    static QtDesktop desktop;
    desktop.app = &app;
    app.platform.SetDesktop(&desktop);
}

} // namespace mv
