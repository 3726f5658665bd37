// The text conversions, without a database.
#include "lookup/data_error.h"
#include "lookup/float_text.h"
#include "lookup/variant_text.h"

#include <QTest>

using namespace lookup;

class TestConversions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void caseNumberText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("five blanks") << "     " << false << 0.0;
        QTest::newRow("blank between digits") << "12 45" << false << 0.0;
        QTest::newRow("blanks before") << "  123" << true << 123.0;
        QTest::newRow("blanks after") << "123  " << true << 123.0;
        QTest::newRow("leading zeros") << "00123" << true << 123.0;
        QTest::newRow("five nines") << "99999" << true << 99999.0;
        QTest::newRow("one zero") << "0    " << true << 0.0;
        QTest::newRow("five zeros") << "00000" << true << 0.0;
        QTest::newRow("blank inside and around") << " 1 2 " << false << 0.0;
        QTest::newRow("decimal and exponent") << " -1.5e2 " << true << -150.0;
        QTest::newRow("plus sign") << "+7" << true << 7.0;
        QTest::newRow("tab is not a blank") << "\t12" << false << 0.0;
        QTest::newRow("separator alone") << "." << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("overflow") << "1e999" << false << 0.0;
        // The message quotes the whole text, also past a NUL.
        QTest::newRow("NUL inside") << QStringLiteral("88888\u00009.") << false << 0.0;
    }
    void caseNumberText()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        try {
            const double got = textToFloat(text, QLatin1Char('.'));
            QVERIFY2(accepted, qPrintable(QStringLiteral("accepted '%1'").arg(text)));
            QCOMPARE(got, value);
        } catch (const ConversionError& e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
        }
    }

    void decimalSeparatorFollowsTheLocale()
    {
        QCOMPARE(textToFloat(QStringLiteral("2,5"), QLatin1Char(',')), 2.5);
        QVERIFY_THROWS_EXCEPTION(ConversionError, textToFloat(QStringLiteral("2.5"), QLatin1Char(',')));
    }

    void strictValueToText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QVariant(qlonglong(123)) << "123";
        QTest::newRow("whole double") << QVariant(4711.0) << "4711";
        QTest::newRow("fraction") << QVariant(1.5) << "1.5";
        QTest::newRow("text with lines and blanks") << QVariant(QStringLiteral("a \nb ")) << "a \nb ";
        QTest::newRow("empty text") << QVariant(QString()) << "";
    }
    void strictValueToText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(variantToText(value), text);
    }

    void nullIsAnErrorNotAnEmptyText()
    {
        try {
            variantToText(QVariant());
            QFAIL("no error");
        } catch (const ConversionError& e) {
            QCOMPARE(e.message(), QStringLiteral("Could not convert variant of type (Null) into type (String)"));
        }
    }
};

QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
