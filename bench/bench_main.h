#pragma once

#include <benchmark/benchmark.h>

// The body of every benchmark program's main: the Qt application object the measured code
// needs (QCoreApplication, or QGuiApplication for images, fonts and painting), then Google
// Benchmark with its own command-line options.
template<typename Application> int runBenchmarks(int argc, char **argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
