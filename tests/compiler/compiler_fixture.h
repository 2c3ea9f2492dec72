#pragma once
// Shared set-up of the compiler tests: the models' start state, the grids the compile reads,
// the message pane, and helpers that take and give UTF-8 so that the cases read as the user
// sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/Cdictionary.h"
#include "compiler/Clinker.h"
#include "coprocessors/Cdelit.h"
#include "coprocessors/Cfilter.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"
#include "base/Coptions.h"
#include "support/BuildFixture.h"
#include "support/ResetModels.h"
#include "support/Text.h"

namespace tvrtest {


// A page as the editor gives it: every line's 200 characters followed by a line feed.
inline std::string Page(const std::vector<std::string>& linesUtf8) { return BuildFixture::Page(linesUtf8); }

class CompilerTest : public ::testing::Test, protected BuildFixture {
protected:
    void SetUp() override {
        ResetModels();
        Connect();
    }
    void TearDown() override { ResetModels(); }

    std::vector<std::string> Messages() const { return MessageLines(); }

    static std::string Tokens(const std::vector<CCommandString>& tokens) {
        std::string s;
        for (const CCommandString& t : tokens) {
            if (!s.empty()) s += ' ';
            s += U8(std::string(t.GetText()));
        }
        return s;
    }
    static std::string MainTokens() { return Tokens(Linker.GetMainTokens()); }
};

}  // namespace tvrtest
