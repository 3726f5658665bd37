// A whole process that writes the letter to PDF through the report engine
// over the shipped letter project: start, load, render, write, end.
// Usage: bench_letter_pdf PROJECT OUTPUT.pdf ROWS
#include "report/custom_connection.h"
#include "report/report_project.h"
#include "report/report_system.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    // Declared before the system and the project, so it is destroyed after them.
    QObject owner;
    auto* connection = new report::CustomConnection(&owner);
    connection->setObjectName(QStringLiteral("Con"));
    const int rows = QString::fromLatin1(argv[3]).toInt();
    // The number of the last row written, shared by reference between onOpen and onGetRow.
    int next = 0;
    connection->onOpen = [&](report::CustomConnection& c) {
        c.setDataRows(rows);
        // Restarts the numbering, so that another opening in the same run would begin at 1 again.
        next = 0;
    };
    connection->onGetCols = [](report::CustomConnection& c) {
        c.declareField(QStringLiteral("stroka"), report::DataType::dtString, 80, QStringLiteral("stroka"), QString());
    };
    connection->onGetRow = [&](report::CustomConnection& c) {
        // Incremented before use: the first row after an opening reads 1, the same text as
        // sampleletter::row(1).
        c.writeStrData(QString(), QStringLiteral("- строка документа номер %1;").arg(++next));
    };
    report::ReportSystem system(&owner);
    system.setDefaultDest(report::Destination::File);
    system.setOutputFileName(QString::fromLocal8Bit(argv[2]));
    report::ReportProject project(&owner);
    project.setProjectFile(QString::fromLocal8Bit(argv[1]));
    project.setEngine(&system);
    project.setParam(QStringLiteral("nampns"), QStringLiteral("Иванов Иван Иванович"));
    // The line breaks split the address into the three lines that follow the name in
    // sampleletter::address.
    project.setParam(QStringLiteral("adr"), QStringLiteral("ул. Свирельная, д. 1\nг. Тальвинск\nТальвинская обл."));
    project.setParam(QStringLiteral("delo"), QStringLiteral("123"));
    // Connected before execute(), so that a signal sent while the report runs is not missed.
    QObject::connect(&system, &report::ReportSystem::pagesGenerated,
                     [](int pages) { std::printf("pages %d\n", pages); });
    project.execute();
    return 0;
}
