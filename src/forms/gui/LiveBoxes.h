#pragma once
// The four live controls laid over the focused entry box or pick list of the
// forms window: a one-line and a several-line entry box, a single-choice
// combo box and a multi-select list. The window holds one and hands its
// live-control calls to it.

#include "forms/FormsPort.h"

#include <string>

class QWidget;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QListWidget;

namespace mv::forms::gui {

class LiveBoxes {
public:
    // The controls are made as hidden children of parent.
    explicit LiveBoxes(QWidget* parent);

    void HideLiveControl(LiveControl c);
    void EmptyLiveControl(LiveControl c);
    void BlockLiveControlSignals(bool blocked);
    bool LiveControlVisible(LiveControl c) const;
    std::string EntryBoxText(LiveControl c) const;
    int SinglePickListIndex() const;
    int MultiPickLineCount() const;
    bool MultiPickSelected(int line) const;

    QWidget* Widget(LiveControl c) const;

private:
    QLineEdit* entry0_;
    QPlainTextEdit* entry1_;
    QListWidget* multi_;
    QComboBox* single_;
};

} // namespace mv::forms::gui
