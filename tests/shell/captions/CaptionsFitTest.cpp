// The find dialog, the print dialog's status panel, the insert indicator and
// the user-key dialog show their whole texts in the fonts here, on the
// offscreen screen and in its default size alike.

#include "display/RenderingTestAccess.h"
#include "CaptionChecks.h"

#include "display/gui/TerminalView.h"
#include "edit/gui/EditWindow.h"
#include "keyboard/gui/FuncKeyDefn.h"
#include "output/gui/PrintScreen.h"
#include "shell/Fonts.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace captiontest;

TEST(CaptionsFit, FindDialogShowsItsLabelsAndCheckBoxWhole)
{
    // Loading the main window creates the EditWindow that is looked up below; the destructor of w
    // unloads it again, even when an ASSERT leaves the test early.
    LoadedTerminal w;
    ASSERT_TRUE(w.loaded && w.t);
    // The find dialog is built when first asked for.
    auto* edit = w.t->findChild<mv::EditWindow*>();
    ASSERT_NE(edit, nullptr);
    QDialog* find = edit->FindDialog();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->windowTitle(), "Find String");
    find->show();
    ExpectCaptionsFit(find);

    const auto labels = find->findChildren<QLabel*>();
    // Only direct children count as boxes, while labels and buttons are collected from the whole
    // subtree. The tab order check below relies on boxes[0] being a child of the dialog itself.
    const auto boxes = find->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly);
    const auto buttons = find->findChildren<QAbstractButton*>();
    std::vector<const QWidget*> all;
    for (auto* x : labels) all.push_back(x);
    for (auto* x : boxes) all.push_back(x);
    for (auto* x : buttons) all.push_back(x);
    ExpectApart(all);
    // ExpectCaptionsFit looks at labels and buttons alone, so this is where the combo boxes are
    // checked for lying inside their parent.
    for (const QWidget* x : all) EXPECT_EQ(mvtest::OutsideParent(x), "");

    // The captions and the tab order stay.
    QStringList texts;
    for (auto* l : labels) texts << l->text();
    for (auto* b : buttons) texts << b->text();
    EXPECT_TRUE(texts.contains("Find what"));
    EXPECT_TRUE(texts.contains("Replace  with what (optional)"));
    EXPECT_TRUE(texts.contains(" Match upper and lower case characters"));
    ASSERT_EQ(boxes.size(), 2);
    // The walk starts on the first combo box and records the next four stops. That is why the
    // expected order holds a single "box", the second combo box, before the check box, OK and
    // Cancel.
    QWidget* chain = boxes[0];
    QStringList order;
    for (int i = 0; i < 4; ++i) {
        // Qt's focus chain is a ring that also holds widgets the Tab key passes over and the inner
        // parts of compound widgets. The loop below skips both kinds, and it ends because the
        // dialog has focusable direct children.
        chain = chain->nextInFocusChain();
        while (chain->focusPolicy() == Qt::NoFocus || chain->parentWidget() != find) chain = chain->nextInFocusChain();
        // Anything that is not a button is noted as "box", since a combo box has no caption to
        // compare.
        if (auto* b = qobject_cast<QAbstractButton*>(chain)) order << b->text();
        else order << "box";
    }
    EXPECT_EQ(order, QStringList({"box", " Match upper and lower case characters", "OK", "Cancel"}));
    find->hide();
}

TEST(CaptionsFit, PrintStatusShowsTheWholeTextAndThePageApart)
{
    mvtest::TestApp app(60);
    mv::PrintScreen dialog(*app);
    dialog.StatusPanel->show();
    dialog.ShowPage(35);
    dialog.show();
    ExpectCaptionsFit(&dialog);
    const QLabel* status = nullptr;
    // The label is found by its text, so changing the wording of the status line makes the
    // assertion below fail rather than skipping the check.
    for (const QLabel* l : dialog.StatusPanel->findChildren<QLabel*>())
        if (l->text() == "Printing page:") status = l;
    ASSERT_NE(status, nullptr);
    const QFontMetrics fm(status->font());
    // The end of the text is measured in the label's own font. Comparing the two labels'
    // rectangles would miss a text that is wider than its label.
    EXPECT_GE(dialog.StatusPageLabel->x(), status->x() + fm.horizontalAdvance("Printing page:"))
        << "the page number stands after the whole text";
    EXPECT_EQ(dialog.StatusPageLabel->text(), "35");
    EXPECT_TRUE(dialog.StatusPanel->geometry().contains(status->geometry()));
}

TEST(CaptionsFit, InsertIndicatorShowsItsWholeCaption)
{
    LoadedTerminal w;
    ASSERT_TRUE(w.loaded && w.t);
    mv::App& app = *w.app;
    if (!app.keyboard.InsertMode()) app.keyboard.SetInsertStatus();
    // Main windows wide enough for "insert" and for "ins".
    for (int width : {1000, 800, 530}) {
        SCOPED_TRACE(width);
        // The model keeps its width in twips, so the pixel width is multiplied by the twips in a
        // pixel: at 15 twips a pixel, 800 pixels become 12000.
        mv::RawRendering(app.render).Window.Width = width * app.render.TwipsPerPixelX();
        // The order matters: the width is set, BuildTermForm lays the model out for it, and
        // SyncFromModel carries the result to the widgets. Measuring before the last step would
        // check the previous width's layout.
        app.render.BuildTermForm();
        w.t->view()->SyncFromModel();
        const QLabel* indicator = nullptr;
        // The label is looked up again at each width because the caption itself may change with
        // the room available. Blank labels are left out so that an empty caption cannot match one
        // of them.
        for (const QLabel* l : w.t->view()->findChildren<QLabel*>())
            if (l->text() == QString::fromStdString(app.render.InsertStatus().Caption) && !l->text().isEmpty())
                indicator = l;
        ASSERT_NE(indicator, nullptr) << app.render.InsertStatus().Caption;
        EXPECT_EQ(mvtest::CaptionCut(indicator), "");
        EXPECT_EQ(mvtest::OutsideParent(indicator), "");
    }
}

// The link panel shows a serial line's whole text ("com 1 at 19200 baud"),
// growing into the empty panel after it and never over the buttons.
TEST(CaptionsFit, LinkPanelShowsTheSerialTextWhole)
{
    LoadedTerminal w;
    ASSERT_TRUE(w.loaded && w.t);
    mv::App& app = *w.app;
    if (!app.keyboard.InsertMode()) app.keyboard.SetInsertStatus();
    // Two widths with five captions give ten layouts, all in the same window, so the panel has to
    // shrink as well as grow: "com 12 at 115k baud" is followed by the shorter "Telnet
    // (advanced)".
    for (int width : {1000, 800}) {
        for (const char* caption : {"com 1 at 9600 baud", "com 1 at 19200 baud", "com 1 at 56000 baud",
                                    "com 12 at 115k baud", "Telnet (advanced)"}) {
            SCOPED_TRACE(std::to_string(width) + " " + caption);
            mv::RawRendering(app.render).Window.Width = width * app.render.TwipsPerPixelX();
            app.render.BuildTermForm();
            // The caption is set after the form is laid out, so the panel has to make room for a
            // text that arrives in a finished layout.
            app.render.SetCommStatusCaption(caption);
            w.t->view()->SyncFromModel();
            const QLabel* panel = nullptr;
            const QLabel* indicator = nullptr;
            for (const QLabel* l : w.t->view()->findChildren<QLabel*>()) {
                // Both labels are picked up in one pass. The link panel is matched by its exact
                // caption, so a shortened text would leave panel null and fail the assertion after
                // the loop.
                if (l->text() == caption) panel = l;
                if (l->text() == QString::fromStdString(app.render.InsertStatus().Caption) && !l->text().isEmpty())
                    indicator = l;
            }
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(mvtest::CaptionCut(panel), "");
            EXPECT_EQ(mvtest::OutsideParent(panel), "");
            // The buttons to its right stay clear of it; the insert
            // indicator stays whole in its panel.
            for (const QPushButton* b : w.t->view()->findChildren<QPushButton*>()) {
                // Positions are relative to the parent, so only buttons sharing the panel's parent
                // can be compared with it. Hidden buttons take no room on the screen and are
                // passed over.
                if (!b->isHidden() && b->parentWidget() == panel->parentWidget() && b->x() > panel->x()) {
                    EXPECT_GE(b->x(), panel->geometry().right()) << b->text().toStdString();
                }
            }
            ASSERT_NE(indicator, nullptr);
            EXPECT_EQ(mvtest::CaptionCut(indicator), "");
            EXPECT_EQ(mvtest::OutsideParent(indicator), "");
        }
    }
}

// The status bar's buttons show their whole captions, "resume" while the
// display is paused too, side by side between the link panel and the scroll
// bar; pausing moves none of them.
TEST(CaptionsFit, StatusBarButtonsShowTheirCaptionsWhole)
{
    LoadedTerminal w;
    ASSERT_TRUE(w.loaded && w.t);
    mv::App& app = *w.app;
    // Collects the visible, captioned buttons whose grandparent is the view, which leaves out
    // buttons nested at another depth. The list is built anew on each call.
    auto shownButtons = [&] {
        std::vector<const QPushButton*> out;
        for (const QPushButton* b : w.t->view()->findChildren<QPushButton*>())
            if (!b->isHidden() && b->parentWidget() && b->parentWidget()->parentWidget() == w.t->view() &&
                !b->text().isEmpty())
                out.push_back(b);
        // findChildren does not promise an order from left to right. Sorting by x makes neighbours
        // in the list neighbours on the screen, which the overlap check, front() and back() below
        // depend on.
        std::sort(out.begin(), out.end(), [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
        return out;
    };
    for (int width : {1000, 669}) {
        // Filled by the first pass, with the display running, and compared in the second, so false
        // must come before true in the loop below. It is declared inside the width loop because
        // the places differ from one width to the next.
        std::vector<QRect> running;
        for (const bool paused : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (paused ? " paused" : " running"));
            mv::RawRendering(app.render).Window.Width = width * app.render.TwipsPerPixelX();
            app.render.BuildTermForm();
            app.render.ShowDisplayPaused(paused);
            w.t->view()->SyncFromModel();
            const std::vector<const QPushButton*> buttons = shownButtons();
            ASSERT_GE(buttons.size(), 3u);
            // The button that pauses is the rightmost one, and its caption changes with the state.
            // This also proves that the paused state has reached the widgets before anything is
            // measured.
            EXPECT_EQ(buttons.back()->text().toStdString(), paused ? "resume" : "pause");
            std::vector<QRect> places;
            for (const QPushButton* b : buttons) {
                SCOPED_TRACE(b->text().toStdString());
                EXPECT_EQ(mvtest::CaptionCut(b), "");
                EXPECT_EQ(mvtest::OutsideParent(b), "");
                // The rectangle is kept whole, so the later comparison notices a change of size as
                // well as a move.
                places.push_back(b->geometry());
            }
            // Each caption clear of the next button.
            for (std::size_t i = 0; i + 1 < buttons.size(); ++i)
                EXPECT_LE(buttons[i]->x() + mvtest::ButtonTextArea(buttons[i]).right(), buttons[i + 1]->x())
                    << buttons[i]->text().toStdString();
            // The link panel is optional here: with an empty caption no label matches, link stays
            // null and the check against the first button is skipped.
            const QLabel* link = nullptr;
            for (const QLabel* l : w.t->view()->findChildren<QLabel*>())
                if (l->text() == QString::fromStdString(app.render.CommStatusPanel().Caption) && !l->text().isEmpty())
                    link = l;
            if (link) {
                EXPECT_LE(link->geometry().right(), buttons.front()->x());
            }
            if (!paused) running = places;
            else EXPECT_EQ(places, running) << "pausing moves the buttons";
        }
        // The display is set running again before the form is laid out for the next width.
        app.render.ShowDisplayPaused(false);
    }
}

TEST(CaptionsFit, UserKeyDialogKeepsEveryColumnWholeOnTheScreen)
{
    // The column widths below are measured in the terminal fonts, so these must be registered
    // before the dialog is built. FontsRegistered keeps its result in a static, so calls from
    // several tests register them only once.
    ASSERT_TRUE(FontsRegistered());
    mvtest::TestApp app(60);
    mv::FuncKeyDefn dialog(*app);
    dialog.show();
    // Sizes are read only once the window is exposed, when its layout has been applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ExpectCaptionsFit(&dialog);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(dialog.width(), screen.width());
    EXPECT_LE(dialog.height(), screen.height());
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const QFontMetrics fm(dialog.KeyLine1[k]->font());
        for (QLineEdit* e : {dialog.KeyLine1[k], dialog.KeyLine2[k]}) {
            // Eight characters in the text area of the box.
            const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
            // W stands for the widest character. The frame is taken off on both sides, then 4 more
            // pixels: with a W of 10 pixels and a frame of 2, the box must be at least 80 + 4 + 4
            // = 88 wide.
            EXPECT_GE(e->width() - 2 * frame - 4, fm.horizontalAdvance(QString(8, 'W')));
        }
        // QComboBox::lineEdit() returns null for a box that is not editable, so the assertion
        // below also requires the attribute boxes to stay editable.
        QLineEdit* attr = dialog.KeyAttr[k]->lineEdit();
        ASSERT_NE(attr, nullptr);
        EXPECT_GE(attr->width(), QFontMetrics(attr->font()).horizontalAdvance("Transmit"));
        // The value column needs room for sixteen wide characters, twice that of a label line, and
        // is measured in the font of the first label line.
        EXPECT_GE(dialog.KeyValue[k]->width(), 16 * fm.horizontalAdvance('W'));
        EXPECT_TRUE(dialog.rect().contains(dialog.KeyValue[k]->geometry()));
    }
    dialog.FuncCmd_Click(1);
}

} // namespace
