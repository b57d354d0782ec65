// The run-string editors against a per-column model of a row: every column
// holds the code and the identity of the run it belongs to; the run string
// decoded after each edit must describe exactly the same columns.
#include "display/DisplayMemoryRuns.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace mv;

namespace {

// The width must exceed what the tests reach: the long rows close at column 201 at most and are
// edited up to three columns further, and the random rows are dropped once they close beyond 150.
constexpr int W = 220;  // modelled columns; beyond them the open run continues

// The id keeps neighbouring runs of the same code apart: two 'I' runs side by side are two runs in
// the string, which the codes alone would not show.
struct Col {
    char code;
    int id;
};

struct Model {
    // An empty string is not the same row as one open run of blanks, so emptiness has a flag of
    // its own and cols means nothing while it is set.
    bool empty = true;
    std::vector<Col> cols = std::vector<Col>(W, Col{' ', 0});
    static inline int nextId = 1;  // run identities never repeat across models

    int Count() const  // start of the open run
    {
        // The last modelled column belongs to the open run, so the walk goes back from there. Ten
        // blanks and an open 'F' give 10; a row that is one open run gives 0.
        int c = W - 1;
        while (c > 0 && cols[c - 1].id == cols[W - 1].id) --c;
        return c;
    }
    int Start(int c) const { while (c > 0 && cols[c - 1].id == cols[c].id) --c; return c; }
    int End(int c) const  // one past the run's last column; W for the open run
    {
        int e = c;
        while (e < W && cols[e].id == cols[c].id) ++e;
        return e;
    }
    int Runs() const
    {
        if (empty) return 0;
        int n = 1;
        for (int c = 1; c < W; ++c) n += cols[c].id != cols[c - 1].id;
        return n;
    }
    void Fill(int from, int to, char code, int id)
    {
        // An empty range writes nothing, which is how the edits below drop a leading blank run
        // when the column is 0.
        for (int c = from; c < to && c < W; ++c) cols[c] = {code, id};
    }
};

Model FromString(const std::string& s)
{
    Model m;
    if (s.empty()) return m;
    m.empty = false;
    int col = 0;
    for (const runs::Run& r : runs::Decode(s)) {
        // Length 0 marks the open run, which fills the rest of the model. {10, ' ', 10, 'F', 0}
        // becomes blanks in 0 to 9 and 'F' from 10 on.
        const int end = r.len == 0 ? W : col + r.len;
        m.Fill(col, end, r.code, Model::nextId++);
        col = end;
    }
    return m;
}

// Two models are compared by this text, because their ids differ even for equal rows: FromString()
// hands out new ones. Codes, lengths and the borders between runs of equal code remain visible.
std::string Describe(const Model& m)
{
    if (m.empty) return "(empty)";
    std::string out;
    int c = 0;
    while (c < W) {
        const int e = m.End(c);
        out += "(" + std::string(1, m.cols[c].code) + "," + (e == W ? std::string("open") : std::to_string(e - c)) + ")";
        c = e;
    }
    return out;
}

// --- the model's edits ------------------------------------------------------

void ModelSetCode(Model& m, char x, int c)
{
    // The first code on an empty row needs a closed run of blanks up to the column, so that the
    // new open run starts there.
    if (m.empty) {
        m.empty = false;
        m.Fill(0, c, ' ', m.nextId++);
        m.Fill(c, W, x, m.nextId++);
        return;
    }
    // The new code reaches to the end of the run it falls in, and what lies left of the column
    // keeps its old run. 'H' at 15 in an open 'F' from 10 leaves 'F' five columns and opens 'H' at
    // 15.
    m.Fill(c, m.End(c), x, m.nextId++);
}

void ModelSetEnhancement(Model& m, char x, int c, const Model& shift)
{
    // se is the column where the character set run holding c ends. An end is at least c + 1, so 0
    // is free to mean that there is no such end and the plain edit applies.
    int se = 0;
    if (!shift.empty && shift.End(c) < W) se = shift.End(c);
    if (se == 0) { ModelSetCode(m, x, c); return; }
    if (m.empty) {
        m.empty = false;
        m.Fill(0, c, ' ', m.nextId++);
        m.Fill(c, se, x, m.nextId++);
        m.Fill(se, W, '@', m.nextId++);
        return;
    }
    const int e = m.End(c);
    // A row that is a single open run, changed from column 0, is recoded as a whole and does not
    // stop at se.
    if (c == 0 && e == W) { m.Fill(0, W, x, m.nextId++); return; }
    // The run goes on beyond se, so its rest gets the old code back as a run of its own. With a
    // run 'D' in 10 to 29, c 15 and se 20, the new code takes 15 to 19 and 'D' returns in 20 to
    // 29. The old column is copied first because Fill() overwrites it.
    if (e > se) {
        const Col old = m.cols[c];
        m.Fill(c, se, x, m.nextId++);
        m.Fill(se, e, old.code, m.nextId++);
    } else {
        // The run ends no later than se, and the code stops with the run; the next run is not
        // touched.
        m.Fill(c, e, x, m.nextId++);
    }
}

void ModelDelete(Model& m, int col, int textLen, int rm, bool strapC)
{
    if (m.empty) return;
    const int count = m.Count();
    // Deleting at column 0 of a row without text, whose only run is the open one, leaves no runs.
    if (textLen == 0 && count == 0 && col == 0) { m = Model(); return; }
    if (col > count) return;
    // At the start of the open run a deletion matters only if the text ends there too. The open
    // run then goes, and the run before it takes over its columns under its own id, so both count
    // as one.
    if (col == count && m.Runs() >= 2) {
        if (textLen == col) m.Fill(col, W, m.cols[col - 1].code, m.cols[col - 1].id);
        return;
    }
    // Columns right of the margin must stay where they are. Doubling the margin column first makes
    // up for the one erased below: with rm 20 and col 5, columns 6 to 20 move left, 20 keeps its
    // code and 21 onwards do not move.
    if (col <= rm && !strapC && count > rm) {
        m.cols.insert(m.cols.begin() + rm, m.cols[rm]);
        m.cols.pop_back();
    }
    m.cols.erase(m.cols.begin() + col);
    // The last column belongs to the open run; repeating it keeps the model W columns wide.
    m.cols.push_back(m.cols.back());
}

void ModelClear(Model& m, int col, int textLen)
{
    if (m.empty) return;
    const int count = m.Count();
    if (col > count) return;
    if (col == 0) { m = Model(); return; }
    // The run left of the column becomes the open run and the runs from the column on disappear.
    // Its id is reused so that no border arises at col.
    m.Fill(col, W, m.cols[col - 1].code, m.cols[col - 1].id);
    // If just blanks are left, the row counts as having no runs: clearing (' ', 10) and an open
    // 'B' at 10 gives the empty string.
    if (m.Runs() == 1 && m.cols[0].code == ' ') m = Model();
}

// Insertion of k columns inside the cursor's run, where the result is defined
// column by column: plain growth, or a margin run wide enough to give up k
// columns at the margin. Returns false for the other cases.
bool ModelInsert(Model& m, int col, int k, int rm, bool strapC)
{
    if (m.empty || m.Runs() < 2) return false;
    const int count = m.Count();
    if (col >= count) return false;
    const Col cur = m.cols[col];
    const int e = m.End(col);
    // Growth is plain without a margin, right of it, or when the closed runs still end at or
    // before it: 20 closed columns and 3 more fit a margin at 22, since 23 <= 22 + 1.
    const bool plain = strapC || col > rm || count + k <= rm + 1;
    if (!plain) {
        if (e >= rm) return false;
        const int ms = m.Start(rm), me = m.End(rm);
        if (me == W) return false;  // the margin lies in the open run
        // The margin run must keep a column after giving up k, and its part up to the margin must
        // be longer than k. Otherwise whole runs would vanish, which this model does not describe.
        if (!(k < me - ms && rm - ms + 1 > k)) return false;
    }
    m.cols.insert(m.cols.begin() + col, static_cast<size_t>(k), cur);
    // The insertion pushed k columns past the margin. Erasing them puts the columns right of the
    // margin back in their places.
    if (!plain) m.cols.erase(m.cols.begin() + rm + 1, m.cols.begin() + rm + 1 + k);
    m.cols.resize(W, m.cols.back());
    m.cols.resize(W);
    return true;
}

void ModelCharSet(Model& shift, char x, int c, int e /* -1 none */)
{
    if (shift.empty) {
        shift.empty = false;
        shift.Fill(0, c, ' ', shift.nextId++);
        if (e < 0) {
            // With no enhancement run to end it, the character set holds to the end of the row;
            // with one it stops at e, and 'I' follows.
            shift.Fill(c, W, x, shift.nextId++);
        } else {
            shift.Fill(c, e, x, shift.nextId++);
            shift.Fill(e, W, 'I', shift.nextId++);
        }
        return;
    }
    const int s = shift.Start(c), end = shift.End(c);
    // R is -1 for the open run. A split needs a closed run that goes on beyond e, so in the open
    // run the new set reaches to the row's end even when e is known.
    const int R = end < W && end > c ? end : -1;
    const bool split = e >= 0 && R >= 0 && e < R;
    const char old = shift.cols[c].code;
    if (c == 0 || c == s) {
        if (split) {
            shift.Fill(c, e, x, shift.nextId++);
            shift.Fill(e, R, old, shift.nextId++);
        } else {
            shift.Fill(c, end, x, shift.cols[c].id);  // the run keeps its place, new code
        }
        return;
    }
    if (split) {
        shift.Fill(c, e, x, shift.nextId++);
        shift.Fill(e, R, old, shift.nextId++);
    } else {
        shift.Fill(c, end, x, shift.nextId++);
    }
}

// An ASSERT leaves only this function and not the test, so the loops that call it ask
// HasFatalFailure() before they go on.
void ExpectSame(const Model& expected, const std::string& actual, const std::string& what)
{
    ASSERT_TRUE(runs::WellFormed(actual)) << what;
    const Model got = FromString(actual);
    ASSERT_EQ(Describe(expected), Describe(got)) << what;
}

// The strings hold zero bytes, at which a plain literal would be cut off; adding byte by byte
// keeps them.
std::string Bytes(std::initializer_list<int> v)
{
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

} // namespace

TEST(RunStrings, RandomEditsMatchThePerColumnModel)
{
    const char codes[] = {'@', 'A', 'B', 'D', 'H', 'F', 'O', 'b', 'S'};
    const char shiftCodes[] = {'I', 'O', 'A'};
    // The seeds are fixed, and the seed and step in the message lead back to a failing edit.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        std::string s, shift;
        Model m, shiftModel;
        for (int step = 0; step < 300; ++step) {
            const int op = pick(0, 6);
            const int c = pick(0, 70);
            const int rm = pick(20, 79);
            const bool strapC = pick(0, 3) == 0;
            const int textLen = pick(0, 80);
            // Taken before the edit, as the message needs the row that the edit started from.
            std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " +
                               std::to_string(op) + " col " + std::to_string(c) + " before " + Describe(m);
            switch (op) {
            case 0: {
                const char x = codes[pick(0, 8)];
                runs::SetCode(s, x, c);
                ModelSetCode(m, x, c);
                break;
            }
            case 1: {
                const char x = codes[pick(0, 8)];
                runs::SetEnhancement(s, x, c, shift);
                ModelSetEnhancement(m, x, c, shiftModel);
                break;
            }
            case 2:
                runs::DeleteColumn(s, c, textLen, rm, strapC);
                ModelDelete(m, c, textLen, rm, strapC);
                break;
            case 3:
                runs::ClearFromColumn(s, c, textLen);
                ModelClear(m, c, textLen);
                break;
            case 4: {
                const int k = pick(1, 6);
                Model next = m;
                const bool defined = ModelInsert(next, c, k, rm, strapC);
                runs::AdjustForInsert(s, runs::Locate(s, c), c, k, rm, strapC);
                ASSERT_TRUE(runs::WellFormed(s)) << what;
                // Where the model has no answer it takes over the editor's row, so that the next
                // steps again start from equal rows.
                if (defined) m = next;
                else m = FromString(s);  // outside the modelled cases: only well-formedness
                break;
            }
            case 5: {
                // SO/SI against the enhancement run holding the column.
                const char x = shiftCodes[pick(0, 2)];
                const runs::Pos cp = runs::Locate(s, c);
                // The end of the enhancement run is known only for a closed run that reaches past
                // c. In {10, 'B', 10, '@', 0} column 4 gives 0 + 10 = 10, and column 12 gives -1.
                const int e = cp.index != 0 && cp.length > 0 && cp.start + cp.length > c ? cp.start + cp.length : -1;
                runs::SetCharSet(shift, runs::Locate(shift, c), x, c, s, cp);
                ModelCharSet(shiftModel, x, c, e);
                ExpectSame(shiftModel, shift, what + " (ShiftBuf)");
                break;
            }
            default: {
                const char x = shiftCodes[pick(0, 2)];
                runs::SetCode(shift, x, c);
                ModelSetCode(shiftModel, x, c);
                ExpectSame(shiftModel, shift, what + " (ShiftBuf)");
                break;
            }
            }
            ExpectSame(m, s, what);
            if (HasFatalFailure()) return;
            // Insertions lengthen a row step by step. Starting afresh above 150 keeps the closed
            // runs well inside the W modelled columns. The cast matters because a start above 127
            // is negative in a signed char.
            if (static_cast<unsigned char>(s.empty() ? 0 : s[0]) > 150) { s.clear(); m = Model(); }
        }
    }
}

// Rows of many short runs, as a host that colours single fields leaves
// them: recoding or splitting at every column, inside and past the closed
// runs, matches the model.
TEST(RunStrings, LongRowsAreRecodedAndSplitAtEveryColumn)
{
    const char codes[] = {'A', 'B', '@', 'D', 'H'};
    for (int variant = 0; variant < 3; ++variant) {
        std::vector<runs::Run> pairs;
        int count = 0;
        for (int k = 0; count < 200; ++k) {
            // The lengths go round 1, 2, 3, and the variant shifts where the round begins, so the
            // same column meets different run borders in each variant.
            const int len = 1 + (k * 7 + variant) % 3;
            pairs.push_back({codes[k % 5], len});
            count += len;
        }
        pairs.push_back({'@', 0});
        std::string row;
        ASSERT_TRUE(runs::Encode(pairs, row));
        // The last columns lie in the open run. 'Z' is not among the row's codes, so a recoding
        // cannot pass unnoticed.
        for (int c = 0; c <= count + 3; ++c) {
            std::string s = row;
            Model m = FromString(row);
            runs::SetCode(s, 'Z', c);
            ModelSetCode(m, 'Z', c);
            ExpectSame(m, s, "variant " + std::to_string(variant) + " col " + std::to_string(c));
            if (HasFatalFailure()) return;
        }
    }
}

TEST(RunStrings, WorkedExampleOfOneEnhancementRow)
{
    std::string s;
    runs::SetEnhancement(s, 'F', 10, "");
    // The first byte is the column where the open run starts; pairs of code and length follow, and
    // length 0 marks the open run.
    EXPECT_EQ(s, Bytes({10, ' ', 10, 'F', 0}));
    runs::SetEnhancement(s, 'H', 15, "");
    EXPECT_EQ(s, Bytes({15, ' ', 10, 'F', 5, 'H', 0}));
    runs::SetEnhancement(s, '@', 12, "");
    EXPECT_EQ(s, Bytes({15, ' ', 10, 'F', 2, '@', 3, 'H', 0}));
    runs::DeleteColumn(s, 11, 30, 79, false);
    // Column 11 was the second 'F', so that run shrinks to one column and the open run starts at
    // 14 instead of 15.
    EXPECT_EQ(s, Bytes({14, ' ', 10, 'F', 1, '@', 3, 'H', 0}));
    runs::ClearFromColumn(s, 12, 30);
    // '@' held columns 11 to 13. Cleared from 12, it becomes the open run starting at 11, and 'H'
    // is gone.
    EXPECT_EQ(s, Bytes({11, ' ', 10, 'F', 1, '@', 0}));
}

TEST(RunStrings, EditorCases)
{
    struct Case {
        const char* name;
        std::string before;
        int op;  // 0 enhancement, 1 field mark, 2 delete column, 3 clear from column
        char code;
        int col;
        std::string shift;
        int textLen;
        std::string after;
    };
    // Here 'O' holds columns 5 to 19, so an enhancement set at 10 has to end before column 20.
    const std::string shift20 = Bytes({20, 'I', 5, 'O', 15, 'I', 0});
    const std::vector<Case> cases = {
        {"inverse at 0 of an empty row", "", 0, 'B', 0, "", 0, Bytes({0, 'B', 0})},
        {"inverse stops where line drawing ends", "", 0, 'B', 10, shift20, 0, Bytes({20, ' ', 10, 'B', 10, '@', 0})},
        {"past the count closes the open run", Bytes({10, ' ', 10, 'D', 0}), 0, 'H', 20, "", 0,
         Bytes({20, ' ', 10, 'D', 10, 'H', 0})},
        {"at the count recodes the open run", Bytes({10, ' ', 10, 'D', 0}), 0, '@', 10, "", 0, Bytes({10, ' ', 10, '@', 0})},
        {"field start on an empty row", "", 1, '[', 5, "", 0, Bytes({5, ' ', 5, '[', 0})},
        {"field end", Bytes({5, ' ', 5, '[', 0}), 1, ']', 20, "", 0, Bytes({20, ' ', 5, '[', 15, ']', 0})},
        {"delete removes a one-column run", Bytes({6, ' ', 5, 'B', 1, '@', 0}), 2, 0, 5, "", 10, Bytes({5, ' ', 5, '@', 0})},
        {"delete right of the count", Bytes({6, ' ', 5, 'B', 1, '@', 0}), 2, 0, 9, "", 10, Bytes({6, ' ', 5, 'B', 1, '@', 0})},
        {"delete empties the only run", Bytes({0, 'B', 0}), 2, 0, 0, "", 0, ""},
        {"clear at a run start opens the run before", Bytes({10, ' ', 10, 'B', 0}), 3, 0, 10, "", 12, ""},
        {"clear inside a run", Bytes({7, '@', 3, 'B', 4, 'D', 0}), 3, 0, 5, "", 12, Bytes({3, '@', 3, 'B', 0})},
        {"clear right of the count", Bytes({7, '@', 3, 'B', 4, 'D', 0}), 3, 0, 9, "", 12, Bytes({7, '@', 3, 'B', 4, 'D', 0})},
    };
    for (const Case& c : cases) {
        std::string s = c.before;
        switch (c.op) {
        case 0: runs::SetEnhancement(s, c.code, c.col, c.shift); break;
        case 1: runs::SetCode(s, c.code, c.col); break;
        case 2: runs::DeleteColumn(s, c.col, c.textLen, 79, false); break;
        default: runs::ClearFromColumn(s, c.col, c.textLen); break;
        }
        EXPECT_EQ(s, c.after) << c.name;
    }
}

TEST(RunStrings, InsertAndCharacterSetUpkeep)
{
    // Runs covering 20 columns: (@,5) (B,5) (D,10) then open.
    const std::string row = Bytes({20, '@', 5, 'B', 5, 'D', 10, '@', 0});
    std::string s = row;
    runs::AdjustForInsert(s, runs::Locate(s, 7), 7, 3, 79, false);
    // Column 7 lies in 'B', which grows from 5 to 8, and the open run moves from 20 to 23.
    EXPECT_EQ(s, Bytes({23, '@', 5, 'B', 8, 'D', 10, '@', 0})) << "plain growth";

    s = row;
    runs::AdjustForInsert(s, runs::Locate(s, 7), 7, 3, 19, false);
    // The margin is now the last column of 'D'. 'D' pays for the three new columns, 10 - 3 = 7,
    // and the open run stays at 20.
    EXPECT_EQ(s, Bytes({20, '@', 5, 'B', 8, 'D', 7, '@', 0})) << "the margin run gives up the columns";

    s = row;
    runs::AdjustForInsert(s, runs::Locate(s, 25), 25, 3, 79, false);
    EXPECT_EQ(s, row) << "cursor in the open run";

    std::string shift;
    runs::SetCharSet(shift, {}, 'O', 4, "", {});
    EXPECT_EQ(shift, Bytes({4, ' ', 4, 'O', 0}));

    shift.clear();
    const std::string cntl = Bytes({10, 'B', 10, '@', 0});
    runs::SetCharSet(shift, {}, 'O', 4, cntl, runs::Locate(cntl, 4));
    // The enhancement run ends at 10, so 'O' gets 10 - 4 = 6 columns and 'I' opens after it.
    EXPECT_EQ(shift, Bytes({10, ' ', 4, 'O', 6, 'I', 0}));

    shift = Bytes({8, 'O', 8, 'I', 0});
    const runs::Pos p = runs::SetCharSet(shift, runs::Locate(shift, 0), 'I', 0, "", {});
    // A run changed at its first column is recoded in place; it is not joined with the following
    // run, though both now hold 'I'.
    EXPECT_EQ(shift, Bytes({8, 'I', 8, 'I', 0}));
    EXPECT_EQ(p.index, 2);
    EXPECT_EQ(p.length, 8);

    // A backspace from the first column of a run goes back to the run before.
    runs::Pos q = runs::Locate(row, 10);
    ASSERT_EQ(q.start, 10);
    runs::StepBack(row, q, 9);
    EXPECT_EQ(q.start, 5);
    EXPECT_EQ(q.length, 5);
}

// Text insertion finds a run position only when an edit needs it, at a column
// that starts as the cursor's, is raised by forward moves and lowered by
// backspaces. That is only sound if stepping a located position forward and
// back always ends on the run that holds that column.
TEST(RunStrings, SteppedPositionIsTheRunHoldingTheTrackedColumn)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        // A row with runs of lengths 1..6 from column 0, some rows empty or a single open run.
        std::string s;
        // 0 gives an empty row, 1 a single open run, and 12 eleven closed runs before the open
        // one.
        const int pairs = pick(0, 12);
        if (pairs > 0) {
            std::vector<runs::Run> v;
            for (int r = 0; r + 1 < pairs; ++r) v.push_back({static_cast<char>('A' + r), pick(1, 6)});
            v.push_back({'@', 0});
            ASSERT_TRUE(runs::Encode(v, s));
        }
        int col = pick(0, 60);
        runs::Pos p = runs::Locate(s, col);
        int tracked = col;
        for (int step = 0; step < 60; ++step) {
            const std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step) +
                                     " runs " + DisplayMemory::ReadableRuns(s);
            // The steps lean to the right, so the walk tends to pass the closed runs and go on
            // into the open one.
            col = std::max(0, col + pick(-4, 6));
            if (pick(0, 1) == 0) {
                runs::Follow(s, p, col);
                // The direction is drawn apart from the column, so Follow() also gets columns left
                // of the tracked one. It must not go back then; StepBack() likewise must not go
                // forward.
                tracked = std::max(tracked, col);
            } else {
                runs::StepBack(s, p, col);
                tracked = std::min(tracked, col);
            }
            // A fresh search from the row's start is the reference that the stepped position has
            // to equal.
            const runs::Pos q = runs::Locate(s, tracked);
            ASSERT_EQ(p.index, q.index) << what;
            ASSERT_EQ(p.start, q.start) << what;
            ASSERT_EQ(p.length, q.length) << what;
        }
    }
}
