#pragma once
// The sample form with the redraw engine, its marks and the key and mouse
// handlers; the replies are recorded.
#include "forms/objects/ObjectsFixture.h"

#include "forms/FormMarks.h"
#include "forms/FormsInput.h"
#include "forms/RedrawEngine.h"

#include <fstream>
#include <sstream>

namespace inputtest {

inline std::string SampleForm()
{
    std::ifstream in(std::string(MORVEX_TEST_DATA) + "/forms/input/sample_form.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class InputTest : public objectstest::ObjectsTest {
protected:
    mv::forms::RedrawEngine engine{model, script};
    mv::forms::FormMarks marks{model, script, engine};
    mv::forms::FormsInput input{model, script, engine};
    mv::forms::RecordingFormsWindow& win = model.Headless();
    std::vector<std::string> sent;     // "obj,second,x,y" and "key TEXT"
    std::vector<double> waits;
    std::vector<mv::forms::WindowCopy> copies;

    void SetUp() override
    {
        ObjectsTest::SetUp();
        engine.View.DisplayWidth = 320;
        engine.View.DisplayHeight = 240;
        engine.SetToWindow([this](const mv::forms::WindowCopy& c) { copies.push_back(c); });
        marks.Install();
        input.Calls().XmitOneValue = [this](int a, int b, float x, float y) {
            std::ostringstream s;
            s << a << "," << b << "," << x << "," << y;
            sent.push_back(s.str());
        };
        input.Calls().XmitFunctionKey = [this](const std::string& t) { sent.push_back("key " + t); };
        input.Calls().WaitWithEvents = [this](double s) { waits.push_back(s); };
    }

    // The sample form, its first object focused and drawn.
    void Sample(int step = 2)
    {
        FormAtStep(step, SampleForm(), 320, 240);
        FillPicks();
        engine.View.CharWidth = script.CharWidth();
        engine.View.CharHeight = script.CharHeight();
        engine.SetInitializeCursor(true);
        engine.DisplayCursor();
        // The first tick after the run settles the focus mark.
        engine.DisplayCursor();
        sent.clear();
        copies.clear();
    }

    void FillPicks()
    {
        if (auto* p = model.PickAt(1)) {
            p->List = {"", "red", "green", " blue "};
            p->Count = 3;
        }
        if (auto* p = model.PickAt(2)) {
            p->List = {"", "S", "M", "L", "XL"};
            p->Count = 4;
        }
    }

    // The object list index of the named object.
    int Obj(const std::string& name)
    {
        for (int i = 1; i <= model.ObjectCount(); ++i) {
            std::string n;
            if (model.EntryName(i, n) && n == name) return i;
        }
        return 0;
    }
    // The focus put on list entry i as a click or the host would, and drawn.
    void Focus(int i)
    {
        if (model.CurFocusObj() == i && i != 0) Focus(0);  // opened afresh
        model.SetCurFocusObj(i);
        model.SetTabIndex(model.GetTabIndex(i));
        engine.DisplayCursor();
    }
    std::string FocusName()
    {
        std::string n;
        model.EntryName(model.CurFocusObj(), n);
        return n;
    }
    std::string Index(const std::string& name) { return std::to_string(Obj(name)); }

    // Pixels of the cursor layer that differ from the data layer.
    int Traces() const
    {
        const QImage& c = script.Layers().cursor.image;
        const QImage& d = script.Layers().data.image;
        int n = 0;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                if (c.pixel(x, y) != d.pixel(x, y)) ++n;
        return n;
    }
};

} // namespace inputtest
