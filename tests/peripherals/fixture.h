#pragma once
// Every peripheral test starts from the models' start state, with 8-bit unsigned data: the
// globals are shared by the whole program.
#include <gtest/gtest.h>

#include "core/Calu.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"
#include "support/ResetModels.h"

namespace tvrtest {

class PeripheralsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModels();
        Alu.SetFormat(false, 8);
    }
    void TearDown() override { ResetModels(); }
};

}  // namespace tvrtest
