#pragma once
// Every peripheral test starts from empty models: the globals are shared by the whole program.
#include <gtest/gtest.h>

#include "core/Calu.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"

class PeripheralsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Ports.Clear();
        Ports.SetAddressing(0, 0);
        Ports.ShowInGrid(nullptr);
        Irq.ClearSources();
        Irq.ShowInGrid(nullptr);
        Div.Clear();
        Uarts.Clear();
        Uarts.ShowInGrid(nullptr);
        Timers.Clear();
        Timers.ShowInGrid(nullptr);
        Alu.SetFormat(false, 8);
        Ram.Clear();
        Rom.Clear();
    }
    void TearDown() override { SetUp(); }
};
