/*
 * Turns a word's source tokens into a body of occurrences in one forward pass. Compile walks the
 * tokens through CompileToken, which hands IF, BEGIN and DO to a method that reads on to the
 * closing token and calls CompileToken for what lies between. Jumps carry label numbers, not
 * addresses; a label in the pending list is attached by AppendCode to the next occurrence. The
 * opcodes must be numbered first, since the code of each occurrence is looked up in the
 * dictionary.
 */
#include "compiler/Cmyword.h"

#include "compiler/Cdictionary.h"

CMyWord::CMyWord(std::string name, std::vector<CCommandString> tokens)
    : CWord(std::move(name), kUserWord), tokens_(std::move(tokens)) {}

CWord& CMyWord::MarkUsed() {
    // The count is raised before the tokens are marked, so a word that reaches itself through its
    // own tokens finds a nonzero count and is not walked again.
    if (useCount_++ == 0) Dictionary.MarkTokensOf(*this);
    return *this;
}

struct CMyWord::SCompile {
    const CMyWord* word = nullptr;  // the word being compiled; occurrences go to the builder
    CBody::Builder builder;         // its memory serves every word of a link
    std::int32_t nextLabel = 0;
    std::vector<std::int32_t> pending;
};

CMyWord::SCompile& CMyWord::Compiling() {
    thread_local SCompile state;
    return state;
}

std::int32_t CMyWord::GetSize() const { return body_.TotalSize(); }

void CMyWord::AppendCode(CCommandForth occurrence) {
    SCompile& c = Compiling();
    if (!c.pending.empty()) {
        occurrence.AttachLabels(c.pending);
        c.pending.clear();
    }
    if (c.word == this) {
        c.builder.Append(occurrence);
        return;
    }
    CBody::Builder b;
    for (const CCommandForth& w : body_.Words()) b.Append(w);
    b.Append(occurrence);
    body_ = b.Take();
}

CCommandForth CMyWord::Code(std::string_view name, const CCommandString& token) const {
    CCommandForth w = Dictionary.GetCode(name);
    w.SetSource(token.GetPage(), token.GetLine());
    return w;
}

// The occurrence of a control word, built from its code; its jump, if it holds one, takes label.
CCommandForth CMyWord::Expand(control::EWord c, std::int32_t label, const CCommandString& token) const {
    const control::SWord& word = control::kWords[c];
    CCommandForth w;
    w.Commands().reserve(word.code.size());
    for (std::string_view name : word.code) {
        CCommandForth part = Dictionary.GetCode(name);
        // Only the jump takes the label, a number local to this word until CFunction::ResolveJumps
        // puts an address there.
        if (control::IsJump(name)) part.SetOperand(label);
        w.Append(part);
    }
    w.SetText(std::string(word.text));
    w.SetSource(token.GetPage(), token.GetLine());
    return w;
}

void CMyWord::Compile() {
    // Without tokens the body stays as it is: an empty definition keeps size 0, and a second call
    // after DropTokens changes nothing.
    if (tokens_.empty()) return;
    SCompile& c = Compiling();
    c.pending.clear();
    c.nextLabel = 0;
    c.word = this;
    struct SDone {  // the builder is left empty however the compile ends
        SCompile& c;
        ~SDone() {
            c.word = nullptr;
            c.pending.clear();
            c.builder.Take();
        }
    } done{c};
    c.builder.Reserve(tokens_.size() + 1);  // nearly every token gives one occurrence
    for (std::size_t i = 0; i < tokens_.size(); ++i) CompileToken(i);
    // RETURN also catches the last labels: in a word ending with IF X THEN, the label has no later
    // token to land on and goes here. It reads the last token's position, so it must precede
    // DropTokens.
    AppendCode(Code("RETURN", tokens_.back()));
    // Nothing reads the tokens once compiled: their memory is freed before the body is made.
    DropTokens();
    body_ = c.builder.Take();
}

// Compiles the token at i; a structure moves i to its closing token.
void CMyWord::CompileToken(std::size_t& i) {
    const CCommandString& t = tokens_[i];
    CCommandForth code;
    switch (Dictionary.FindKind(t.GetText(), code)) {
        case CDictionary::kKindPrimitive:
        case CDictionary::kKindConstant:
        case CDictionary::kKindVariable:
        case CDictionary::kKindPort:
            code.SetSource(t.GetPage(), t.GetLine());
            AppendCode(std::move(code));
            break;
        case CDictionary::kKindUserWord:
            CompileWordRef(i);
            break;
        case CDictionary::kKindControl:
            switch (control::Classify(t.GetText())) {
                // An unclosed structure returns tokens_.size(), which ends the callers' loops as
                // well.
                case control::kIf: i = CompileIf(i); break;
                case control::kDo: i = CompileDo(i); break;
                case control::kBegin: i = CompileBegin(i); break;
                default: break;  // the others belong to a structure, which reads them
            }
            break;
        default:
            break;
    }
}

void CMyWord::CompileWordRef(std::size_t index) {
    const CCommandString& t = tokens_[index];
    const CMyWord* callee = Dictionary.FindUserWord(t.GetText());
    // An empty callee gives no call; a callee must be compiled before its callers, or its size is
    // still 0 here.
    if (!callee || callee->GetSize() == 0) return;  // pending labels wait for the next occurrence
    CCommandForth call = Code("CALL", t);
    call.SetText(std::string("CALL ").append(t.GetText()));
    AppendCode(std::move(call));
}

std::size_t CMyWord::CompileIf(std::size_t index) {
    std::int32_t label = Compiling().nextLabel++;
    AppendCode(Expand(control::kIf, label, tokens_[index]));
    for (std::size_t j = index + 1; j < tokens_.size(); ++j) {
        const control::EWord c = control::Classify(tokens_[j].GetText());
        if (c == control::kElse) {
            const std::int32_t l2 = Compiling().nextLabel++;
            // In a plain IF a ELSE b THEN, IF jumps to label 0 and ELSE to label 1. ELSE is
            // appended before label 0 is made pending, so 0 lands on b; in the other order it
            // would land on ELSE's own JMP and b would be skipped.
            AppendCode(Expand(c, l2, tokens_[j]));
            Compiling().pending.push_back(label);
            label = l2;
        } else if (c == control::kThen) {
            Compiling().pending.push_back(label);
            return j;
        } else {
            CompileToken(j);
        }
    }
    return tokens_.size();
}

std::size_t CMyWord::CompileBegin(std::size_t index) {
    const std::int32_t label = Compiling().nextLabel++;
    Compiling().pending.push_back(label);
    bool hadWhile = false;
    std::int32_t exit = 0;
    for (std::size_t j = index + 1; j < tokens_.size(); ++j) {
        const control::EWord c = control::Classify(tokens_[j].GetText());
        if (c == control::kUntil) {
            AppendCode(Expand(c, label, tokens_[j]));
            return j;
        }
        if (c == control::kWhile) {
            exit = Compiling().nextLabel++;
            hadWhile = true;
            AppendCode(Expand(c, exit, tokens_[j]));
        } else if (c == control::kRepeat) {
            AppendCode(Expand(c, label, tokens_[j]));
            // Made pending only after REPEAT's jump, so the exit lands behind the loop: BEGIN a
            // WHILE b REPEAT c gives label 0 to a and label 1 to c.
            if (hadWhile) Compiling().pending.push_back(exit);
            return j;
        } else {
            CompileToken(j);
        }
    }
    return tokens_.size();
}

std::size_t CMyWord::CompileDo(std::size_t index) {
    const std::int32_t label = Compiling().nextLabel++;
    CCommandForth dop = Expand(control::kDo, label, tokens_[index]);
    Compiling().pending.push_back(label);
    // DO carries its own label: LOOP jumps back with the two loop items on the data stack, and the
    // two >R of DO return them. Labels already waiting, such as that of a THEN just before, go on
    // DO as well.
    dop.AttachLabels(Compiling().pending);
    Compiling().pending.clear();
    AppendCode(std::move(dop));  // nothing is pending now

    std::vector<std::int32_t> leaves;
    for (std::size_t j = index + 1; j < tokens_.size(); ++j) {
        const CCommandString& t = tokens_[j];
        const control::EWord c = control::Classify(t.GetText());
        if (c == control::kLeave) {
            const std::int32_t e = Compiling().nextLabel++;
            leaves.push_back(e);
            AppendCode(Expand(c, e, t));
        } else if (c == control::kLoop || c == control::kPlusLoop) {
            AppendCode(Expand(c, label, t));
            // These land behind LOOP, because the code of LEAVE has already taken the loop items
            // off the return stack and LOOP would pop them again.
            Compiling().pending.insert(Compiling().pending.end(), leaves.begin(), leaves.end());
            return j;
        } else {
            CompileToken(j);
        }
    }
    return tokens_.size();
}
