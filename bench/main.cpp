// The one main of the benchmark program: every bench/*.cpp only registers benchmarks.
#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    // Rich text (the financial statements) needs the fonts of a GUI application, the screens
    // measured need widgets; without a display the offscreen platform serves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
