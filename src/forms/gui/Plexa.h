/*
 * Puts the forms side on a Qt window and sends the user's input back to it. Pixels arrive through
 * CopyToPicture, land in the picture's backing image and reach the screen at the next paint, so an
 * exposed area is repainted without asking the form. Live-control calls go through Live, while the
 * picture's keys pass the window's event filter before the form's handlers see them. Scroll bar
 * values travel both ways, and a flag keeps the window's own settings from coming back as user
 * scrolling.
 */
#pragma once
// The forms window: a top-level window with the form picture PlexaWindow
// (the visible part of the cursor layer), the two scroll bars, the status
// bar with the tool buttons and the live controls. It implements both ports
// of the forms side and hands its events to the window's life
// (forms/WindowLife.h) and to the key and mouse handlers (forms/FormsInput.h).

#include "forms/FormsPort.h"
#include "forms/PlexaPort.h"
#include "forms/gui/LiveBoxes.h"

#include <QImage>
#include <QWidget>

#include <map>

class QCheckBox;
class QFrame;
class QPushButton;
class QScrollBar;

namespace mv {
class App;
}

namespace mv::forms::gui {

// The form picture: shows its backing image, which the redraw engine's
// copies from the cursor layer fill.
class PlexaPicture : public QWidget {
public:
    PlexaPicture(App& app, QWidget* parent);
    // Ignores an empty copy or a null layer. Otherwise the backing grows to hold the target and
    // only that rectangle is repainted: a 200 by 150 copy to 700, 500 needs a backing of at least
    // 900 by 650.
    void Copy(const WindowCopy& copy, const QImage& layer);
    void Clear();
    const QImage& Backing() const { return backing_; }

protected:
    // Fills with white first: the widget is marked opaque, so Qt clears nothing itself, and the
    // backing may not cover the exposed area.
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Never shrinks the backing. Old pixels stay at the top left and new area is white, so a
    // window made smaller and larger again keeps its picture.
    void Grow(int w, int h);
    App& app_;
    QImage backing_;
};

class Plexa : public QWidget, public FormsWindowPort, public PlexaWindowPort {
public:
    explicit Plexa(App& app, QWidget* parent = nullptr);
    // Withdraws the window from the forms model and life only where it is still the registered
    // one, so a window registered later stays.
    ~Plexa() override;

    // Public: the window's child widgets, made and laid out by the window
    // itself; its live boxes and the window tests reach them by name.
    PlexaPicture* PlexaWindow = nullptr;
    QScrollBar* VerticalScroll = nullptr;
    QScrollBar* HorizontalScroll = nullptr;
    QFrame* StatusPanel0 = nullptr;
    QFrame* StatusPanel1 = nullptr;
    QPushButton* PXcmd[3] = {};  // 0 refresh, 1 size, 2 reload
    // Built before the constructor's body makes the picture, which is therefore handed over
    // afterwards with SetPicture.
    LiveBoxes Live;

    // ---- FormsWindowPort -------------------------------------------------
    void HideLiveControl(LiveControl c) override { Live.HideLiveControl(c); }
    void EmptyLiveControl(LiveControl c) override { Live.EmptyLiveControl(c); }
    void BlockLiveControlSignals(bool blocked) override { Live.BlockLiveControlSignals(blocked); }
    bool LiveControlVisible(LiveControl c) override { return Live.LiveControlVisible(c); }
    std::string EntryBoxText(LiveControl c) override { return Live.EntryBoxText(c); }
    int SinglePickListIndex() override { return Live.SinglePickListIndex(); }
    int MultiPickLineCount() override { return Live.MultiPickLineCount(); }
    bool MultiPickSelected(int line) override { return Live.MultiPickSelected(line); }
    void PlaceLiveControl(LiveControl c, int left, int top, int width, int height) override
    {
        Live.PlaceLiveControl(c, left, top, width, height);
    }
    void MoveLiveControl(LiveControl c, int left, int top) override { Live.MoveLiveControl(c, left, top); }
    void SetLiveControlColours(LiveControl c, int foreColour, int backColour) override
    {
        Live.SetLiveControlColours(c, foreColour, backColour);
    }
    void SetLiveControlFont(LiveControl c, const std::string& face, int pointSize) override
    {
        Live.SetLiveControlFont(c, face, pointSize);
    }
    void SetEntryBoxMaxLength(LiveControl c, int maxLength) override { Live.SetEntryBoxMaxLength(c, maxLength); }
    void SetEntryBoxAlignment(LiveControl c, int alignment) override { Live.SetEntryBoxAlignment(c, alignment); }
    void SetEntryBoxText(LiveControl c, const std::string& text) override { Live.SetEntryBoxText(c, text); }
    void SetEntryBoxCaret(LiveControl c, int position) override { Live.SetEntryBoxCaret(c, position); }
    void AddPickItem(LiveControl c, const std::string& text, int position) override
    {
        Live.AddPickItem(c, text, position);
    }
    void SetSinglePickListIndex(int index) override { Live.SetSinglePickListIndex(index); }
    void SetMultiPickSelected(int line, bool selected) override { Live.SetMultiPickSelected(line, selected); }
    void InsertPickItems(LiveControl c, std::span<const std::string> items) override { Live.InsertPickItems(c, items); }
    void SetMultiPickSelection(const std::vector<bool>& selected) override { Live.SetMultiPickSelection(selected); }
    std::string PickItemText(LiveControl c, int line) override { return Live.PickItemText(c, line); }
    void ShowLiveControl(LiveControl c) override { Live.ShowLiveControl(c); }
    bool FormsWindowIsForeground() override { return isActiveWindow(); }
    bool PictureHasFocus() override;
    void SetPictureTabStop(bool on) override;
    void SetFormsWindowEnabled(bool on) override { setEnabled(on); }
    // Picture, vertical bar and panels come in pixels, the horizontal bar and buttons in twips: at
    // 15 twips a pixel, 1200 becomes 80. The status panel is placed first because its height
    // limits the buttons. If "size" needs 10 pixels more than planned, "refresh" and "reload" move
    // 10 to the left.
    void ApplyLayout(const FormsLayout& layout) override;
    void SetKeyPreview(bool on) override { keyPreview_ = on; }
    void ApplyTabOrder(const std::vector<TabOrderEntry>& order) override;
    void ShowDebugPanel(const std::string& title, int left, int top) override;
    void HideDebugPanel() override;
    bool DebugOptionChecked(int index) override;
    // Builds the panel hidden if there is none yet, so an option can be set before the panel is
    // first shown.
    void SetDebugOptionChecked(int index, bool checked) override;
    int PlexaInnerWidth() override;
    int PlexaInnerHeight() override;
    // Fills x and y even when the answer is false, which it also is while another widget covers
    // the picture at the pointer.
    bool PointerOnPicture(float& x, float& y) override;

    // ---- PlexaWindowPort ---------------------------------------------------
    void ShowWindow() override;
    void HideWindow() override;
    bool WindowVisible() override { return isVisible(); }
    void SetCaption(const std::string& caption) override;
    // Takes the outer size: 809 by 627 gives an inner area of 800 by 600. Centring uses the outer
    // size too.
    void SetWindowSize(int width, int height, bool centre) override;
    int WindowState() override;
    void SetWindowState(int state) override;
    int ClientWidth() override { return width(); }
    int ClientHeight() override { return height(); }
    void BringToFront() override;
    int ScreenWidth() override;
    int ScreenHeight() override;
    int BitsPerPixel() override;
    int LogicalDpiY() override;
    bool WindowManaged() override;
    ScreenArea AvailableArea() override;
    ScreenArea WindowArea() override;
    void SetWindowArea(const ScreenArea& area) override;
    // The maximum is set before the value because Qt clamps a value to the range. With Max 40 and
    // Value 25 an enabled bar stands at 25, a disabled one at 0.
    void ApplyScrollBar(bool vertical, const ScrollBarValues& bar) override;
    void CopyToPicture(const WindowCopy& copy, const QImage& cursorLayer) override;
    void ClearPicture() override;
    void FocusLiveControl(LiveControl c) override;
    void FocusPicture() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Keys that must wait are kept first, then F-keys are tried, then the picture's handlers.
    // Every other press on the picture ends here, taken or not.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    App& app_;
    bool keyPreview_ = true;
    QFrame* debugPanel_ = nullptr;
    // Filled together with debugPanel_, so the entries are valid whenever that is not null.
    QCheckBox* debugOptions_[6] = {};
    // True while ApplyScrollBar runs; valueChanged fires for those changes too and must not reach
    // ScrollBar_Change.
    bool applyingBar_ = false;
};

} // namespace mv::forms::gui
