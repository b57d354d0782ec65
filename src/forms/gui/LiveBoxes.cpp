#include "forms/gui/LiveBoxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace mv::forms::gui {

LiveBoxes::LiveBoxes(QWidget* parent)
    : entry0_(new QLineEdit(parent)),
      entry1_(new QPlainTextEdit(parent)),
      multi_(new QListWidget(parent)),
      single_(new QComboBox(parent))
{
    entry0_->setObjectName("EntryBox0");
    entry1_->setObjectName("EntryBox1");
    multi_->setObjectName("MultiPickBox");
    single_->setObjectName("SinglePickBox");
    multi_->setSelectionMode(QAbstractItemView::MultiSelection);
    for (LiveControl c : {LiveControl::EntryBox0, LiveControl::EntryBox1, LiveControl::MultiPickBox,
                          LiveControl::SinglePickBox})
        Widget(c)->hide();
}

QWidget* LiveBoxes::Widget(LiveControl c) const
{
    switch (c) {
    case LiveControl::EntryBox0: return entry0_;
    case LiveControl::EntryBox1: return entry1_;
    case LiveControl::MultiPickBox: return multi_;
    case LiveControl::SinglePickBox: return single_;
    }
    return entry0_;
}

void LiveBoxes::HideLiveControl(LiveControl c) { Widget(c)->hide(); }

void LiveBoxes::EmptyLiveControl(LiveControl c)
{
    switch (c) {
    case LiveControl::EntryBox0:
        entry0_->clear();
        entry0_->setMaxLength(32767);
        break;
    case LiveControl::EntryBox1: entry1_->clear(); break;
    case LiveControl::MultiPickBox: multi_->clear(); break;
    case LiveControl::SinglePickBox: single_->clear(); break;
    }
}

void LiveBoxes::BlockLiveControlSignals(bool blocked)
{
    for (LiveControl c : {LiveControl::EntryBox0, LiveControl::EntryBox1, LiveControl::MultiPickBox,
                          LiveControl::SinglePickBox})
        Widget(c)->blockSignals(blocked);
}

bool LiveBoxes::LiveControlVisible(LiveControl c) const { return Widget(c)->isVisible(); }

std::string LiveBoxes::EntryBoxText(LiveControl c) const
{
    const QString text = c == LiveControl::EntryBox1 ? entry1_->toPlainText() : entry0_->text();
    return text.toLatin1().toStdString();
}

int LiveBoxes::SinglePickListIndex() const { return single_->currentIndex(); }
int LiveBoxes::MultiPickLineCount() const { return multi_->count(); }
bool LiveBoxes::MultiPickSelected(int line) const
{
    const QListWidgetItem* item = multi_->item(line);
    return item && item->isSelected();
}

} // namespace mv::forms::gui
