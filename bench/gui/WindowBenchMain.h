#pragma once
// The main of a window benchmark: offscreen unless a display is there to watch, and the
// application object the windows need before the benchmarks make any.
#include <benchmark/benchmark.h>

#include <QtGlobal>

#include "ui/widgets/Application.h"

namespace tvrbench {

inline int RunWindowBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::widgets::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tvrbench
