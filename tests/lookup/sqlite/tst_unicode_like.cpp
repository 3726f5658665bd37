// The case-blind LIKE that the program adds to SQLite, without a database.
#include "lookup/sqlite/unicode_like.h"

#include <QTest>

using namespace lookup;

class TestUnicodeLike : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void like_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("cyrillic lower finds upper") << "иванов%"
                                                    << "ИВАНОВ ИВАН ИВАНОВИЧ" << true;
        QTest::newRow("cyrillic upper finds mixed") << "ИВАН%"
                                                    << "Иванова Мария" << true;
        QTest::newRow("ё is е") << "семенов%"
                                << "Семёнов Пётр" << true;
        QTest::newRow("е finds Ё") << "ЁЖ"
                                   << "еж" << true;
        QTest::newRow("latin") << "sos"
                               << "SOS" << true;
        QTest::newRow("exact needs whole text") << "SOS"
                                                << "SOS2" << false;
        QTest::newRow("prefix") << "Пет%"
                                << "Петров" << true;
        QTest::newRow("prefix too long") << "Петрова%"
                                         << "Петров" << false;
        QTest::newRow("percent alone") << "%"
                                       << "" << true;
        QTest::newRow("underscore one character") << "И_ан%"
                                                  << "Иван" << true;
        QTest::newRow("underscore not zero") << "Ив_ан"
                                             << "Иван" << false;
        QTest::newRow("inner run") << "%ван%ич"
                                   << "Иванов Иван Иванович" << true;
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
        QTest::newRow("backtracking") << "%аб%абв"
                                      << "ааббабабабв" << true;
        QTest::newRow("no match") << "%абв%"
                                  << "ааббаба" << false;
        QTest::newRow("empty matches empty only") << ""
                                                  << "" << true;
        QTest::newRow("empty pattern") << ""
                                       << "А" << false;
        QTest::newRow("latin stays latin") << "I%"
                                           << "ı" << false; // dotless i does not fold onto ASCII
        QTest::newRow("quotes and dashes are plain") << "O'Ne-- ;\"%"
                                                     << "o'ne-- ;\"x" << true;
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
        QTest::newRow("NUL is a character")
            << QString::fromUtf16(u"а\u0000б%", 3) + "%" << QString::fromUtf16(u"А\u0000Б", 3) << true;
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

QTEST_GUILESS_MAIN(TestUnicodeLike)
#include "tst_unicode_like.moc"
