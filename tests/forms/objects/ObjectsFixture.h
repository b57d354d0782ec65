#pragma once
// A form script interpreter with an object model, on small white layers.
#include "forms/FormsModel.h"
#include "forms/picture/PictureFixture.h"

namespace objectstest {

class ObjectsTest : public picturetest::PictureTest {
protected:
    mv::forms::FormsModel model;

    void SetUp() override
    {
        PictureTest::SetUp();
        script.SetModel(&model);
    }

    // A fresh form: the objects emptied, then the lines run on w x h layers.
    void Form(const std::string& text, int w = 320, int h = 240)
    {
        model.InitializeObjects();
        MakeLayers(w, h);
        Run(text);
    }

    // The same form at another size step (the layers made again).
    void FormAtStep(int step, const std::string& text, int w = 320, int h = 240)
    {
        script.SetSizeStep(step);
        layers.DeletePXBitmaps();
        Form(text, w, h);
    }

    mv::forms::Colour DataPx(int x, int y) const { return Px(x, y, &script.Layers().data); }
    mv::forms::Colour CursorPx(int x, int y) const { return Px(x, y, &script.Layers().cursor); }

    int CountNotWhiteOn(const mv::forms::DrawingLayer& l, int x1, int y1, int x2, int y2) const
    {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (Px(x, y, &l) != 0xFFFFFF) ++n;
        return n;
    }

    // The names of the tab stops, in order.
    std::vector<std::string> TabNames()
    {
        std::vector<std::string> out;
        for (int p = 1; p <= model.TabCount(); ++p) {
            std::string n;
            model.EntryName(model.TabEntry(p), n);
            out.push_back(n);
        }
        return out;
    }
};

} // namespace objectstest
