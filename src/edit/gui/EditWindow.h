#pragma once
// The window side of selection, clipboard, find/replace and the tab-stop
// panel: the Edit menu's entries, the terminal picture's mouse events, the
// system clipboard, the find dialog and the panel with its ruler. It serves
// app.edit as its EditPort.

#include "edit/Edit.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QAction;
class QMouseEvent;

class QDialog;

namespace mv {

class App;
class Terminal;
class TerminalView;
class FindStringDialog;
class TabPanelWidget;

// A mouse event of the terminal picture as the edit operations take it.
struct PictureMouse {
    enum Kind { Press, Move, Release, DoubleClick } kind = Press;
    int button = 0;  // 1 left, 2 right, 4 middle
    int shift = 0;   // 1 Shift, 2 Ctrl, 4 Alt
    float x = 0, y = 0;
};
PictureMouse PictureMouseFromQt(const QMouseEvent& e);
// Runs one picture mouse event on app.edit.
void DispatchPictureMouse(App& app, const PictureMouse& m);

class EditWindow : public QObject, public EditPort {
    Q_OBJECT
public:
    EditWindow(App& app, Terminal& terminal);
    ~EditWindow() override;

    // The find dialog; built when first asked for (most sessions never search).
    QDialog* FindDialog();

    QAction* CutSelection = nullptr;
    QAction* CopySelection = nullptr;
    QAction* PasteSelection = nullptr;
    QAction* SelectAll = nullptr;
    QAction* DefineFind = nullptr;
    QAction* FindStringMenu = nullptr;
    QAction* ReplaceString = nullptr;

    // EditPort.
    bool ClipboardHasText() override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    std::optional<FindAnswer> ShowFindDialog(const std::string& findText) override;
    void SetBusy(bool busy) override;
    void EditStateChanged() override;
    void SetPasteTimer(bool running) override;
    void TabPanelChanged() override;
    void Focus(int target) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncMenus();
    void Refresh();

    App& app_;
    Terminal& terminal_;
    QPointer<TerminalView> view_;  // may go before this object when the window is destroyed
    QTimer pasteTimer_;
    void SyncTabPanel();
    FindStringDialog* find_ = nullptr;
    TabPanelWidget* panel_ = nullptr;
    void CheckClipboard();
    bool clipboardHasText_ = false;  // kept by the clipboard's change signal
    bool clipboardChecked_ = false;  // looked at once at least
    int shortcutsLocal_ = -1;        // the mode the shortcuts were last set for (-1: none yet)
};

} // namespace mv
