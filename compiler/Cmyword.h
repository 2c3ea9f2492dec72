#pragma once
// A user word: a colon definition, or "main" made by the linker from the top-level code.
// It keeps its source tokens and compiles them, at link time, into word occurrences with
// jumps to word-local labels, calls and a closing RETURN.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/Ccommandstring.h"
#include "compiler/ControlWords.h"
#include "compiler/Cword.h"
#include "core/Cbody.h"
#include "core/Ccommandforth.h"

class CMyWord : public CWord {
public:
    CMyWord(std::string name, std::vector<CCommandString> tokens);

    // Raises the use count; on the first mark also marks every source token.
    CWord& MarkUsed() override;
    // Builds the body from the tokens (after the dictionary has numbered the opcodes), and
    // frees the tokens.
    void Compile();
    std::int32_t GetSize() const;
    // Copies of the occurrences, each a value of its own.
    std::vector<CCommandForth> GetBody() const { return body_.Words(); }
    const CBody& Body() const { return body_; }
    // Hands the body over (to its ROM function) and leaves the word without one.
    CBody TakeBody() { return std::exchange(body_, CBody()); }
    const std::vector<CCommandString>& GetTokens() const { return tokens_; }
    // Frees the tokens' memory.
    void DropTokens() { std::vector<CCommandString>().swap(tokens_); }
    // Appends an occurrence, handing it the pending labels.
    void AppendCode(CCommandForth occurrence);

private:
    void CompileToken(std::size_t& i);
    void CompileWordRef(std::size_t index);
    std::size_t CompileIf(std::size_t index);
    std::size_t CompileDo(std::size_t index);
    std::size_t CompileBegin(std::size_t index);
    CCommandForth Code(std::string_view name, const CCommandString& token) const;
    CCommandForth Expand(control::EWord c, std::int32_t label, const CCommandString& token) const;

    std::vector<CCommandString> tokens_;
    CBody body_;
    // What only a compile needs (the body being built, the next label, the labels waiting
    // for the next occurrence) is kept once, for the word being compiled, not in every word.
    struct SCompile;
    static SCompile& Compiling();
};
