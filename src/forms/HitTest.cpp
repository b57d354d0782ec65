// The forms object under a point of the window.

#include "forms/FormsModel.h"

#include <algorithm>

namespace mv::forms {

int FormsModel::GetMouseCursorIndex(float X, float Y, const FormsView& view)
{
    if (ObjectCount < 1)
        return 0;
    const float px = X + static_cast<float>(view.Xoffset * view.CharWidth);
    const float py = Y + static_cast<float>(view.Yoffset * view.CharHeight);
    const double s = view.ScaleFactor;
    // Each edge is computed in full, then held in single precision once.
    auto edge = [](double v) { return static_cast<float>(v); };
    for (int i = std::min(ObjectCount, kMaxObjects); i >= 1; --i) {
        const int k = EntryIndex(i);
        float left = 0, right = -1, top = 0, bottom = -1;
        switch (EntryType(i)) {
        case kButton:
            if (const ButtonRecord* r = ButtonAt(k)) {
                left = edge(s * r->Xcoord1); right = edge(s * r->Xcoord2);
                top = edge(s * r->Ycoord1); bottom = edge(s * r->Ycoord2);
            }
            break;
        case kCheck:
            if (const CheckRecord* r = CheckAt(k)) {
                left = edge(s * r->Xcoord1); right = edge(s * (r->Xcoord1 + 12.0));
                top = edge(s * r->Ycoord1); bottom = edge(s * (r->Ycoord1 + 12.0));
            }
            break;
        case kEntryBox:
            if (const CursorRecord* r = CursorAt(k)) {
                left = edge(s * r->Xcoord1);
                right = edge(s * r->Xcoord1 + double(r->Length) * view.CharWidth);
                top = edge(s * r->Ycoord1);
                bottom = edge(s * r->Ycoord1 + double(r->DisplayLines) * view.ControlHeight);
            }
            break;
        case kPickList:
            if (const PickRecord* r = PickAt(k)) {
                const int lines = r->Type == 0 ? 1 : r->Height;
                left = edge(s * r->Xcoord1);
                right = edge(s * r->Xcoord1 + double(r->Length) * view.CharWidth);
                top = edge(s * r->Ycoord1);
                bottom = edge(s * r->Ycoord1 + double(lines) * view.ControlHeight);
            }
            break;
        case kRadio:
            if (const RadioRecord* r = RadioAt(k)) {
                left = edge(s * r->Xcoord1); right = edge(s * (r->Xcoord1 + 12.0));
                top = edge(s * r->Ycoord1); bottom = edge(s * (r->Ycoord1 + 12.0));
            }
            break;
        case kClickMap:
            if (const ClickMapRecord* r = ClickMapAt(k)) {
                left = edge(s * r->Xcoord1); right = edge(s * r->Xcoord2);
                top = edge(s * r->Ycoord1); bottom = edge(s * r->Ycoord2);
            }
            break;
        default:
            break;
        }
        if (left <= px && px <= right && top <= py && py <= bottom)
            return i;
    }
    return 0;
}

} // namespace mv::forms
