/*
 * Builds the list of form objects that the tests paint or click, and gives them a link whose sent
 * text they can read. Constructing InlineForm empties the object list it is given; each builder
 * then adds a record, fills its fields and enters it into the key-ordered list. Builders return a
 * record index within the kind, while focus and mouse fields work with list positions, so a test
 * turns one into the other with Pos. The form only refers to the objects, which must outlive it.
 */
#pragma once
// A small in-terminal form built object by object, each entered into the
// object list at its key position (as the script's object lines do).

#include "comm/CommTestAccess.h"
#include "comm/Transport.h"
#include "forms_inline/InlineObjects.h"
#include "shell/App.h"

#include <memory>
#include <string>
#include <vector>

namespace mvtest {

// A recording network link put in as the program's link, online; the test
// reads what the program sends from the returned link.
template <typename Link = mv::RecordingTransport>
Link* OnlineRecordingLink(mv::App& app)
{
    auto link = std::make_unique<Link>();
    // The address is taken before the move, because link is null afterwards. The program owns the
    // transport from AttachLink on, so the returned pointer is only for looking at it.
    Link* raw = link.get();
    app.comm.AttachLink(std::move(link));
    app.comm.SetRemoteMode(true);
    mv::RawComm(app.comm).connection.ConnectType = 1;
    return raw;
}

struct InlineForm {
    mv::InlineObjects& o;
    explicit InlineForm(mv::InlineObjects& objs) : o(objs) { o.Clear(); }

    // Works out the record's key position, sorts it in there and returns its list place, or 0 if
    // it is not found. Places count from 1, and a later object that sorts earlier can shift them.
    int Listed(int kind, int i)
    {
        int x = 0, y = 0;
        o.KeyPosition(kind, i, x, y);
        o.SortPXObj(i, kind, x, y);
        for (int p = 1; p <= o.ObjectCount(); ++p)
            if (o.ObjectList()[p].ObjType == kind && o.ObjectList()[p].ObjIndex == i) return p;
        return 0;
    }
    // Each returns the record's index of its kind.
    int Check(const std::string& name, int x, int y, bool value = false)
    {
        const int i = o.AddObject(mv::forms::kCheck);
        auto& c = o.Check()[i];
        c.Name = name, c.Xcoord1 = x, c.Ycoord1 = y;
        c.Value = value ? mv::forms::kTrue : mv::forms::kFalse;
        Listed(mv::forms::kCheck, i);
        return i;
    }
    int Radio(const std::string& group, int index, int x, int y, bool value = false)
    {
        const int i = o.AddObject(mv::forms::kRadio);
        auto& r = o.Radio()[i];
        r.Name = group, r.Index = index, r.Xcoord1 = x, r.Ycoord1 = y;
        r.Value = value ? mv::forms::kTrue : mv::forms::kFalse;
        Listed(mv::forms::kRadio, i);
        return i;
    }
    int Button(const std::string& action, int x1, int y1, int x2, int y2)
    {
        const int i = o.AddObject(mv::forms::kButton);
        auto& b = o.ButtonObj()[i];
        b.Action = action;
        b.Xcoord1 = x1, b.Ycoord1 = y1, b.Xcoord2 = x2, b.Ycoord2 = y2;
        Listed(mv::forms::kButton, i);
        return i;
    }
    int Entry(const std::string& name, int row, int col, int len, const std::string& text = "")
    {
        const int i = o.AddObject(mv::forms::kEntryBox);
        auto& c = o.Cursor()[i];
        c.Name = name, c.StartRow = row, c.StartCol = col, c.Length = len, c.Text = text;
        c.MaxChars = len;
        // Listing comes after the fields are filled, since KeyPosition gets only the kind and
        // index and must find the place in the record.
        Listed(mv::forms::kEntryBox, i);
        return i;
    }
    int Pick(const std::string& name, int row, int col, int len, std::vector<std::string> items,
             std::vector<std::string> selected, int type = 0, int height = 1)
    {
        const int i = o.AddObject(mv::forms::kPickList);
        auto& p = o.Pick()[i];
        p.Name = name, p.StartRow = row, p.StartCol = col, p.Length = len, p.Type = type, p.Height = height;
        // The counts are taken before the empty end entries are added: three items give a Count of
        // 3 and a List of four strings.
        p.Count = static_cast<int>(items.size());
        p.SelCount = static_cast<int>(selected.size());
        items.push_back("");
        selected.push_back("");
        p.List = items;
        p.SelList = selected;
        Listed(mv::forms::kPickList, i);
        return i;
    }
    int ClickMap(const std::string& name, int x1, int y1, int x2, int y2)
    {
        const int i = o.AddObject(mv::forms::kClickMap);
        auto& m = o.ClickMap()[i];
        m.Name = name, m.Xcoord1 = x1, m.Ycoord1 = y1, m.Xcoord2 = x2, m.Ycoord2 = y2;
        Listed(mv::forms::kClickMap, i);
        return i;
    }
    // The ObjectList position of a kind's record.
    int Pos(int kind, int i) const
    {
        // Searched afresh on each call, so ask for positions once all objects are in.
        for (int p = 1; p <= o.ObjectCount(); ++p)
            if (o.ObjectList()[p].ObjType == kind && o.ObjectList()[p].ObjIndex == i) return p;
        return 0;
    }
};

} // namespace mvtest
