// The object statistics dump.

#include "forms_inline/InlineStats.h"

#include "forms_inline/InlineObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

namespace mv::inline_stats {

using namespace forms;

namespace {

// Stays blank with zero coordinates when a list entry can't be resolved; such a row is still
// printed and measured as a point at 0,0.
struct Row {
    std::string type, name;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Looks up a 1-based index, so slot 0 is never returned. The index must fit both the kind's object
// count and the span itself; otherwise the result is null, which callers test before reading.
template <typename T>
const T* At(std::span<T> v, int count, int i)
{
    if (i < 1 || i > count || i >= static_cast<int>(v.size())) return nullptr;
    return &v[i];
}

// A check box or radio button: the 12-pixel square at its corner.
template <typename R>
Row SquareRow(const char* type, const R& c)
{
    return {type, c.Name, c.Xcoord1, c.Ycoord1, c.Xcoord1 + 12, c.Ycoord1 + 12};
}

// An entry box or pick list: its cells, Length columns from its start and
// rows text rows down.
template <typename R>
Row CellsRow(const char* type, const R& c, int rows)
{
    // Columns count from 0 but rows from 1, in cells of 8 by 16 pixels: StartCol 10, StartRow 3,
    // Length 5 and one row give 80,32 to 120,48.
    const int x1 = c.StartCol * 8, y1 = (c.StartRow - 1) * 16;
    return {type, c.Name, x1, y1, x1 + c.Length * 8, y1 + rows * 16};
}

Row RowOf(const InlineObjects& o, int pos)
{
    const ObjectListEntry& e = o.ObjectList()[pos];
    // The kind is range-checked before it indexes the counts; an unknown kind gets 0.
    const int n = (e.ObjType >= 1 && e.ObjType <= kObjKinds) ? o.ObjTypeCount()[e.ObjType] : 0;
    const int i = e.ObjIndex;
    switch (e.ObjType) {
    case kButton:
        if (const auto* b = At(o.ButtonObj(), n, i))
            return {"button", b->Action, b->Xcoord1, b->Ycoord1, b->Xcoord2, b->Ycoord2};
        break;
    case kCheck:
        if (const auto* c = At(o.Check(), n, i)) return SquareRow("check", *c);
        break;
    case kEntryBox:
        if (const auto* c = At(o.Cursor(), n, i)) return CellsRow("entrybox", *c, 1);
        break;
    case kPickList:
        if (const auto* p = At(o.Pick(), n, i))
            return p->Type == 0 ? CellsRow("picklist", *p, 1) : CellsRow("multipick", *p, p->Height);
        break;
    case kRadio:
        if (const auto* c = At(o.Radio(), n, i)) return SquareRow("radio", *c);
        break;
    case kClickMap:
        // A click map shows its own rectangle and name.
        if (const auto* m = At(o.ClickMap(), n, i))
            return {"clickmap", m->Name, m->Xcoord1, m->Ycoord1, m->Xcoord2, m->Ycoord2};
        break;
    default: break;
    }
    return {};
}

// Pads line with blanks up to the 1-based column, then appends text.
void At(std::string& line, int column, const std::string& text)
{
    // Only pads, never cuts: a six-digit x1 at column 21 fills up to column 26, so y1 at 27
    // follows without a blank.
    if (static_cast<int>(line.size()) < column - 1) line.resize(static_cast<size_t>(column - 1), ' ');
    line += text;
}

std::string LastChars(const std::string& s, size_t n)
{
    return s.size() <= n ? s : s.substr(s.size() - n);
}

int Count(const InlineObjects& o)
{
    return std::min(o.ObjectCount(), InlineObjects::kMaxListed);
}

} // namespace

// Lines end in an explicit CR LF, which relies on the file being opened in binary mode.
std::string StatsText(const InlineObjects& o)
{
    std::string out;
    std::string head;
    At(head, 3, "Index");
    At(head, 11, "Type");
    At(head, 21, "x1");
    At(head, 27, "y1");
    At(head, 33, "x2");
    At(head, 39, "y2");
    At(head, 45, "Name");
    out += head + "\r\n\r\n";
    for (int k = 1; k <= Count(o); ++k) {
        const Row r = RowOf(o, k);
        std::string line;
        At(line, 4, std::to_string(k));
        At(line, 10, r.type);
        At(line, 21, std::to_string(r.x1));
        At(line, 27, std::to_string(r.y1));
        At(line, 33, std::to_string(r.x2));
        At(line, 39, std::to_string(r.y2));
        At(line, 45, r.name);
        out += line + "\r\n";
    }
    return out;
}

// Builds the upper triangle only, since distance is symmetric; each row starts with the object's
// distance to itself, 0.
std::string DistanceText(const InlineObjects& o)
{
    std::string out = "      1   2   3   4   5   6   7   8   9  10  11  12  13  14  15"
                      "  16  17  18  19  20  21  22  23  24  25  26  27  28\r\n\r\n";
    const int n = Count(o);
    std::vector<Row> rows(static_cast<size_t>(n) + 1);
    for (int k = 1; k <= n; ++k) rows[k] = RowOf(o, k);
    for (int i = 1; i <= n; ++i) {
        // The indent of four blanks per skipped object keeps cells under their headings: row 3 has
        // 2 + 8 + 2 characters, so its first cell ends at column 15, under the 3.
        std::string line = LastChars("  " + std::to_string(i), 2) + std::string(static_cast<size_t>(i - 1) * 4, ' ') + "  ";
        for (int j = i; j <= n; ++j) {
            // Widening to double before subtracting avoids integer overflow with extreme
            // coordinates.
            const double dx = static_cast<double>(rows[j].x1) - rows[i].x1;
            const double dy = static_cast<double>(rows[j].y1) - rows[i].y1;
            const long long d = std::llround(std::nearbyint(std::sqrt(dx * dx + dy * dy)));
            // Cells keep a fixed width of three: offsets 30 and 40 give " 50", while 1234 shows as
            // "234".
            line += LastChars("   " + std::to_string(d), 3);
            if (j < n) line += ' ';
        }
        out += line + "\r\n";
    }
    return out;
}

void CalPXDistances(const InlineObjects& o, const std::string& tempFolder)
{
    // With no objects it returns before the removal, so files from an earlier dump stay.
    if (o.ObjectCount() < 1) return;
    const std::string stats = tempFolder + "/pxstats.txt", dist = tempFolder + "/pxdist1.txt";
    // Old files go first, so a failed open does not leave an earlier dump that looks current.
    std::remove(stats.c_str());
    std::remove(dist.c_str());
    // Binary mode keeps Windows from turning each CR LF into CR CR LF.
    std::ofstream s(stats, std::ios::binary);
    if (!s) return;
    std::ofstream d(dist, std::ios::binary);
    if (!d) return;
    s << StatsText(o);
    d << DistanceText(o);
}

} // namespace mv::inline_stats
