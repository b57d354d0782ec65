// The form script syntax checker of the older dialect.

#include "forms_inline/InlineSyntax.h"

#include "forms/ScriptText.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace mv::inline_syntax {

using forms::NextToken;
using forms::NumberOf;
using forms::StripEnclosing;
using forms::TrimBlanks;
using forms::UpperAscii;

namespace {

// Checks a form script and returns the lines to log: lines with findings, followed by the messages
// about them. Check feeds the script line by line to one Checker, whose Handle recognises the
// command word and hands the rest of the line to the routine for that command. The routines take
// words off the front of rest through Next, report through Say, and often end in Options, which
// reads the trailing property words. The Checker lives for the whole script, so the form mode and
// the last coordinates carry over: a /MODE line changes the bounds used for the lines after it.
const char* const kColourForm =
    " must be in the following form:  &Hrrbbgg& where rr, bb, gg represent two-digit HEX numbers for red, blue, "
    "and green.";

// The state of one run over a script. lim is only a reference, so the Limits given to the
// constructor must outlive the Checker.
struct Checker {
    const Limits& lim;
    std::vector<std::string> out;
    // 0 is static wallpaper, 1 scrolling wallpaper and 2 a form. The bounds only distinguish 0
    // from the rest.
    int mode = 0;
    // The last numbers read, shared by the commands. They are not reset between lines, and Int
    // falls back on them where a word yields no whole number. Field keeps the row in y1, the
    // column in x1, the length in x2 and the number of rows in y2.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string line;
    // Whether line is already in out; Handle clears it for each new line.
    bool written = false;
    std::string rest;  // the words still to read

    explicit Checker(const Limits& l) : lim(l), mode(l.FormMode) {}

    // Height of the back picture in pixels: 50 rows of 16 pixels give 800.
    int FormHeight() const { return lim.BackBitmapRows * lim.CellHeight; }
    // Puts the script line into the log once, however many messages follow it.
    void Echo()
    {
        if (!written) out.push_back(line);
        written = true;
    }
    // Echoes the line first, so that a message stands below the line it belongs to, indented by
    // four blanks.
    void Say(const std::string& msg)
    {
        Echo();
        out.push_back("    " + msg);
    }
    // Removes the word it returns from rest. Callers take an empty result as a missing value.
    std::string Next() { return NextToken(rest); }
    bool More() const { return !TrimBlanks(rest).empty(); }
    // Gives keep when WholeOf has no value for the word. Callers that pass the old coordinate
    // therefore leave it unchanged; the others get 0.
    static int Int(const std::string& w, int keep = 0) { return forms::WholeOf(NumberOf(w)).value_or(keep); }
    // Tests only for the &H prefix, in upper or lower case; the digits after it are not looked at.
    static bool Colour(const std::string& w) { return UpperAscii(w).rfind("&H", 0) == 0; }
    bool XOk(int v) const { return v >= 0 && v <= 800; }
    // Static wallpaper is bounded by 600 pixels, the other modes by the back picture's height.
    // Both limits are themselves allowed, as 800 is in XOk.
    bool YOk(int v) const { return v >= 0 && v <= (mode == 0 ? 600 : FormHeight()); }

    // missing is a whole message, while what is only the noun, such as "fill color", that goes
    // between "Value of " and the text of kColourForm.
    void ColourValue(const std::string& missing, const std::string& what)
    {
        const std::string w = Next();
        if (w.empty()) Say(missing);
        else if (!Colour(w)) Say("Value of " + what + kColourForm);
    }

    // The options shared by several commands; false for a word none of them is.
    bool Shared(const std::string& k)
    {
        // For the Colour entries the last string is the noun that ColourValue needs; for PENWIDTH
        // it is the finished message.
        static const std::vector<ValueOption> values = {
            {"FILL", Check::Colour, "Value of fill color is missing.", "fill color"},
            {"BLEND", Check::Colour, "Value of blend color is missing.", "blend color"},
            {"PENCOLOR", Check::Colour, "Value of outline color is missing.", "outline color"},
            {"FONTCOLOR", Check::Colour, "The value of the fontcolor is missing.", "fontcolor"},
            {"PENWIDTH", Check::NotNegative, "Width of outline is missing.", "Value of outline width must be >= 0."},
        };
        // These take no value, so nothing more is read from rest.
        if (k == "NOBORDER" || k == "NOFILL" || k == "NOSHADOW") return true;
        if (Value(values, k)) return true;
        if (k == "BORDER") {
            const std::string style = UpperAscii(Next());
            if (style.empty()) {
                // Returns true although something is wrong: the word was recognised, and false
                // would make Options report it as an invalid property as well.
                Say("Border style and color are missing.");
                return true;
            }
            // A wrong style does not stop the check. The colour is still read, so it is not
            // mistaken for the next option.
            if (style != "LINE" && style != "EMBOSSED" && style != "RECESSED")
                Say("Border must be either line, embossed, and recessed.");
            ColourValue("Value of border color is missing.", "border color");
        } else if (k == "SHADOW") {
            const std::string xo = Next();
            if (xo.empty()) {
                Say("Shadow offsets and color are missing.");
                return true;
            }
            // The offsets go into x1 and y1 and replace the command's own coordinates, so
            // coordinate checks have to come before the options are read. The offsets have no
            // bounds of their own.
            x1 = Int(xo, x1);
            const std::string yo = Next();
            if (yo.empty()) {
                Say("Shadow y offset and color are missing.");
                return true;
            }
            y1 = Int(yo, y1);
            const std::string c = Next();
            if (c.empty()) Say("Shadow color is missing.");
            else if (!Colour(c)) Say(std::string("Value of the shadow color") + kColourForm);
        } else {
            return false;
        }
        return true;
    }

    // Reads the remaining words as options: shared ones among allowed, then
    // the command's own through own (false: not one of them).
    template <typename F>
    void Options(const std::set<std::string>& allowed, F own)
    {
        while (More()) {
            const std::string k = UpperAscii(Next());
            if (k.empty()) continue;
            // Shared is asked only for words the command allows. One that is shared but not
            // allowed here still goes to own, which lets a command treat it in its own way.
            if (allowed.count(k) && Shared(k)) continue;
            if (own(k)) continue;
            // Only the word itself is dropped. A value after an unknown word is read as the next
            // option: "FOO 3" gives one message for FOO and one for 3.
            Say(k + " is an invalid property.");
        }
    }
    // For commands without options of their own: the function passed on refuses each word, so what
    // is not in allowed is reported.
    void Options(const std::set<std::string>& allowed)
    {
        Options(allowed, [](const std::string&) { return false; });
    }

    // Zero is refused here, unlike under Check::NotNegative, which lets it pass.
    void Positive(const std::string& missing, const std::string& bad)
    {
        const std::string w = Next();
        if (w.empty()) Say(missing);
        else if (!(NumberOf(w) > 0)) Say(bad);
    }
    // Both ends are allowed. A word without a whole number counts as 0, which passes when lo is 0
    // and fails when lo is 1.
    void Range(const std::string& missing, int lo, int hi, const std::string& bad)
    {
        const std::string w = Next();
        if (w.empty()) return Say(missing);
        const int v = Int(w);
        if (v < lo || v > hi) Say(bad);
    }

    // An option word that takes one value, and how the value is checked.
    enum class Check { Present, Positive, NotNegative, Colour, Within };
    // One row of an option table. lo and hi are read only for Check::Within, and bad is not used
    // for Check::Present.
    struct ValueOption {
        std::string key;
        Check check;
        std::string missing;  // said when the value is missing
        std::string bad;      // said when it fails the check (Colour: what the value is)
        int lo = 0, hi = 0;   // Within
    };

    // Reads and checks the value of option k when options has it; false when
    // k is not among them.
    bool Value(const std::vector<ValueOption>& options, const std::string& k)
    {
        for (const ValueOption& o : options) {
            if (o.key != k) continue;
            switch (o.check) {
            case Check::Present:
                if (Next().empty()) Say(o.missing);
                break;
            case Check::Positive:
                Positive(o.missing, o.bad);
                break;
            case Check::NotNegative: {
                // Compared as the number NumberOf gives, not cut to a whole one, so -0.5 is
                // reported too.
                const std::string w = Next();
                if (w.empty()) Say(o.missing);
                else if (NumberOf(w) < 0) Say(o.bad);
                break;
            }
            case Check::Colour:
                ColourValue(o.missing, o.bad);
                break;
            case Check::Within:
                Range(o.missing, o.lo, o.hi, o.bad);
                break;
            }
            // True means that the word was known, whether or not its value passed; the message
            // about a bad value has been given by now.
            return true;
        }
        return false;
    }

    // x1 y1 x2 y2 of a box-like command; false when the line is done.
    bool Corners(const std::string& what, const std::string& missing)
    {
        // The first word is not tested for being missing, because Handle has already turned away
        // commands without parameters.
        x1 = Int(Next(), x1);
        if (!XOk(x1)) Say("Value of x1 coordinate is outside display boundaries.");
        std::string w = Next();
        // The comma expression gives the message and returns false in one statement. The callers
        // then leave the line's options unread.
        if (w.empty()) return Say(missing), false;
        y1 = Int(w, y1);
        if (!YOk(y1)) Say("Value of y1 coordinate is outside display boundaries.");
        w = Next();
        if (w.empty()) return Say(missing), false;
        x2 = Int(w, x2);
        if (!XOk(x2)) Say("Value of x2 coordinate is outside display boundaries.");
        w = Next();
        if (w.empty()) return Say(missing), false;
        y2 = Int(w, y2);
        if (!YOk(y2)) Say("Value of y2 coordinate is outside display boundaries.");
        // Only equal coordinates are reported; corners given in reverse order pass.
        if (x1 == x2) Say(what + " has 0 width.");
        if (y1 == y2) Say(what + " has 0 height.");
        return true;
    }

    void LineCmd()
    {
        const std::string missing = "Coordinate values are missing.  Each endpoint is defined by an x and y coordinate.";
        x1 = Int(Next(), x1);
        if (!XOk(x1)) Say("Value of x1 coordinate is outside display boundaries.");
        std::string w = Next();
        if (w.empty()) Say(missing);
        else if (y1 = Int(w, y1); !YOk(y1)) Say("Value of y1 coordinate is outside display boundaries.");
        w = Next();
        if (w.empty()) Say(missing);
        else if (x2 = Int(w, x2); !XOk(x2)) Say("Value of x2 coordinate is outside display boundaries.");
        w = Next();
        if (w.empty()) Say(missing);
        else if (y2 = Int(w, y2); !YOk(y2)) Say("Value of y2 coordinate is outside display boundaries.");
        if (x1 == x2 && y1 == y2) Say("Coordinates of line endpoints are the same.");
        Options({"PENWIDTH", "PENCOLOR"});
    }

    // Reads the number of vertices and then that many x y pairs, checking each as it is read. The
    // messages about the count come after the pairs.
    void Polygon()
    {
        const std::string missing = "Coordinate values are missing.  Each vertex is defined by an x and y coordinate.";
        const int n = Int(Next());
        std::vector<std::pair<int, int>> pts;
        for (int k = 1; k <= n; ++k) {
            std::string w = Next();
            // Ends the whole command, so a count larger than the pairs present gives this one
            // message and neither the count nor the options are checked. It also keeps a huge
            // count from looping on past the end of the line.
            if (w.empty()) return Say(missing);
            x1 = Int(w, x1);
            if (!XOk(x1)) Say("The value of the x" + std::to_string(k) + " coordinate is outside display boundaries.");
            w = Next();
            if (w.empty()) return Say(missing);
            y1 = Int(w, y1);
            if (!YOk(y1)) Say("The value of the y" + std::to_string(k) + " coordinate is outside display boundaries.");
            // Vertices beyond the 101st are still checked against the bounds but not stored, which
            // limits the comparison of pairs below.
            if (k <= 101) pts.emplace_back(x1, y1);
        }
        if (n < 3) Say("Polygon has too few vertices defined.");
        if (n > 100) Say("Polygon has too many vertices defined.");
        if (n >= 3) {
            // Within the 101 points kept.
            const int last = std::min<int>(n, static_cast<int>(pts.size()));
            bool found = false;
            // k and j count vertices from 1, hence the - 1 in the subscripts. The search ends at
            // the first equal pair: for A, B, A it reports vertices 1 and 3. A last vertex that
            // repeats the first to close the shape is reported in the same way.
            for (int k = 2; k <= last && !found; ++k)
                for (int j = 1; j < k && !found; ++j)
                    if (pts[j - 1] == pts[k - 1]) {
                        Say("Polygon vertices " + std::to_string(j) + " and " + std::to_string(k) + " are the same.");
                        found = true;
                    }
        }
        Options({"FILL", "PENWIDTH", "PENCOLOR"});
    }

    void Font()
    {
        static const std::set<std::string> plain = {"BOLD",     "NOBOLD",      "UNDERLINE", "NOUNDERLINE", "ITALICS",
                                                    "NOITALICS", "STRIKEOUT", "NOSTRIKEOUT", "NOSHADOW"};
        static const std::vector<ValueOption> values = {
            {"FACE", Check::Present, "Value of font face is missing.", ""},
            {"SIZE", Check::Positive, "Value of font size is missing.", "Value of font size must be greater than 0."},
            {"COLOR", Check::Colour, "Value of font color is missing.", "font color"},
            {"ANGLE", Check::Within, "The value of font angle is missing.",
             "The value of font angle must be between 0 and 360.", 0, 360},
        };
        // The words in plain take no value. The || matters: Value, which reads on in rest, is
        // called only for words not found there.
        Options({"SHADOW"}, [&](const std::string& k) { return plain.count(k) || Value(values, k); });
    }

    void Image()
    {
        const std::string missing =
            "Coordinate values are missing.  The upper-left corner of the image is defined by an x and y coordinate.";
        // The first parameter is skipped unchecked; the coordinates start with the second.
        Next();
        std::string w = Next();
        if (w.empty()) return Say(missing);
        x1 = Int(w, x1);
        if (!XOk(x1)) Say("Value of the x coordinate is outside display boundaries.");
        w = Next();
        if (w.empty()) return Say(missing);
        y1 = Int(w, y1);
        if (!YOk(y1)) Say("Value of the y coordinate is outside display boundaries.");
        static const std::vector<ValueOption> values = {
            {"XSIZE", Check::Positive, "The value of xsize is missing.", "The value of xsize must be greater than 0."},
            {"YSIZE", Check::Positive, "The value of ysize is missing.", "The value of ysize must be greater than 0."},
            {"SIZE", Check::Positive, "The value of size is missing.", "The value of size must be greater than 0."},
        };
        // No shared option is allowed, so each word comes to this function. MASK is the one option
        // that takes two values and is therefore handled outside the table.
        Options({}, [&](const std::string& k) {
            if (Value(values, k)) return true;
            if (k == "MASK") {
                std::string m = Next();
                if (m.empty()) {
                    Say("Mask coordinate values are missing.  The upper-left corner image is defined by an x and y "
                        "coordinate.");
                    return true;
                }
                // Reuses x1 and y1, which is possible because the image's own position has been
                // checked by now.
                x1 = Int(m, x1);
                if (!XOk(x1)) Say("Value of the mask x coordinate is outside display boundaries.");
                m = Next();
                if (m.empty()) {
                    Say("Mask coordinate values are missing.  The upper-left corner is defined by an x and y coordinate.");
                    return true;
                }
                y1 = Int(m, y1);
                if (!YOk(y1)) Say("Value of the mask y coordinate is outside display boundaries.");
            } else {
                return false;
            }
            return true;
        });
    }

    // Expects x, y, the justification and one word of text, and reads no further; words after the
    // text are not reported.
    void Text()
    {
        x1 = Int(Next(), x1);
        if (!XOk(x1)) Say("The value of the x coordinate is outside display boundaries.");
        std::string w = Next();
        if (w.empty())
            return Say("The y coordinate is missing.  The starting position for the text is defined by an x and y "
                       "coordinate.");
        y1 = Int(w, y1);
        if (!YOk(y1)) Say("The value of the y coordinate is outside display boundaries.");
        w = UpperAscii(Next());
        if (w.empty()) return Say("The text justification is missing.  It must be either cj, rj, or lj..");
        if (w != "CJ" && w != "RJ" && w != "LJ") Say("The value of text justification if must be either cj, rj, or lj.");
        if (Next().empty()) Say("No text was specified.");
    }

    // Works on the Checker's mode, so its effect lasts until another /MODE line or the end of the
    // script.
    void Mode()
    {
        while (More()) {
            const std::string k = UpperAscii(Next());
            if (k == "WALLPAPER") {
                mode = 0;
                // WALLPAPER alone is static. Otherwise the next word is taken as its kind whatever
                // it is, so "WALLPAPER FORM" reports FORM as invalid and leaves the mode at 0.
                if (!More()) continue;
                const std::string s = UpperAscii(Next());
                if (s == "STATIC") mode = 0;
                else if (s == "SCROLL") mode = 1;
                else Say(s + " is an invalid property.");
            } else if (k == "FORM") {
                mode = 2;
            } else if (!k.empty()) {
                Say(k + " is an invalid property.");
            }
        }
    }

    // The next number of a field's place into v. Without one the line is
    // echoed, outside said when the value before was out of bounds, and
    // false returned.
    bool FieldValue(int& v, bool beforeOk, const std::string& outside)
    {
        const std::string w = Next();
        if (w.empty()) {
            // Done before the test, so that a line that breaks off here is logged even when no
            // message follows it.
            Echo();
            if (!beforeOk) Say(outside);
            return false;
        }
        // No old value is passed to Int, so a word without a whole number becomes 0 instead of
        // keeping v.
        v = Int(w);
        return true;
    }

    // Checks the commands placed by text row and column instead of pixels: a skipped word, then
    // row, column and length, then the options, which depend on cmd.
    void Field(const std::string& cmd)
    {
        Next();
        const std::string w = Next();
        if (w.empty()) return Say("Values of start row, start column, and length are missing.");
        const int row = Int(w);
        y1 = row;
        // 600.0 makes this a division with a fraction: at a cell height of 16 the limit is 37.5,
        // so row 37 passes and row 38 does not. In the other modes the limit is the number of rows
        // of the back picture.
        const bool rowOk = mode == 0 ? (row >= 0 && row <= 600.0 / lim.CellHeight) : (row >= 0 && row <= lim.BackBitmapRows);
        if (!rowOk) Say("Value of start row is outside display boundaries.");
        if (!FieldValue(x1, rowOk, "Values of start column and length are outside display boundaries.")) return;
        const int col = x1;
        const bool colOk = col >= 0 && col <= 132;
        if (!colOk) Say("Value of start column is outside display boundaries.");
        if (!FieldValue(x2, colOk, "Value length is outside display boundaries.")) return;
        const int length = x2;
        // The length is tested against the right edge only when it is at least 1. From column 100
        // a length of 32 reaches exactly 132 and passes, 33 does not.
        if (length < 1) Say("Value of length must be greater than 0.");
        else if (col + length > 132) Say("Part of object is outside display boundaries.");
        if (cmd == "/ENTRYBOX") {
            Options({"NOBORDER", "NOFILL", "NOSHADOW", "BORDER", "FILL", "FONTCOLOR", "SHADOW", "PENWIDTH"});
            return;
        }
        Options({"NOFILL", "NOSHADOW", "FONTCOLOR", "FILL", "SHADOW"}, [&](const std::string& k) {
            if (k != "NUMROWS") return false;
            if (cmd == "/PICK") {
                Say("Numrows is not a valid property for a pick list.");
                return true;
            }
            const std::string v = Next();
            if (v.empty()) return Say("Value of numrows is missing."), true;
            // The rows are added to the start row, so in mode 0 a list at row 25 may have 5 rows
            // (25 + 5 = 30) but not 6.
            y2 = Int(v);
            if (y2 < 1) Say("Value of numrows must be greater than 0.");
            else if (row + y2 > (mode == 0 ? 30 : lim.BackBitmapRows)) Say("Part of list is outside display boundaries.");
            return true;
        });
    }

    void Sound()
    {
        const std::string file = Next();
        const auto dot = file.find('.');
        // Takes up to three characters after the first dot, or the first three of a name without a
        // dot. A name ending in a dot gives an empty extension, not an error, as substr accepts
        // the end position.
        const std::string ext = UpperAscii(dot == std::string::npos ? file.substr(0, 3) : file.substr(dot + 1, 3));
        if (ext != "WAV" && ext != "MID") Say("Sound file must have an extension of either .mid or .wav.");
        static const std::vector<ValueOption> values = {
            {"DELAY", Check::NotNegative, "Value of delay time is missing.", "Value of delay time must be >= 0."},
            {"REPEAT", Check::NotNegative, "Value of repeat is missing.", "Value of repeat must be >= 0."},
        };
        Options({}, [&](const std::string& k) { return Value(values, k); });
    }

    void Term()
    {
        // Whole cells that fit: 16 by 8 pixel cells give 600 / 16 = 37 rows and 800 / 8 = 100
        // columns. The max keeps a cell size of 0 from dividing by zero.
        const int rows = 600 / std::max(1, lim.CellHeight);
        const int width = 800 / std::max(1, lim.CellWidth);
        // Not static like the tables of the other commands, because its limits and messages depend
        // on the cell size of this check.
        const std::vector<ValueOption> values = {
            {"SIZE", Check::Positive, "Value of terminal font size is missing.",
             "Value of terminal font size must be >= 0."},
            {"FULLBRIGHT", Check::Colour, "The value of the fullbright color is missing.", "the fullbright color"},
            {"HALFBRIGHT", Check::Colour, "The value of the halfbright color is missing.", "the halfbright color"},
            {"NOCOLOR", Check::Colour, "The value of nocolor is missing.", "nocolor"},
            {"ROWS", Check::Within, "The value of rows is missing.",
             "The value of rows must be between 1 and " + std::to_string(rows) + ".", 1, rows},
            {"WIDTH", Check::Within, "The value of width is missing.",
             "The value of width must be between 1 and " + std::to_string(width) + ".", 1, width},
            {"XOFFSET", Check::Within, "The value of xoffset is missing.",
             "The value of xoffset must be between 0 and 800.", 0, 800},
            {"YOFFSET", Check::Within, "The value of yoffset is missing.",
             "The value of yoffset must be between 0 and 600.", 0, 600},
        };
        Options({}, [&](const std::string& k) {
            if (k == "FONT") {
                const std::string f = UpperAscii(Next());
                if (f.empty()) Say("Value of terminal font is missing.");
                else if (f != "BOLD" && f != "ELEGANT" && f != "VOYAGER" && f != "COURIER")
                    Say("Value of terminal font must be either Bold, Elegant, Voyager, or Courier.");
                return true;
            }
            return Value(values, k);
        });
    }

    void Background()
    {
        Options({"FILL", "BLEND"}, [&](const std::string& k) {
            // Refused before a value is read, so that rest is left untouched for the next word.
            if (k != "PIXELS" && k != "LINES") return false;
            const std::string v = Next();
            if (v.empty()) return Say("Value of form length is missing."), true;
            const int n = Int(v);
            // The upper limit depends on the unit: with 50 rows of 16 pixels, PIXELS may go up to
            // 800 and LINES up to 50.
            if (n < 1) Say("Value of form length must be greater than 0.");
            else if (k == "PIXELS" && n > FormHeight())
                Say("Value of form length must be <= " + std::to_string(FormHeight()) + " pixels.");
            else if (k == "LINES" && n > lim.BackBitmapRows)
                Say("Value of form length must be <= " + std::to_string(lim.BackBitmapRows) + " lines.");
            return true;
        });
    }

    // Reads the parameters in pairs, skipping the first word and requiring the second. An odd
    // number of words thus ends in the message; what the date looks like is not checked.
    void Purge()
    {
        while (More()) {
            Next();
            if (Next().empty()) return Say("Date is missing.");
        }
    }

    // false at /START.
    bool Handle(const std::string& text)
    {
        // Reset before anything is reported, or a message would be put under the line before.
        line = text;
        written = false;
        rest = text;
        const std::string cmd = UpperAscii(NextToken(rest));
        // Lines that do not begin with a slash are no commands and pass without a message.
        if (cmd.empty() || cmd[0] != '/') return true;
        static const std::set<std::string> first = {"/BACKGROUND", "/BOX",  "/BUTTON",    "/ENTRYBOX", "/FONT",
                                                    "/IMAGE",      "/LINE", "/MAP",       "/MODE",     "/OVAL",
                                                    "/PICK",       "/DIRECTORY", "/POLYGON", "/PURGE", "/RESOURCES",
                                                    "/SOUND",      "/TERM", "/TEXT"};
        static const std::set<std::string> accepted = {"/CHECK", "/CLEAROBJECTS", "/CLEARVALUES", "/END", "/GRID", "/RADIO"};
        if (cmd == "/START") return false;
        // These are accepted whatever follows them; their parameters are not checked.
        if (accepted.count(cmd)) return true;
        if (!first.count(cmd)) {
            Say("Unknown command word.");
            return true;
        }
        // Must come before the test for blanks, so that an enclosing pair with nothing inside
        // counts as no parameters.
        rest = StripEnclosing(rest);
        if (TrimBlanks(rest).empty()) {
            Say("No parameters were specified.");
            return true;
        }
        const std::set<std::string> boxOptions = {"FILL", "PENWIDTH", "PENCOLOR", "BLEND"};
        const std::set<std::string> buttonOptions = {"NOBORDER", "NOFILL", "NOSHADOW", "BORDER", "FILL", "SHADOW", "PENWIDTH", "BLEND"};
        const std::string boxMissing =
            "Coordinate values are missing.  Upper-left and lower-right corners each are defined by an x and y coordinate.";
        if (cmd == "/BOX") {
            // The options are read only when all four coordinates were there.
            if (Corners("Box", boxMissing)) Options(boxOptions);
        } else if (cmd == "/BUTTON" || cmd == "/MAP") {
            const bool button = cmd == "/BUTTON";
            if (!Corners(button ? "Button" : "Map", boxMissing)) return true;
            // The word after the corners is required but not examined. Without it the options are
            // not read.
            if (Next().empty()) return Say(button ? "Button action is missing." : "Map name is missing."), true;
            Options(buttonOptions);
        } else if (cmd == "/OVAL") {
            if (Corners("Oval", "Coordinate values are missing.  The upper-left and bottom-right corners of the defining "
                                "rectangle are defined by an x and y coordinate."))
                Options({"FILL", "PENWIDTH", "PENCOLOR"});
        } else if (cmd == "/ENTRYBOX" || cmd == "/PICK" || cmd == "/DIRECTORY") {
            Field(cmd);
        } else if (const auto c = kCommands.find(cmd); c != kCommands.end()) {
            (this->*c->second)();
        }
        // /RESOURCES reaches this point without a routine of its own, so all that is required of
        // it is some parameter.
        return true;
    }

    // The commands checked by a procedure of their own.
    static const std::map<std::string, void (Checker::*)()> kCommands;
};

// Handle looks here only after its own tests, so a new command must also be added to the set first
// there, or it is reported as unknown. The routines take no arguments and return nothing; Field
// needs the command word and is therefore called directly.
const std::map<std::string, void (Checker::*)()> Checker::kCommands = {
    {"/LINE", &Checker::LineCmd}, {"/POLYGON", &Checker::Polygon}, {"/FONT", &Checker::Font},
    {"/IMAGE", &Checker::Image},  {"/TEXT", &Checker::Text},       {"/MODE", &Checker::Mode},
    {"/PURGE", &Checker::Purge},  {"/SOUND", &Checker::Sound},     {"/TERM", &Checker::Term},
    {"/BACKGROUND", &Checker::Background},
};

} // namespace

// Centres "File n" between runs of equal signs, for a width of 63 characters.
std::string Heading(int checkNumber)
{
    const std::string text = "File " + std::to_string(checkNumber);
    // 59 is 63 less the two blanks on either side. "File 12" has 7 characters, so (59 - 7) / 2 =
    // 26 signs go on each side and 26 + 2 + 7 + 2 + 26 = 63.
    const int n = forms::WholeOf((59.0 - static_cast<double>(text.size())) / 2.0).value_or(0);
    // The max matters because a negative count would turn into a huge size_t.
    const std::string eq(static_cast<size_t>(std::max(0, n)), '=');
    std::string h = eq + "  " + text + "  " + eq;
    // A text of even length leaves an odd number of signs; when the two runs come out one short,
    // the missing one is added on the right.
    if (h.size() < 63) h += '=';
    return h;
}

std::vector<std::string> Check(const std::string& script, const Limits& limits)
{
    // One Checker for all lines, which is what carries the mode set by /MODE to the lines after
    // it.
    Checker c(limits);
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        // getline cuts only at the LF, so the CR of a CR LF script would otherwise stay on the
        // last word and in the echoed line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!c.Handle(line)) break;
    }
    return c.out;
}

} // namespace mv::inline_syntax
