// The real overlay controls of a form drawn in the terminal window, in the
// terminal view (offscreen): the painter lays the text box or the combo box
// over the focused object's cells, fills it and gives it the keyboard.

#include "comm/Transport.h"
#include "display/gui/TerminalOverlay.h"
#include "display/gui/TerminalView.h"
#include "display/render/RenderFixture.h"
#include "forms_inline/FormsInline.h"
#include "forms_inline/FormsInlineTestAccess.h"
#include "forms_inline/InlineObjects.h"
#include "forms_inline/OverlayFixture.h"
#include "keyboard/KeyInput.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace mv;
using namespace mv::forms;

namespace {

class OverlayControls : public rendertest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        for (int row = 0; row < 30; ++row) SetRow(row, "");
        view = std::make_unique<TerminalView>(*app);
        app->render.SetScreenDimensions(24, 80);
        app->render.BuildTermForm();
        view->show();
        view->activateWindow();
        QApplication::processEvents();
        FormsInline& fi = app->formsInline;
        mv::RawFormsInline(fi).InTerminalFormsMode = true;
        mv::RawFormsInline(fi).InTerminalFormLayout = 1;
        app->render.buildbitmap();
        form = std::make_unique<mvtest::InlineForm>(fi.Objects());
        overlay = dynamic_cast<TerminalOverlay*>(&fi.Overlay());
        ASSERT_NE(overlay, nullptr) << "the view installs the real controls";
    }
    void TearDown() override { view.reset(); }
    void FocusAndPaint(int pos)
    {
        if (pos > 0) app->formsInline.FocusObject(pos);  // as a click gives it
        else app->formsInline.Objects().SetCurFocusObj(0);
        PaintAll();
        QApplication::processEvents();
    }

    std::unique_ptr<TerminalView> view;
    std::unique_ptr<mvtest::InlineForm> form;
    TerminalOverlay* overlay = nullptr;
};

TEST_F(OverlayControls, EntryAndPickControlsLaidOverTheFocusedObject)
{
    const Rendering& r = app->render;
    const int e = form->Entry("NAME", 3, 5, 10, "Smith");
    app->formsInline.Objects().Cursor()[e].FillColor = 0x00FFFF;
    app->formsInline.Objects().Cursor()[e].textalign = 2;
    const int p = form->Pick("COLOR", 6, 20, 8, {"Red", "Green", "Blue"}, {"green"});
    FocusAndPaint(form->Pos(kEntryBox, e));

    auto* box = qobject_cast<QLineEdit*>(overlay->Control(2));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->parentWidget(), view->TerminalWindow());
    EXPECT_EQ(box->geometry(), QRect(CellX(5), 3 * r.CellHeight() + r.TextOriginY(), 10 * r.CellWidth(), r.CellHeight()));
    EXPECT_EQ(box->text(), "Smith");
    EXPECT_EQ(box->maxLength(), 10);
    EXPECT_EQ(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(box->cursorPosition(), 5) << "the caret after the text";
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_TRUE(box->hasFocus());
    EXPECT_FALSE(overlay->KeyPreview());
    EXPECT_FALSE(overlay->Control(0)->isVisible());

    // Typed keys reach the box and mark the value changed.
    QTest::keyClicks(box, "Jo");
    EXPECT_EQ(overlay->EntryText(2), "SmithJo");
    EXPECT_NE(app->formsInline.Objects().FocusValueChanged(), 0);

    FocusAndPaint(form->Pos(kPickList, p));
    EXPECT_FALSE(box->isVisible());
    auto* combo = qobject_cast<QComboBox*>(overlay->Control(InlineOverlay::kPickControl));
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->geometry().topLeft(), QPoint(CellX(20) - 4, 6 * r.CellHeight() + r.TextOriginY() - 4));
    EXPECT_EQ(combo->width(), 8 * r.CellWidth());
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(overlay->PickText(), "Green");
    EXPECT_TRUE(combo->hasFocus());

    // The focus leaves the objects: everything hidden, the keyboard back.
    FocusAndPaint(0);
    EXPECT_FALSE(combo->isVisible());
    EXPECT_TRUE(view->TerminalWindow()->hasFocus());
}

TEST_F(OverlayControls, TypedValueTabAndEnterReachTheHost)
{
    // The real widgets end to end: text typed into the entry's box, Tab to
    // the check box (cell mode sends the entry), the keyboard back in the
    // terminal window, and Return there ticks the box and sends it.
    RecordingTransport* wire = mvtest::OnlineRecordingLink(*app);
    app->host.Replies.MarkHostReady();
    const int e = form->Entry("NAME", 3, 5, 10);
    const int c = form->Check("AGREE", 40, 80);
    InlineObjects& o = app->formsInline.Objects();
    o.SetCellMode(1);
    FocusAndPaint(form->Pos(kEntryBox, e));
    auto* box = qobject_cast<QLineEdit*>(overlay->Control(0));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->hasFocus());

    QTest::keyClicks(box, "abc");
    QTest::keyClick(box, Qt::Key_Tab);
    PaintAll();
    QApplication::processEvents();
    EXPECT_EQ(o.CurFocusObj(), form->Pos(kCheck, c));
    EXPECT_EQ(wire->sent, "NAME:abc\r");
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(view->TerminalWindow()->hasFocus()) << "the keyboard is the terminal's again";

    // The main window hands the terminal window's keys to the keyboard.
    KeyInput enter;
    enter.vk = vk::Enter;
    enter.ch = 13;
    app->keyboard.KeyPressed(enter);
    EXPECT_EQ(o.Check()[c].Value, kTrue);
    EXPECT_EQ(wire->sent, "NAME:abc\rAGREE:True\r") << "no Return of its own went to the host";
}

TEST_F(OverlayControls, ShiftedCaretKeysInTheEntryBox)
{
    // Shift+End, Shift+Left and Shift+Right move the caret without
    // selecting; Shift+Home selects; the focus stays on the box.
    const int e = form->Entry("NAME", 3, 5, 10, "Smith");
    const int pos = form->Pos(kEntryBox, e);
    FocusAndPaint(pos);
    auto* box = qobject_cast<QLineEdit*>(overlay->Control(0));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->hasFocus());
    struct {
        const char* what;
        int from;
        Qt::Key key;
        int caret;
        const char* selected;
    } cases[] = {
        {"Shift+End", 0, Qt::Key_End, 5, ""},
        {"Shift+Left", 3, Qt::Key_Left, 2, ""},
        {"Shift+Right", 3, Qt::Key_Right, 4, ""},
        {"Shift+Home", 3, Qt::Key_Home, 0, "Smi"},
    };
    for (const auto& c : cases) {
        box->deselect();
        box->setCursorPosition(c.from);
        QTest::keyClick(box, c.key, Qt::ShiftModifier);
        EXPECT_EQ(box->cursorPosition(), c.caret) << c.what;
        EXPECT_EQ(box->selectedText().toStdString(), c.selected) << c.what;
        EXPECT_EQ(box->text(), "Smith") << c.what;
        EXPECT_EQ(app->formsInline.Objects().CurFocusObj(), pos) << c.what;
    }
}

TEST_F(OverlayControls, MultiPickListSelectsTheStoredItems)
{
    const int p = form->Pick("MANY", 4, 2, 10, {"Red", "Green", "Blue"}, {"BLUE", "red"}, 1, 3);
    FocusAndPaint(form->Pos(kPickList, p));
    auto* list = qobject_cast<QListWidget*>(overlay->Control(InlineOverlay::kListControl));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->height(), app->render.CellHeight() * 3 + 2);
    EXPECT_EQ(overlay->ListSelection(), (std::vector<std::string>{"Red", "Blue"}));
}

TEST_F(OverlayControls, ViewGoneLeavesNoDanglingControls)
{
    view.reset();
    EXPECT_EQ(dynamic_cast<TerminalOverlay*>(&app->formsInline.Overlay()), nullptr);
    EXPECT_FALSE(app->formsInline.Overlay().EntryShown(0));
}

} // namespace
