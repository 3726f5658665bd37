// The text conversions and the case-blind LIKE, without a database.
#include "lookup/data_error.h"
#include "lookup/float_text.h"
#include "lookup/sqlite/unicode_like.h"
#include "lookup/variant_text.h"

#include <QTest>

using namespace lookup;

class Conversions : public QObject {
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

    void like_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("cyrillic lower finds upper") << "иванов%" << "ИВАНОВ ИВАН ИВАНОВИЧ" << true;
        QTest::newRow("cyrillic upper finds mixed") << "ИВАН%" << "Иванова Мария" << true;
        QTest::newRow("ё is е") << "семенов%" << "Семёнов Пётр" << true;
        QTest::newRow("е finds Ё") << "ЁЖ" << "еж" << true;
        QTest::newRow("latin") << "sos" << "SOS" << true;
        QTest::newRow("exact needs whole text") << "SOS" << "SOS2" << false;
        QTest::newRow("prefix") << "Пет%" << "Петров" << true;
        QTest::newRow("prefix too long") << "Петрова%" << "Петров" << false;
        QTest::newRow("percent alone") << "%" << "" << true;
        QTest::newRow("underscore one character") << "И_ан%" << "Иван" << true;
        QTest::newRow("underscore not zero") << "Ив_ан" << "Иван" << false;
        QTest::newRow("inner run") << "%ван%ич" << "Иванов Иван Иванович" << true;
        QTest::newRow("inner run after a near miss") << "%щб%"
                                                     << "щащБв" << true;
        QTest::newRow("inner run with _") << "%и_ан%"
                                          << "Петров Иван" << true;
        QTest::newRow("end run") << "%ов"
                                 << "Смирнов" << true;
        QTest::newRow("end run overlaps the beginning") << "ив%ва"
                                                        << "ива" << false;
        QTest::newRow("end run with _") << "%о_"
                                        << "Смирнов" << true;
        QTest::newRow("backtracking") << "%аб%абв" << "ааббабабабв" << true;
        QTest::newRow("no match") << "%абв%" << "ааббаба" << false;
        QTest::newRow("empty matches empty only") << "" << "" << true;
        QTest::newRow("empty pattern") << "" << "А" << false;
        QTest::newRow("latin stays latin") << "I%" << "ı" << false; // dotless i does not fold onto ASCII
        QTest::newRow("quotes and dashes are plain") << "O'Ne-- ;\"%" << "o'ne-- ;\"x" << true;
        // Compared as NFC writes them: a name stored decomposed is the same
        // name, and a pattern pasted decomposed the same pattern.
        const QString yozhikov = QStringLiteral("Е\u0308жиков Пётр");
        const QString yorgenson = QStringLiteral("И\u0306оргенсон Ян");
        QTest::newRow("ёж finds Ё decomposed") << "ёж%" << yozhikov << true;
        QTest::newRow("еж finds Ё decomposed") << "еж%" << yozhikov << true;
        QTest::newRow("Ё decomposed is one character") << "_жиков%" << yozhikov << true;
        QTest::newRow("and not two") << "__жиков%" << yozhikov << false;
        QTest::newRow("йо finds Й decomposed") << "йо%" << yorgenson << true;
        QTest::newRow("Й decomposed is not И") << "ио%" << yorgenson << false;
        QTest::newRow("nor И and a mark") << "и%" << yorgenson << false;
        QTest::newRow("a decomposed pattern") << QStringLiteral("Е\u0308жиков%") << "Ёжиков Пётр" << true;
        QTest::newRow("a decomposed Й in the pattern") << QStringLiteral("и\u0306о%") << "Йоргенсон" << true;
        QTest::newRow("a mark that combines with nothing") << "е_л%" << QStringLiteral("Е\u0301лкин") << true;
        QTest::newRow("stays a character of its own") << "ел%" << QStringLiteral("Е\u0301лкин") << false;
        QTest::newRow("Е and a grave accent is Ѐ") << "е%" << QStringLiteral("Е\u0300") << false;
        QTest::newRow("latin é decomposed") << "é%" << QStringLiteral("E\u0301cole") << true;
        QTest::newRow("é is not e") << "ec%" << QStringLiteral("e\u0301cole") << false;
        QTest::newRow("greek tonos decomposed")
            << "ά%" << QStringLiteral("\u03b1\u0301\u03b3\u03b9\u03bf\u03c2") << true;
        QTest::newRow("marks in another order") << QStringLiteral("\u01ed") << QStringLiteral("o\u0304\u0328") << true;
        QTest::newRow("the Kelvin sign is K") << "kel%" << QStringLiteral("\u212Aelvin") << true;
        QTest::newRow("NUL is a character") << QString::fromUtf16(u"а\u0000б%", 3) + "%" << QString::fromUtf16(u"А\u0000Б", 3) << true;
    }
    void like()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const QByteArray p = pattern.toUtf8();
        const QByteArray t = text.toUtf8();
        const LikePattern compiled(std::string_view(p.constData(), size_t(p.size())));
        QCOMPARE(compiled.matches(std::string_view(t.constData(), size_t(t.size()))), matches);
    }

    void invalidUtf8IsReadByteByByte()
    {
        const std::string broken = "\xD0\x98\xFF\xC3"; // И, a stray byte, a cut-off sequence
        QVERIFY(LikePattern("и__").matches(broken));
        QVERIFY(LikePattern("и%").matches(broken));
        QVERIFY(!LikePattern("и_").matches(broken));
        QVERIFY(LikePattern("\xFF%").matches("\xFF\xFE"));
        // Overlong forms and code points past U+10FFFF are stray bytes too:
        // neither passes for a slash nor for a wildcard.
        QVERIFY(!LikePattern("/").matches("\xC0\xAF"));
        QVERIFY(!LikePattern("a\xF4\x90\x80\x80").matches("abc"));
        QVERIFY(LikePattern("a\xF4\x90\x80\x80").matches("a\xF4\x90\x80\x80"));
        // Nothing combines across a stray byte: Е, the byte, then a mark of its own.
        QVERIFY(LikePattern("\xD1\x91").matches("\xD0\x95\xCC\x88"));
        QVERIFY(LikePattern("\xD1\x91%").matches("\xD0\x95\xFF\xCC\x88"));
        QVERIFY(!LikePattern("\xD1\x91_").matches("\xD0\x95\xFF\xCC\x88"));
        QVERIFY(LikePattern("\xD1\x91__").matches("\xD0\x95\xFF\xCC\x88"));
    }

    void escapeCharacter()
    {
        QVERIFY(LikePattern("100!%", U'!').matches("100%"));
        QVERIFY(!LikePattern("100!%", U'!').matches("1000"));
    }
};

QTEST_GUILESS_MAIN(Conversions)
#include "tst_conversions.moc"
