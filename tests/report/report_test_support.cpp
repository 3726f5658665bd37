/*
 * Gives the report tests source paths, project XML, a recording data source, PDF text, a driver
 * for modal dialogs and a cap on file size. A test builds a project with projectWithBands and
 * feeds its bands from a ListConnection, whose callbacks supply rows and count what was asked.
 * whenModal has to be armed before the call that opens a dialog, because it acts from inside that
 * dialog's event loop. FileSizeLimit changes the whole process and undoes it in its destructor.
 */
#include "report_test_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <memory>

namespace reporttest {

QString sourcePath(const QString& relative)
{
    QString top = qEnvironmentVariable("NADBAVKA_SOURCE_DIR");
    // A variable that is set but empty counts as unset, so the path compiled in is used.
    if (top.isEmpty())
        top = QStringLiteral(NADBAVKA_TEST_SOURCE_DIR);
    return QDir(top).filePath(relative);
}

QString pdfText(const QString& pdfPath)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    // A program that cannot start ends here too, since waitForFinished then returns false; callers
    // see an empty string either way.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

QByteArray projectWithBands(const QString& bands, const QString& page)
{
    const QString pageElement = page.isEmpty()
        ? QStringLiteral("<page width=\"100\" height=\"60\" margin-left=\"5\" margin-top=\"5\" "
                         "margin-right=\"5\" margin-bottom=\"5\"/>")
        : page;
    // The two-argument arg() fills both places in one pass, so a "%1" inside the bands stays as it
    // is.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<project version=\"1\">\n<report name=\"R\" font=\"Liberation Serif\" font-size=\"10\">\n"
                          "%1\n%2\n</report>\n</project>\n")
        .arg(pageElement, bands)
        .toUtf8();
}

// The callbacks capture `this`: the struct must stay where it was built and outlive the last use
// of the connection, which belongs to `owner`.
ListConnection::ListConnection(QObject* owner, const QStringList& rowTexts, const QString& name)
    : connection(new report::CustomConnection(owner)), rows(rowTexts)
{
    connection->setObjectName(name);
    connection->onOpen = [this](report::CustomConnection& c) {
        ++opens;
        c.setDataRows(int(rows.size()));
    };
    connection->onGetCols = [this](report::CustomConnection& c) {
        ++columnRequests;
        c.declareField(QStringLiteral("stroka"), report::DataType::dtString, 80, QStringLiteral("stroka"), QString());
    };
    connection->onGetRow = [this](report::CustomConnection& c) {
        rowIndexes << c.dataIndex();
        rowCounts << c.dataRows();
        if (onRow)
            onRow(c.dataIndex());
        // value() gives an empty string for an index outside the list.
        c.writeStrData(QString(), rows.value(c.dataIndex()));
    };
}

void whenModal(const std::function<bool(QWidget*)>& matches, const std::function<void(QWidget*)>& act, int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && matches(modal)) {
            // Stopped before `act` runs, since `act` may spin an event loop in which the timer
            // would fire again.
            timer->deleteLater();
            timer->stop();
            act(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->deleteLater();
            timer->stop();
            qWarning("whenModal: no matching modal window within %d ms", timeoutMs);
        }
    });
    timer->start(20);
}

// The signal would end the process; ignored, the write fails with EFBIG.
FileSizeLimit::FileSizeLimit(rlim_t bytes) : signalBefore_(std::signal(SIGXFSZ, SIG_IGN))
{
    getrlimit(RLIMIT_FSIZE, &before_);
    rlimit limit = before_;
    // Only the soft limit drops; the hard one stays, so the destructor may raise the soft limit
    // again.
    limit.rlim_cur = std::min(bytes, before_.rlim_max);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        qFatal("cannot limit the file size");
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit goes back first, while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signalBefore_);
}

} // namespace reporttest
