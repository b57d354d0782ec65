// The form script's object lines, the caption, tab-order, function-key and
// resource lines, and the end of a run.

#include "forms/FormBuilder.h"
#include "forms/FormScript.h"
#include "forms/FormsModel.h"
#include "forms/ScriptText.h"

#include <algorithm>
#include <cctype>

namespace mv::forms {

namespace {

// The field style word as the field drawing knows it.
std::string FieldStyleOf(const std::string& token)
{
    // Case does not matter, and a word that is not one of the three falls back to underline:
    // "Solid" gives "solid", "dotted" gives "underline".
    const std::string w = LowerAscii(token);
    if (w == "none" || w == "outline" || w == "solid") return w;
    return "underline";
}

void CopyBackgroundToData(PictureLayers& layers)
{
    // Where either layer does not exist the data layer keeps the picture it has; the same holds
    // one step up, for the cursor layer.
    if (layers.background.Exists() && layers.data.Exists()) layers.data.image = layers.background.image.copy();
}

void CopyDataToCursor(PictureLayers& layers)
{
    if (layers.data.Exists() && layers.cursor.Exists()) layers.cursor.image = layers.data.image.copy();
}

// The background layer as drawn so far, up to the data and cursor layers.
void CopyLayersUp(PictureLayers& layers)
{
    // The order matters: copied the other way round, the cursor layer would receive the data
    // layer's old picture.
    CopyBackgroundToData(layers);
    CopyDataToCursor(layers);
}

// The field options, as an object line takes them into its record.
void TakeFieldLook(FieldLook& r, const ObjectOptions& o)
{
    r.FieldStyle = o.FieldStyle;
    r.FieldColor = o.FieldColor;
    r.FieldPenWidth = o.FieldPenWidth;
}

// The colour, shadow and field options of an entry box or a pick list.
void TakeControlLook(ControlLook& r, const ObjectOptions& o)
{
    r.FillColor = o.FillColor;
    r.FontColor = o.FontColor;
    r.EntryColor = o.EntryColor;
    r.Shadow = o.Shadow;
    r.ShadowColor = o.ShadowColor;
    r.Sxoffset = o.Sxoffset;
    r.Syoffset = o.Syoffset;
    // Kept as a step of its own because display fields take the field options without the colours
    // and shadow above.
    TakeFieldLook(r, o);
}

// One bit for each group of keywords. BeginObject sets the bits a kind accepts and
// ReadObjectOptions tests them before it acts on a word. DISPLAYLINES has two bits because the
// number goes to a different member, with a different lower limit, depending on the kind.
enum : unsigned {
    OMaxChars = 1u << 0,
    OLinesDisplay = 1u << 1,  // DISPLAYLINES into DisplayLines (at least 1)
    OLinesHeight = 1u << 2,   // DISPLAYLINES into Height
    OAlign = 1u << 3,
    OBorder = 1u << 4,        // LINE, EMBOSSED, RECESSED, PENWIDTH, PENCOLOR
    OShadow = 1u << 5,        // SHADOW, NOSHADOW
    OEntryColour = 1u << 6,
    OTextColour = 1u << 7,
    OFill = 1u << 8,
    OField = 1u << 9,         // FIELDSTYLE, FIELDCOLOR, FIELDPENWIDTH
    OAffect = 1u << 10,       // FOCUSAFFECT, CLICKAFFECT
};

} // namespace

bool FormScript::NumberOption(std::string& rest, std::int32_t& out)
{
    const auto v = WholeOf(NumberOf(NextToken(rest)));
    // A token that is no whole number is used up all the same and out keeps its value, so the
    // tokens after it still land in their places and the object goes on with the number left from
    // before.
    if (!v) {
        Fail();
        return false;
    }
    out = *v;
    return true;
}

bool FormScript::ColourOption(std::string& rest, Colour& out)
{
    return ReadColour(rest, out);
}

// The kind of object a line names and the options it accepts; the options that
// do not carry over from the previous object of the kind are cleared.
bool FormScript::BeginObject(const std::string& word, int& kind, unsigned& accepts)
{
    // There is a single set of options for all kinds, and it outlives the line. A TEXTCOLOR given
    // for an entry box therefore also colours a later pick list, until another line changes it.
    ObjectOptions& o = options_;
    kind = 0;
    accepts = 0;
    if (word == "/BUTTON") {
        kind = kButton;
        accepts = OAffect;
        // Cleared so that a button without these keywords does not take over the effects of the
        // button before it.
        o.FocusAffect.clear();
        o.ClickAffect.clear();
    } else if (word == "/CHECK") {
        kind = kCheck;
    } else if (word == "/ENTRYBOX") {
        kind = kEntryBox;
        accepts = OMaxChars | OLinesDisplay | OAlign | OBorder | OShadow | OEntryColour | OTextColour |
                  OFill | OField;
    } else if (word == "/PICKLIST" || word == "/MULTIPICK") {
        kind = kPickList;
        accepts = OMaxChars | OLinesHeight | OTextColour | OShadow | OFill | OField;
        // Both words make the same kind of object; Type alone tells them apart, 1 for /MULTIPICK
        // and 0 for /PICKLIST.
        o.Type = word == "/MULTIPICK" ? 1 : 0;
    } else if (word == "/RADIO") {
        kind = kRadio;
    } else if (word == "/MAP") {
        kind = kClickMap;
        o.FocusAffect.clear();
    } else if (word == "/DISPLAYFIELD") {
        kind = kDisplayField;
        accepts = OAlign | OTextColour | OField | OMaxChars | OLinesDisplay;
    } else {
        // A word that names no object; CmdObject then leaves without reading the rest of the line
        // or changing the options.
        return false;
    }
    return true;
}

// The positional tokens: where the object goes, its length and its name.
void FormScript::ReadObjectPlace(int kind, std::string& rest)
{
    ObjectOptions& o = options_;
    const bool hasLength = kind == kEntryBox || kind == kPickList || kind == kDisplayField;
    if (hasLength) o.MaxChars = 0;
    // The order of the tokens is fixed: X and Y, the second corner for buttons and click maps, the
    // length for kinds that have one, the name, and last the index of a radio button.
    NumberOption(rest, o.Xcoord1);
    NumberOption(rest, o.Ycoord1);
    if (kind == kButton || kind == kClickMap) {
        NumberOption(rest, o.Xcoord2);
        NumberOption(rest, o.Ycoord2);
    }
    if (hasLength) {
        NumberOption(rest, o.Length);
        // The length doubles as the limit on characters until a MAXCHARS keyword replaces it:
        // length 20 with MAXCHARS 50 keeps Length 20 and sets MaxChars 50.
        o.MaxChars = o.Length;
    }
    // A button's action stays as it was read (a quoted one keeps its blanks).
    o.Name = kind == kButton ? NextToken(rest) : TrimBlanks(NextToken(rest));
    if (kind == kRadio) NumberOption(rest, o.Index);
}

// The keyword options that follow, those the kind accepts.
void FormScript::ReadObjectOptions(unsigned accepts, std::string& rest)
{
    ObjectOptions& o = options_;
    // Keywords may come in any order. A word the kind does not accept is passed over by itself,
    // and its value is then read as a word in turn: on a button, MAXCHARS 30 is skipped in two
    // passes. The loop relies on NextToken shortening rest.
    do {
        const std::string w = UpperAscii(NextToken(rest));
        if (w == "MAXCHARS" && (accepts & OMaxChars)) {
            NumberOption(rest, o.MaxChars);
        } else if (w == "DISPLAYLINES" && (accepts & OLinesDisplay)) {
            // Read into a local first, so a failed number leaves DisplayLines alone while 0 or a
            // negative one becomes 1.
            std::int32_t n = 0;
            if (NumberOption(rest, n)) o.DisplayLines = std::max(1, n);
        } else if (w == "DISPLAYLINES" && (accepts & OLinesHeight)) {
            NumberOption(rest, o.Height);
        } else if ((w == "LJ" || w == "RJ" || w == "CJ") && (accepts & OAlign)) {
            o.textalign = w == "LJ" ? 0 : w == "RJ" ? 1 : 2;
        } else if ((w == "LINE" || w == "EMBOSSED" || w == "RECESSED") && (accepts & OBorder)) {
            o.Border = 1;
            o.BorderStyle = w == "LINE" ? 0 : w == "EMBOSSED" ? 1 : 2;
            // A style word must give a visible border, so a width of 0 becomes 1. The later
            // keyword wins: PENWIDTH 0 LINE ends with a border of width 1, LINE PENWIDTH 0 with no
            // border.
            if (o.BorderWidth == 0) o.BorderWidth = 1;
        } else if (w == "PENWIDTH" && (accepts & OBorder)) {
            // A width other than 0 does not switch the border on; that takes one of the style
            // words, on this line or an earlier one.
            if (NumberOption(rest, o.BorderWidth) && o.BorderWidth == 0) {
                o.Border = 0;
                o.BorderStyle = 0;
            }
        } else if (w == "PENCOLOR" && (accepts & OBorder)) {
            ColourOption(rest, o.BorderColor);
        } else if (w == "SHADOW" && (accepts & OShadow)) {
            // Two offsets and a colour must follow in this order. A value that fails keeps its
            // former setting, and the shadow is switched on regardless.
            NumberOption(rest, o.Sxoffset);
            NumberOption(rest, o.Syoffset);
            ColourOption(rest, o.ShadowColor);
            o.Shadow = kTrue;
        } else if (w == "NOSHADOW" && (accepts & OShadow)) {
            // Just the flag is cleared. The offsets and the colour stay in the options.
            o.Shadow = 0;
        } else if (w == "ENTRYCOLOR" && (accepts & OEntryColour)) {
            ColourOption(rest, o.EntryColor);
        } else if (w == "TEXTCOLOR" && (accepts & OTextColour)) {
            ColourOption(rest, o.FontColor);
        } else if (w == "FILL" && (accepts & OFill)) {
            // Fill goes up when the colour could be read. AddObject hands this flag to click maps;
            // entry boxes and pick lists receive the colour without it.
            if (ColourOption(rest, o.FillColor)) o.Fill = 1;
        } else if (w == "FIELDSTYLE" && (accepts & OField)) {
            o.FieldStyle = FieldStyleOf(NextToken(rest));
        } else if (w == "FIELDCOLOR" && (accepts & OField)) {
            ColourOption(rest, o.FieldColor);
        } else if (w == "FIELDPENWIDTH" && (accepts & OField)) {
            std::int32_t n = 0;
            if (NumberOption(rest, n)) o.FieldPenWidth = std::max(1, n);
        } else if (w == "FOCUSAFFECT" && (accepts & OAffect)) {
            o.FocusAffect = NextToken(rest);
        } else if (w == "CLICKAFFECT" && (accepts & OAffect)) {
            o.ClickAffect = NextToken(rest);
        }
    } while (!rest.empty());
}

// The object as the builder keeps it; its index, 0 where none was made.
int FormScript::AddObject(int kind)
{
    const ObjectOptions& o = options_;
    switch (kind) {
    case kButton: {
        ButtonRecord r;
        // For a button the name token is the action, the text that EndOfRun matches the function
        // keys against.
        r.Action = o.Name;
        r.Xcoord1 = o.Xcoord1; r.Ycoord1 = o.Ycoord1; r.Xcoord2 = o.Xcoord2; r.Ycoord2 = o.Ycoord2;
        r.ClickAffect = o.ClickAffect;
        r.FocusAffect = o.FocusAffect;
        return builder_->AddButton(std::move(r));
    }
    case kCheck:
        return builder_->AddCheck(PlacedRecord<CheckRecord>(o.Name, o.Xcoord1, o.Ycoord1));
    case kEntryBox: {
        CursorRecord r = PlacedRecord<CursorRecord>(o.Name, o.Xcoord1, o.Ycoord1);
        r.MaxChars = o.MaxChars; r.Length = o.Length;
        r.textalign = o.textalign; r.DisplayLines = o.DisplayLines;
        r.Border = o.Border; r.BorderWidth = o.BorderWidth; r.BorderColor = o.BorderColor;
        r.BorderStyle = o.BorderStyle; r.CursorStyle = o.CursorStyle;
        TakeControlLook(r, o);
        return builder_->AddEntryBox(std::move(r));
    }
    case kPickList: {
        PickRecord r = PlacedRecord<PickRecord>(o.Name, o.Xcoord1, o.Ycoord1);
        r.Type = o.Type;
        r.Length = o.Length; r.MaxChars = o.MaxChars; r.Height = o.Height;
        TakeControlLook(r, o);
        return builder_->AddPickList(std::move(r));
    }
    case kRadio: {
        RadioRecord r = PlacedRecord<RadioRecord>(o.Name, o.Xcoord1, o.Ycoord1);
        r.Index = o.Index;
        return builder_->AddRadio(std::move(r));
    }
    case kClickMap: {
        ClickMapRecord r = PlacedRecord<ClickMapRecord>(o.Name, o.Xcoord1, o.Ycoord1);
        r.Xcoord2 = o.Xcoord2; r.Ycoord2 = o.Ycoord2;
        // /MAP accepts no keywords, so the border, fill and shadow here are whatever earlier
        // object lines left in the options.
        r.BorderFlag = o.Border; r.BorderColor = o.BorderColor; r.BorderWidth = o.BorderWidth;
        r.BorderStyle = o.BorderStyle; r.FillFlag = o.Fill; r.FillColor = o.FillColor;
        r.BlendFlag = o.BlendFlag; r.BlendColor = o.BlendColor;
        r.ShadowFlag = o.Shadow; r.ShadowColor = o.ShadowColor;
        r.ShadowXoffset = o.Sxoffset; r.ShadowYoffset = o.Syoffset;
        return builder_->AddClickMap(std::move(r));
    }
    case kDisplayField: {
        DisplayFieldRecord r = PlacedRecord<DisplayFieldRecord>(o.Name, o.Xcoord1, o.Ycoord1);
        r.Length = o.Length; r.MaxChars = o.MaxChars; r.DisplayLines = o.DisplayLines;
        r.textalign = o.textalign; r.FontColor = o.FontColor;
        TakeFieldLook(r, o);
        return builder_->AddDisplayField(std::move(r));
    }
    default:
        return 0;
    }
}

// The field or box of an object just listed, drawn on the background.
void FormScript::DrawNewObject(int kind, int i)
{
    const ObjectOptions& o = options_;
    FormsModel& m = *model_;
    // Taken at the size in force now, so a later change of size does not move a field already
    // drawn.
    const FieldMetrics fm = FieldMetricsOf(sizeIndex_);
    switch (kind) {
    case kCheck:
        DrawCheckBox(o.Xcoord1, o.Ycoord1);
        break;
    case kRadio:
        DrawRadioButton(o.Xcoord1, o.Ycoord1);
        break;
    case kEntryBox:
        // The record is read back from the model by the index the builder returned; where there is
        // none, nothing is drawn.
        if (const CursorRecord* r = m.CursorAt(i))
            DrawFieldStyle(EntryFieldRect(*r, fm), r->FieldStyle, r->FieldColor, r->FieldPenWidth);
        break;
    case kPickList:
        if (const PickRecord* r = m.PickAt(i))
            DrawFieldStyle(PickFieldRect(*r, fm), r->FieldStyle, r->FieldColor, r->FieldPenWidth);
        break;
    case kDisplayField:
        if (const DisplayFieldRecord* r = m.DisplayFieldAt(i))
            DrawFieldStyle(DisplayFieldRect(*r, fm), r->FieldStyle, r->FieldColor, r->FieldPenWidth);
        break;
    // Buttons and click maps add nothing to the background at this point.
    default:
        break;
    }
}

void FormScript::CmdObject(const std::string& word, std::string rest)
{
    int kind = 0;
    unsigned accepts = 0;
    if (!BeginObject(word, kind, accepts)) return;
    ReadObjectPlace(kind, rest);
    // Check boxes, radio buttons and click maps accept no options, so whatever follows their
    // positional tokens is ignored.
    if (accepts != 0) ReadObjectOptions(accepts, rest);
    // Tested after the reading, so that a line changes the carried-over options even when there is
    // no form to add the object to.
    if (!model_ || !builder_) return;
    // A count that has not grown after AddObject shows that the list refused the object: 5 before
    // and 6 after means listed, 5 and 5 means refused. Display fields are drawn whatever the count
    // says.
    const int listedBefore = model_->ObjectCount();
    const int i = AddObject(kind);
    if (i == 0) return;
    // An object the full object list refused is kept but never drawn.
    const bool listed = kind == kDisplayField || model_->ObjectCount() > listedBefore;
    if (listed) DrawNewObject(kind, i);
}

// ---- Caption, tab order, function keys, resources ---------------------------------

void FormScript::CmdFunctionKey(int n, const std::string& params)
{
    // Keys are numbered from 1, and a number out of range is dropped without a call to Fail.
    if (!model_ || n < 1 || n > kFunctionKeys) return;
    // Only the action is noted here, key 1 in slot 0. The button is looked up in EndOfRun, so its
    // line may come after this one.
    model_->FunctionKey()[static_cast<size_t>(n - 1)] = TrimBlanks(params);
}

void FormScript::CmdResources(std::string rest)
{
    do {
        const std::string t = NextToken(rest);
        // Names from several lines add up, with a blank after each. CmdResourceServer downloads
        // nothing while the list is empty, so these lines have to come before the server line.
        if (!t.empty()) resourceList_ += t + " ";
    } while (!rest.empty());
}

void FormScript::CmdResourceServer(std::string rest)
{
    if (!model_) return;
    FormsModel& m = *model_;
    // Everything is reset first, so that a user, password or port of an earlier server line does
    // not carry over to this server.
    m.SetResourceServer("");
    m.SetResourceUser("");
    m.SetResourcePassword("");
    m.SetResourcePort(0);
    m.SetResourcePassive(false);
    m.SetResourceServer(NextToken(rest));
    // The server name is positional and has been taken already; the keywords may follow in any
    // order, and unknown words are skipped.
    do {
        const std::string w = UpperAscii(NextToken(rest));
        if (w == "PORT") {
            const auto v = WholeOf(NumberOf(NextToken(rest)));
            // Any other value leaves the port as it was.
            if (v && ServerPortAllowed(*v)) m.SetResourcePort(*v);
            else Fail();
        } else if (w == "PASSIVE") {
            m.SetResourcePassive(true);
        } else if (w == "USER") {
            m.SetResourceUser(NextToken(rest));
        } else if (w == "PASSWORD") {
            m.SetResourcePassword(NextToken(rest));
        }
    } while (!rest.empty());
    if (m.ResourceServer().empty() || resourceList_.empty()) return;
    // While the files come the window shows the form as drawn so far, and
    // a repaint (the progress window's warning closed, the window
    // activated) shows the same, never the upper layers as a fresh form
    // found them.
    CopyLayersUp(layers_);
    // Called after the layers are copied up, as it would otherwise show upper layers that lack the
    // drawing done so far.
    if (hooks_.ShowDrawnSoFar) hooks_.ShowDrawnSoFar();
    FormsDebugLog* log = m.Log();
    const bool routines = log && log->DebugActive() && log->DebugRoutines();
    if (routines) log->WriteToDebugFile("status", "IgnorePaintEvent = True");
    // The flag is up for just the time of the download and is lowered again below, also where no
    // download hook is set.
    m.SetIgnorePaintEvent(true);
    if (hooks_.DownloadResources) Waiting([this] { hooks_.DownloadResources(); });
    if (routines) log->WriteToDebugFile("status", "IgnorePaintEvent = False");
    m.SetIgnorePaintEvent(false);
}

// ---- The end of a run --------------------------------------------------------------

void FormScript::EndOfRun()
{
    DrawingLayer& bg = layers_.background;
    // The background layer gives up what the script left selected in it.
    bg.hasPen = false;
    bg.hasBrush = false;
    bg.hasFont = false;
    auto copyUp = [this] { CopyBackgroundToData(layers_); };
    auto copyToCursor = [this] { CopyDataToCursor(layers_); };
    // Without a model or a builder there are no objects to finish or keys to bind: the layers are
    // brought up to date and the run ends without calling AfterRun.
    if (!model_ || !builder_) {
        copyUp();
        copyToCursor();
        return;
    }
    FormsModel& m = *model_;
    if (newFormLoaded_ || rebuildForm_) {
        // The background must reach the data layer before Finish and the drawing of values, since
        // a copy made later would wipe out what they put there. The cursor layer is filled last,
        // so that it receives those marks too.
        copyUp();
        builder_->Finish(rebuildForm_);
        if (rebuildForm_) DisplayObjValues();
        if (m.ObjectCount() > 0 && m.ObjTypeCount()[kRadio] > 0) {
            // Objects are numbered from 1. EntryType and EntryIndex turn the position in the
            // object list into a kind and an index among the radio buttons.
            for (int i = 1; i <= m.ObjectCount() && i <= kMaxObjects; ++i) {
                if (m.EntryType(i) != kRadio) continue;
                const RadioRecord* r = m.RadioAt(m.EntryIndex(i));
                // Buttons that are on get their mark here; those whose Value is kFalse need no
                // drawing.
                if (r && r->Value != kFalse) DrawRadioValue(m.EntryIndex(i), false);
            }
        }
        copyToCursor();
    } else {
        copyUp();
        copyToCursor();
    }
    // Function keys: each bound to the first button of its action.
    const int buttons = std::min(m.ObjTypeCount()[kButton], static_cast<int>(m.ButtonObj().size()) - 1);
    // Button indices start at 1 and slot 0 of ButtonObj is not counted, so a table of size 4
    // allows buttons 1 to 3, even if the type count is higher.
    if (buttons > 0) {
        for (int n = 0; n < kFunctionKeys; ++n) {
            // The action is looked up in upper case, so the spelling in the key line need not
            // match the button's case. A key that finds no name keeps its FunctionObj entry.
            const NamedObjects* named = m.ObjectsNamed(UpperAscii(m.FunctionKey()[static_cast<size_t>(n)]));
            if (!named) continue;
            for (const int b : named->Indices[kButton]) {
                // Leaving at the first index past the end relies on the indices being in ascending
                // order, as does taking the first valid one for the first button.
                if (b > buttons) break;
                if (b >= 1) {
                    m.FunctionObj()[static_cast<size_t>(n)] = b;
                    break;
                }
            }
        }
    }
    FormsDebugLog* log = m.Log();
    if (log && log->DebugActive()) {
        // The heading is written when at least one key has an action; the loop below then skips
        // the empty ones.
        bool any = false;
        for (const std::string& k : m.FunctionKey()) any = any || !k.empty();
        if (any) {
            log->WriteToDebugFile("status", "Contents of the Function-Key Arrays");
            for (int n = 1; n <= kFunctionKeys; ++n) {
                // The log shows key numbers from 1 while the arrays count from 0: slot 2 is
                // written as FunctionObj(3).
                const std::string& k = m.FunctionKey()[static_cast<size_t>(n - 1)];
                if (k.empty()) continue;
                log->WriteToDebugFile("status", "FunctionObj(" + std::to_string(n) + ") = " +
                                                    std::to_string(m.FunctionObj()[static_cast<size_t>(n - 1)]) +
                                                    "; FunctionKey(" + std::to_string(n) + ") = " + k);
            }
        }
    }
    // Called last, when the layers are copied and the function keys are bound, so the hook finds
    // the form in its final state for this run.
    if (hooks_.AfterRun) hooks_.AfterRun();
}

} // namespace mv::forms
