// Fuzz target: a report project file from its bytes to a loaded project and,
// when it loads, its active report built into pages with fixed parameters
// and a few rows, and the first page painted.
#include "fuzz_support.h"

#include "report/custom_connection.h"
#include "report/page_builder.h"
#include "report/page_painter.h"
#include "report/project_loader.h"
#include "report/project_parser.h"
#include "report/report_error.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// A folder with one picture and one file that only pretends to be one, for
// projects that name them.
QString makeImageFolder()
{
    static QTemporaryDir folder; // removed at exit
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    logo.save(folder.filePath(QStringLiteral("logo.png")));
    QFile fake(folder.filePath(QStringLiteral("fake.png")));
    if (!fake.open(QIODevice::WriteOnly) || fake.write("no picture in here") <= 0)
        fuzzsupport::fail("cannot make the image folder");
    return folder.path();
}

// The connection every detail band gets, whatever name it asks for: the
// letter's field and those of the documented example, seven rows.
report::CustomConnection* makeRows()
{
    auto* connection = new report::CustomConnection;
    connection->setObjectName(QStringLiteral("Con"));
    connection->onOpen = [](report::CustomConnection& c) { c.setDataRows(7); };
    connection->onGetCols = [](report::CustomConnection& c) {
        for (const char* name : {"stroka", "number", "article", "count"})
            c.declareField(QString::fromLatin1(name), report::DataType::dtString, 80, QString::fromLatin1(name), {});
    };
    connection->onGetRow = [](report::CustomConnection& c) {
        c.writeStrData({}, QStringLiteral("- строка %1 со  сдвоенным пробелом   ").arg(c.dataIndex()));
        c.writeStrData({}, QString::number(c.dataIndex() + 1));
        c.writeStrData({}, QStringLiteral("Article\nsecond line"));
        c.writeStrData({}, QString());
    };
    return connection;
}

const report::Params& parameters()
{
    static const report::Params params{{QStringLiteral("nampns"), QStringLiteral("Иванов Иван Иванович")},
                                       {QStringLiteral("adr"), QStringLiteral("ул. Свирельная, д. 1\nг. Тальвинск")},
                                       {QStringLiteral("delo"), QStringLiteral("123")},
                                       {QStringLiteral("office"), QStringLiteral("Main office\r\nSecond floor")}};
    return params;
}

void paintFirstPage(const report::PageList& pages)
{
    const QSizeF mm = pages.layout.fullRect(QPageLayout::Millimeter).size();
    constexpr double dotsPerMm = 0.5; // small: the painting, not the pixels, is under test
    QImage image(qMax(1, int(mm.width() * dotsPerMm)), qMax(1, int(mm.height() * dotsPerMm)), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dotsPerMm * 1000));
    image.setDotsPerMeterY(int(dotsPerMm * 1000));
    QPainter painter(&image);
    report::PagePainter(pages).paint(painter, 0);
}

void run(const QByteArray& bytes)
{
    static const QString imageFolder = makeImageFolder();
    static report::CustomConnection* const rows = makeRows();
    report::Project project = report::parseProject(bytes, imageFolder);
    report::loadProjectImages(project);
    const report::BuildInput input{project, project.activeReport(), parameters(), [](const QString&) { return rows; },
                                   {},      QDate(2024, 3, 15)};
    const report::PageList pages = report::buildPages(input);
    if (pages.pageCount() < 1)
        fuzzsupport::fail("a report built without a page");
    paintFirstPage(pages);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::ensureGuiApplication();
    try {
        run(fuzzsupport::bytes(data, size));
    } catch (const report::ReportError&) {
        // A refused project or run is the expected answer to most inputs.
    }
    return 0;
}
