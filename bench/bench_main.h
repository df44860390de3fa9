#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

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

// The text of a file the benchmark needs; a file that cannot be read ends the run.
inline QString readBenchText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// Writes a file of a benchmark's store; a failed write ends the run.
inline void writeBenchFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}
