#include <algorithm>
#include <set>
#include <vector>

#include "compiler_fixture.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"

using tvrtest::CompilerTest;

namespace {

// Compiles the pages, then marks and numbers as the link does, so that the user words'
// bodies can be read before placement (jumps still hold label numbers).
class CodegenTest : public CompilerTest {
protected:
    void Build(const std::vector<std::string>& lines) {
        ASSERT_TRUE(CompileLines(lines)) << ::testing::PrintToString(Messages());
        main_ = std::make_unique<CMyWord>("main", Linker.GetMainTokens());
        main_->MarkUsed();
        Dictionary.AssignOpcodes();
        main_->Compile();
    }
    // "[@labels ]text:command,command | ..." with two-word commands as mnemonic(operand).
    static std::string Describe(const std::vector<CCommandForth>& body) {
        std::string s;
        for (const CCommandForth& w : body) {
            if (!s.empty()) s += " | ";
            const auto& cmds = w.GetCommands();
            if (!cmds.empty() && !cmds[0].GetLabels().empty()) {
                s += "@";
                for (std::size_t i = 0; i < cmds[0].GetLabels().size(); ++i) {
                    if (i) s += ',';
                    s += std::to_string(cmds[0].GetLabels()[i]);
                }
                s += " ";
            }
            s += w.GetText() + ":";
            for (std::size_t i = 0; i < cmds.size(); ++i) {
                if (i) s += ',';
                s += cmds[i].GetMnemonic();
                if (cmds[i].GetSize() == 2) {
                    s += '(';
                    s += std::to_string(cmds[i].GetOperand());
                    s += ')';
                }
            }
        }
        return s;
    }
    std::string Body(const char* word) {
        if (std::string(word) == "main") return Describe(main_->GetBody());
        const CMyWord* w = Dictionary.FindUserWord(word);
        return w ? Describe(w->GetBody()) : "<none>";
    }
    std::unique_ptr<CMyWord> main_;
};

const char* const kLoop = "LOOP:CONSTANT(0),R>,SWAP,R>,+,OVER,OVER,<,JZ(0),DROP,DROP";

}  // namespace

TEST_F(CodegenTest, Structures) {
    struct Case {
        const char* source;
        std::string body;
    };
    const std::string loopTail = "R>,SWAP,R>,+,OVER,OVER,<,JZ(0),DROP,DROP";
    const Case cases[] = {
        {": W IF DUP ELSE DROP THEN ; W", "IF:JZ(0) | DUP:DUP | ELSE:JMP(1) | @0 DROP:DROP | @1 RETURN:RETURN"},
        {": W DUP IF DROP THEN ; W", "DUP:DUP | IF:JZ(0) | DROP:DROP | @0 RETURN:RETURN"},
        {": W IF IF DUP THEN THEN ; W", "IF:JZ(0) | IF:JZ(1) | DUP:DUP | @1,0 RETURN:RETURN"},
        {": W BEGIN DUP UNTIL ; W", "@0 DUP:DUP | UNTIL:JZ(0) | RETURN:RETURN"},
        {": W BEGIN UNTIL ; W", "@0 UNTIL:JZ(0) | RETURN:RETURN"},
        {": W BEGIN DUP WHILE DROP REPEAT ; W",
         "@0 DUP:DUP | WHILE:JZ(1) | DROP:DROP | REPEAT:JMP(0) | @1 RETURN:RETURN"},
        {": W BEGIN DUP REPEAT ; W", "@0 DUP:DUP | REPEAT:JMP(0) | RETURN:RETURN"},
        {": W DO DUP LOOP ; W", "@0 DO:>R,>R | DUP:DUP | " + std::string(kLoop) + " | RETURN:RETURN"},
        {": W DO DUP +LOOP ; W", "@0 DO:>R,>R | DUP:DUP | LOOP:" + loopTail + " | RETURN:RETURN"},
        // LEAVE drops the loop's limit and index from the return stack, then jumps past the loop.
        {": W DO LEAVE LEAVE +LOOP ; W",
         "@0 DO:>R,>R | LEAVE:R@,R@,JMP(1) | LEAVE:R@,R@,JMP(2) | LOOP:" + loopTail + " | @1,2 RETURN:RETURN"},
        // Labels pending before DO go onto its first >R.
        {": W IF DUP THEN DO +LOOP ; W",
         "IF:JZ(0) | DUP:DUP | @0,1 DO:>R,>R | LOOP:R>,SWAP,R>,+,OVER,OVER,<,JZ(1),DROP,DROP | RETURN:RETURN"},
        // A call of an empty word appends nothing; the pending label waits for the next occurrence.
        {": E ; : W IF E THEN E DUP ; W", "IF:JZ(0) | @0 DUP:DUP | RETURN:RETURN"},
    };
    for (const Case& c : cases) {
        Build({c.source});
        EXPECT_EQ(Body("W"), c.body) << c.source;
    }
}

TEST_F(CodegenTest, NestedLoopsLeaveTheirOwnLoop) {
    Build({": W DO DO LEAVE +LOOP LEAVE +LOOP ; W"});
    EXPECT_EQ(Body("W"),
              "@0 DO:>R,>R | @1 DO:>R,>R | LEAVE:R@,R@,JMP(2) | LOOP:R>,SWAP,R>,+,OVER,OVER,<,JZ(1),DROP,DROP | "
              "@2 LEAVE:R@,R@,JMP(3) | LOOP:R>,SWAP,R>,+,OVER,OVER,<,JZ(0),DROP,DROP | @3 RETURN:RETURN");
}

TEST_F(CodegenTest, CallsCellsPortsAndPositions) {
    Row(ram, {"1", "v", "2", "variable", ""});
    Row(ports, {"led", "1", "", "", "", "есть"});
    Build({": SQ DUP * ;", ": E ;", "", "5 SQ v led ! E"});
    // Cells: v (address 0, two cells), then the constant 5 at 2; ports from 3.
    EXPECT_EQ(Body("main"), "5:CONSTANT(2) | CALL SQ:CALL(0) | v:ADDRESS(0) | led:ADDRESS(3) | !:! | RETURN:RETURN");
    EXPECT_EQ(Body("SQ"), "DUP:DUP | *:* | RETURN:RETURN");
    EXPECT_EQ(Body("E"), "");
    const CCommandForth call = main_->GetBody()[1];
    EXPECT_EQ(call.GetPage(), 1);
    EXPECT_EQ(call.GetLine(), 4);
    EXPECT_EQ(call.GetUseLine(), 4);
    const CCommandForth ret = main_->GetBody().back();
    EXPECT_EQ(ret.GetLine(), 4);  // the line of the last token
    // Labels restart in every word.
    Build({": A IF THEN ;", ": B IF THEN ; A B"});
    EXPECT_EQ(Body("A"), "IF:JZ(0) | @0 RETURN:RETURN");
    EXPECT_EQ(Body("B"), "IF:JZ(0) | @0 RETURN:RETURN");
}

// The use marking and the code generation agree: each control word, marked alone as the link
// marks a word's tokens, marks exactly the primitives its occurrence holds (JMP with a JZ,
// which the control unit turns into a JMP) and the constant it pushes, and nothing more;
// only DO's code is marked by the LOOP or +LOOP that closes it instead.
TEST_F(CodegenTest, EachControlWordMarksWhatItEmits) {
    struct Case {
        const char* word;
        const char* source;
        const char* text;  // of the word's occurrence in W's body; null: it emits none
        std::vector<const char*> marks;  // the occurrences whose code marking the word marks
    };
    const Case cases[] = {
        {"IF", ": W IF THEN ; W", "IF", {"IF"}},
        {"THEN", ": W IF THEN ; W", nullptr, {}},
        {"ELSE", ": W IF ELSE THEN ; W", "ELSE", {"ELSE"}},
        {"BEGIN", ": W BEGIN UNTIL ; W", nullptr, {}},
        {"UNTIL", ": W BEGIN UNTIL ; W", "UNTIL", {"UNTIL"}},
        {"WHILE", ": W BEGIN WHILE REPEAT ; W", "WHILE", {"WHILE"}},
        {"REPEAT", ": W BEGIN WHILE REPEAT ; W", "REPEAT", {"REPEAT"}},
        {"DO", ": W DO LOOP ; W", "DO", {}},
        {"LOOP", ": W DO LOOP ; W", "LOOP", {"LOOP", "DO"}},
        {"+LOOP", ": W DO +LOOP ; W", "LOOP", {"LOOP", "DO"}},
        {"LEAVE", ": W DO LEAVE LOOP ; W", "LEAVE", {"LEAVE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Build({c.source});
        std::set<std::string> emitted;
        int occurrences = 0;
        for (const CCommandForth& w : Dictionary.FindUserWord("W")->GetBody()) {
            occurrences += c.text && w.GetText() == c.text;
            if (std::find_if(c.marks.begin(), c.marks.end(), [&](const char* m) { return w.GetText() == m; }) ==
                c.marks.end())
                continue;
            for (const CCommand& command : w.GetCommands()) emitted.insert(command.GetMnemonic());
        }
        EXPECT_EQ(occurrences, c.text ? 1 : 0);
        if (emitted.count("JZ")) emitted.insert("JMP");

        Dictionary.FillStandardWords();
        ASSERT_TRUE(Dictionary.AddUserWord("M", std::vector<CCommandString>{CCommandString(c.word, 1, 1)}));
        Dictionary.FindUserWord("M")->MarkUsed();
        Dictionary.AssignOpcodes();  // numbers CONSTANT when a constant was marked
        std::set<std::string> marked;
        for (const CStandartWord& w : Dictionary.StandardWords())
            if (w.GetUseCount() > 0) marked.insert(w.GetName());
        for (const char* always : {"QUIT", "CALL", "RETURN", "NOP"}) marked.erase(always);
        EXPECT_EQ(marked, emitted);
    }
}

TEST_F(CodegenTest, MarkingReachesWhatIsUsedOnce) {
    Build({": A DUP ;", ": B A ;", ": C A B ;", ": U SWAP DO LOOP ;", "C"});
    EXPECT_EQ(Dictionary.GetUseCount("DUP"), 1);  // A's source is marked once
    EXPECT_GT(Dictionary.FindUserWord("A")->GetUseCount(), 1);
    EXPECT_EQ(Dictionary.FindUserWord("U")->GetUseCount(), 0);
    EXPECT_EQ(Dictionary.GetUseCount("SWAP"), 0);
    EXPECT_EQ(Dictionary.FindKind("1"), CDictionary::kKindNone);  // LOOP only in an unused word
}

TEST_F(CodegenTest, LoopEntersTheConstantOneAfterTheOtherCells) {
    Row(ram, {"1", "v", "1", "variable", ""});
    Build({": W 3 DO LOOP ; v W"});
    ASSERT_EQ(Dictionary.Variables().size(), 3u);
    EXPECT_EQ(Dictionary.Variables()[2].GetName(), "1");
    EXPECT_FALSE(Dictionary.Variables()[2].IsDeclared());
    EXPECT_EQ(Dictionary.FindVariable("1")->GetRamAddress(), 2);
}

TEST_F(CodegenTest, LongCallChainMarksWithoutDeepRecursion) {
    std::vector<std::string> lines{": W0 DUP ;"};
    for (int i = 1; i < 20000; ++i) lines.push_back(": W" + std::to_string(i) + " W" + std::to_string(i - 1) + " ;");
    lines.push_back("W19999");
    Build(lines);
    EXPECT_EQ(Dictionary.FindUserWord("W0")->GetUseCount(), 1);
    EXPECT_EQ(Body("W1"), "CALL W0:CALL(0) | RETURN:RETURN");
}

// A link uses the compile up (the words' bodies move into the ROM, their tokens are freed): a second
// link of it is refused and leaves the program the first one made.
TEST_F(CodegenTest, ASecondLinkNeedsANewCompile) {
    ASSERT_TRUE(CompileLines({": W 1 + ;", "2 W"}));
    ASSERT_TRUE(Link(Options));
    const std::uint32_t size = Rom.GetSize();
    EXPECT_FALSE(Link(Options));
    EXPECT_EQ(Rom.GetSize(), size);
    EXPECT_EQ(MainTokens(), "");  // compiled into "main", the tokens were freed
    ASSERT_TRUE(CompileLines({": W 1 + ;", "2 W"}));
    EXPECT_EQ(MainTokens(), "2 W");
    EXPECT_TRUE(Link(Options));
    EXPECT_EQ(Rom.GetSize(), size);
}

// LEAVE from compile to run: the word returns into "main" instead of jumping to the loop's limit.
TEST_F(CodegenTest, LeaveReturnsToTheCaller) {
    ASSERT_TRUE(CompileLines({": W 3 1 DO LEAVE LOOP 7 ;", "W 9 QUIT"}));
    ASSERT_TRUE(Link(Options));
    Yy.Reset();
    bool quit = false;
    for (int i = 0; i < 100 && !quit; ++i) {
        ASSERT_TRUE(Yy.Decode(false) != "") << "no command at " << Yy.GetAddress();
        quit = Yy.Decode(false) == "QUIT";
        if (quit) break;
        ASSERT_TRUE(Yy.Step());
    }
    ASSERT_TRUE(quit);
    EXPECT_EQ(StackData.GetTop(), 9u);
    EXPECT_EQ(StackData.GetSecond(), 7u);
}
