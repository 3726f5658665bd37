// Every saved input of a fuzz target once more, in the normal test suite:
// the seeds and each input that once crashed or hung a target, run through
// the target's own code without the fuzzer.
#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

class TestFuzzCorpus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savedInputsRun_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList folders = QString::fromUtf8(NADBAVKA_FUZZ_CORPUS).split(QLatin1Char('|'));
        for (const QString& folder : folders) {
            for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
                QTest::newRow(qPrintable(file.fileName())) << file.filePath();
        }
        QVERIFY(!folders.isEmpty());
    }
    void savedInputsRun()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                        static_cast<std::size_t>(bytes.size())),
                 0);
    }
};

QTEST_APPLESS_MAIN(TestFuzzCorpus)
#include "tst_fuzz_corpus.moc"
