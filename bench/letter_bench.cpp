// The print command in the program itself: composing the document list,
// running the report engine over the shipped letter project and writing
// the PDF, with 5 rows (nothing ticked) and 19 rows (everything ticked and
// two lines of free text).
#include "app/application.h"
#include "app/tfm_kolm.h"
#include "bench_data.h"
#include "report/report_system.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void printCommand(benchmark::State& state, bool everything)
{
    QTemporaryDir data;
    QFile::copy(benchDatabase(qEnvironmentVariable("NADBAVKA_BENCH_DATA", QStringLiteral("bench-data")), 10000),
                data.filePath(QStringLiteral("carta.db")));
    QDir(data.path()).mkdir(QStringLiteral("RAV"));
    QFile::copy(QStringLiteral(NADBAVKA_LETTER_PROJECT), data.filePath(QStringLiteral("RAV/Lomb.rav")));
    app::TFmkolm window(app::Locations::inFolder(data.path()));
    window.RvSystem1->setDefaultDest(report::Destination::File);
    window.RvSystem1->setOutputFileName(data.filePath(QStringLiteral("letter.pdf")));
    window.RvSystem1->settings().options.showStatus = false;
    window.Edinput->setText(QString::number(existingCaseNumber(data.filePath(QStringLiteral("carta.db")))));
    window.bbFindClick(window.bbFind);
    if (everything) {
        for (QCheckBox* box : {window.CBrod, window.CBtrud, window.CBobz, window.CBPF, window.CBPFr, window.CBuch})
            box->setChecked(true);
        window.Mem->setPlainText(QStringLiteral("Дополнительно: копия паспорта\nи справка о составе семьи"));
        window.BBEditClick(window.BBEdit);
    }
    for (auto _ : state)
        window.BBPrintClick(window.BBPrint);
}

} // namespace

BENCHMARK_CAPTURE(printCommand, 5 rows, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(printCommand, 19 rows, true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    app::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
