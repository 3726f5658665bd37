// Values of any length in the window's bound controls: a card whose
// address, name or postal index runs to a million characters without a
// break is shown at once, cut for showing, and whole for the letter.
#include "lookup/ado_query.h"
#include "support/application_test_main.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>

namespace {

constexpr qsizetype shownLength = 10000;

QString letters(qsizetype length)
{
    return QString(length, QChar(u'ж'));
}

Card cardWith(const QString& field, qsizetype length)
{
    Card card{.delo = 42, .nampns = "Иванов Иван Иванович", .adres = "ул. Лесная, д. 5", .pstind = "990001"};
    const std::string value = letters(length).toStdString();
    if (field == QLatin1String("adres"))
        card.adres = value;
    else if (field == QLatin1String("nampns"))
        card.nampns = value;
    else
        card.pstind = value;
    return card;
}

void findCase42(ShownWindow& w)
{
    w->Edinput->setText(QStringLiteral("42"));
    QTest::mouseClick(w->bbFind, Qt::LeftButton);
}

} // namespace

class TestLongValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aHugeValueIsShownAtOnceAndCut_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("control");
        QTest::newRow("an address") << "adres"
                                    << "DBMemo1";
        QTest::newRow("a name") << "nampns"
                                << "DBENampns";
        QTest::newRow("a postal index") << "pstind"
                                        << "DBEind";
    }
    void aHugeValueIsShownAtOnceAndCut()
    {
        QFETCH(QString, field);
        QFETCH(QString, control);
        ShownWindow w({cardWith(field, 1000000)});
        QVERIFY(w.active());
        QElapsedTimer clock;
        clock.start();
        findCase42(w);
        w->DBFIO->show(); // the name's cell too
        w->grab();        // laid out and painted
        // Generous: before, the address alone took minutes.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));

        QWidget* box = w->findChild<QWidget*>(control);
        const QString shown = letters(shownLength) + QChar(0x2026);
        QCOMPARE(box->property(field == QLatin1String("adres") ? "plainText" : "text").toString(), shown);
        QVERIFY2(
            box->toolTip().startsWith(QStringLiteral("Показаны первые 10\u00A0000 знаков из 1\u00A0000\u00A0000.")),
            qPrintable(box->toolTip()));
        if (auto* line = qobject_cast<QLineEdit*>(box))
            QCOMPARE(line->cursorPosition(), 0); // the beginning is in view
        QCOMPARE(w->ADOcart->fieldValue(field).toString(), letters(1000000));
        if (field == QLatin1String("nampns"))
            QCOMPARE(w->DBFIO->model()->index(0, 1).data().toString(), shown);
    }

    // An address shown whole may be edited, and the edit is the letter's
    // address. One shown cut takes no typing, pasting or cutting, and the
    // letter keeps the whole address; a normal card after it is editable.
    void anAddressShownCutIsNotEdited_data()
    {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<bool>("editable");
        QTest::newRow("at the limit: shown whole") << shownLength << true;
        QTest::newRow("one more: shown cut") << shownLength + 1 << false;
        QTest::newRow("a million: shown cut") << qsizetype(1000000) << false;
    }
    void anAddressShownCutIsNotEdited()
    {
        QFETCH(qsizetype, length);
        QFETCH(bool, editable);
        ShownWindow w({cardWith(QStringLiteral("adres"), length),
                       {.delo = 43, .nampns = "Петров", .adres = "ул. Речная, д. 7", .pstind = "990002"}});
        QVERIFY(w.active());
        findCase42(w);
        QCOMPARE(w->DBMemo1->isReadOnly(), !editable);
        QCOMPARE(w->DBMemo1->toolTip().isEmpty(), editable);

        QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));
        w->DBMemo1->setFocus();
        QTest::keyClick(w->DBMemo1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w->DBMemo1, QStringLiteral("x"));
        QTest::keyClick(w->DBMemo1, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(w->DBMemo1, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(w->DBMemo1, Qt::Key_Delete);
        w->BBPrint->setFocus(); // the print command reads the address after this
        const QString address = w->ADOcart->fieldValue(QStringLiteral("adres")).toString();
        if (editable)
            QCOMPARE(address, letters(length - 1) + QStringLiteral("xвставка"));
        else
            QCOMPARE(address, letters(length));

        w->Edinput->setText(QStringLiteral("43"));
        QTest::mouseClick(w->bbFind, Qt::LeftButton);
        QVERIFY(!w->DBMemo1->isReadOnly());
        QCOMPARE(w->DBMemo1->toolTip(), QString());
        QCOMPARE(w->DBMemo1->toPlainText(), QStringLiteral("ул. Речная, д. 7"));
    }
};

APPLICATION_TEST_MAIN(TestLongValues)
#include "tst_long_values.moc"
