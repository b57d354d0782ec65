// Values, focus and live-control state across a rebuild, a minimised window
// and a form downloaded meanwhile.

#include "forms/FormBuilder.h"

#include <gtest/gtest.h>

using namespace mv::forms;

namespace {

// The cached form: three check boxes, an entry box, a pick list, a radio
// group and a display field. checks: how many check boxes the script has.
void Interpret(FormsModel& m, bool rebuild, int checks = 3)
{
    FormBuilder b(m);
    for (int i = 1; i <= checks; ++i)
        b.CheckBox("c" + std::to_string(i), 10, 10 + 30 * i);
    b.EntryBox("name", 100, 40, 20);
    b.PickList("colour", 100, 70, 10, 3, true);
    b.RadioButton("size", 100, 100, 1);
    b.RadioButton("size", 150, 100, 2);
    b.Display("status", 100, 200, 30);
    b.Finish(rebuild);
}

// Another form, downloaded later.
void InterpretOther(FormsModel& m)
{
    FormBuilder b(m);
    b.EntryBox("city", 10, 10, 20);
    b.CheckBox("c1", 10, 40);
    b.Finish(false);
}

// The window's size step: save, reset, interpret again.
void Rebuild(FormsModel& m, int checks = 3)
{
    m.SavePlexaState(2, 5);
    m.InitializeObjects();
    Interpret(m, true, checks);
}

} // namespace

TEST(FormsSavedState, ValuesAndFocusSurviveASizeStep)
{
    FormsModel m;
    Interpret(m, false);
    m.CheckAt(2)->Value = kTrue;
    m.CursorAt(1)->Text = "Smith";
    m.SetPickListValue(1, "|Red|Green|Blue|*|Blue|red|");
    m.SaveRadioValue(2);
    m.DisplayFieldAt(1)->Text = "ready";
    m.MoveCurFocus("next");
    m.MoveCurFocus("next");
    const int focus = m.CurFocusObj();
    const int position = m.TabIndex();
    ASSERT_EQ(m.EntryType(focus), kCheck);

    for (int step = 0; step < 3; ++step) {
        Rebuild(m);
        EXPECT_EQ(m.CheckAt(1)->Value, kFalse);
        EXPECT_EQ(m.CheckAt(2)->Value, kTrue);
        EXPECT_EQ(m.CheckAt(3)->Value, kFalse);
        EXPECT_EQ(m.CursorAt(1)->Text, "Smith");
        const PickRecord& p = *m.PickAt(1);
        ASSERT_EQ(p.Count, 3);
        EXPECT_EQ(p.List[3], "Blue");
        ASSERT_EQ(p.SelCount, 2);
        EXPECT_EQ(p.SelList[1], "Blue");
        EXPECT_EQ(p.SelList[2], "red");
        EXPECT_EQ(m.RadioAt(1)->Value, kFalse);
        EXPECT_EQ(m.RadioAt(2)->Value, kTrue);
        EXPECT_EQ(m.DisplayFieldAt(1)->Text, "ready");
        EXPECT_EQ(m.CurFocusObj(), focus);
        EXPECT_EQ(m.TabIndex(), position);
        EXPECT_EQ(m.OldFocusObj(), -1);
        EXPECT_EQ(m.SavedXoffset(), 2);
        EXPECT_EQ(m.SavedYoffset(), 5);
        for (int k = 1; k <= kObjKinds; ++k)
            EXPECT_FALSE(m.KindSaved()[k]);
    }
}

TEST(FormsSavedState, TheOpenLiveControlIsKept)
{
    struct {
        LiveControl control;
        const char* what;
    } cases[] = {
        {LiveControl::EntryBox0, "entry"},
        {LiveControl::EntryBox1, "multi-line entry"},
        {LiveControl::SinglePickBox, "single pick"},
        {LiveControl::MultiPickBox, "multi pick"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormsModel m;
        Interpret(m, false);
        auto& k = m.Headless().controls[c.control];
        k.visible = true;
        k.text = "not yet committed";
        k.listIndex = 2;
        k.lines = {"a", "b", "c"};
        k.selected = {true, false, true};
        m.SavePlexaState(0, 0);
        const SavedControlRecord& s = m.SavedControlState();
        EXPECT_TRUE(s.Open);
        if (c.control == LiveControl::EntryBox0 || c.control == LiveControl::EntryBox1) {
            EXPECT_EQ(s.Text, "not yet committed");
        }
        if (c.control == LiveControl::SinglePickBox) {
            EXPECT_EQ(s.ListIndex, 2);
        }
        if (c.control == LiveControl::MultiPickBox) {
            EXPECT_EQ(s.Selected, (std::vector<int>{kTrue, kFalse, kTrue, kFalse}));
        }
        m.InitializeObjects();
        Interpret(m, true);
        EXPECT_TRUE(m.SavedControlState().Open);  // the drawing takes it into the control
    }
    FormsModel closed;
    Interpret(closed, false);
    closed.SavePlexaState(0, 0);
    EXPECT_FALSE(closed.SavedControlState().Open);
}

TEST(FormsSavedState, FewerObjectsAfterTheRebuildKeepTheFirstValues)
{
    FormsModel m;
    Interpret(m, false);
    m.CheckAt(1)->Value = kTrue;
    m.CheckAt(3)->Value = kTrue;
    Rebuild(m, 2);
    EXPECT_EQ(m.ObjTypeCount()[kCheck], 2);
    EXPECT_EQ(m.CheckAt(1)->Value, kTrue);
    EXPECT_EQ(m.CheckAt(2)->Value, kFalse);
    // More objects than saved: the new ones keep the script's values.
    m.CheckAt(2)->Value = kTrue;
    Rebuild(m, 4);
    EXPECT_EQ(m.CheckAt(2)->Value, kTrue);
    EXPECT_EQ(m.CheckAt(4)->Value, kFalse);
}

TEST(FormsSavedState, MinimisedWindowKeepsWorkingAndRestoresHostValues)
{
    FormsModel m;
    Interpret(m, false);
    m.CheckAt(1)->Value = kTrue;
    m.MoveCurFocus("next");
    const int focus = m.CurFocusObj();

    m.SavePlexaState(0, 0);  // minimised
    // The host sets values meanwhile; the objects are still there.
    ASSERT_NE(m.CheckAt(2), nullptr);
    m.CheckAt(2)->Value = kTrue;
    m.CursorAt(1)->Text = "from host";
    EXPECT_EQ(m.GetObjectIndexByName("name"), m.GetObjectIndexByType(kEntryBox, 1));

    // Restored from minimised: the kept objects are saved again first.
    Rebuild(m);
    EXPECT_EQ(m.CheckAt(1)->Value, kTrue);
    EXPECT_EQ(m.CheckAt(2)->Value, kTrue);
    EXPECT_EQ(m.CursorAt(1)->Text, "from host");
    EXPECT_EQ(m.CurFocusObj(), focus);
}

TEST(FormsSavedState, AFormDownloadedWhileMinimisedStartsFresh)
{
    FormsModel m;
    Interpret(m, false);
    m.CheckAt(1)->Value = kTrue;
    m.MoveCurFocus("end");
    m.SavePlexaState(0, 0);  // minimised

    // ESC %kF: the saved copy belongs to the old form.
    m.DiscardPlexaState();
    m.InitializeObjects();
    InterpretOther(m);
    EXPECT_EQ(m.CheckAt(1)->Value, kFalse);
    EXPECT_EQ(m.CurFocusObj(), 1);
    EXPECT_EQ(m.TabIndex(), 1);

    // Nothing of the old form is left to restore, whatever rebuild follows.
    for (int k = 1; k <= kObjKinds; ++k)
        EXPECT_FALSE(m.KindSaved()[k]);
    EXPECT_EQ(m.SavedFocusObj(), 0);
    m.InitializeObjects();
    {
        FormBuilder b(m);
        b.EntryBox("city", 10, 10, 20);
        b.CheckBox("c1", 10, 40);
        b.Finish(true);
    }
    EXPECT_EQ(m.CheckAt(1)->Value, kFalse);
    EXPECT_EQ(m.CurFocusObj(), 1);
    EXPECT_EQ(m.TabIndex(), 1);
}

TEST(FormsSavedState, ANewFormAfterRebuildsStartsOnItsFirstTabStop)
{
    FormsModel m;
    Interpret(m, false);
    m.MoveCurFocus("end");
    Rebuild(m);
    m.InitializeObjects();
    Interpret(m, false);  // a new download of the same form: no restore
    EXPECT_EQ(m.CurFocusObj(), m.TabEntry(1));
    EXPECT_EQ(m.TabIndex(), 1);
    EXPECT_EQ(m.CheckAt(1)->Value, kFalse);
}

TEST(FormsSavedState, ASavedFocusBeyondTheRebuiltListIsDropped)
{
    FormsModel m;
    Interpret(m, false);
    m.SetCurFocusObj(m.ObjectCount());  // the last object, reached by an arrow
    m.SetTabIndex(m.GetTabIndex(m.CurFocusObj()));
    m.SetCurMouseObj(m.ObjectCount());
    Rebuild(m, 1);  // two check boxes fewer
    EXPECT_LT(m.ObjectCount(), 7);
    EXPECT_EQ(m.CurFocusObj(), m.TabEntry(1));
    EXPECT_EQ(m.TabIndex(), 1);
    EXPECT_EQ(m.CurMouseObj(), 0);
}
