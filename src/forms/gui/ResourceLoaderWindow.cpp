#include "forms/gui/ResourceLoaderWindow.h"

#include "platform/gui/TextFit.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QWindow>

namespace mv::forms {

namespace {
constexpr int px(double twips) { return static_cast<int>((twips + 7) / 15); }

QFont LoaderFont()
{
    QFont font;
    font.setFamilies({"MS Sans Serif", "Sans Serif"});
    font.setPointSizeF(8.25);
    return font;
}
} // namespace

// The 3-D panel with the file's bar and the files line.
class ResourceLoaderWindow::Bars : public QWidget {
public:
    explicit Bars(QWidget* parent) : QWidget(parent) {}
    double progressTwips = 0;
    double filesX2Twips = kFilesBarStartTwips;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        const int w = px(progressTwips);
        if (w > 0) p.fillRect(px(120), px(120), w, px(255), QColor(0x80, 0xFF, 0x80));
        p.setPen(QColor(0x00, 0xFF, 0x00));
        p.drawLine(px(120), px(440), px(filesX2Twips), px(440));
    }
};

ResourceLoaderWindow::ResourceLoaderWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("Resource Loader");
    // The window only shows progress: the keyboard stays with the forms
    // window, whose keys typed meanwhile wait for the form.
    // A dialog's kind of window: the window manager stacks it with the
    // window it is transient for (Show), above it.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(px(kLoaderWidthTwips), px(kLoaderHeightTwips));
    const QFont font = LoaderFont();
    text_ = new QLabel(this);
    text_->setGeometry(px(480), px(225), px(4335), px(255));
    bytes_ = new QLabel(this);
    bytes_->setGeometry(px(480), px(480), px(4335), px(255));
    length_ = new QLabel(this);
    length_->setGeometry(px(3000), px(1500), px(1695), px(255));
    length_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* l : {text_, bytes_, length_}) {
        l->setFont(font);
        l->setTextFormat(Qt::PlainText);
    }
    bars_ = new Bars(this);
    bars_->setGeometry(px(360), px(840), px(4575), px(615));
}

void ResourceLoaderWindow::Load(const WindowPlace& forms)
{
    int left = 0, top = 0;
    PlaceOver(forms, width(), height(), left, top);
    move(left, top);
    Update({});
}

void ResourceLoaderWindow::Show()
{
    // Transient for the forms window, which outlives it: the loader has no
    // parent widget (its run owns it), so the tie is made on the windows.
    if (Owner && Owner->windowHandle()) {
        if (!windowHandle()) create();
        if (QWindow* own = windowHandle(); own && own->transientParent() != Owner->windowHandle())
            own->setTransientParent(Owner->windowHandle());
    }
    show();
}

void ResourceLoaderWindow::Update(const ResourceLoaderView& view)
{
    view_ = view;
    text_->setText(QString::fromStdString(view.Text));
    bytes_->setText(QString::fromStdString(view.Bytes));
    length_->setText(QString::fromStdString(view.Length));
    bars_->progressTwips = view.ProgressWidth;
    bars_->filesX2Twips = view.FilesBarX2;
    bars_->update();
}

void ResourceLoaderWindow::Warn(const std::string& title, const std::string& text)
{
    // One warning at a time: a close asked for again while it is up brings
    // it to the front.
    if (warning_ && warning_->isVisible()) {
        warning_->raise();
        warning_->activateWindow();
        return;
    }
    std::string lines = text;
    for (char& c : lines)
        if (c == '\r') c = '\n';
    // The loader's own: it stands over the loader and goes with it, when the
    // loader is unloaded or destroyed.
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromStdString(title),
                                QString::fromStdString(lines).trimmed(), QMessageBox::Ok, this);
    KeepTitleWhole(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    warning_ = box;
    // Read, the warning leaves this window in front with its progress.
    QObject::connect(box, &QDialog::finished, this, [this] {
        warning_ = nullptr;
        if (isVisible()) raise();
    });
    box->open();
}

void ResourceLoaderWindow::Unload()
{
    if (warning_) warning_->close();
    unloading_ = true;
    hide();
    unloading_ = false;
    Update({});
}

void ResourceLoaderWindow::closeEvent(QCloseEvent* event)
{
    if (unloading_ || !closeRequested_ || closeRequested_()) {
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace mv::forms
