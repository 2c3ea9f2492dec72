#pragma once
// Compiles and links small programs from source, as the compile command does, and reads back
// the message pane in UTF-8 so that the cases read as the user sees them. Every test starts
// from the models' start state: options Spartan 2, unsigned, 8 bits, stacks of 8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BuildFixture.h"
#include "support/ResetModels.h"

namespace tvrtest {

class LinkTest : public ::testing::Test, protected BuildFixture {
protected:
    void SetUp() override {
        ResetModels();
        Connect();
    }
    void TearDown() override { ResetModels(); }

    using BuildFixture::Port;
    // An 8-bit port without output strobe.
    void Port(const std::string& name, bool in, bool outReg, const std::string& irq = "",
              const std::string& priority = "") {
        BuildFixture::Port(name, "8", in, irq, priority, outReg, false);
    }

    // Compile, then link with Options when the compile succeeded; the result of the link, the
    // pane holding the linker's lines only.
    bool Build(const std::vector<std::string>& lines) {
        compiled = CompileLines(lines);
        if (!compiled) {
            ADD_FAILURE() << "compile failed:\n" << MessageText();
            return false;
        }
        messages.Clear();
        return Link(Options);
    }

    std::vector<std::string> Messages() const { return MessageLines(); }

    bool compiled = false;
};

}  // namespace tvrtest
