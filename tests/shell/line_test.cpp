// The source line: text operations at the 200-column edge, the colouring rules and the painter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/Cdictionary.h"
#include "base/Cfile.h"
#include "shell/Cline.h"
#include "ui/PaintBox.h"

namespace {

// Only trailing blanks go, so leading ones still show the column a text starts in. GetText gives
// all 200 columns, and an all-blank line comes out as an empty string.
std::string Trim(const std::string& s) {
    std::size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// Writes in overwrite mode into a blank line, so the text lands exactly at its column. It has to
// fit: Insert refuses non-blank text past column 199, and the helper would then return a blank
// line.
CLine At(int column, const std::string& text) {
    CLine l;
    l.Insert(column, text, false);
    return l;
}

// A dictionary that knows a few names of every kind.
bool TestControl(const std::string& w) { return w == "IF" || w == "THEN"; }
// The answers lead to styles in the cases below: kind 0 gives style 5, kinds 1, 3 and 4 give 6,
// and kind 5 gives 7. Kinds 2 and 6 give 1 unless the word is also a number, as "5" is, which
// gives 2.
int TestKind(const std::string& w) {
    if (w == "DUP" || w == "+" || w == "-") return 0;
    if (w == "sq") return 1;
    if (w == "limit" || w == "5") return 2;
    if (w == "cnt") return 3;
    if (w == "led") return 4;
    if (TestControl(w)) return 5;
    return 6;
}
// A sign alone passes, because the loop then has nothing to check. "+" and "-" are thus both
// numbers and kind 0, and the "kinds" case expects style 5 for them: kind 0 goes before the
// number. Only a lower-case x marks hex, so 0X1F fails at its X.
bool TestNumber(const std::string& w) {
    if (w.empty()) return false;
    if (!(isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-' || w[0] == '+')) return false;
    bool hex = w.size() >= 2 && w[0] == '0' && w[1] == 'x';
    for (std::size_t i = hex ? 2 : 1; i < w.size(); ++i)
        if (!(hex ? isxdigit(static_cast<unsigned char>(w[i])) : isdigit(static_cast<unsigned char>(w[i]))))
            return false;
    return true;
}

// The word lookup is shared by all lines, so each test here swaps in the small dictionary and puts
// back the one SetWordLookup returned. Without that, LineColourDefault would not be asking the
// real dictionary.
class LineColour : public ::testing::Test {
protected:
    void SetUp() override { old_ = SetWordLookup({&TestControl, &TestKind, &TestNumber}); }
    void TearDown() override { SetWordLookup(old_); }
    SWordLookup old_;
};

// The style numbers of a coloured line, one digit per column.
std::string StyleDigits(const CLine& l) {
    std::string out;
    for (int c = 0; c < CLine::kLength; ++c) {
        // A column whose style is none of 1 to 8 stays '?', so it fails the comparison in its own
        // place and the string keeps one character per column.
        char d = '?';
        for (int k = 1; k <= 8; ++k)
            if (l.StyleNumber(c) == k) { d = static_cast<char>('0' + k); break; }
        out.push_back(d);
    }
    return out;
}

}  // namespace

TEST(CLineText, ConstructionAndBlankTests) {
    CLine blank;
    EXPECT_EQ(blank.GetText(), std::string(200, ' '));
    // FirstNonSpace gives 0 both for a blank line and for text at column 0; LastNonSpace tells
    // them apart with -1.
    EXPECT_EQ(blank.FirstNonSpace(), 0);
    EXPECT_EQ(blank.LastNonSpace(), -1);
    EXPECT_TRUE(blank.IsBlankFrom(0));
    EXPECT_EQ(blank.Length(), 200);

    // The constructor keeps what stands before the first line break and cuts text at 200 columns,
    // where Insert would refuse text that is too long.
    CLine ab("ab\r\ncd");
    EXPECT_EQ(Trim(ab.GetText()), "ab");
    EXPECT_EQ(CLine(std::string(250, 'q')).GetText(), std::string(200, 'q'));

    CLine l = At(3, "x  y");
    EXPECT_EQ(l.FirstNonSpace(), 3);
    EXPECT_EQ(l.LastNonSpace(), 6);
    EXPECT_FALSE(l.IsBlankFrom(6));
    EXPECT_TRUE(l.IsBlankFrom(7));
    EXPECT_TRUE(l.IsBlankFrom(200));
    EXPECT_TRUE(l.IsBlankFrom(500));
}

TEST(CLineText, DeleteExtractAndCut) {
    // The y is at column 198 and the z at 199. Deleting 198 moves z one column left and a blank
    // fills 199; a column outside 0 to 199 leaves the line untouched.
    CLine l = At(198, "yz");
    l.DeleteChar(198);
    EXPECT_EQ(l.At(198), 'z');
    EXPECT_EQ(l.At(199), ' ');
    CLine same = l;
    l.DeleteChar(200);
    l.DeleteChar(-1);
    EXPECT_EQ(l, same);

    CLine full(std::string(200, 'a'));
    EXPECT_EQ(full.Cut(0, 200), std::string(200, 'a'));
    EXPECT_EQ(full.LastNonSpace(), -1);

    // The end column is exclusive: Cut(5, 10) takes the five columns 5 to 9. What follows moves
    // left by five, so z goes from 199 to 194 and the last five columns become blank.
    CLine z = At(0, "0123456789");
    z.Insert(199, "z", false);
    EXPECT_EQ(z.Cut(5, 10), "56789");
    EXPECT_EQ(z.At(194), 'z');
    EXPECT_TRUE(z.IsBlankFrom(195));
    EXPECT_EQ(Trim(z.GetText()).substr(0, 5), "01234");

    CLine c = At(0, "abc");
    // Copy clamps both ends to the line: -5 to 2 becomes 0 to 2, and 198 to 300 becomes the two
    // blanks at 198 and 199. Unlike Cut it leaves the line alone.
    EXPECT_EQ(c.Copy(-5, 2), "ab");
    EXPECT_EQ(c.Copy(198, 300), "  ");
    EXPECT_EQ(Trim(c.GetText()), "abc");
}

// Insertion as designed, and the mended edge (text past column 199 is never lost).
TEST(CLineText, InsertCases) {
    struct Case {
        const char* what;
        CLine line;
        int column;
        std::string text;
        bool insert;
        std::string expectLine;  // trimmed
        std::string expectTail;  // trimmed; the tail itself is 200 - column characters
        bool changed;
    };
    const std::string xyzw = "xyzw";
    // Inserting "AB\n" at column 1 of "xyzw" leaves "xAB" and returns "yzw" as the tail;
    // overwriting covers y and z, keeps w and returns nothing. Text after a break, such as the R
    // in "Q\rR", is dropped. In the last case the tail is columns 5 to 199, so the q of column 199
    // is at 194 in it.
    std::vector<Case> cases = {
        {"break, insert", CLine(xyzw), 1, "AB\n", true, "xAB", "yzw", true},
        {"break, overwrite", CLine(xyzw), 1, "AB\n", false, "xABw", "", true},
        {"no break pushes right", CLine(xyzw), 1, "AB", true, "xAByzw", "", true},
        {"CR is a break too", CLine(xyzw), 2, "Q\rR", true, "xyQ", "zw", true},
        {"negative column counts as 0", CLine(xyzw), -4, "A", true, "Axyzw", "", true},
        {"column 200 changes nothing", CLine(xyzw), 200, "A", true, "xyzw", "", false},
        {"fits exactly at 198", CLine(), 198, "xy", true, std::string(198, ' ') + "xy", "", true},
        // Mended: the original drops z here; the line rather stays as it was.
        {"text past 199 is refused", CLine(), 198, "xyz", true, "", "", false},
        {"overwrite past 199 refused", CLine(), 198, "xyz", false, "", "", false},
        {"trailing blanks past 199 may go", CLine(), 198, "xy  ", true, std::string(198, ' ') + "xy", "", true},
        // Mended: a push that would move column 199's character away is refused.
        {"push of a used column 199", At(199, "q"), 0, "a", true, std::string(199, ' ') + "q", "", false},
        {"push into a free column 199", At(198, "q"), 0, "a", true, "a" + std::string(198, ' ') + "q", "", true},
        {"break never loses the tail", At(199, "q"), 5, "AB\n", true, "     AB", std::string(194, ' ') + "q", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLine before = c.line;
        // Fits has to be asked before Insert alters the line, and its answer must agree with what
        // Insert then does.
        EXPECT_EQ(c.line.Fits(c.column, c.text, c.insert), c.changed);
        std::string tail = c.line.Insert(c.column, c.text, c.insert);
        EXPECT_EQ(Trim(c.line.GetText()), c.expectLine);
        EXPECT_EQ(Trim(tail), c.expectTail);
        // Trim hides the tail's length, so the raw size is checked here, for accepted insertions
        // with a break. A negative column counts as 0 and would give 200.
        if (c.insert && c.text.find_first_of("\r\n") != std::string::npos && c.changed) {
            EXPECT_EQ(tail.size(), static_cast<std::size_t>(200 - std::max(c.column, 0)));
        }
        EXPECT_EQ(!(c.line == before), c.changed);
    }
}

TEST(CLineText, FileFormIsTheRawTwoHundredBytes) {
    COutFile out;
    EXPECT_TRUE(At(0, "DUP").Save(out));
    ASSERT_EQ(out.Bytes().size(), 200u);
    EXPECT_EQ(out.Bytes()[0], 'D');
    EXPECT_EQ(out.Bytes()[199], ' ');

    // The 200 bytes carry no length or terminator, so reading them back must give an equal line,
    // blanks included.
    std::vector<std::uint8_t> bytes = out.Bytes();
    CInFile in(bytes);
    EXPECT_EQ(CLine(in), At(0, "DUP"));

    CInFile shortIn(std::vector<std::uint8_t>{'A', 'B'});
    CLine partial(shortIn);
    EXPECT_EQ(Trim(partial.GetText()), "AB");  // what a short read leaves unfilled is blank

    COutFile full;
    // A limit of 10 bytes is less than the 200 a line needs, so Save has to report the failure.
    full.SetLimit(10);
    EXPECT_FALSE(CLine().Save(full));
}

TEST_F(LineColour, Cases) {
    struct Case {
        const char* what;
        std::string text;    // from column 0
        bool commentIn;
        std::string styles;  // a digit per column from 0 (a blank stands for style 1)
        char rest;           // the digit of every further column
        bool commentOut;
    };
    std::string ten(10, ' ');
    // With a comment carried in, "ab) DUP" has style 3 up to and including the ")", 1 for the
    // blank and 5 for DUP, and the flag comes out false. The NUL case gives its length of 9, since
    // a plain literal would end at the NUL; the tab joins the second DUP and x into one unknown
    // word.
    std::vector<Case> cases = {
        {"open comment runs to the end", "abc(def", false, "1113333", '3', true},
        {"comment flag carries in", "ab) DUP", true, "333 555", '1', false},
        {"stray ) is silver", "x ) y", false, "1 3 1", '1', false},
        {"double backslash", ten + "\\\\ DUP", false, ten, '4', false},
        {"single backslash", ten + "\\ DUP", false, ten, '3', false},
        {"( after \\ has no effect", "\\ ( x", false, "", '3', false},
        {"\\ inside a comment", "( \\ ) DUP", false, "33333 555", '1', false},
        {"NUL keeps style 1, tab is a word character", std::string("DUP\0DUP\tx", 9), false, "555111111", '1', false},
        {"punctuation after a word", "DUP;", false, "5557", '1', false},
        {"punctuation", ", . { } : ;", false, "7 7 7 7 7 7", '1', false},
        {"kinds", "sq cnt led IF + - limit 5", false, "66 666 666 77 5 5 11111 2", '1', false},
        {"numbers", "12 -7 0x1F 0X1F 12a", false, "22 22 2222 1111 111", '1', false},
        {"( opens after a word without blank", "DUP(x)", false, "555333", '1', false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLine l(c.text);
        bool comment = c.commentIn;
        l.Colorize(comment);
        std::string want = c.styles;
        // Blanks in the expected string become '1' before it is filled up to 200 columns with
        // rest; an empty string therefore means that every column has the rest style.
        for (char& d : want) {
            if (d == ' ') d = '1';
        }
        want.resize(200, c.rest);
        EXPECT_EQ(StyleDigits(l), want);
        EXPECT_EQ(comment, c.commentOut);
        // CommentAfter works out the outgoing flag without colouring, so it must agree with
        // Colorize on the same text.
        EXPECT_EQ(CLine(c.text).CommentAfter(c.commentIn), c.commentOut);
    }
}

TEST_F(LineColour, BackslashInLastColumnIsOnlyThatColumn) {
    CLine l = At(199, "\\");
    bool comment = false;
    l.Colorize(comment);
    // No column follows for a second backslash, so this is the single form, style 3.
    EXPECT_EQ(l.Style(199), TextStyles[3]);
    EXPECT_EQ(l.Style(198), TextStyles[1]);
}

// The default answers are the dictionary's, as the last compile left it.
TEST(LineColourDefault, AnswersComeFromTheDictionary) {
    Dictionary.FillStandardWords();
    // Samples the first column of each of the seven words. The line is built and coloured anew on
    // each call, so the answers follow the dictionary as it is then.
    auto styles = [] {
        CLine l("DUP 12 sq cnt limit IF JMP");
        bool comment = false;
        l.Colorize(comment);
        return std::vector<int>{l.StyleNumber(0), l.StyleNumber(4), l.StyleNumber(7), l.StyleNumber(10),
                                l.StyleNumber(14), l.StyleNumber(20), l.StyleNumber(23)};
    };
    // Before a compile only the primitives are known; a hidden one is no word of the source.
    EXPECT_EQ(styles(), (std::vector<int>{5, 2, 1, 1, 1, 7, 1}));
    // sq and cnt turn from style 1 to 6 once they are known. limit, added with 2 where cnt has 3,
    // stays at 1, as kind 2 does in TestKind's cases.
    ASSERT_TRUE(Dictionary.AddUserWord("sq", {}));
    ASSERT_TRUE(Dictionary.AddVariable("cnt", 3, true, 1));
    ASSERT_TRUE(Dictionary.AddVariable("limit", 2, true, 1));
    EXPECT_EQ(styles(), (std::vector<int>{5, 2, 6, 6, 1, 7, 1}));
    // The dictionary is global and outlives the test, so it is filled afresh rather than left with
    // the words added above.
    Dictionary.FillStandardWords();
}

// A line is drawn in runs of one look (colour and font style), each in the cells of its
// columns; blanks join the run around them, and the selection is a look of its own.
TEST_F(LineColour, PaintDrawsRunsOfOneLookInTheirCellsWithTheSelection) {
    // A run's x is 9 times its first column plus 1: UP at column 1 is drawn at 10, and the 5 at
    // column 10 at 91. Blanks between two different looks belong to neither text.
    struct Run {
        std::string text;
        int x;
        ui::Color color;
        ui::FontStyles style;
    };
    struct Case {
        const char* line;
        int selFrom, selTo;
        std::vector<Run> runs;
    } cases[] = {
        {"DUP x", 1, 3, {{"D", 1, ui::clBlack, ui::fsBold}, {"UP", 10, ui::clWhite, 0}, {"x", 37, ui::clGreen, 0}}},
        // Primitive, punctuation and control word look alike: one run over the blanks.
        {"DUP ; IF  5 x y", 0, 0,
         {{"DUP ; IF", 1, ui::clBlack, ui::fsBold}, {"5", 91, ui::clBlue, ui::fsItalic}, {"x y", 109, ui::clGreen, 0}}},
        {"( a b ) 7", 2, 200, {{"(", 1, ui::clSilver, ui::fsStrikeOut}, {"a b ) 7", 19, ui::clWhite, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        ui::PaintBox box;
        box.SetSize(300, 50);
        auto& rec = box.Recording();
        CLine l(k.line);
        bool comment = false;
        l.Paint(box, 16, 0, 0, comment, k.selFrom, k.selTo);
        // These point into the recording's own list, so nothing may be drawn on the box while they
        // are in use.
        std::vector<const ui::RecordingCanvas::Op*> texts, fills;
        for (auto& op : rec.ops) {
            if (op.kind == ui::RecordingCanvas::Kind::Text) texts.push_back(&op);
            if (op.kind == ui::RecordingCanvas::Kind::FillRect) fills.push_back(&op);
        }
        ASSERT_EQ(texts.size(), k.runs.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i]->text, k.runs[i].text);
            EXPECT_EQ(texts[i]->from, (ui::Point{k.runs[i].x, 16}));
            EXPECT_EQ(texts[i]->pitch, 9);
            EXPECT_EQ(texts[i]->font.color, k.runs[i].color);
            EXPECT_EQ(texts[i]->font.style, k.runs[i].style);
        }
        // The band on the background, then the selected cells with their gaps.
        ASSERT_EQ(fills.size(), k.selFrom < k.selTo ? 2u : 1u);
        EXPECT_EQ(fills[0]->rect, (ui::Rect{0, 16, 300, 32}));
        EXPECT_EQ(fills[0]->brush.color, ui::clWhite);
        // The selection's fill starts at the cell edge, one pixel left of the text: columns 1 to 3
        // give x 9 to 27. A selection to column 200 would reach 1800 and is cut at the box's width
        // of 300.
        if (fills.size() == 2) {
            EXPECT_EQ(fills[1]->rect, (ui::Rect{9 * k.selFrom, 16, std::min(9 * k.selTo, 300), 32}));
            EXPECT_EQ(fills[1]->brush.color, ui::clBlue);
        }
    }
}

TEST_F(LineColour, PaintStartsAtTheFirstColumnAndStopsAtTheBoxEdge) {
    ui::PaintBox box;
    box.SetSize(20, 50);
    CLine l("abcdefgh");
    bool comment = false;
    // Column 2 is drawn at x 1, so a and b are skipped. The e at 19 starts inside the box and is
    // drawn although its cell runs past the edge.
    l.Paint(box, 0, 2, 0, comment, 0, 0);
    EXPECT_EQ(box.Recording().AllText(), "cde");  // x = 1, 10, 19; the next at 28 is beyond 20
}
