// The page's editing keys, clipboard and undo: a page, a key sequence, the page and caret after.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"

using tvrtest::Page;

namespace {

// One row of a key table. The expected lines are compared with Page::Lines(), which trims blanks
// off the end, so they are written without trailing blanks. Leaving out the last field gives
// nullptr, which puts nothing on the clipboard, while "" puts an empty text there.
struct KeyCase {
    const char* what;
    std::vector<std::string> lines;
    int col, line;  // caret before
    std::string keys;
    std::vector<std::string> expect;
    int expectCol, expectLine;
    const char* clipboard = nullptr;  // put on the clipboard first (CP1251)
};

// Plays one row on a page of its own, so no caret, insert mode or undo state carries over to the
// next row. The guard comes before SetText so that the text lands on the test's clipboard, and its
// destructor restores the handler after the page is gone.
void RunCase(const KeyCase& c) {
    SCOPED_TRACE(c.what);
    tvrtest::ClipboardGuard guard;
    ui::ScriptedMessageBoxes boxes;  // a refused paste says why
    if (c.clipboard) ui::clipboard::SetText(c.clipboard);
    Page p(c.lines);
    p->SetCaret(c.col, c.line);
    p.Keys(c.keys);
    EXPECT_EQ(p.Lines(), c.expect);
    EXPECT_EQ(p->CaretColumn(), c.expectCol);
    EXPECT_EQ(p->CaretLine(), c.expectLine);
}

const std::string kFull(200, 'f');                       // a line whose column 199 is used
const std::string kTen = "0123456789";
// Two columns short of a full line: joined after "ab" it makes exactly 200 characters and fits,
// after "abc" it makes 201 and does not.
const std::string k198 = std::string(198, 'a');
// The first piece would fit and the second has 201 characters, so a paste that checked piece by
// piece while inserting would leave a changed page. It lives at namespace scope, which keeps the
// c_str() pointer in a KeyCase valid.
const std::string kLong = "x\n" + std::string(200, 'y') + "z";

}  // namespace

// Right stops at 199, whereas End goes one past the last character and so reaches 200 on a full
// line. For "  ab  " that is column 4: two blanks of indent and two letters, with the trailing
// blanks not counted. The overwrite rows begin with {Ins} because a page starts in insert mode.
TEST(CEditKeys, Movement) {
    std::vector<std::string> ten(10, "x");
    std::vector<KeyCase> cases = {
        {"Page Down stops on the last line", ten, 0, 5, "{PgDn}", ten, 0, 9},
        {"Page Up stops on line 0", ten, 0, 5, "{PgUp}", ten, 0, 0},
        {"End after the last character", {"  ab  "}, 0, 0, "{End}", {"  ab"}, 4, 0},
        {"End on a blank line", {""}, 7, 0, "{End}", {""}, 0, 0},
        {"End on a full line goes to 200", {kFull}, 0, 0, "{End}", {kFull}, 200, 0},
        {"Home", {"abc"}, 2, 0, "{Home}", {"abc"}, 0, 0},
        {"Left stops at 0, Up at line 0", {"a", "b"}, 0, 0, "{Left}{Up}", {"a", "b"}, 0, 0},
        {"Right stops at 199", {""}, 198, 0, "{Right}{Right}", {""}, 199, 0},
        {"Down stops at the last line", {"a", "b"}, 0, 0, "{Down}{Down}", {"a", "b"}, 0, 1},
        {"overwrite Enter moves to the next line's indent", {"abc", "   d"}, 1, 0, "{Ins}{Enter}", {"abc", "   d"}, 3, 1},
        {"overwrite Enter on the last line does nothing", {"abc"}, 1, 0, "{Ins}{Enter}", {"abc"}, 1, 0},
    };
    for (auto& c : cases) RunCase(c);
}

// The rows sit on both sides of the limits of a 200 column line. Tab needs its eight blanks to
// leave the caret at 199 or less: 191 + 8 = 199 works, 192 + 8 = 200 does nothing. In insert mode
// a key that would push text past column 199 is refused, but overwriting moves nothing and still
// works on a full line.
TEST(CEditKeys, Typing) {
    // Delete past the text joins at the caret, not at the last character: with the caret at 3
    // behind "ab", the line "cd" lands at column 3 and gives "ab cd". Whether a join fits is
    // therefore caret column plus length of the next line: 2 + 198 fits, 3 + 198 is refused and
    // both lines stay.
    std::vector<KeyCase> cases = {
        {"characters go before the caret", {"ad"}, 1, 0, "bc", {"abcd"}, 3, 0},
        {"overwrite mode", {"abcd"}, 1, 0, "{Ins}XY", {"aXYd"}, 3, 0},
        {"a character at 198 lands there", {""}, 198, 0, "q", {std::string(198, ' ') + "q"}, 199, 0},
        {"at 199 typing does nothing", {""}, 199, 0, "q", {""}, 199, 0},
        {"Tab at 191 inserts eight blanks", {std::string(191, 'a') + "b"}, 191, 0, "{Tab}",
         {std::string(191, 'a') + "        b"}, 199, 0},
        {"Tab at 192 does nothing", {""}, 192, 0, "{Tab}", {""}, 192, 0},
        {"Backspace deletes before the caret", {"abc"}, 2, 0, "{BS}", {"ac"}, 1, 0},
        {"Backspace at 0 does not join", {"a", "b"}, 0, 1, "{BS}", {"a", "b"}, 0, 1},
        {"Delete removes the character", {"abc"}, 1, 0, "{Del}", {"ac"}, 1, 0},
        {"Delete at a blank end joins the next line", {"ab", "cd"}, 3, 0, "{Del}", {"ab cd"}, 3, 0},
        {"Delete at the end of the last line", {"ab"}, 2, 0, "{Del}", {"ab"}, 2, 0},
        {"at 200 typing does nothing, Backspace deletes column 199", {kFull}, 0, 0, "{End}q{BS}",
         {std::string(199, 'f')}, 199, 0},
        {"at 200 Delete joins a blank next line", {kFull, "", "x"}, 0, 0, "{End}{Del}", {kFull, "x"}, 200, 0},
        // Mended: the original pushes text past column 199 away, or drops the joined line.
        {"typing into a full line changes nothing", {kFull}, 5, 0, "q{Tab}", {kFull}, 5, 0},
        {"overwrite still types into a full line", {kFull}, 5, 0, "{Ins}q", {"fffffq" + std::string(194, 'f')}, 6, 0},
        {"at 200 Delete keeps a next line that cannot fit", {kFull, "x"}, 0, 0, "{End}{Del}", {kFull, "x"}, 200, 0},
        {"a join that would not fit is refused", {"abc", k198}, 3, 0, "{Del}", {"abc", k198}, 3, 0},
        {"a join that fits exactly", {"ab", k198}, 2, 0, "{Del}", {"ab" + k198}, 2, 0},
    };
    for (auto& c : cases) RunCase(c);
}

// The new line takes over the indent of the one it was split from: "  abc def" split at column 6
// leaves "def", which gets two blanks in front and the caret at column 2. At column 0 the text
// moves down with its own indent, so no second one is added.
TEST(CEditKeys, Enter) {
    std::vector<KeyCase> cases = {
        {"middle of an indented line", {"  abc def"}, 6, 0, "{Enter}", {"  abc", "  def"}, 2, 1},
        {"column 0 of an indented line moves it down whole", {"  abc"}, 0, 0, "{Enter}", {"", "  abc"}, 0, 1},
        {"end of a line", {"ab", "cd"}, 2, 0, "{Enter}x", {"ab", "x", "cd"}, 1, 1},
        {"beyond column 199", {kFull}, 0, 0, "{End}{Enter}", {kFull, ""}, 0, 1},
    };
    for (auto& c : cases) RunCase(c);
}

// A selection runs from its start up to but not including the caret column, in either direction: 6
// back to 3 removes columns 3, 4 and 5. Releasing Shift keeps it for the next key. A cut or copied
// piece without a line break leaves the caret where it was when pasted, hence column 8 after
// {End}{^V}.
TEST(CEditKeys, SelectionDeleteCutCopy) {
    // In kTen a digit is also its column number, so an expected line shows directly which columns
    // survived. From column 3 of the first line to column 5 of the third, "012" and "56789" are
    // left as two lines. From column 0 nothing remains of the first line, and it goes away.
    std::vector<std::string> three(3, kTen);
    std::vector<KeyCase> cases = {
        // The first and last line are not joined.
        {"delete over three lines", three, 3, 0, "{Shift}{Down}{Down}{Right}{Right}{/Shift}{Del}",
         {"012", "56789"}, 3, 0},
        {"delete from column 0 removes the first line too", three, 0, 0, "{Shift}{Down}{Right}{/Shift}{Del}",
         {"123456789", kTen}, 0, 0},
        {"delete on one line, selected right to left", {kTen}, 6, 0, "{Shift}{Left}{Left}{Left}{/Shift}{Del}",
         {"0126789"}, 3, 0},
        {"typing replaces the selection", {kTen}, 2, 0, "{Shift}{Right}{Right}{/Shift}X", {"01X456789"}, 3, 0},
        {"a key without Shift drops the selection", {kTen}, 2, 0, "{Shift}{Right}{/Shift}{Right}{Del}",
         {"012356789"}, 4, 0},
        {"cut", {kTen}, 2, 0, "{Shift}{Right}{Right}{/Shift}{^X}", {"01456789"}, 2, 0},
        {"cut pastes back", {kTen}, 2, 0, "{Shift}{Right}{Right}{/Shift}{^X}{End}{^V}", {"0145678923"}, 8, 0},
        {"copy leaves the page", {kTen}, 2, 0, "{Shift}{Right}{/Shift}{^C}{Home}{^V}", {"2" + kTen}, 0, 0},
    };
    for (auto& c : cases) RunCase(c);
}

TEST(CEditKeys, CopyOfWholeLinesCarriesAllColumns) {
    tvrtest::ClipboardGuard guard;
    // Emptied first, so the text found below can only have come from Ctrl+C.
    ui::clipboard::SetText("");
    Page p({"ab", "cd", "ef"});
    p.Keys("{Shift}{Down}{Down}{/Shift}");
    p.Keys("{^C}");
    std::string ab = CLine("ab").GetText(), cd = CLine("cd").GetText();
    EXPECT_EQ(ui::clipboard::GetText().value_or(""), ab + "\n" + cd + "\n");
    EXPECT_TRUE(p->SelectionActive());  // Ctrl+C is the copy alone
}

// Without a line break the caret stays put; with one it goes to column 0 of the line that holds
// the last piece. "abc" and 190 more make 193 characters: eight pasted ones give 201 and are
// refused. After a break the 192 characters behind the caret follow the last piece, where nine
// more are again 201.
TEST(CEditKeys, Paste) {
    std::vector<KeyCase> cases = {
        {"two lines into a line", {"xyzw"}, 1, 0, "{^V}", {"xAB", "CDyzw"}, 0, 1, "AB\nCD"},
        {"one line without break keeps the caret", {"xyzw"}, 1, 0, "{^V}", {"xAByzw"}, 1, 0, "AB"},
        {"CR LF at the end: the rest on a line of its own", {"xyzw"}, 1, 0, "{^V}", {"xAB", "yzw"}, 0, 1, "AB\r\n"},
        {"a lone CR is one break", {"xyzw"}, 1, 0, "{^V}", {"xAB", "CDyzw"}, 0, 1, "AB\rCD"},
        {"empty lines in between", {"xy"}, 1, 0, "{^V}", {"xA", "", "By"}, 0, 2, "A\n\nB"},
        {"a selection is not replaced", {kTen}, 0, 0, "{Shift}{Right}{/Shift}{^V}", {"0Q123456789"}, 1, 0, "Q"},
        {"empty clipboard", {"ab"}, 1, 0, "{^V}", {"ab"}, 1, 0, ""},
        {"a tab goes in as the Tab key puts it", {"xy"}, 1, 0, "{^V}", {"xa        by"}, 1, 0, "a\tb"},
        {"overwrite mode on the last line", {"xyzw"}, 1, 0, "{Ins}{^V}", {"xABw", "CD"}, 0, 1, "AB\nCD"},
        // The original loses the pieces on lines that are not the last; they are written over.
        {"overwrite mode writes over the lines below", {"xyzw", "1234", "end"}, 1, 0, "{Ins}{^V}",
         {"xABw", "CD34", "end"}, 0, 1, "AB\nCD"},
        // Mended: nothing is cut at column 200.
        {"a pasted line longer than 200 changes nothing", {"ab"}, 0, 0, "{^V}", {"ab"}, 0, 0, kLong.c_str()},
        {"the rest of the line would be pushed past 199", {"abc" + std::string(190, 'r')}, 1, 0, "{^V}",
         {"abc" + std::string(190, 'r')}, 1, 0, "12345678"},
        {"the rest of the line after the last piece would not fit", {"abc" + std::string(190, 'r')}, 1, 0,
         "{^V}", {"abc" + std::string(190, 'r')}, 1, 0, "1\n123456789"},
    };
    for (auto& c : cases) RunCase(c);
}

// A paste refused whole says why, once; one that fits says nothing.
TEST(CEditKeys, ARefusedPasteSaysWhy) {
    // 193 characters long, so a paste of seven fills the line to exactly 200 and one of eight is
    // the shortest that is refused.
    const std::string rest = "abc" + std::string(190, 'r');
    std::string most;  // 99,999 characters: what one paste takes
    while (most.size() + 7 <= CEdit::kPasteLimit) most += "abcdef\n";
    // Whole lines of seven characters reach 99,995; four more bring the text to the limit exactly,
    // so adding a single "z" to it tips it over.
    most += std::string(CEdit::kPasteLimit - most.size(), 'z');
    // The tab row needs the expansion to be refused: one column before the caret, 185 characters
    // and two tabs of eight put the "z" at column 202. Counted as one column each, the tabs would
    // let it fit.
    struct Case {
        const char* what;
        // The clipboard is a std::string here, not a C string as in KeyCase, because one row holds
        // a zero byte in the middle and must keep its full length.
        std::string line, clipboard;
        const char* why;  // after "Текст в буфере обмена не вставлен: "; nullptr: pasted
    } cases[] = {
        {"a line longer than 200", "ab", kLong, "строка страницы вышла бы длиннее 200 знаков."},
        {"the rest of the line pushed past 199", rest, "12345678", "строка страницы вышла бы длиннее 200 знаков."},
        {"the rest after the last piece", rest, "1\n123456789", "строка страницы вышла бы длиннее 200 знаков."},
        // Tabs go in as eight blanks each, and are measured so.
        {"tabs that push text past 199", "ab", std::string(185, 'x') + "\t\tz", "строка страницы вышла бы длиннее 200 знаков."},
        // Lines counted as the paste counts them: CR LF one break, a lone CR one too.
        {"a form feed", "ab", "x\r\ny\rz\f", "в строке 3 есть управляющий знак с кодом 12."},
        {"a zero", "ab", std::string("a\0b", 3), "в строке 1 есть управляющий знак с кодом 0."},
        {"an escape", "ab", "\n\x1b[0m", "в строке 2 есть управляющий знак с кодом 27."},
        {"a delete", "ab", "a\x7f", "в строке 1 есть управляющий знак с кодом 127."},
        {"one character more than a paste takes", "ab", most + "z",
         "в нём 100000 знаков, а за один раз вставляется не больше 99999."},
        {"a paste that fits", rest, "1234567", nullptr},
        {"as much as one paste takes", "", most, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvrtest::ClipboardGuard guard;
        ui::clipboard::SetText(c.clipboard);
        ui::ScriptedMessageBoxes boxes;
        Page p({c.line});
        p->SetCaret(1, 0);
        p.Keys("{^V}");
        // Works in both directions: a refused paste must leave the line as it was, and an accepted
        // one must change the page. What an accepted paste looks like is checked by the other
        // paste tests.
        EXPECT_EQ(p.Lines() == std::vector<std::string>{c.line}, c.why != nullptr);
        // Asserted, not just expected, because the checks below index the first box.
        ASSERT_EQ(boxes.Shown().size(), c.why ? 1u : 0u);
        if (!c.why) continue;
        // The box text is in CP1251 and the expected sentence is a UTF-8 literal, so it is
        // converted before the comparison.
        EXPECT_EQ(cp1251::ToUtf8(boxes.Shown()[0].text), std::string("Текст в буфере обмена не вставлен: ") + c.why);
        EXPECT_EQ(boxes.Shown()[0].caption, "Буфер обмена"_cp);
        EXPECT_EQ(boxes.Shown()[0].flags, ui::MB_OK | ui::MB_ICONWARNING | ui::MB_TASKMODAL);
    }
}

// A clipboard of 10 MB (131,072 lines of 79 characters) pasted by mistake: not a line of it
// goes in; the page stays as it was.
TEST(CEditKeys, ALargeClipboardGoesInNotAtAll) {
    tvrtest::ClipboardGuard guard;
    std::string text;
    // 80 characters a line with the line feed, times 131,072, is the 10,485,760 that the message
    // must name: line breaks count towards the limit.
    for (int i = 0; i < 131072; ++i) text += std::string(79, 'a' + i % 26) + "\n";
    ui::clipboard::SetText(text);
    ui::ScriptedMessageBoxes boxes;
    Page p({"one", "two"});
    p.Keys("{^V}");
    EXPECT_EQ(p.Lines(), (std::vector<std::string>{"one", "two"}));
    // One box for the whole paste, not one for each line.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(cp1251::ToUtf8(boxes.Shown()[0].text),
              "Текст в буфере обмена не вставлен: в нём 10485760 знаков, а за один раз вставляется не больше 99999.");
}

// Random clipboards and pages, against the paste as the page's rules put it (insert mode): a
// text of at most 99,999 characters without control characters but tab and the line breaks,
// each tab as eight blanks, split at CR LF, CR and LF; the first piece at the caret, each
// further one on a line of its own below, the rest of the caret line after the last piece;
// refused whole, with a box, when a line would hold text past column 199.
TEST(CEditKeys, PasteAgreesWithTheRulesOnRandomText) {
    // The seed is fixed and the standard fixes the sequence of mt19937, so the rounds are the same
    // on each run and the counts at the end can be tested. Adding, removing or reordering a call
    // of pick changes the rounds that follow it and may move those counts.
    std::mt19937 random(37);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // "\xC6" and "\xFF" are negative where char is signed, so they would show up a test for
    // control characters that compares without going through unsigned char. A "\r" drawn just
    // before a "\n" also makes a CR LF, across two draws.
    const std::vector<std::string> bits = {"a", "Z", "9", " ", ":", "\xC6", "\xFF", "\t", "\n", "\r", "\r\n", "  "};
    int refused = 0, pasted = 0, controls = 0, large = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> lines(static_cast<std::size_t>(1 + pick(3)));
        for (auto& l : lines) {
            // About a quarter of the lines are 195 to 200 characters long, close to the limit; the
            // others have at most 29.
            l = std::string(static_cast<std::size_t>(pick(4) == 0 ? 195 + pick(6) : pick(30)), 'w');
            if (!l.empty()) l[static_cast<std::size_t>(pick(static_cast<int>(l.size())))] = ' ';
            // The blank put in above may be the last character. Page::Lines() returns trimmed
            // lines, so an untrimmed one would differ from the page even when nothing was pasted.
            l = tvrtest::Trim(l);
        }
        // The caret may stand beyond the text of its line, and in about a quarter of the rounds it
        // is at 190 to 199, where little can be pasted before the line is full.
        const int line = pick(static_cast<int>(lines.size())), col = pick(4) == 0 ? 190 + pick(10) : pick(40);
        std::string clip;
        const int parts = pick(5) == 0 ? 40 + pick(80) : pick(12);
        for (int i = 0; i < parts; ++i) {
            const int kind = pick(100);
            if (kind < 2) clip += static_cast<char>(pick(32));   // a control character, a tab or break too
            else if (kind < 3) clip += '\x7f';
            else if (kind < 8) clip += std::string(static_cast<std::size_t>(pick(60)), 'L');
            else clip += bits[static_cast<std::size_t>(pick(static_cast<int>(bits.size())))];
        }
        // Now and then as much as one paste takes, give or take a few characters.
        if (pick(100) == 0) {
            // From 20 characters below the limit to 19 above it, so both accepted and refused
            // sizes occur.
            const std::size_t size = CEdit::kPasteLimit - 20 + static_cast<std::size_t>(pick(40));
            while (clip.size() < size) clip += std::string(std::min<std::size_t>(size - clip.size(), 49), 'x') + "\n";
            // The last chunk can end one character over, since its line feed comes on top of the
            // characters still needed; this cuts the text to the exact size.
            clip.resize(size);
            ++large;
        }
        // Happens when no parts were drawn or the runs of 'L' had length zero. The Paste test has
        // a row for the empty clipboard.
        if (clip.empty()) continue;

        // The rules.
        bool ok = clip.size() <= CEdit::kPasteLimit;
        // Starts with one empty piece, so n line breaks give n + 1 pieces and a break at the end
        // of the text leaves an empty last one.
        std::vector<std::string> pieces(1);
        // Stops at the first control character and does not start on a text over the limit, so a
        // round adds at most one to controls.
        for (std::size_t i = 0; ok && i < clip.size(); ++i) {
            const char ch = clip[i];
            if (ch == '\r' || ch == '\n') {
                // Steps over the line feed of a CR LF so that the pair is one break; "\n\r" still
                // counts as two.
                if (ch == '\r' && i + 1 < clip.size() && clip[i + 1] == '\n') ++i;
                pieces.emplace_back();
            } else if (ch == '\t') {
                pieces.back() += "        ";
            } else if (static_cast<unsigned char>(ch) < 32 || ch == '\x7f') {
                ok = false;
                ++controls;
            } else {
                pieces.back() += ch;
            }
        }
        std::string caretLine = lines[static_cast<std::size_t>(line)];
        // Padded to the full width so that substr is valid for a caret beyond the text; it throws
        // when the position is past the end.
        caretLine.resize(200, ' ');
        pieces.front() = caretLine.substr(0, static_cast<std::size_t>(col)) + pieces.front();
        // With a single piece, front and back are the same string, which then becomes head, pasted
        // text and tail in that order. For "xyzw" at column 1, "AB\nCD" gives "xAB" and "CDyzw".
        pieces.back() += caretLine.substr(static_cast<std::size_t>(col));
        for (std::string& piece : pieces) {
            // Length alone does not refuse a paste: the padding makes nearly any piece with the
            // tail longer than 200, and blanks beyond column 199 may fall away. Only another
            // character out there counts.
            if (piece.size() > 200 && piece.find_first_not_of(' ', 200) != std::string::npos) ok = false;
            piece = tvrtest::Trim(piece);
        }
        std::vector<std::string> want = lines;
        int wantCol = col, wantLine = line;
        if (ok) {
            want.erase(want.begin() + line);
            want.insert(want.begin() + line, pieces.begin(), pieces.end());
            if (pieces.size() > 1) wantCol = 0, wantLine = line + static_cast<int>(pieces.size()) - 1;
        }

        // Names the round and caret in a failure message, since the page and clipboard are not
        // written down anywhere.
        SCOPED_TRACE(testing::Message() << "round " << round << ", caret " << col << ":" << line);
        tvrtest::ClipboardGuard guard;
        ui::clipboard::SetText(clip);
        ui::ScriptedMessageBoxes boxes;
        Page p(lines);
        p->SetCaret(col, line);
        p.Keys("{^V}");
        // ASSERT leaves the test at the first round that disagrees, so later rounds do not bury
        // it.
        ASSERT_EQ(p.Lines(), want);
        ASSERT_EQ(boxes.Shown().size(), ok ? 0u : 1u);
        ASSERT_EQ(p->CaretColumn(), wantCol);
        ASSERT_EQ(p->CaretLine(), wantLine);
        // The conditional yields the variable itself, so this increments one of the two counters.
        ++(ok ? pasted : refused);
    }
    // Both ends were reached, and refusals of every kind.
    EXPECT_GT(pasted, 1000);
    EXPECT_GT(refused, 300);
    EXPECT_GT(controls, 100);
    // About one round in a hundred is a large one, some 30 of 3000, so 15 leaves room for chance
    // without letting the case vanish.
    EXPECT_GT(large, 15);
}

// The ring holds eleven states, the current one among them. After twelve letters ten undos reach
// the oldest kept, "ab"; the eleventh comes round to the newest again. Keys that change no text
// must not take a place in it, or the Ctrl+Z after them would appear to do nothing. Undo restores
// the caret along with the text.
TEST(CEditKeys, UndoRing) {
    std::vector<KeyCase> cases = {
        {"one undo", {""}, 0, 0, "ab{^Z}", {"a"}, 1, 0},
        {"undo brings back a joined line", {kFull, ""}, 0, 0, "{End}{Del}{^Z}", {kFull, ""}, 200, 0},
        {"undo of Enter", {"abcd"}, 2, 0, "{Enter}{^Z}", {"abcd"}, 2, 0},
        {"movement saves nothing", {"ab"}, 0, 0, "x{Right}{Ins}{Enter}{^Z}", {"ab"}, 0, 0},
        {"a Delete that does nothing saves nothing", {"ab"}, 0, 0, "x{End}{Del}{^Z}", {"ab"}, 0, 0},
        {"eleven undos return to where they started", {""}, 0, 0, "abcdefghijkl{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}",
         {"abcdefghijkl"}, 12, 0},
        {"ten undos go back ten states", {""}, 0, 0, "abcdefghijkl{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}",
         {"ab"}, 2, 0},
    };
    for (auto& c : cases) RunCase(c);
}

// The copy carries its own text, caret and undo states. Undoing in one must neither change the
// other's text nor move its place in the ring.
TEST(CEditKeys, ACopyOfAPageIsIndependent) {
    Page p({"abc"});
    p->SetCaret(3, 0);
    p.Keys("de");
    CEdit copy = *p;
    // Without a paint box and scroll bars the copy handles its key apart from those of p.
    copy.Attach(nullptr, nullptr, nullptr);
    copy.KeyPress(ui::CH_CTRL_Z, false);
    EXPECT_EQ(tvrtest::Trim(copy.GetLine(0).GetText()), "abcd");
    EXPECT_EQ(copy.CaretColumn(), 4);
    EXPECT_EQ(p.Lines(), std::vector<std::string>{"abcde"});
    // Two undos take "abcde" to "abc", which shows that the copy's Ctrl+Z used up none of p's
    // states.
    p.Keys("{^Z}{^Z}");
    EXPECT_EQ(p.Lines(), std::vector<std::string>{"abc"});
    EXPECT_EQ(tvrtest::Trim(copy.GetLine(0).GetText()), "abcd");
}

TEST(CEditKeys, NewPagesShareNothingThatAnEditChanges) {
    // Blank pages share their one line and their undo ring until one of them changes.
    Page a, b;
    a.Keys("x{Enter}y");
    EXPECT_EQ(a.Lines(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(b.Lines(), std::vector<std::string>{""});
    EXPECT_EQ(CEdit(nullptr, nullptr, nullptr).GetLine(0).GetText(), std::string(200, ' '));
    b.Keys("{^Z}");  // a ring of blank states: still one blank line
    EXPECT_EQ(b.Lines(), std::vector<std::string>{""});
    // Three edits were made, x, Enter and y, so three undos lead back to the blank page.
    a.Keys("{^Z}{^Z}{^Z}");
    EXPECT_EQ(a.Lines(), std::vector<std::string>{""});
    b.Keys("z");
    // Three undos above and eight here make eleven, one full turn of the ring. Typing into b in
    // between must not disturb the states of a.
    a.Keys("{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}{^Z}");  // the ring turned: back to "x", "y"
    EXPECT_EQ(a.Lines(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(b.Lines(), std::vector<std::string>{"z"});
}

TEST(CEditKeys, LongPagesEditLikeShortOnes) {
    // Lines cross the chunks the page keeps them in.
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i) lines.push_back("line " + std::to_string(i));
    Page p(lines);
    p->SetCaret(0, 150);
    p.Keys("{Shift}");
    for (int i = 0; i < 100; ++i) p.Keys("{Down}");
    p.Keys("{/Shift}{Del}");
    ASSERT_EQ(p->LineCount(), 200);
    EXPECT_EQ(p.Lines()[149], "line 149");
    EXPECT_EQ(p.Lines()[150], "line 250");
    p.Keys("{^Z}");
    EXPECT_EQ(p->LineCount(), 300);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(p.Lines()[static_cast<std::size_t>(i)], "line " + std::to_string(i));
    // The undo put the caret back where the deletion was made, at column 0 of line 250.
    EXPECT_EQ(p->CaretLine(), 250);
    for (int i = 0; i < 70; ++i) p.Keys("{Enter}");
    ASSERT_EQ(p->LineCount(), 370);
    EXPECT_EQ(p.Lines()[249], "line 249");
    EXPECT_EQ(p.Lines()[250], "");
    EXPECT_EQ(p.Lines()[320], "line 250");
    EXPECT_EQ(p.Lines()[369], "line 299");
    EXPECT_EQ(p->CaretLine(), 320);
}

// A key tells whether it changed the page's text (the window marks the project modified by
// it), on a page whose lines lie in several chunks: a key that ends where the text was, or
// finds nothing to do, changed nothing.
TEST(CEditKeys, AKeySaysWhetherItChangedTheText) {
    // isVirtual has KeyPress take the number as a virtual key instead of a character, as the
    // fixture does for names such as {Del}.
    struct Case {
        const char* name;
        int col, line;
        const char* before;  // keys pressed first
        int key;
        bool isVirtual;
        bool changed;
    } cases[] = {
        {"a character in a middle chunk", 3, 200, "", 'x', false, true},
        {"Backspace of the character typed", 3, 200, "x", ui::CH_BACK, false, true},
        {"Ctrl+Z of it", 3, 200, "x", ui::CH_CTRL_Z, false, true},
        {"Ctrl+Z with nothing done", 3, 200, "", ui::CH_CTRL_Z, false, false},
        {"Delete joining the next line", 8, 150, "{End}", ui::VK_DELETE, true, true},
        {"Delete at the end of the last line", 0, 299, "{End}", ui::VK_DELETE, true, false},
        {"Enter in overwrite mode", 0, 100, "{Ins}", ui::CH_RETURN, false, false},
        {"a character written over the same one", 0, 200, "{Ins}", 'l', false, false},
        {"Enter in insert mode", 0, 100, "", ui::CH_RETURN, false, true},
        {"Insert", 0, 100, "", ui::VK_INSERT, true, false},
        {"Ctrl+C of a selection", 0, 100, "{Shift}{Down}{/Shift}", ui::CH_CTRL_C, false, false},
        {"Ctrl+X of a selection", 0, 100, "{Shift}{Down}{/Shift}", ui::CH_CTRL_X, false, true},
        {"Ctrl+X without one", 0, 100, "", ui::CH_CTRL_X, false, false},
        {"Ctrl+V of an empty clipboard", 0, 100, "", ui::CH_CTRL_V, false, false},
        {"a character at column 199", 199, 100, "", 'x', false, false},
        {"Escape", 0, 100, "", 27, false, false},
    };
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i) lines.push_back("line " + std::to_string(i));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvrtest::ClipboardGuard guard;
        std::optional<std::string> clipboard;  // empty at first
        // A handler of the test's own, because it can report no text at all until something is
        // copied. The lambdas refer to the local variable, so the handler serves this round alone
        // and the guard puts the former one back.
        ui::clipboard::SetHandler({[&](const std::string& t) { clipboard = t; }, [&] { return clipboard; }});
        Page p(lines);
        p->SetCaret(c.col, c.line);
        p.Keys(c.before);
        // Taken after the preparing keys, so what they changed does not count. Backspace after "x"
        // is a change although it brings back the line the page was loaded with.
        const std::vector<std::string> was = p.Lines();
        EXPECT_EQ(p->KeyPress(static_cast<unsigned char>(c.key), c.isVirtual), c.changed);
        // Checks the table against the page itself, so a wrong flag in a row fails here even if
        // KeyPress returns the same wrong answer.
        EXPECT_EQ(p.Lines() != was, c.changed);
    }
}
