// The controls bound to the pensioner query, and the result grid's columns
// over it, follow its current row; an address typed in reaches the fetched
// row and never the database.
#include "app/data_source.h"
#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"
#include "lookup/grid_columns_model.h"
#include "support/card_store.h"
#include "support/pensioner_source.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace lookup;

namespace {

using Source = PensionerSource;

} // namespace

class TestBoundControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { REQUIRE_SERVER_IF_POSTGRES(); }

    void boundControlsFollowTheCurrentRow()
    {
        CardStore data(sampleCards());
        Source s(data.database());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* name = new QLineEdit;
        auto* address = new QPlainTextEdit;
        auto* grid = new QTableView;
        auto* other = new QLineEdit;
        // Adding a control to the layout makes the window its parent, so the window frees these
        // bare pointers.
        for (QWidget* w : std::initializer_list<QWidget*>{name, address, grid, other})
            layout->addWidget(w);
        // Declared last of the locals, so it is destroyed first, while the window's controls and
        // the query it refers to still exist.
        app::DataSource source(s.query);
        source.bind(name, QStringLiteral("NAMPNS"));
        source.bind(address, QStringLiteral("adres"));
        // The first column has an empty title, so its header falls back to the field name; the
        // other two keep the titles given here.
        auto* columns = new GridColumnsModel(s.query,
                                             {{QStringLiteral("DELO"), {}, 40},
                                              {QStringLiteral("NAMPNS"), QStringLiteral("Ф.И.О."), 200},
                                              {QStringLiteral("DATBST"), QStringLiteral("Дата рождения"), 85}},
                                             &window);
        source.bindGrid(grid, columns);
        window.show();
        // Focus changes reach the controls only in an active window, and the address edit below
        // depends on one.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QCOMPARE(columns->headerData(0, Qt::Horizontal).toString(), QStringLiteral("DELO"));
        // With no row fetched yet there is nothing an edit could go to, so the memo refuses
        // typing.
        QVERIFY(address->isReadOnly());
        s.search(0, QStringLiteral("Бел%"));
        QCOMPARE(name->text(), QStringLiteral("Белов Игорь Андреевич"));
        QCOMPARE(columns->rowCount(), 2);
        // Once the query is open, the untitled column takes the spelling of the result's own
        // field: "DELO" before the search, "delo" after it.
        QCOMPARE(columns->headerData(0, Qt::Horizontal).toString(), QStringLiteral("delo"));
        QCOMPARE(columns->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ф.И.О."));
        QCOMPARE(columns->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Дата рождения"));
        QCOMPARE(columns->data(columns->index(1, 0)).toString(), QStringLiteral("500"));
        QCOMPARE(columns->data(columns->index(1, 2)).toString(), QString());
        // The vertical header marks the query's current row, which is row 0 after a search.
        QCOMPARE(columns->headerData(0, Qt::Vertical).toString(), QStringLiteral("▶"));

        // Here control runs the other way: selecting a cell moves the query to row 1, and the name
        // and the marker follow from there.
        grid->setCurrentIndex(columns->index(1, 1));
        QCOMPARE(s.query.currentRow(), 1);
        QCOMPARE(name->text(), QStringLiteral("Белова Ольга Викторовна"));
        QCOMPARE(columns->headerData(1, Qt::Vertical).toString(), QStringLiteral("▶"));

        // An address typed in reaches the fetched row when the focus leaves.
        address->setFocus();
        QVERIFY(!address->isReadOnly());
        address->selectAll();
        QTest::keyClicks(address, QStringLiteral("Moskva"));
        // Typing alone is not what is checked: the focus has to leave the memo, and this spare
        // line edit is there to take it.
        other->setFocus();
        QCOMPARE(s.query.fieldValue(QStringLiteral("adres")).toString(), QStringLiteral("Moskva"));
        // Going to row 0 and back makes the memo load its text again, so "Moskva" must come from
        // the fetched row and not from what was left in the widget.
        grid->setCurrentIndex(columns->index(0, 1));
        grid->setCurrentIndex(columns->index(1, 1));
        QCOMPARE(address->toPlainText(), QStringLiteral("Moskva"));

        // Closing drops the edit; the database never saw it.
        s.query.close();
        QCOMPARE(name->text(), QString());
        QCOMPARE(address->toPlainText(), QString());
        QVERIFY(address->isReadOnly());
        QCOMPARE(columns->rowCount(), 0);
        // A new search by case number 500 fetches the same two cards afresh, and row 1 has its
        // stored address again.
        s.search(500.0, QStringLiteral("SOS"));
        grid->setCurrentIndex(columns->index(1, 1));
        QCOMPARE(address->toPlainText(), QStringLiteral("ул. Речная, д. 7"));

        // A search that finds no card must empty the controls too, not leave the last card's text
        // in them.
        s.search(31337.0, QStringLiteral("SOS"));
        QCOMPARE(name->text(), QString());
        QCOMPARE(address->toPlainText(), QString());
    }
};

QTEST_MAIN(TestBoundControls)
#include "tst_bound_controls.moc"
