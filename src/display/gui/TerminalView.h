#pragma once
// The terminal window's central widget: the terminal picture (TerminalWindow)
// with the function-key row and the message panel over it, the vertical scroll
// bar at its right and the status bar along the bottom with the horizontal bar.
//
// The picture and the controls' places come from app.render, which composes
// everything headless; this widget only shows them and hands the user's
// clicks, drags and resizes back to the handlers there. Key presses in the
// picture go to keyHandler (the keyboard subsystem installs it).

#include "display/ViewPort.h"
#include <QEvent>
#include <QFont>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <utility>

class QScrollBar;
class QPushButton;
class QLabel;
class QFrame;
class QKeyEvent;
class QMouseEvent;

namespace mv {

class App;

class TerminalView : public QWidget, public TerminalViewPort {
    Q_OBJECT
public:
    explicit TerminalView(App& app, QWidget* parent = nullptr);
    ~TerminalView() override;

    // Key events of the terminal picture; return true when handled.
    std::function<bool(QKeyEvent*)> keyHandler;
    // Mouse events of the terminal picture (selection, cursor moves); return
    // true when handled.
    std::function<bool(QMouseEvent*)> mouseHandler;
    // After a click on on-screen function key 0-11 was carried out, and a
    // click on the stop/start button.
    std::function<void(int)> functionKeyClicked;
    std::function<void()> stopStartClicked;

    // Places every control as app.render's layout says and copies captions,
    // bar ranges and values (without raising the bars' own signals). Only
    // what changed since the last sync is set and drawn again: after a paint
    // that changed nothing but the picture (the cursor's blink), nothing.
    void SyncFromModel();
    // The syncs that set or drew a control again (for tests and tools).
    int ControlSyncs() const { return controlSyncs_; }

    QWidget* TerminalWindow() const;
    QScrollBar* TermVScroll() const { return vbar_; }
    QScrollBar* TermHScroll() const { return hbar_; }

    // The renderer's view of the view and its window (display/ViewPort.h).
    void FocusTerminal() override;
    bool IsForeground() override;
    void ApplyWindowGeometry() override;
    void ApplyWindowState(int state) override;
    void BringToFront() override;
    void WindowUpdated() override;
    void PaintEnded() override;
    bool PictureOnScreen() override;
    void LayoutChanged() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Picture;
    class KeyPanel;
    class MsgPanel;
    struct Sources;

    // The parts of SyncFromModel; each says whether it set or drew anything.
    bool SyncStatusBar();
    bool SyncScrollBars();
    bool SyncKeyRow();
    bool SyncMessagePanel();
    // The renderer's pending repaint, carried out when the window's events
    // have settled (the event loop is about to wait), then mirrored here.
    void RepaintWhenSettled();
    int WindowStateNow() const;

    App& app_;
    Picture* picture_ = nullptr;
    MsgPanel* msgPanel_ = nullptr;
    std::array<KeyPanel*, 12> keys_{};
    QScrollBar* vbar_ = nullptr;
    QScrollBar* hbar_ = nullptr;
    QFrame* statusBar_ = nullptr;
    QFrame* keyboardPanel_ = nullptr;
    QFrame* keyboardLight_ = nullptr;
    QLabel* cursorPosition_ = nullptr;
    QLabel* commStatus_ = nullptr;
    QFrame* emptyPanel_ = nullptr;
    QLabel* insertStatus_ = nullptr;
    QFrame* cornerPanel_ = nullptr;
    QPushButton* screenSizeButton_ = nullptr;
    QPushButton* fontButton_ = nullptr;
    QPushButton* colorButton_ = nullptr;
    QPushButton* echoButton_ = nullptr;
    QPushButton* stopStartButton_ = nullptr;
    bool syncing_ = false;
    int controlSyncs_ = 0;
    // What the controls were last set from.
    std::unique_ptr<Sources> shown_;
    // What the window around this view takes of its size (the menu bar), as
    // it was when the window last laid the view out; invalid until then.
    QSize frameRoom_;
    qint64 shownPicture_ = -1;  // SourceDC's key when the window was last told of it
    QRect paintShows_;          // the picture's part a paint under way has drawn, shown at its end
    int pointerShown_ = -1;     // the pointer shape last set on the picture
    std::pair<QString, QFont> insertMeasured_;  // the insert caption and font last measured
    QSize insertRoom_;                          // the room that caption needs
    std::pair<QString, QFont> commMeasured_;    // the link panel's caption and font last measured
    int commRoom_ = 0;                          // the width that caption needs
};

} // namespace mv
