/*
 * Feeds source pages to the compiler and compares three results: the error messages, the success
 * flag and the top-level tokens handed to the linker. Most tests go through one check that
 * compiles a single page and reads all three; the others look further into the dictionary, token
 * positions or several pages. The dictionary, linker and message list are shared state that a
 * compile refills, so they must be read after it and before the next one. Errors do not stop the
 * scan, so many cases pin both the messages and the tokens that survive them.
 */
#include "compiler_fixture.h"

using tvrtest::CompilerTest;

namespace {

// One page of source, the message lines expected ("<line> : <message>", on page 1), and the
// top-level tokens handed to the linker.
struct ScanCase {
    std::vector<std::string> lines;
    std::vector<std::string> messages;
    std::string tokens;
};

class ScannerTest : public CompilerTest {
protected:
    // Compiles first, because the messages and main tokens describe the latest compile. Success
    // must coincide exactly with an empty message list, and the tokens are compared even for
    // failing cases, which fixes how the scanner recovers.
    void Check(const ScanCase& c) {
        const bool ok = CompileLines(c.lines);
        std::vector<std::string> expected;
        for (const std::string& m : c.messages) expected.push_back("Обшибка в (на) странице 1, строка " + m);
        // The source lines are printed with each failure, since a table of cases shares the same
        // assertion lines.
        const std::string where = ::testing::PrintToString(c.lines);
        EXPECT_EQ(Messages(), expected) << where;
        EXPECT_EQ(ok, c.messages.empty()) << where;
        EXPECT_EQ(MainTokens(), c.tokens) << where;
    }
    std::string UserWordTokens(const char* name) {
        CMyWord* w = Dictionary.FindUserWord(tvrtest::Cp(name));
        return w ? Tokens(w->GetTokens()) : std::string("<none>");
    }
};

}  // namespace

TEST_F(ScannerTest, TopLevelWordsCommentsAndSeparators) {
    // Parentheses, commas, braces and dots end a word without needing a space, so "abc(def)ghi"
    // yields the words abc and ghi. An unknown word costs a message and leaves no token, while the
    // words around it are kept.
    const ScanCase cases[] = {
        {{"", "   "}, {}, ""},
        {{"abc(def)ghi"}, {"1 : Слово 'abc' отсутствует в словаре", "1 : Слово 'ghi' отсутствует в словаре"}, ""},
        {{"DUP(x)DROP a.b"}, {"1 : Слово 'a' отсутствует в словаре", "1 : Слово 'b' отсутствует в словаре"},
         "DUP DROP"},
        {{"DUP\tX"}, {"1 : Слово 'DUP\tX' отсутствует в словаре"}, ""},  // a tab belongs to the word
        {{"DUP ( note", "DROP"}, {}, "DUP"},                             // to the end of the page
        {{"DUP \\ DROP", "SWAP"}, {}, "DUP SWAP"},                         // to the end of the line
        {{"DUP, {SWAP}.OVER"}, {}, "DUP SWAP OVER"},
        {{"5 5 +"}, {}, "5 5 +"},
        {{") ;"},
         {"1 : ')' Нельзя закончить комментарий, его не начиная",
          "1 : ';' Нельзя закончить опредение, его не начиная"},
         ""},
        {{"DUP", "THEN LOOP"},
         {"2 : 'THEN' - это словечко не на своём месте.", "2 : 'LOOP' - это словечко не на своём месте."},
         "DUP"},
        {{"dup"}, {"1 : Слово 'dup' отсутствует в словаре"}, ""},
        {{"JMP"}, {"1 : Слово 'JMP' отсутствует в словаре"}, ""},  // hidden primitive
    };
    for (const ScanCase& c : cases) Check(c);
}

TEST_F(ScannerTest, Structures) {
    // A misplaced structure word is reported and dropped, but the open structure stays open: in
    // "BEGIN LOOP +LOOP ELSE THEN LEAVE UNTIL" the final UNTIL still closes BEGIN. Once WHILE is
    // seen, UNTIL is refused and REPEAT must close the loop. LEAVE is accepted directly inside DO
    // but not inside an IF nested in it. An unclosed outer structure also discards complete inner
    // ones, as "DO IF THEN" shows.
    const ScanCase cases[] = {
        {{"IF A ELSE B ELSE D THEN"},
         {"1 : Слово 'A' отсутствует в словаре", "1 : Слово 'B' отсутствует в словаре",
          "1 : 'ELSE' не должно быть больше чем 'IF'", "1 : Слово 'D' отсутствует в словаре"},
         "IF A ELSE B D THEN"},
        {{"1 IF DUP ELSE DROP THEN"}, {}, "1 IF DUP ELSE DROP THEN"},
        {{"BEGIN DUP WHILE DROP UNTIL SWAP REPEAT"},
         {"1 : В цикле 'BEGIN ... UNTIL' нет места 'WHILE'"},
         "BEGIN DUP WHILE DROP SWAP REPEAT"},
        {{"BEGIN DUP WHILE DROP WHILE REPEAT"}, {"1 : 'WHILE' не должно быть больше чем 'BEGIN'"},
         "BEGIN DUP WHILE DROP REPEAT"},
        {{"BEGIN DUP UNTIL BEGIN REPEAT"}, {}, "BEGIN DUP UNTIL BEGIN REPEAT"},
        {{"DO IF LEAVE THEN LOOP"}, {"1 : 'LEAVE' - это словечко не на своём месте."}, "DO IF THEN LOOP"},
        {{"DO DUP LEAVE DROP +LOOP"}, {}, "DO DUP LEAVE DROP +LOOP"},
        {{"DO THEN ELSE WHILE REPEAT UNTIL LOOP"},
         {"1 : 'THEN' - это словечко не на своём месте.", "1 : 'ELSE' - это словечко не на своём месте.",
          "1 : 'WHILE' - это словечко не на своём месте.", "1 : 'REPEAT' - это словечко не на своём месте.",
          "1 : 'UNTIL' - это словечко не на своём месте."},
         "DO LOOP"},
        {{"BEGIN LOOP +LOOP ELSE THEN LEAVE UNTIL"},
         {"1 : 'LOOP' - это словечко не на своём месте.", "1 : '+LOOP' - это словечко не на своём месте.",
          "1 : 'ELSE' - это словечко не на своём месте.", "1 : 'THEN' - это словечко не на своём месте.",
          "1 : 'LEAVE' - это словечко не на своём месте."},
         "BEGIN UNTIL"},
        {{"IF LOOP WHILE THEN"},
         {"1 : 'LOOP' - это словечко не на своём месте.", "1 : 'WHILE' - это словечко не на своём месте."},
         "IF THEN"},
        {{"IF : ; THEN"}, {"1 : Явно не в тему - ';'", "1 : Явно не в тему - ';'"}, "IF THEN"},
        // An unclosed structure is reported at its opening line and keeps none of its tokens.
        {{"DUP", "IF DROP"}, {"2 : В этой строке есть 'IF', но где его 'THEN'?"}, "DUP"},
        {{"BEGIN", "DUP"}, {"1 : В этой строке есть 'BEGIN', но где его 'REPEAT' или 'UNTIL'?"}, ""},
        {{"DO IF THEN"}, {"1 : В этой строке есть 'DO', но где его 'LOOP' или '+LOOP'?"}, ""},
        {{"IF DO LOOP"}, {"1 : В этой строке есть 'IF', но где его 'THEN'?"}, ""},
    };
    for (const ScanCase& c : cases) Check(c);
}

TEST_F(ScannerTest, Definitions) {
    // A definition's tokens never join the top-level list, whether it is accepted or refused. A
    // name that clashes is reported when it is read and again at the ";" that tries to enter it,
    // which explains the paired messages. In "5 : 5 DUP ;" the first 5 has already created a
    // memory cell, hence the extra message that ": 7 DUP ;" lacks.
    const ScanCase cases[] = {
        {{": ;"}, {}, ""},
        {{":"}, {"1 : Нет конца определения слова.. (имени слова так же нет)"}, ""},
        {{": DUP 1 + ;"},
         {"1 : Слово ФОРТ с именем 'DUP' изночально в словаре. Определяйте другие!",
          "1 : Слово с именем 'DUP' Словарь НЕ принимает"},
         ""},
        {{": F X ;"},
         {"1 : Слово 'X' отсутствует в словаре",
          "1 : Из-за вышеуказаных ошибок слово 'F' не занесено в ловарь. Не понимаюююю"},
         ""},
        {{": F X"},
         {"1 : Слово 'X' отсутствует в словаре", "1 : Из-за вышеуказаных ошибок слово 'F' не оределено"}, ""},
        {{"", ": F DUP"}, {"2 : Нет конца определения слова 'F'"}, ""},
        {{": A : DUP ;"}, {"1 : ':' Нельзя начать опредение, не закончив предыдущее"}, ""},
        {{": IF DUP ;"}, {"1 : Слово с именем 'IF' Словарь НЕ принимает"}, ""},
        {{": 7 DUP ;"}, {"1 : Слово с именем '7' Словарь НЕ принимает"}, ""},
        {{": F THEN ;"}, {"1 : 'THEN' - это словечко не на своём месте."}, ""},
        // The message begins with a Latin capital C.
        {{"5 : 5 DUP ;"},
         {"1 : Cуществует ячейка памяти '5'", "1 : Слово с именем '5' Словарь НЕ принимает"}, "5"},
        // A word cannot use itself: it joins the dictionary at its ";".
        {{": F F ;"},
         {"1 : Слово 'F' отсутствует в словаре",
          "1 : Из-за вышеуказаных ошибок слово 'F' не занесено в ловарь. Не понимаюююю"},
         ""},
    };
    for (const ScanCase& c : cases) Check(c);
}

TEST_F(ScannerTest, DefinitionsEnterTheDictionary) {
    // SQ is stored in CUBE as a single token and is not expanded into its own body.
    Check({{": SQ DUP * ;", ": CUBE DUP SQ * ; 3 CUBE"}, {}, "3 CUBE"});
    EXPECT_EQ(UserWordTokens("SQ"), "DUP *");
    EXPECT_EQ(UserWordTokens("CUBE"), "DUP SQ *");
    Check({{": SQ DUP * ;", ": SQ DUP * ;"},
           {"2 : Слово ФОРТ с именем 'SQ' уже в словаре", "2 : Слово с именем 'SQ' Словарь НЕ принимает"},
           ""});
    Check({{": W IF DUP THEN BEGIN DROP UNTIL ; W"}, {}, "W"});
    EXPECT_EQ(UserWordTokens("W"), "IF DUP THEN BEGIN DROP UNTIL");
    Check({{": E ;"}, {}, ""});
    EXPECT_EQ(UserWordTokens("E"), "");
}

TEST_F(ScannerTest, NumbersBecomeConstants) {
    Check({{"5 5 05 0x10 -3"}, {}, "5 5 05 0x10 -3"});
    ASSERT_EQ(Dictionary.Variables().size(), 4u);  // "5" once; "05" is its own constant
    const CVariableWord* five = Dictionary.FindVariable("5");
    const CVariableWord* ofive = Dictionary.FindVariable("05");
    // Both pointers are checked before use, and the assertion stops the test if either constant is
    // missing.
    ASSERT_TRUE(five && ofive);
    EXPECT_EQ(five->GetValues()[0], 5);
    EXPECT_EQ(ofive->GetValues()[0], 5);
    // A constant made from a number in the source exists in the dictionary without counting as
    // declared.
    EXPECT_FALSE(five->IsDeclared());
    EXPECT_EQ(Dictionary.FindVariable("0x10")->GetValues()[0], 16);
    EXPECT_EQ(Dictionary.FindVariable("-3")->GetValues()[0], -3);
    EXPECT_EQ(Dictionary.FindKind("-"), CDictionary::kKindPrimitive);  // looked up before the number test
}

// A number no 32-bit data word holds is refused as written, never taken as the number its
// digits make modulo 2^32 (4294967297 was 1); the edges of the signed and unsigned ranges pass.
TEST_F(ScannerTest, NumbersBeyondADataWordAreRefusedAsWritten) {
    Check({{"4294967295 -2147483648 0xFFFFFFFF 0000000000000000000000001 DROP"},
           {},
           "4294967295 -2147483648 0xFFFFFFFF 0000000000000000000000001 DROP"});
    // The value is kept as positive 4294967295 and not folded to -1, so the stored type is wider
    // than 32 bits.
    EXPECT_EQ(Dictionary.FindVariable("4294967295")->GetValues()[0], 4294967295LL);
    // The refused numbers lie just outside the range: 4294967297 is 2^32 + 1, 0x100000000 is 2^32
    // and -2147483649 is one below -2^31. A refusal leaves no token but lets DUP through, and
    // inside a definition it spoils the whole word.
    Check({{"4294967297 DUP", ": w 99999999999999999999 ;", "-2147483649 0x100000000"},
           {"1 : Число '4294967297' не умещается в 32 бита",
            "2 : Число '99999999999999999999' не умещается в 32 бита",
            "2 : Из-за вышеуказаных ошибок слово 'w' не занесено в ловарь. Не понимаюююю",
            "3 : Число '-2147483649' не умещается в 32 бита", "3 : Число '0x100000000' не умещается в 32 бита"},
           "DUP"});
    // Refusing a number must also leave no constant behind under its spelling.
    EXPECT_EQ(Dictionary.FindVariable("4294967297"), nullptr);
}

TEST_F(ScannerTest, LinesAndPages) {
    // A word ending at the 200th character of line 3 is on line 3; a refused ";" at the
    // start of line 4 is reported at the character before it, on line 3.
    std::string line3(196, ' ');
    // 196 spaces plus the four letters of SWAP put the last letter exactly on character 200.
    line3 += "SWAP";
    Check({{"", ": W", line3, "; W"}, {}, "W"});
    ASSERT_EQ(Dictionary.FindUserWord("W")->GetTokens().size(), 1u);
    EXPECT_EQ(Dictionary.FindUserWord("W")->GetTokens()[0].GetLine(), 3);
    Check({{"", ": DUP", line3, "; DUP"},
           {"2 : Слово ФОРТ с именем 'DUP' изночально в словаре. Определяйте другие!",
            "3 : Слово с именем 'DUP' Словарь НЕ принимает"},
           "DUP"});
    Check({{": DUP", "DROP", ";"},
           {"1 : Слово ФОРТ с именем 'DUP' изночально в словаре. Определяйте другие!",
            "2 : Слово с именем 'DUP' Словарь НЕ принимает"},
           ""});
    // The body of the refused definition, DROP, must not leak into the main program.
    EXPECT_EQ(Linker.GetMainTokens().size(), 0u);

    // Each page is scanned on its own, and the messages name the page.
    EXPECT_FALSE(Compile({{"DUP", "IF"}, {"THEN DROP"}}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Обшибка в (на) странице 1, строка 2 : В этой строке есть 'IF', но где его 'THEN'?",
                              "Обшибка в (на) странице 2, строка 1 : 'THEN' - это словечко не на своём месте.",
                          }));
    EXPECT_EQ(MainTokens(), "DUP DROP");
    const auto& t = Linker.GetMainTokens();
    ASSERT_EQ(t.size(), 2u);
    // Token 1 is the DROP of the second page; line numbers start again at 1 there.
    EXPECT_EQ(t[1].GetPage(), 2);
    EXPECT_EQ(t[1].GetLine(), 1);
}

TEST_F(ScannerTest, PageTextEndsAtNul) {
    std::string page = tvrtest::Page({"DUP"});
    // Index 5 lies beyond the three letters of DUP, so that word survives. FOO is unknown and
    // would make the compile fail if the scan went past the NUL.
    page[5] = '\0';
    page += tvrtest::Page({"FOO"});
    // The page goes straight to the compiler here, so the message list is cleared by hand.
    messages.Clear();
    EXPECT_TRUE(compiler.Compile({page}));
    EXPECT_EQ(MainTokens(), "DUP");
}

TEST_F(ScannerTest, LongPageHasNoFixedLimit) {
    // 1000 lines (more than a 100,000-character buffer would hold) scan to the last line.
    std::vector<std::string> lines(1000, "DUP");
    lines.back() = "zzz";
    EXPECT_FALSE(CompileLines(lines));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Обшибка в (на) странице 1, строка 1000 : Слово 'zzz' отсутствует в словаре"});
    // The 999 valid words are kept although the last line failed.
    EXPECT_EQ(Linker.GetMainTokens().size(), 999u);
}

TEST_F(ScannerTest, DeepNestingIsRefusedNotOverflowed) {
    std::string open, close;
    for (int i = 0; i < 3000; ++i) {
        open += "IF ";
        close += "THEN ";
    }
    std::vector<std::string> lines;
    // 198 characters hold 66 whole "IF " pieces and 195 hold 39 whole "THEN " pieces, so no word
    // is cut at a line end.
    for (std::size_t i = 0; i < open.size(); i += 198) lines.push_back(open.substr(i, 198));
    for (std::size_t i = 0; i < close.size(); i += 195) lines.push_back(close.substr(i, 195));
    EXPECT_FALSE(CompileLines(lines));
    ASSERT_FALSE(Messages().empty());
    // Only the first message is pinned: the depth refusal must come before anything else the
    // scanner reports about this page.
    EXPECT_NE(Messages()[0].find("Слишком глубокая вложенность"), std::string::npos) << Messages()[0];
}

TEST_F(ScannerTest, AFloodOfErrorsListsTheFirstThousandAndCountsTheRest) {
    // Five unknown words a line; a bad RAM row counts as well.
    Row(ram, {"1", "", "1", "variable", ""});
    // The two sizes straddle the limit of 1000. With 199 lines there are 995 word errors plus the
    // RAM row, 996 in all, and each is listed. With 201 lines there are 1005 + 1 = 1006, so 1000
    // are listed and a closing line counts the other 6.
    for (const int lines : {199, 201}) {
        EXPECT_FALSE(CompileLines(std::vector<std::string>(static_cast<std::size_t>(lines), "x x x x x")));
        const std::vector<std::string> m = Messages();
        if (lines == 199) {
            ASSERT_EQ(m.size(), 996u);
            EXPECT_EQ(m.back(), "Обшибка в (на) странице 1, строка 199 : Слово 'x' отсутствует в словаре");
        } else {
            ASSERT_EQ(m.size(), 1001u);
            EXPECT_EQ(m[999], "Обшибка в (на) странице 1, строка 200 : Слово 'x' отсутствует в словаре");
            EXPECT_EQ(m.back(), "Показаны первые 1000 ошибок, ещё 6 не показаны");
        }
    }
}

TEST_F(ScannerTest, AnyTextIsScannedSafely) {
    // Random mixtures of words, structure words, separators and odd bytes: every message is
    // one error line and nothing is read outside the page.
    const char* const pieces[] = {"IF", "ELSE", "THEN", "BEGIN", "WHILE", "UNTIL", "REPEAT", "DO", "LEAVE",
                                  "LOOP", "+LOOP", ":", ";", "(", ")", "\\", " ", "\n", "DUP", "x", "5",
                                  "0x", "-", "\t", "\xC0", "\x01", ",", "."};
    // The fixed seed makes the pages the same on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    // The unsigned multiplication is meant to wrap modulo 2^32, which is well defined for this
    // type.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 200; ++round) {
        std::string page;
        const int n = static_cast<int>(next() % 60);
        for (int i = 0; i < n; ++i) {
            // The shift drops the lowest bits, which repeat with very short periods in a generator
            // whose modulus is a power of two.
            page += pieces[(next() >> 8) % (sizeof pieces / sizeof *pieces)];
            // About one piece in three gets no space after it, so neighbours fuse into words such
            // as "IFx" or "0x5".
            if (next() % 3) page += ' ';
        }
        messages.Clear();
        // The result is ignored because a random page may be valid or not; only the form of the
        // messages matters.
        compiler.Compile({page});
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        for (const std::string& m : Messages()) ASSERT_EQ(m.rfind("Обшибка в (на) странице 1, строка ", 0), 0u) << m;
    }
}
