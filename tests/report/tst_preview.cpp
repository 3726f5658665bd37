// The preview as the operator meets it: the page at 100 % without a
// scroll bar where it fits, every toolbar action within reach at the widths
// of small screens, zoom by keys and by Ctrl with the wheel, and the name
// and folder that "Сохранить в PDF" proposes.

#include "report_test_support.h"

#include "report/page_builder.h"
#include "report/preview_dialog.h"
#include "report/project_parser.h"
#include "report/report_project.h"
#include "report/report_system.h"

#include "report/page_view.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

using namespace reporttest;

namespace {

const QString smallPage = QStringLiteral(
    R"(<page width="100" height="60" margin-left="5" margin-top="5" margin-right="5" margin-bottom="5"/>)");
const QString a5Page = QStringLiteral(R"(<page size="A5"/>)");
// "Con" and "stroka" have to match the default name and the field of ListConnection, or the detail
// band finds no rows.
const QString bands = QStringLiteral(R"(
    <title height="10"><text>Заголовок отчёта</text></title>
    <detail height="10" connection="Con"><field name="stroka"/></detail>)");

// The actions of the toolbar, by their names.
const QStringList toolbarActions = {QStringLiteral("Печать"),
                                    QStringLiteral("Сохранить в PDF"),
                                    QStringLiteral("Первая страница"),
                                    QStringLiteral("Предыдущая страница"),
                                    QStringLiteral("Следующая страница"),
                                    QStringLiteral("Последняя страница"),
                                    QStringLiteral("Уменьшить"),
                                    QStringLiteral("Увеличить"),
                                    QStringLiteral("По ширине страницы"),
                                    QStringLiteral("Страница целиком"),
                                    QStringLiteral("Закрыть")};

// Lays out `rows` numbered lines without any dialog. The connection lives only until this function
// returns, so its rows have to be read while buildPages runs.
std::shared_ptr<const report::PageList> pagesOf(const QString& page, int rows)
{
    const report::Project project = report::parseProject(projectWithBands(bands, page), QDir::tempPath());
    QObject owner;
    QStringList lines;
    for (int i = 1; i <= rows; ++i)
        lines << QStringLiteral("Строка %1").arg(i);
    // The connection is a child of `owner` and carries the name "Con"; the lookup in the build
    // input finds it by that name.
    ListConnection con(&owner, lines);
    const report::Params params;
    const report::BuildInput input{
        project,
        project.activeReport(),
        params,
        [&](const QString& name) { return owner.findChild<report::CustomConnection*>(name); },
        {}};
    return std::make_shared<const report::PageList>(report::buildPages(input));
}

// Builds and shows a preview of its own for the caller, so zoom and size do not carry over between
// rows. A width of 0 leaves the dialog the size it chose itself.
std::unique_ptr<report::PreviewDialog> shownPreview(const QString& page, int rows = 3, int width = 0)
{
    auto preview = std::make_unique<report::PreviewDialog>(pagesOf(page, rows), report::SystemSettings(), nullptr);
    // Resized before it is shown, so the first layout already happens at the width under test.
    if (width > 0)
        preview->resize(width, preview->height());
    preview->show();
    if (!QTest::qWaitForWindowExposed(preview.get()))
        qWarning("the preview was not exposed");
    // Lets layout and resize events that are still queued run, so the bars, buttons and scroll
    // bars have settled before a test looks at them.
    QApplication::processEvents();
    return preview;
}

// Gives null when the preview has no graphics view; the first test checks for that.
QGraphicsView* viewOf(report::PreviewDialog& preview)
{
    return preview.previewWidget()->findChild<QGraphicsView*>();
}

// Compares the whole text, so the names in toolbarActions must match the actions' texts to the
// letter. The search goes through all descendants of the dialog and gives null when nothing
// matches.
QAction* actionNamed(QWidget* dialog, const QString& text)
{
    for (QAction* action : dialog->findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The visible button on the bar that triggers `action`, whole within the bar.
QToolButton* buttonOnBar(QToolBar* bar, QAction* action)
{
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        // A tool button is tied to its action by defaultAction(). Hidden buttons are passed over,
        // since one of them may still belong to the action.
        if (button->defaultAction() != action || !button->isVisible())
            continue;
        // Put into the bar's coordinates, because a button may sit in a container inside the bar.
        // contains() wants the whole rectangle inside, so a button cut off at the edge does not
        // count.
        const QRect where(button->mapTo(bar, QPoint(0, 0)), button->size());
        if (bar->rect().contains(where))
            return button;
    }
    return nullptr;
}

} // namespace

// Needs real widgets and a window that can be shown and activated. Each check runs on a preview
// made for it, and the data slots hold the widths, keys, wheel angles and palettes to try.
class TestPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageFitsWithoutScrollBar_data();
    void pageFitsWithoutScrollBar();
    void everyActionIsWithinReach_data();
    void everyActionIsWithinReach();
    void keysZoom_data();
    void keysZoom();
    void ctrlWheelZooms_data();
    void ctrlWheelZooms();
    void proposesNameAndFolder();
    void navigationButtonsStandOutFromTheBar_data();
    void navigationButtonsStandOutFromTheBar();
};

// The offscreen screen is 800 pixels wide: a small page and an A5 page fit
// across it at 100 %, the A5 page not down it.
void TestPreview::pageFitsWithoutScrollBar_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("verticalBar");
    QTest::newRow("100 x 60 mm") << smallPage << false;
    QTest::newRow("A5") << a5Page << true;
}

void TestPreview::pageFitsWithoutScrollBar()
{
    QFETCH(QString, page);
    QFETCH(bool, verticalBar);
    const auto preview = shownPreview(page);
    // The page must open at exactly 100 %; the zoom tests below rely on this start when they
    // compare with 1.0.
    QCOMPARE(preview->previewWidget()->zoomFactor(), 1.0);
    QGraphicsView* view = viewOf(*preview);
    QVERIFY(view);
    QVERIFY2(!view->horizontalScrollBar()->isVisible(),
             qPrintable(QStringLiteral("window %1 px, pages %2 px wide")
                            .arg(preview->width())
                            .arg(view->transform().mapRect(view->sceneRect()).width())));
    // Checked in both directions: the small page must show no vertical bar, and the A5 page must
    // show one.
    QCOMPARE(view->verticalScrollBar()->isVisible(), verticalBar);
}

void TestPreview::everyActionIsWithinReach_data()
{
    QTest::addColumn<int>("width");
    // Tells whether the width has room for every button; if not, some must move into the menu.
    QTest::addColumn<bool>("allOnTheBar");
    QTest::newRow("1024 pixels") << 1024 << true;
    QTest::newRow("800 pixels") << 800 << true;
    QTest::newRow("480 pixels") << 480 << false;
}

// On the bar, whole, or in the menu of "Ещё"; never where the bar's own
// extension would hide it out of reach.
void TestPreview::everyActionIsWithinReach()
{
    QFETCH(int, width);
    QFETCH(bool, allOnTheBar);
    const auto preview = shownPreview(smallPage, 7, width);
    // A minimum width of the dialog above the one asked for would win over resize(), and the
    // checks below would then run at the wrong width.
    QCOMPARE(preview->width(), width);
    QToolBar* bar = preview->toolBar();
    auto* more = bar->findChild<QToolButton*>(QStringLiteral("moreActions"));
    QVERIFY(more);
    // This is the object name Qt gives the button that QToolBar shows when its contents do not
    // fit. It may be absent, which is as good as hidden.
    if (auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        QVERIFY(!extension->isVisible());
    QStringList inMenu;
    for (const QString& name : toolbarActions) {
        QAction* action = actionNamed(preview.get(), name);
        QVERIFY2(action, qPrintable(name));
        if (buttonOnBar(bar, action))
            continue;
        // An action that is off the bar is within reach only if the menu's own button is whole and
        // visible.
        QVERIFY2(more->isVisible() && bar->rect().contains(QRect(more->mapTo(bar, QPoint(0, 0)), more->size())),
                 qPrintable(name));
        QVERIFY2(more->menu()->actions().contains(action), qPrintable(name + QStringLiteral(" is out of reach")));
        inMenu << name;
    }
    // Holds both ways: at 480 pixels at least one action must have moved to the menu, and at 800
    // and 1024 none may, with the menu button hidden as well.
    QCOMPARE(inMenu.isEmpty(), allOnTheBar);
    QCOMPARE(more->isVisible(), !allOnTheBar);
    // Closing and printing must keep their buttons on the bar at each width, even the narrowest.
    QVERIFY(buttonOnBar(bar, actionNamed(preview.get(), QStringLiteral("Закрыть"))));
    QVERIFY(buttonOnBar(bar, preview->printAction()));

    // What the menu offers works as its button would.
    if (!allOnTheBar) {
        // Makes sure the loop below has an action to trigger; without it a missing entry would
        // show up only as an unchanged zoom.
        QVERIFY2(inMenu.contains(QStringLiteral("Уменьшить")), qPrintable(inMenu.join(u',')));
        for (QAction* offered : more->menu()->actions()) {
            if (offered->text() == QStringLiteral("Уменьшить"))
                offered->trigger();
        }
        QVERIFY(preview->previewWidget()->zoomFactor() < 1.0);
    }
    // Wide again, everything is back on the bar.
    preview->resize(1024, preview->height());
    // The new width reaches the bar through events, so they have to run before the buttons are
    // looked for.
    QApplication::processEvents();
    for (const QString& name : toolbarActions)
        QVERIFY2(buttonOnBar(bar, actionNamed(preview.get(), name)), qPrintable(name));
}

void TestPreview::keysZoom_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // 1 stands for a larger zoom, -1 for a smaller one and 0 for no change.
    QTest::addColumn<int>("direction");
    QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << int(Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << int(Qt::ControlModifier) << 1;
    // Keys of the keypad carry KeypadModifier as well, which makes them a different combination
    // from the same sign on the main keys, so they get rows of their own.
    QTest::newRow("Ctrl and + of the keypad")
        << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::KeypadModifier) << 1;
    QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << -1;
    QTest::newRow("Ctrl and - of the keypad")
        << int(Qt::Key_Minus) << int(Qt::ControlModifier | Qt::KeypadModifier) << -1;
    // The counterpart without Ctrl, which must leave the zoom alone.
    QTest::newRow("= alone") << int(Qt::Key_Equal) << int(Qt::NoModifier) << 0;
}

void TestPreview::keysZoom()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, direction);
    const auto preview = shownPreview(smallPage);
    // Shortcuts work only in an active window, so a key sent earlier could be lost.
    QVERIFY(QTest::qWaitForWindowActive(preview.get()));
    QTest::keyClick(preview.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const double zoom = preview->previewWidget()->zoomFactor();
    // Reduces the zoom to its direction from the 1.0 it starts at, so the size of a step is not
    // fixed here: 1.1 would give 1 and 0.9 would give -1.
    QCOMPARE(zoom > 1.0 ? 1 : zoom < 1.0 ? -1 : 0, direction);
    const QString shown = preview->findChild<QLabel*>(QStringLiteral("zoomPercent"))->text().trimmed();
    // The label has to follow the zoom as a rounded percentage: a factor of 1.25 would read "125
    // %".
    QCOMPARE(shown, QStringLiteral("%1 %").arg(qRound(zoom * 100)));
}

void TestPreview::ctrlWheelZooms_data()
{
    QTest::addColumn<QList<int>>("angles");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("direction");
    // Qt counts wheel angles in eighths of a degree, and a usual notch is 15 degrees, so 120 is
    // one notch.
    QTest::newRow("Ctrl, a notch forward") << QList<int>{120} << true << 1;
    QTest::newRow("Ctrl, a notch back") << QList<int>{-120} << true << -1;
    // Fine wheels send parts of a notch: 60 and 60 must add up to 120 and zoom once the notch is
    // complete.
    QTest::newRow("Ctrl, a notch in halves") << QList<int>{60, 60} << true << 1;
    // Half a notch by itself is not enough for a step.
    QTest::newRow("Ctrl, less than a notch") << QList<int>{60} << true << 0;
    QTest::newRow("no Ctrl: it scrolls") << QList<int>{-120} << false << 0;
}

void TestPreview::ctrlWheelZooms()
{
    QFETCH(QList<int>, angles);
    QFETCH(bool, ctrl);
    QFETCH(int, direction);
    // Forty rows on A5 overflow the window, so the row without Ctrl has something to scroll.
    const auto preview = shownPreview(a5Page, 40);
    QWidget* viewport = viewOf(*preview)->viewport();
    QScrollBar* scroll = viewOf(*preview)->verticalScrollBar();
    const int scrolledBefore = scroll->value();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    for (const int angle : angles) {
        // The event needs its position both in the viewport and on the screen; the middle of the
        // viewport is well inside the page area.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        // Goes to the viewport, where a scroll area gets its wheel events, and is handled before
        // sendEvent returns, so the zoom can be read right after the loop.
        QApplication::sendEvent(viewport, &wheel);
    }
    const double zoom = preview->previewWidget()->zoomFactor();
    QCOMPARE(zoom > 1.0 ? 1 : zoom < 1.0 ? -1 : 0, direction);
    // A negative angle turns the wheel towards the user and moves the view down, so the value must
    // have grown.
    if (!ctrl)
        QVERIFY(scroll->value() > scrolledBefore);
}

// The name comes from the project's pattern and the parameters; the folder
// is the documents folder, or home, until a file is saved, and then the
// folder of the last file saved in this run of the program.
void TestPreview::proposesNameAndFolder()
{
    QTemporaryDir home;
    // Set before the first preview asks for a folder, so that home is the temporary one.
    // XDG_CONFIG_HOME goes along with it, because the desktop's user-dirs file there could place
    // the documents folder elsewhere.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    QTemporaryDir work;
    // The pattern is added by replacing the exact opening tag that projectWithBands writes; if
    // that text changed, replace() would find nothing and the project would have no pattern.
    writeFile(work.filePath(QStringLiteral("letter.rav")),
              projectWithBands(bands, smallPage)
                  .replace("<project version=\"1\">", "<project version=\"1\" pdf-name=\"48-{delo} {nampns:1}\">"));
    QObject owner;
    ListConnection con(&owner, {QStringLiteral("Строка письма")});
    report::ReportSystem system;
    // The steps after execute() need it to return while the preview is still open, which a modal
    // preview would not allow.
    system.settings().options.previewModal = false;
    system.settings().options.showStatus = false;
    report::ReportProject project(&owner);
    project.setProjectFile(work.filePath(QStringLiteral("letter.rav")));
    project.setEngine(&system);
    // Becomes null by itself when a preview is destroyed, so the helper below never works on a
    // dead dialog.
    QPointer<report::PreviewDialog> preview;
    connect(&system, &report::ReportSystem::previewShown, this,
            [&](QDialog* shown) { preview = qobject_cast<report::PreviewDialog*>(shown); });

    // Opens the preview, asks to save, and says what the file dialog proposed;
    // saves under `saveAs` (a path without the suffix) or cancels.
    const auto proposal = [&](const QString& delo, const QString& name, const QString& saveAs) {
        project.setParam(QStringLiteral("delo"), delo);
        project.setParam(QStringLiteral("nampns"), name);
        project.execute();
        QString proposed;
        // Returns an empty proposal when no preview came up, which then fails the caller's
        // comparison.
        if (!preview || !QTest::qWaitForWindowActive(preview))
            return proposed;
        // Armed before the action is triggered, because trigger() stays in the file dialog's event
        // loop until the dialog closes, and only the timer can act in the meantime. For the same
        // reason the captures by reference are still alive when it runs.
        whenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                  [&](QWidget* w) {
                      auto* dialog = qobject_cast<QFileDialog*>(w);
                      // The object name of the line edit in Qt's own file dialog; a native dialog
                      // would have no such child.
                      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                      proposed = dialog->directory().filePath(edit->text());
                      // Cancelling must leave the remembered folder as it was; the later steps
                      // depend on that.
                      if (saveAs.isEmpty())
                          return dialog->reject();
                      edit->setText(saveAs);
                      QTest::keyClick(edit, Qt::Key_Return);
                  });
        preview->savePdfAction()->trigger();
        preview->close();
        return proposed;
    };

    // Nothing is saved yet and there is no Documents folder, so home is proposed. "48-{delo}
    // {nampns:1}" gives "48-2005 Ромашкин", and the suffix follows.
    QCOMPARE(proposal(QStringLiteral("2005"), QStringLiteral("Ромашкин Иван Петрович"), QString()),
             home.filePath(QStringLiteral("48-2005 Ромашкин.pdf")));
    // Made only now, so the step above sees a home without it and the next one sees it appear.
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    QDir(work.path()).mkdir(QStringLiteral("letters"));
    const QString saved = work.filePath(QStringLiteral("letters/first"));
    // The proposal is still in Documents, since it is made before this first save; the folder
    // "letters" counts from the next preview on.
    QCOMPARE(proposal(QStringLiteral("17"), QStringLiteral("Ким Ан"), saved),
             home.filePath(QStringLiteral("Documents/48-17 Ким.pdf")));
    // The path was typed without a suffix, so this also checks that ".pdf" was added, and that the
    // file holds the row from the connection.
    QVERIFY(pdfText(saved + QStringLiteral(".pdf")).contains(QStringLiteral("Строка письма")));
    // Parameters that would make a path give a name in the same folder.
    const QFileInfo hostile(proposal(QStringLiteral("../../../tmp/x"), QStringLiteral("/etc/passwd"), QString()));
    // If a slash from the parameters got through, the folder part would differ from "letters", the
    // folder of the last save.
    QCOMPARE(hostile.absolutePath(), work.filePath(QStringLiteral("letters")));
    QVERIFY2(!hostile.fileName().contains(u'/') && !hostile.fileName().contains(QStringLiteral("..")),
             qPrintable(hostile.fileName()));
    // A folder that has gone since: the documents folder again.
    QVERIFY(QDir(work.filePath(QStringLiteral("letters"))).removeRecursively());
    QCOMPARE(proposal(QStringLiteral("17"), QStringLiteral("Ким Ан"), QString()),
             home.filePath(QStringLiteral("Documents/48-17 Ким.pdf")));
    // Only the project file may be left: the cancelled dialogs wrote nothing here, and the one
    // saved PDF went away with its folder.
    QCOMPARE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"letter.rav"});
}

void TestPreview::navigationButtonsStandOutFromTheBar_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    // As grey values the text is 0 on 239 here and 224 on 48 in the next row, so both differ by
    // more than the 100 asked for below.
    QTest::newRow("a light palette") << QColor(0xef, 0xef, 0xef) << QColor(Qt::black);
    QTest::newRow("a dark palette") << QColor(0x30, 0x30, 0x30) << QColor(0xe0, 0xe0, 0xe0);
}

// Each page button's picture has ink that stands out from the button's
// own background, whichever way round the desktop's colours are.
void TestPreview::navigationButtonsStandOutFromTheBar()
{
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    // QVERIFY2 leaves the function when it fails; the destructor still gives the application its
    // old palette, so other tests are not affected.
    struct PaletteBack {
        QPalette before = QApplication::palette();
        ~PaletteBack() { QApplication::setPalette(before); }
    } const paletteBack;
    QPalette palette(text, background); // button text, button
    // setColor without a group sets the active, inactive and disabled colours alike, so a button's
    // state does not change what is expected.
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, background);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    // Set before the preview is built, so pictures made from the palette at that time use these
    // colours.
    QApplication::setPalette(palette);
    // Seven rows of height 10 need 70, more than the 60 - 5 - 5 = 50 a page leaves, so there is
    // more than one page to move between. At 1024 pixels all the buttons are on the bar.
    const auto preview = shownPreview(smallPage, 7, 1024);
    for (const char* name : {"Первая страница", "Предыдущая страница", "Следующая страница", "Последняя страница"}) {
        QToolButton* button = buttonOnBar(preview->toolBar(), actionNamed(preview.get(), QString::fromUtf8(name)));
        QVERIFY2(button, name);
        const QImage image = button->grab().toImage();
        // A pixel near the corner, clear of the picture in the middle, stands for the button's
        // background.
        const int ground = qGray(image.pixel(1, 1));
        int ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                ink += std::abs(qGray(image.pixel(x, y)) - ground) > 100 ? 1 : 0;
        }
        // Asks for a visible shape rather than a few stray pixels at an edge.
        QVERIFY2(ink >= 20,
                 qPrintable(QStringLiteral("%1: %2 pixels stand out").arg(QString::fromUtf8(name)).arg(ink)));
    }
}

// Creates a QApplication, which the widgets and the palette need.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
