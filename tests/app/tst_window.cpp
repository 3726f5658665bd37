// The letter window as defined, its start, activation and close.
#include "app/application_title.h"
#include "app/definition_fonts.h"
#include "app/message_boxes.h"
#include "app/system_beep.h"
#include "letter/memo_lines.h"
#include "lookup/ado_query.h"
#include "support/application_test_main.h"
#include "support/modal_boxes.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QtMath>
#include <cmath>

namespace {

// The window's two faces, each metric-compatible with the one it was drawn in.
const QString serifFamily = QStringLiteral("Liberation Serif");
// The expected names for the definition table. A control's font() only repeats the family it was
// asked for, so fontsResolveToMetricCompatibleFaces checks separately that the system supplies
// these faces.
const QString sansFamily = QStringLiteral("Liberation Sans");

// A desktop colour scheme with light text on dark surfaces, as a dark
// theme gives it to every program.
QPalette darkScheme()
{
    QPalette dark;
    // The Disabled group is left out and keeps what a default-constructed palette holds, so only
    // enabled controls turn light on dark under this scheme.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, QColor(53, 53, 53));
        dark.setColor(group, QPalette::WindowText, QColor(220, 220, 220));
        dark.setColor(group, QPalette::Base, QColor(35, 35, 35));
        dark.setColor(group, QPalette::Text, QColor(220, 220, 220));
        dark.setColor(group, QPalette::Button, QColor(60, 60, 60));
        dark.setColor(group, QPalette::ButtonText, QColor(220, 220, 220));
    }
    return dark;
}

// Contrast of two colours by relative luminance (1 : 1 to 21 : 1).
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        // Undoes the sRGB transfer curve, because luminance may only be summed from linear light.
        // Near black the curve is a straight line, above 0.04045 a power: a channel at 1.0 gives
        // (1.055 / 1.055)^2.4 = 1, one at 0 gives 0.
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05
    // keeps the divisor above zero for black: white on black is 1.05 / 0.05 = 21, equal colours
    // give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How many pixels of each colour an area of a picture holds.
QHash<QRgb, int> colourCounts(const QImage& picture, const QRect& area)
{
    QHash<QRgb, int> counts;
    // QRect's bottom() and right() are the last row and column inside the area, hence <= in both
    // loops. The area counts in the picture's own pixels and has to lie within it, since pixel()
    // has no valid answer outside.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y)];
    return counts;
}

// The colour most pixels have: the surface that text is drawn on.
QRgb commonest(const QHash<QRgb, int>& counts)
{
    // The search starts from colour 0. If the picture lacks that colour, value() gives 0 for it
    // and the first entry beats it; if it is there, its own count is the one to beat. A tie keeps
    // whichever colour the hash yields first, and an empty hash gives 0.
    QRgb surface = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(surface))
            surface = it.key();
    return surface;
}

// How well text stands out in an area of a picture: the contrast of the
// pixel that differs most from the area's commonest colour, its surface.
double inkContrast(const QImage& picture, const QRect& area)
{
    const QHash<QRgb, int> counts = colourCounts(picture, area);
    const QRgb surface = commonest(counts);
    // 1 is the contrast of the surface with itself, so an area of one single colour reports 1,
    // which a caller's threshold then rejects.
    double most = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        most = std::max(most, contrast(QColor(it.key()), QColor(surface)));
    return most;
}

// Where a control draws its text, in window coordinates: a check box's
// caption beside its box, a text box's inside, a label whole.
QRect textArea(const QWidget* control)
{
    // Controls that are neither check box nor text box keep their whole rectangle.
    QRect area = control->rect();
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        // The style itself is asked where the caption goes. With the whole box measured, the tick
        // frame would count as ink and could hide a caption that cannot be read.
        area = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    } else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control)) {
        // The viewport leaves out the frame round the text box, whose lines would otherwise be
        // taken for ink.
        area = memo->viewport()->geometry();
    }
    // Only the corner is moved into window coordinates; the size stays the same. The picture
    // measured is one of the whole window, so the area has to be given in its terms.
    return QRect(control->mapTo(control->window(), area.topLeft()), area.size());
}

// The first and last columns of a picture that hold ink: a pixel that
// differs from the picture's commonest colour, its surface.
std::pair<int, int> inkColumns(const QImage& picture)
{
    const QRgb surface = commonest(colourCounts(picture, picture.rect()));
    // -1 stands for no ink found. A blank picture returns {-1, -1}, which a caller has to rule out
    // before it subtracts the two.
    int first = -1;
    int last = -1;
    // Goes column by column and leaves a column at its first ink pixel, since one is enough. The
    // limit of 2 passes over the faint edge pixels of smoothed glyphs, which would widen the span
    // without being readable.
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (contrast(QColor(picture.pixel(x, y)), QColor(surface)) >= 2) {
                // The first column is set once, while the last one moves on with each column that
                // has ink: ink in columns 3, 4 and 7 gives {3, 7}, gaps between letters included.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Decides which controls are worth measuring for contrast. Text made only of blanks counts as
// none, as it leaves no ink. Push buttons, the grid and plain panels fall through to false, so
// textReadsOnEveryControl does not measure them.
bool showsText(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return !label->text().trimmed().isEmpty();
    if (const auto* box = qobject_cast<const QCheckBox*>(control))
        return !box->text().isEmpty();
    // displayText() is what is painted, blanks of an input mask included. The trim makes an empty
    // case-number box, shown as five blanks, count as having no text.
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return !edit->displayText().trimmed().isEmpty();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return !memo->toPlainText().trimmed().isEmpty();
    return false;
}

// A box that notes the pixel height of each font change it hears of.
class FontListener : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QList<int> heard;

protected:
    // By the time a widget receives FontChange, font() already returns the new font, so the height
    // noted is the one just taken. Each event adds an entry, so a font applied in two steps shows
    // as two entries and not just as the right final value.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            heard << font().pixelSize();
        QLineEdit::changeEvent(event);
    }
};

} // namespace

// A shown window over the sample cards in one state of its search area,
// and what an operator sees of it after a key.
struct KeyedWindow : ShownWindow {
    // Brings the window into the named state through the same clicks an operator makes. "question"
    // is the state it opens in; any other name answers BBOk and fills in the name, and only
    // "results" also runs the name search.
    explicit KeyedWindow(const QString& state)
    {
        // qFatal ends the run here. A failed QVERIFY would merely leave this constructor, and the
        // test would go on with a window that gets no key events.
        if (!active())
            qFatal("the window did not become active");
        if (state == QLatin1String("question"))
            return;
        QTest::mouseClick(window->BBOk, Qt::LeftButton);
        window->EditFIO->setText(QStringLiteral("Бел"));
        if (state == QLatin1String("results"))
            QTest::mouseClick(window->BBFIO, Qt::LeftButton);
    }

    // A snapshot for comparing before and after. A test copies the earlier one, changes just the
    // fields a key should affect and compares the whole, so a side effect on any other field fails
    // the test too.
    struct Seen {
        QString state;
        QString focus;
        QString pattern; // the last search's name parameter, "SOS" for one by case number
        QString name;    // the current card
        QString freeText;
        // Tells the narrow free-text box from the widened one: 105 pixels as defined, 625 after
        // BBEdit.
        int freeTextWidth;
        QList<bool> ticks;
        // Defaulted, so a field added to the struct joins the comparison without further work. The
        // text made by toString below has to be extended by hand.
        bool operator==(const Seen&) const = default;
        // How QCOMPARE shows it.
        friend char* toString(const Seen& seen)
        {
            QStringList ticks;
            for (const bool tick : seen.ticks)
                ticks << (tick ? QStringLiteral("x") : QStringLiteral("-"));
            // QTest::toString allocates the characters, and QCOMPARE frees them after printing.
            // The ticks come out as one run in the order of seen(): with only CBrod and CBuch
            // ticked it reads "x----x".
            return QTest::toString(QStringLiteral("%1 | focus %2 | %3 | %4 | %5 (%6 px) | %7")
                                       .arg(seen.state, seen.focus, seen.pattern, seen.name, seen.freeText)
                                       .arg(seen.freeTextWidth)
                                       .arg(ticks.join(QString())));
        }
    };
    // Reads the window without changing it, so it can be called both before and after a key.
    Seen seen() const
    {
        const app::TFmkolm& w = *window;
        // isHidden() reads the panel's own flag and so does not depend on the window being
        // exposed. The order of the tests below matters: the question panel wins over the grid,
        // and the grid over the name panel, so a name panel that is still shown along with the
        // grid reads as "results".
        const bool q = !w.PFIO->isHidden(), n = !w.PFIO1->isHidden(), g = !w.DBFIO->isHidden();
        const QString state = q ? QStringLiteral("question")
            : g                 ? QStringLiteral("results")
            : n                 ? QStringLiteral("name entry")
                                : QStringLiteral("case number only");
        QList<bool> ticks;
        for (const QCheckBox* box : {w.CBrod, w.CBtrud, w.CBobz, w.CBPF, w.CBPFr, w.CBuch})
            ticks << box->isChecked();
        // The focus is the application's and not just this window's: a key that moves it to
        // another window shows here, and with no focus at all the name is empty. Parameter 1 is
        // the name parameter; parameter 0 holds the case number.
        return {state,
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                w.ADOcart->parameter(1).toString(),
                w.DBENampns->text(),
                w.Mem->toPlainText(),
                w.Mem->width(),
                ticks};
    }
};

// Drives the letter window through mouse, keyboard and window events and compares what an operator
// would see. QtTest runs the private slots in the order they stand here; where a slot has a
// partner ending in _data, that one fills a table first and the slot runs once per row. Tests that
// need a window make their own over their own data folder, so cards and window state do not pass
// from one to the next. Palette and clipboard belong to the whole application.
class TestWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Positions are relative to a control's parent, as pos() reports them: BBOk at 32,40 is
    // measured from the corner of its panel PFIO. A change of layout in the definition needs the
    // matching row changed here.
    void controlsAsDefined_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry"); // labels size themselves: only their corner counts
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        // The name goes in twice, as the row's tag and as a column, because the test function
        // needs it to find the control.
        const auto row = [](const char* name, const char* kind, QRect g, const QString& family, int px, bool bold,
                            bool shown, const QString& text) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind) << g << family << px << bold
                                << shown << text;
        };
        row("MMVD", "QPlainTextEdit", {32, 0, 321, 97}, serifFamily, 17, false, true,
            "КРЭ РОССИИ\nУПРАВЛЕНИЕ МИНИСТЕРСТВА \nОРДЕВИНСКИХ\nПО ТАЛЬВИНСКОЙ ОБЛАСТИ\nЦентр финансового "
            "обеспечения\n");
        row("LbCPO", "QLabel", {64, 96, 0, 0}, serifFamily, 17, true, true, "Отдел пенсионного обслуживания");
        row("Memo2", "QPlainTextEdit", {72, 112, 257, 17}, sansFamily, 11, false, true,
            "990077 г. Тальвинск ул. Свирельная д. 23\n\n");
        row("Lbdata", "QLabel", {142, 128, 0, 0}, serifFamily, 13, false, true, QString());
        row("Lb48", "QLabel", {200, 128, 0, 0}, serifFamily, 13, false, true, "48/");
        // Stands 16 pixels right of Lb48. theDateLineKeepsItsPiecesApart holds that distance even
        // when both have been moved.
        row("DBEDelo1", "QLineEdit", {216, 128, 33, 19}, serifFamily, 13, false, true, QString());
        row("DBENampns", "QLineEdit", {488, 8, 265, 19}, serifFamily, 16, false, true, QString());
        row("DBMemo1", "QPlainTextEdit", {488, 32, 265, 49}, serifFamily, 16, false, true, QString());
        row("DBEind", "QLineEdit", {488, 80, 265, 19}, serifFamily, 16, false, true, QString());
        row("LbPEN", "QLabel", {176, 176, 0, 0}, serifFamily, 19, false, true,
            "Центр пенсионного обслуживания ЛСК по Тальвинской области");
        row("LbSUM", "QLabel", {112, 208, 0, 0}, serifFamily, 19, false, true,
            "сообщает, что для выплаты надбавки к пенсии на иждивенцев Вам");
        row("Label1", "QLabel", {112, 240, 0, 0}, serifFamily, 19, false, true,
            "необходимо представить в наш адрес следующие документы: ");
        row("Mem", "QPlainTextEdit", {104, 272, 105, 113}, serifFamily, 19, false, true, QString());
        row("Lbrod", "QLabel", {16, 144, 0, 0}, sansFamily, 11, false, false,
            "- заверенную копию свидительства о рождении ребенка (детей);");
        row("Lbtrud", "QLabel", {360, 144, 0, 0}, sansFamily, 11, false, false, "- заверенную копию трудовой книжки;");
        row("Lbobz", "QLabel", {360, 128, 0, 0}, sansFamily, 11, false, false,
            "- заполненное обязательство (прилагается);");
        row("MPFot", "QPlainTextEdit", {24, 152, 665, 89}, sansFamily, 11, false, false,
            "- выписку из лицевого счета застрахованного лица (за данной выпиской обращаться в \n"
            "орган пенсионного фонда России по месту жительства);\n");
        row("MPFr", "QPlainTextEdit", {32, 144, 545, 89}, sansFamily, 11, false, false,
            "- справку из органа пенсионного фонда России по месту жительства о том, что Вашему \n"
            "ребенку (детям) не выплачивается пенсия (пособие) по линии ПФ;\n");
        row("Much", "QPlainTextEdit", {8, 288, 449, 89}, sansFamily, 11, false, false,
            "- справку из учебного заведения на ребенка (детей) старше 18 лет с указанием даты \n"
            "окончания учебного заведения.\n"
            "!!! Указанную справку в дальнейшем необходимо представлять ежегодно в марте и \n"
            "сентябре в отдел пенсионного обслуживания ЦФО ГКРЭ России по Тальвинской \n"
            "области.\n");
        // Four line breaks put the word on the fifth line. Its 10 letters and the 107 blanks make
        // the 117 characters that storedLinesAsTheMemosGiveThem counts.
        row("Mins", "QPlainTextEdit", {8, 360, 729, 73}, sansFamily, 11, false, false,
            "\n\n\n\nСпециалист" + QString(107, QLatin1Char(' ')) + "\n");
        row("MemBox", "QPlainTextEdit", {0, 288, 745, 89}, sansFamily, 11, false, false, QString());
        row("PFIO", "QFrame", {296, 184, 200, 80}, sansFamily, 11, false, true, QString());
        // The one label with a fixed size. Its width is above zero, so the test compares the size
        // as well.
        row("Label3", "QLabel", {1, 1, 200, 21}, serifFamily, 19, false, true, "Поиск по Ф.И.О.");
        row("BBOk", "QPushButton", {32, 40, 49, 25}, sansFamily, 11, false, true, "Да");
        row("BBNo", "QPushButton", {120, 40, 49, 25}, sansFamily, 11, false, true, "Нет");
        row("PFIO1", "QFrame", {304, 168, 185, 89}, sansFamily, 11, false, false, QString());
        row("LbFIO", "QLabel", {32, 8, 0, 0}, serifFamily, 19, false, true, "Введите Ф.И.О.");
        // Marked as shown although its panel PFIO1 starts hidden: the column gives the control's
        // own flag, not whether it can be seen.
        row("EditFIO", "QLineEdit", {4, 32, 177, 19}, sansFamily, 11, false, true, QString());
        row("BBFIO", "QPushButton", {60, 60, 75, 25}, sansFamily, 11, false, true, "Найти");
        row("DBFIO", "QTableView", {224, 264, 345, 120}, sansFamily, 11, false, false, QString());
        // 459 + 70 = 529, the window's defined height: the panel ends exactly on the bottom edge.
        row("Panel1", "QFrame", {0, 459, 780, 70}, sansFamily, 11, false, true, QString());
        row("Lboutput", "QLabel", {0, 0, 0, 0}, serifFamily, 16, false, true, "Введите номер пенсионного дела");
        row("Edinput", "QLineEdit", {0, 24, 97, 19}, sansFamily, 11, false, true, QString());
        row("bbFind", "QPushButton", {128, 21, 97, 25}, sansFamily, 11, false, true, "Найти");
        row("CBrod", "QCheckBox", {240, 6, 129, 17}, sansFamily, 11, false, true, "Свид-во о рождении");
        row("CBtrud", "QCheckBox", {240, 26, 129, 17}, sansFamily, 11, false, true, "Трудовая книжка");
        row("CBobz", "QCheckBox", {240, 48, 129, 17}, sansFamily, 11, false, true, "Обязательство");
        row("CBPF", "QCheckBox", {384, 6, 129, 17}, sansFamily, 11, false, true, "ПФ-отчисления");
        row("CBPFr", "QCheckBox", {384, 26, 129, 17}, sansFamily, 11, false, true, "ПФ на ребенка");
        row("CBuch", "QCheckBox", {384, 48, 129, 17}, sansFamily, 11, false, true, "Учебное заведение");
        row("BBEdit", "QPushButton", {544, 8, 97, 25}, sansFamily, 11, false, true, "Редактировать");
        row("BBPrint", "QPushButton", {544, 40, 97, 25}, sansFamily, 11, false, true, "Печатать");
        row("bbclose", "QPushButton", {664, 24, 89, 25}, sansFamily, 11, false, true, "&Закрыть");
    }
    void controlsAsDefined()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        CardFolder data;
        app::TFmkolm window(app::Locations::inFolder(data.folder()));
        // Controls are found by object name, so renaming one in the definition fails its row here.
        // The check that follows keeps a missing control from being used as a null pointer.
        auto* control = window.findChild<QWidget*>(name);
        QVERIFY(control);
        // The exact class name is compared. A subclass with its own Q_OBJECT would report its own
        // name and fail, even though it behaves as the base class.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
        QCOMPARE(control->pos(), geometry.topLeft());
        if (geometry.width() > 0)
            QCOMPARE(control->size(), geometry.size());
        QCOMPARE(control->font().family(), family);
        QCOMPARE(control->font().pixelSize(), pixels);
        QCOMPARE(control->font().bold(), bold);
        // isVisible() would be false for every control here, as this window is never shown.
        // isHidden() tells only whether the control itself was hidden.
        QCOMPARE(!control->isHidden(), shown);
        // QAbstractButton covers both push buttons and check boxes. Frames and the grid match none
        // of the branches, so their text column is not compared. For the case-number box text()
        // leaves out the blanks of the mask, so its row expects an empty string while
        // displayText() would give five blanks.
        if (auto* label = qobject_cast<QLabel*>(control))
            QCOMPARE(label->text(), text);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
            QCOMPARE(memo->toPlainText(), text);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            QCOMPARE(button->text(), text);
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            QCOMPARE(edit->text(), text);
    }

    // While definitions are applied, as Designer's code applies them (a
    // face, then its height; the window's face named again by the second
    // definition), a control hears of its font once, at its height, or not
    // at all when it keeps the font it was made with; one given a face but
    // no height hears of it when the definitions are done.
    void eachControlHearsOfItsFontOnceAtItsHeight()
    {
        QWidget window;
        QFont sans;
        sans.setFamilies({sansFamily});
        QFont serif;
        serif.setFamilies({serifFamily});
        FontListener* own = nullptr;
        FontListener* inherits = nullptr;
        FontListener* noHeight = nullptr;
        {
            // The inner block sets the lifetime of this object. The definitions are done when it
            // is destroyed at the closing brace, so the checks after the block see the final
            // fonts.
            const app::DefinitionFonts fonts(&window);
            window.setFont(sans);
            // QWidget has no property of this name, so the call only stores a dynamic one and
            // changes no font by itself. The heights expected below therefore depend on
            // DefinitionFonts acting on it.
            window.setProperty("pixelSize", 11);
            own = new FontListener(&window);
            own->setFont(serif);
            own->setProperty("pixelSize", 16);
            // Gets neither face nor height of its own. It is created after the window has its
            // font, so it starts with the right one and has nothing to hear about.
            inherits = new FontListener(&window);
            noHeight = new FontListener(&window);
            noHeight->setFont(serif);
            // The same face and height a second time, as a second definition would name them. The
            // lists checked below prove that this repetition reaches none of the controls as
            // another change.
            window.setFont(sans);
            window.setProperty("pixelSize", 11);
            // Still inside the block: a control that was given a face but no height has not been
            // told anything yet.
            QCOMPARE(noHeight->heard, QList<int>{});
        }
        // Whole lists are compared, so both the number of changes and the height at each are
        // fixed. A face passed on before its height would show as an extra entry in front of the
        // 16.
        QCOMPARE(own->heard, QList<int>{16});
        QCOMPARE(inherits->heard, QList<int>{});
        // With no height of its own the control ends up with the window's 11 pixels.
        QCOMPARE(noHeight->heard, QList<int>{11});
        QCOMPARE(window.font().pixelSize(), 11);
        QCOMPARE(own->font().family(), serifFamily);
        QCOMPARE(inherits->font().family(), sansFamily);
        QCOMPARE(inherits->font().pixelSize(), 11);
    }

    // QFontInfo reports the font actually used, while font() reports the one requested. Without
    // these faces installed the system would substitute others, and the tests that measure text
    // widths would fail for a reason that has nothing to do with the window.
    void fontsResolveToMetricCompatibleFaces()
    {
        CardFolder data;
        app::TFmkolm window(app::Locations::inFolder(data.folder()));
        QCOMPARE(QFontInfo(window.LbPEN->font()).family(), QStringLiteral("Liberation Serif"));
        QCOMPARE(QFontInfo(window.bbFind->font()).family(), QStringLiteral("Liberation Sans"));
    }

    void storedLinesAsTheMemosGiveThem()
    {
        CardFolder data;
        app::TFmkolm window(app::Locations::inFolder(data.folder()));
        // A line break ends a line and does not begin another: the text of Memo2 has two breaks
        // and gives two lines, the second one empty.
        QCOMPARE(letter::memoLines(window.Memo2), (QStringList{"990077 г. Тальвинск ул. Свирельная д. 23", QString()}));
        const QStringList mins = letter::memoLines(window.Mins);
        // Five breaks, five lines: four empty ones, then the one with the word. The blanks at its
        // end are part of the line and have to survive, as the length of 117 shows.
        QCOMPARE(mins.size(), 5);
        QCOMPARE(mins.last(), "Специалист" + QString(107, QLatin1Char(' ')));
        QCOMPARE(mins.last().size(), 117);
        QCOMPARE(letter::memoLines(window.MMVD)[1], QStringLiteral("УПРАВЛЕНИЕ МИНИСТЕРСТВА "));
        QCOMPARE(letter::memoLines(window.MPFot).size(), 2);
        QCOMPARE(letter::memoLines(window.MPFr).size(), 2);
        QCOMPARE(letter::memoLines(window.Much).size(), 5); // the first line just fits its 449 pixels
    }

    // Checks properties of the window as a whole that the table of controls does not cover: name,
    // title, colours, place on the screen and the default button.
    void theWindowItself()
    {
        ShownWindow w;
        QVERIFY(w.active());
        QCOMPARE(w->objectName(), QStringLiteral("Fmkolm"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Запрос документов для назначения надбавки на иждивенцев."));
        QCOMPARE(w->size(), QSize(780, 529));
        QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(w->font().pixelSize(), 11);
        // Half of an odd difference between screen and frame cannot be met exactly, so the two
        // centres may be one pixel apart in all.
        QVERIFY((w->frameGeometry().center() - w->screen()->availableGeometry().center()).manhattanLength() <= 1);
        // The box is asked which palette role paints its background, as the colour of another role
        // would say nothing about what is seen.
        QCOMPARE(w->CBrod->palette().color(w->CBrod->backgroundRole()), QColor(166, 202, 240));
        QCOMPARE(w->Mem->palette().color(QPalette::Base), QColor(Qt::white));
        // Enter pressed in an edit box or on a check box reaches this button, which is what the
        // "search" rows of enterAndEscape rely on.
        QVERIFY(w->bbFind->isDefault());
        QVERIFY(!w->bbFind->icon().isNull());
        QVERIFY(!w->bbclose->icon().isNull());
        // find() turns the native window id back into its widget. A count of 1 means that the
        // window is a top-level one and is listed once.
        QCOMPARE(qApp->topLevelWidgets().count(QWidget::find(w->winId())), 1);
    }

    // The window opens whole on its screen: at its defined size where that
    // fits, and otherwise as large as the screen's free area, its title bar
    // and the bottom strip with the case-number box on the screen. Run again
    // by the test list on a screen lower and narrower than the window.
    void opensWholeOnTheScreen()
    {
        ShownWindow w;
        QVERIFY(w.active());
        const QRect area = w->screen()->availableGeometry();
        const QRect frame = w->frameGeometry();
        // Put together before the checks, so that each failure message gives the frame and the
        // screen it was measured on.
        const QString said = QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                 .arg(frame.x())
                                 .arg(frame.y())
                                 .arg(frame.width())
                                 .arg(frame.height())
                                 .arg(area.width())
                                 .arg(area.height());
        QVERIFY2(area.contains(frame), qPrintable(said));
        QVERIFY2((frame.center() - area.center()).manhattanLength() <= 1, qPrintable(said));
        const QSize defined(780, 529);
        // What title bar and borders add to the window's own size. On a free area of 640 x 480
        // with a title bar 30 high and no side borders, the window may be 640 x 450; boundedTo
        // takes the smaller value for width and height separately, so 780 x 529 becomes 640 x 450.
        const QSize frameShare = frame.size() - w->size();
        QCOMPARE(w->size(), defined.boundedTo(area.size() - frameShare));
        // The casts give the three different control types one common type, which the braced list
        // needs.
        for (const QWidget* control : {static_cast<QWidget*>(w->Lboutput), static_cast<QWidget*>(w->Edinput),
                                       static_cast<QWidget*>(w->bbFind)}) {
            const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
            QVERIFY2(area.contains(onScreen), qPrintable(control->objectName() + ": " + said));
        }
        // Holds for a window cut down to a small screen as well: the strip follows the real bottom
        // edge, not the defined one.
        QCOMPARE(w->Panel1->geometry().bottom(), w->rect().bottom());
    }

    void opensAsTheQuestionOffered()
    {
        ShownWindow w;
        QVERIFY(w.active());
        QVERIFY(w->PFIO->isVisible());
        QVERIFY(!w->PFIO1->isVisible());
        QVERIFY(!w->DBFIO->isVisible());
        // Five blanks are the mask's empty places, one for each digit of a case number.
        QCOMPARE(w->Edinput->displayText(), QStringLiteral("     "));
        for (QLineEdit* bound : {w->DBENampns, w->DBEDelo1, w->DBEind})
            QCOMPARE(bound->text(), QString());
        QCOMPARE(w->DBMemo1->toPlainText(), QString());
        // Starting the window must not run a query. The column headings checked next are therefore
        // there without any data.
        QVERIFY(!w->ADOcart->isOpen());
        QCOMPARE(w->DBFIO->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Дата рождения"));
    }

    // The case-number box: typing starts at its first position; a click past
    // what is typed leaves the cursor right after it, not among the blanks.
    void theCaseNumberBoxKeepsTheCursorOnWhatIsTyped()
    {
        ShownWindow w;
        QVERIFY(w.active());
        QTRY_COMPARE(QApplication::focusWidget(), w->Edinput);
        // The cursor may be placed only after the focus has arrived, so the check waits for it.
        // Keys typed too early could land at another position.
        QTRY_COMPARE(w->Edinput->cursorPosition(), 0);
        QTest::keyClicks(w->Edinput, QStringLiteral("12"));
        QCOMPARE(w->Edinput->displayText(), QStringLiteral("12   "));
        // Three pixels from the right edge is well past two digits. Without the rule the cursor
        // would land among the blanks and the next digit would leave a gap in the number.
        QTest::mouseClick(w->Edinput, Qt::LeftButton, {}, QPoint(w->Edinput->width() - 3, w->Edinput->height() / 2));
        QCOMPARE(w->Edinput->cursorPosition(), 2);
    }

    // The definition fixes the window white, the check boxes sky blue and
    // the free-text box white; the text on them must read under any colour
    // scheme, the dark ones too, whose text is light. Measured on the
    // window's picture, in both states of the middle: with the question
    // panel, and without it over the body text.
    void textReadsOnEveryControl_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("the system's light scheme") << false;
        QTest::newRow("a dark scheme") << true;
    }
    void textReadsOnEveryControl()
    {
        QFETCH(bool, dark);
        // The palette belongs to the application, so it has to go back to what it was even when a
        // check fails and leaves the function early. The guard is created before the window and so
        // runs after the window is gone.
        const QPalette before = QApplication::palette();
        if (dark)
            QApplication::setPalette(darkScheme());
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        ShownWindow w;
        QVERIFY(w.active());
        // Loads a sample card so that the bound boxes hold text. Empty ones would be skipped and
        // their contrast never measured.
        w->Edinput->setText(QStringLiteral("123"));
        QTest::mouseClick(w->bbFind, Qt::LeftButton);
        QCOMPARE(w->DBENampns->text(), QStringLiteral("Иванов Иван Иванович"));
        w->Mem->setPlainText(QStringLiteral("Свободный текст"));
        QStringList measured;
        for (const bool questionShown : {true, false}) {
            // The second pass answers the question with BBNo, which uncovers the body text that
            // lay under the panel in the first.
            if (!questionShown)
                QTest::mouseClick(w->BBNo, Qt::LeftButton);
            const QImage picture = w->grab().toImage();
            // The three panels that can lie over other controls.
            const QList<const QWidget*> panels{w->PFIO, w->PFIO1, w->DBFIO};
            for (const QWidget* control : w->findChildren<QWidget*>()) {
                if (!control->isVisible() || !showsText(control))
                    continue;
                const QRect area = textArea(control);
                // A control that a shown panel overlaps is left out, since the panel's pixels
                // would be measured in its place. The panel's own children are not covered by it
                // and stay in. panel->geometry() is in the coordinates of its parent and the area
                // in those of the window; the two agree for panels that lie directly in the
                // window.
                const bool covered = std::any_of(panels.cbegin(), panels.cend(), [&](const QWidget* panel) {
                    return panel->isVisible() && !panel->isAncestorOf(control) && panel->geometry().intersects(area);
                });
                if (covered)
                    continue;
                const double ratio = inkContrast(picture, area);
                QVERIFY2(ratio >= 4.5,
                         qPrintable(QStringLiteral("%1: contrast %2 : 1 in %3")
                                        .arg(control->objectName())
                                        .arg(ratio, 0, 'f', 2)
                                        .arg(questionShown ? "the question state" : "the body shown")));
                // Keeps a record of what was really measured. With every control skipped the loop
                // would pass without having tested anything, so the list after it demands that
                // these names were reached in at least one of the two states.
                measured << control->objectName();
            }
        }
        for (const char* name : {"LbCPO", "Lbdata", "Lb48", "LbPEN", "LbSUM", "Label1", "Label3", "Lboutput", "CBrod",
                                 "CBuch", "Mem", "MMVD", "DBENampns", "DBMemo1", "DBEDelo1", "Edinput"})
            QVERIFY2(measured.contains(QString::fromLatin1(name)), name);
    }

    // A borderless bound box shows the whole of a value that fits its width:
    // the widest five-digit case number after "48/" with its last digit, the
    // postal index, a name. Measured on the box's picture against the same
    // text drawn freely in the box's font.
    void borderlessBoxesShowAValueThatFitsWhole_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("the case number after 48/") << "DBEDelo1";
        QTest::newRow("the postal index") << "DBEind";
        QTest::newRow("the name") << "DBENampns";
    }
    void borderlessBoxesShowAValueThatFitsWhole()
    {
        QFETCH(QString, control);
        // One card made for this test, with values chosen to fill the boxes without overflowing
        // them.
        ShownWindow w(
            {{.delo = 88888, .nampns = "Королёв Пётр Семёнович", .adres = "ул. Озёрная, д. 12", .pstind = "992512"}});
        QVERIFY(w.active());
        w->Edinput->setText(QStringLiteral("88888"));
        QTest::mouseClick(w->bbFind, Qt::LeftButton);
        auto* box = w->findChild<QLineEdit*>(control);
        QVERIFY(box && !box->hasFrame());
        QVERIFY(!box->text().isEmpty());
        const int textWidth = qCeil(box->fontMetrics().horizontalAdvance(box->text()));
        // Guards the test's own premise: a value wider than its box would be cut rightly, and the
        // comparison below would then prove nothing.
        QVERIFY2(textWidth <= box->width(), "the value is chosen to fit its box");

        const QImage shown = box->grab().toImage();
        // 20 extra pixels leave a margin of 10 on each side, so no part of a glyph is cut in the
        // reference. The size is scaled by the ratio of the box's picture, so that columns of the
        // two pictures mean the same width.
        QImage free(QSize(textWidth + 20, box->height()) * shown.devicePixelRatio(), QImage::Format_RGB32);
        free.setDevicePixelRatio(shown.devicePixelRatio());
        // A new QImage of this format starts with undefined pixels, and inkColumns needs one plain
        // surface to compare with.
        free.fill(Qt::white);
        {
            // The block ends the painter before the picture is read.
            QPainter painter(&free);
            painter.setFont(box->font());
            painter.setPen(Qt::black);
            // The point given to drawText is the start of the baseline, not the top corner, hence
            // the font's ascent as y.
            painter.drawText(QPoint(10, box->fontMetrics().ascent()), box->text());
        }
        const auto [freeFrom, freeTo] = inkColumns(free);
        const auto [shownFrom, shownTo] = inkColumns(shown);
        const QString said = QStringLiteral("«%1»: %2 of %3 columns of ink shown")
                                 .arg(box->text())
                                 .arg(shownTo - shownFrom + 1)
                                 .arg(freeTo - freeFrom + 1);
        // Without this check two blank pictures would pass, as both spans would come out as -1 -
        // (-1) = 0.
        QCOMPARE_GE(shownFrom, 0);
        // Compares the widths of the ink, not its place, because the box sets its text at a margin
        // of its own. A last digit cut off on the right makes the shown span shorter.
        QVERIFY2(shownTo - shownFrom == freeTo - freeFrom, qPrintable(said));
    }

    // The case-number box takes only what it can hold as itself: pasted
    // through the clipboard with the keys, a case number takes the box
    // whole; any other text changes nothing and beeps, whatever of it the
    // mask could have kept.
    void pastingIntoTheCaseNumberBox_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("shown"); // empty: refused, the box holds what it held
        // The empty box as displayText() gives it, so that a refused paste can be compared with
        // what was held.
        const QString empty(5, QLatin1Char(' '));
        const auto row = [](const char* name, const QString& held, const char* clipboard, const char* shown) {
            QTest::newRow(name) << held << QString::fromUtf8(clipboard) << QString::fromUtf8(shown);
        };
        row("a number", empty, "123", "123  ");
        row("five digits, leading zeros", empty, "00123", "00123");
        // Blanks and a line break round the number are dropped, as they come along when a number
        // is copied from elsewhere. A blank between digits is refused, see the row below.
        row("copied with its line break and blanks", empty, " 4711\n", "4711 ");
        row("over a number the box holds", "45678", "123", "123  ");
        row("an outgoing number", empty, "48/123", "");
        row("Arabic-Indic digits", empty, "١٢٣", "");
        row("full-width digits", empty, "１２３", "");
        // Refused whole and not cut to the first five digits, which would be the number of another
        // case.
        row("six digits", "45678", "123456", "");
        row("a blank between digits", empty, "12 45", "");
        row("a sign", empty, "-5", "");
        row("a fraction", "45678", "12.5", "");
        // Pasting an empty text counts as refused too: the number stays and the beep sounds.
        row("nothing", "45678", "", "");
    }
    void pastingIntoTheCaseNumberBox()
    {
        QFETCH(QString, held);
        QFETCH(QString, clipboard);
        QFETCH(QString, shown);
        ShownWindow w;
        QVERIFY(w.active());
        w->Edinput->setFocus();
        QGuiApplication::clipboard()->setText(clipboard);
        const QSignalSpy beeps(&app::SystemBeep::of(*qApp), &app::SystemBeep::sounded);
        // Both usual paste shortcuts are tried, and the box is set back before each, so the second
        // result does not rest on the first.
        for (const QKeySequence& keys :
             {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}) {
            w->Edinput->setText(held);
            // With the cursor behind the first digit, a paste that inserted at the cursor would
            // mix old and new digits. Only one that replaces the whole content turns "45678" into
            // "123  ".
            w->Edinput->setCursorPosition(1);
            // Sent to the native window and not to the box, so the keys take the way of real ones,
            // through shortcuts and focus.
            QTest::keySequence(w->windowHandle(), keys);
            QCOMPARE(w->Edinput->displayText(), shown.isEmpty() ? held : shown);
        }
        // Two attempts in a row: two beeps when the text is refused, none when it is taken.
        QCOMPARE(beeps.count(), shown.isEmpty() ? 2 : 0);
    }

    // The same rule for the box's own menu and for a text dropped on it,
    // and for digits of other scripts typed on the keyboard.
    void theCaseNumberBoxRefusesOtherDigitsAndMarks()
    {
        ShownWindow w;
        QVERIFY(w.active());
        QTRY_COMPARE(QApplication::focusWidget(), w->Edinput);
        QTRY_COMPARE(w->Edinput->cursorPosition(), 0);
        // The character travels as the text of the key event, as a keyboard layout for another
        // script delivers it; there is no key code of its own for it here.
        for (const QString& typed :
             {QStringLiteral("١"), QStringLiteral("１"), QStringLiteral("²"), QStringLiteral("/")})
            QTest::sendKeyEvent(QTest::Click, w->Edinput, Qt::Key_unknown, typed, Qt::NoModifier);
        QCOMPARE(w->Edinput->displayText(), QStringLiteral("     "));
        QTest::keyClicks(w->Edinput, QStringLiteral("12"));
        // The same once more with the box partly filled: the foreign digit must neither be added
        // nor disturb the 12.
        QTest::sendKeyEvent(QTest::Click, w->Edinput, Qt::Key_unknown, QStringLiteral("٣"), Qt::NoModifier);
        QCOMPARE(w->Edinput->displayText(), QStringLiteral("12   "));

        // The menu's "Paste".
        const auto pasteFromMenu = [&](const QString& text) {
            QGuiApplication::clipboard()->setText(text);
            QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, QPoint(5, 5), w->Edinput->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(w->Edinput, &menuAsked);
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The menu's wording follows the translation that is loaded, so the caption is looked
            // up the same way. startsWith is needed because the action's text may go on with its
            // shortcut.
            const QString pasteText = QCoreApplication::translate("QLineEdit", "&Paste");
            const QList<QAction*> actions = menu->actions();
            const auto paste = std::find_if(actions.cbegin(), actions.cend(),
                                            [&](const QAction* a) { return a->text().startsWith(pasteText); });
            // A failed check in here leaves only the lambda and not the test, so the comparisons
            // after each call are still needed.
            QVERIFY(paste != actions.cend());
            (*paste)->trigger();
            menu->close();
        };
        // Set up after the typed characters, so that only the beeps of pasting are counted.
        const QSignalSpy beeps(&app::SystemBeep::of(*qApp), &app::SystemBeep::sounded);
        pasteFromMenu(QStringLiteral("48/123"));
        QCOMPARE(w->Edinput->displayText(), QStringLiteral("12   "));
        QCOMPARE(beeps.count(), 1);
        // Taken whole: 4711 replaces the 12 instead of being added to it.
        pasteFromMenu(QStringLiteral("4711"));
        QCOMPARE(w->Edinput->displayText(), QStringLiteral("4711 "));

        // A drop: refused unless it is a case number.
        const auto drop = [&](const QString& text) {
            QMimeData data;
            data.setText(text);
            // Only the entering of the drag is played. A box that does not accept this event is
            // not offered the drop, so its answer here decides.
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w->Edinput, &enter);
            return enter.isAccepted();
        };
        QVERIFY(!drop(QStringLiteral("48/123")));
        QVERIFY(!drop(QStringLiteral("١٢٣")));
        QVERIFY(drop(QStringLiteral("123")));
    }

    // The date line reads, left to right, the date, "48/" and the case
    // number, with a gap after the date whatever the regional format makes
    // of it. While the date leaves room, "48/" and the number keep their
    // places; a longer date moves them right, and they come back when the
    // date is short again. Run once per regional format by the test list.
    void theDateLineKeepsItsPiecesApart()
    {
        ShownWindow w;
        QVERIFY(w.active());
        // The date is filled in when the window is activated, which may come a little after it is
        // shown.
        QTRY_VERIFY(!w->Lbdata->text().isEmpty());
        w->Edinput->setText(QStringLiteral("123"));
        QTest::mouseClick(w->bbFind, Qt::LeftButton);
        QCOMPARE(w->DBEDelo1->text(), QStringLiteral("123"));
        // The width of one blank in the date's font is the unit for the gap, so the test holds for
        // other font metrics as well.
        const int blank = w->Lbdata->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        // Checks one state of the line. Lbdata starts at x 142: a date 40 wide ends at 182 and
        // leaves 48/ at 200. One 120 wide ends at 262, and with a blank of 3 pixels 48/ then has
        // to stand between 265 and 268.
        const auto checkApart = [&](const QString& date) {
            const int dateEnd = w->Lbdata->x() + w->Lbdata->width();
            const int gap = w->Lb48->x() - dateEnd;
            const QString said = QStringLiteral("«%1» ends at %2, 48/ at %3").arg(date).arg(dateEnd).arg(w->Lb48->x());
            // The end of the label is the end of the date only if the label is exactly as wide as
            // its text.
            QCOMPARE(w->Lbdata->width(), w->Lbdata->sizeHint().width());
            QVERIFY2(gap >= blank, qPrintable(said));
            QVERIFY2(w->Lb48->x() == 200 || gap <= 2 * blank, qPrintable(said)); // moved no further than needed
            QVERIFY2(w->Lb48->x() >= 200, qPrintable(said));
            QCOMPARE(w->DBEDelo1->x() - w->Lb48->x(), 16);
            QCOMPARE(w->Lb48->y(), 128);
            QCOMPARE(w->DBEDelo1->y(), 128);
        };
        checkApart(w->Lbdata->text());
        const QString today = w->Lbdata->text();
        // Goes from short to long and back, so that the return to the defined places is tested as
        // well as the move away from them. The last entry puts the real date back.
        for (const QString& date : {QStringLiteral("1.1.26"), QStringLiteral("пятница, 18 декабря 2026 г."),
                                    QStringLiteral("1.1.26"), today}) {
            w->Lbdata->setText(date);
            // A label outside a layout does not change its size with its text, so it has to be
            // told to.
            w->Lbdata->adjustSize();
            checkApart(date);
            if (date == QLatin1String("1.1.26")) {
                QCOMPARE(w->Lb48->pos(), QPoint(200, 128));
                QCOMPARE(w->DBEDelo1->pos(), QPoint(216, 128));
            }
        }
    }

    // Run once per date format by the test list, with LC_TIME set.
    void activationGivesFocusAndTodaysDate()
    {
        ShownWindow w;
        QVERIFY(w.active());
        QTRY_COMPARE(QApplication::focusWidget(), w->Edinput);
        // Where the variable is set, its pattern gives the expected text without asking the
        // system's regional format, so a wrong reading of that format cannot hide on both sides of
        // the comparison. Where it is not set, the system's short format is expected.
        const QByteArray pattern = qgetenv("NADBAVKA_EXPECT_DATE_PATTERN");
        const QString expected = pattern.isEmpty()
            ? QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)
            : QDate::currentDate().toString(QString::fromLatin1(pattern));
        QCOMPARE(w->Lbdata->text(), expected);
        QCOMPARE(w->Lbdata->width(), w->Lbdata->sizeHint().width());
    }

    void closingAMessageBoxDoesNotActivateAgain()
    {
        ShownWindow w;
        QVERIFY(w.active());
        QTRY_COMPARE(QApplication::focusWidget(), w->Edinput);
        // Focus and date are both put to values that an activation would overwrite. If they are
        // still there at the end, the activation code has not run again.
        w->Mem->setFocus();
        w->Lbdata->setText(QStringLiteral("was"));
        // Created before the message appears, as it has to be there to note the box's text.
        ModalBoxes boxes;
        app::showMessage(QStringLiteral("Проверка"));
        QCOMPARE(boxes.texts(), QStringList{"Проверка"});
        // A window manager hands the focus back to the window; offscreen, do it here.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        // Nothing can be waited for when the point is that nothing happens, so a late activation
        // simply gets 20 ms to show itself.
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), w->Mem);
        QCOMPARE(w->Lbdata->text(), QStringLiteral("was"));
    }

    void activationFromAnotherOrdinaryWindowRunsAgain()
    {
        ShownWindow w;
        QVERIFY(w.active());
        // The counterpart of the message box test: a second ordinary window takes the activation.
        // The marks are set while it is the active one, and coming back has to overwrite them
        // both.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w->Mem->setFocus();
        w->Lbdata->setText(QStringLiteral("was"));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QTRY_COMPARE(QApplication::focusWidget(), w->Edinput);
        QVERIFY(w->Lbdata->text() != QStringLiteral("was"));
    }

    void closingClosesTheQueryAndEnds_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("close button") << 0;
        QTest::newRow("Alt+З") << 1;
        QTest::newRow("З on a button") << 2;
        QTest::newRow("close request") << 3;
        QTest::newRow("with the name panel shown") << 4;
    }
    void closingClosesTheQueryAndEnds()
    {
        QFETCH(int, how);
        ShownWindow w;
        QVERIFY(w.active());
        // The query is opened by hand with a case number and "SOS" as the name, so that there is
        // something for the closing to close.
        w->ADOcart->setParameter(0, 123.0);
        w->ADOcart->setParameter(1, QStringLiteral("SOS"));
        w->ADOcart->open();
        // For letters outside Latin, Qt's key code is the code point of the capital letter, while
        // the event's text carries the small one that was typed.
        const auto zeKey = Qt::Key(QChar(u'З').unicode());
        const auto closeIt = [&] {
            switch (how) {
            case 0:
                QTest::mouseClick(w->bbclose, Qt::LeftButton);
                break;
            case 1:
                QTest::sendKeyEvent(QTest::Click, w->Edinput, zeKey, QStringLiteral("з"), Qt::AltModifier);
                break;
            // On a check box the letter alone is enough for the mnemonic of the close button, as
            // there is no text to type it into. In the edit box of the case before, it takes Alt.
            case 2:
                w->CBrod->setFocus();
                QTest::sendKeyEvent(QTest::Click, w->CBrod, zeKey, QStringLiteral("з"), Qt::NoModifier);
                break;
            case 3:
                w->close();
                break;
            case 4:
                QTest::mouseClick(w->BBOk, Qt::LeftButton);
                w->close();
                break;
            }
        };
        // The message loop ends by itself once the window has closed.
        QTimer::singleShot(0, closeIt);
        // A way out if closing does not end the loop: after five seconds it ends with 1, and the
        // comparison with 0 fails instead of the test hanging.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!w->isVisible());
        QVERIFY(!w->ADOcart->isOpen());
    }

    void databaseMissingAtStart()
    {
        QTemporaryDir dir;
        // Comes before the window because the message appears while the window is being
        // constructed.
        ModalBoxes boxes;
        app::TFmkolm window(app::Locations::inFolder(dir.path()));
        QCOMPARE(boxes.boxes().size(), 1);
        const ModalBoxes::Box box = boxes.boxes().first();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("tst_window"));
        QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(box.text, QStringLiteral("ADOCon: файл базы данных «%1/carta.db» не найден.").arg(dir.path()));
        // SQLite by default creates a missing file when it opens it. An empty carta.db left behind
        // would turn the next start's message into a different one, so the start must not create
        // any.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("carta.db"))));

        // The failed start leaves a usable window: activation still sets focus and date, and the
        // question is offered.
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(QApplication::focusWidget(), window.Edinput);
        QVERIFY(window.PFIO->isVisible());
        QVERIFY(!window.Lbdata->text().isEmpty());

        // Once the file is there, the next search opens it.
        CardFolder data(sampleCards());
        QVERIFY(QFile::copy(data.database(), dir.filePath(QStringLiteral("carta.db"))));
        QTest::qWait(1);
        QTest::keyClicks(window.Edinput, QStringLiteral("123"));
        QTest::keyClick(window.Edinput, Qt::Key_Return);
        QCOMPARE(window.DBENampns->text(), QStringLiteral("Иванов Иван Иванович"));
        // Still the one message from the start: the search found the file and opened it without
        // another.
        QCOMPARE(boxes.boxes().size(), 1);
    }

    void aGarbageDatabaseAtStart()
    {
        QTemporaryDir dir;
        QFile garbage(dir.filePath(QStringLiteral("carta.db")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // Bytes without the header SQLite looks for. The file is as long as before afterwards, so
        // the failed start has neither emptied nor extended it.
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        ModalBoxes boxes;
        app::TFmkolm window(app::Locations::inFolder(dir.path()));
        QCOMPARE(boxes.boxes().size(), 1);
        QVERIFY(boxes.texts().first().contains(QStringLiteral("file is not a database")));
        QCOMPARE(garbage.size(), 4096);
    }

    // A data folder whose carta.db the program cannot use, made by hand:
    // the box at start says in Russian what is wrong, the engine's own
    // words only after it, and the window opens all the same.
    void aDatabaseThatDoesNotSuitAtStart_data()
    {
        QTest::addColumn<QString>("make"); // "folder", or statements for the sqlite3 shell
        QTest::addColumn<QString>("says"); // %1: the file
        QTest::newRow("a folder") << "folder"
                                  << "ADOCon: «%1» — папка, а не файл базы данных.";
        QTest::newRow("no table") << "CREATE TABLE other(x);"
                                  << "ADOCon: база данных «%1» не подходит программе: в ней нет таблицы cartN "
                                     "(сообщение SQLite: no such table: cartN)";
        QTest::newRow("a column missing")
            << "CREATE TABLE cartN(delo INTEGER, nampns TEXT, adres TEXT);"
            << "ADOCon: база данных «%1» не подходит программе: в таблице cartN нет столбца pstind "
               "(сообщение SQLite: no such column: pstind)";
    }
    void aDatabaseThatDoesNotSuitAtStart()
    {
        QFETCH(QString, make);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("carta.db"));
        if (make == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("carta.db")));
        } else {
            QProcess shell;
            // The database is made by the sqlite3 shell and not by the program's own code, so that
            // command has to be installed. waitForFinished also fails when it could not be
            // started.
            shell.start(QStringLiteral("sqlite3"), {file, make});
            QVERIFY(shell.waitForFinished(30000));
            QCOMPARE(shell.exitCode(), 0);
        }
        ModalBoxes boxes;
        app::TFmkolm window(app::Locations::inFolder(dir.path()));
        // The whole list is compared, so exactly one message may appear, with the file's full path
        // in the place of %1.
        QCOMPARE(boxes.texts(), QStringList{says.arg(file)});
        QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.PFIO->isVisible());
    }

    void resizingKeepsTheBottomPanelOnTheEdge()
    {
        ShownWindow w;
        const QRect mem = w->Mem->geometry();
        // One size above and one below the defined 780 x 529, to see the panel follow the edge in
        // both directions.
        for (const QSize size : {QSize(1000, 700), QSize(500, 300)}) {
            w->resize(size);
            QTRY_COMPARE(w->size(), size);
            // The panel keeps its height of 70 and takes the window's full width: at 1000 x 700 it
            // is at y 630, at 500 x 300 at y 230.
            QCOMPARE(w->Panel1->geometry(), QRect(0, size.height() - 70, size.width(), 70));
            // The body does not move or shrink. In the low window the free-text box reaches down
            // to 272 + 113 = 385 and so past the edge.
            QCOMPARE(w->Mem->geometry(), mem);
            QCOMPARE(w->bbFind->geometry(), QRect(128, 21, 97, 25));
        }
    }

    // Tab through real key events, round the window, in the three states
    // of the search area: hidden controls are skipped, and once in the
    // grid Tab moves between its cells.
    void tabGoesThroughTheVisibleControlsInOrder_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("order");
        // The 16 stops common to all three states. What comes after them depends on which panel is
        // shown.
        const QStringList panel{"bbFind", "bbclose", "BBPrint", "BBEdit",    "Edinput", "CBrod", "CBtrud", "CBobz",
                                "CBuch",  "CBPF",    "CBPFr",   "DBENampns", "DBEind",  "MMVD",  "Memo2",  "DBEDelo1"};
        // The order ends with the control it began with, which proves that the round is complete
        // and that nothing was left out of it.
        QTest::newRow("question offered")
            << "question" << panel + QStringList{"BBOk", "BBNo", "Mem", "DBMemo1", "bbFind"};
        QTest::newRow("name entry") << "name entry"
                                    << panel + QStringList{"EditFIO", "BBFIO", "Mem", "DBMemo1", "bbFind"};
        // Once the grid has the focus it does not give it up, so the name repeats and the round
        // does not close.
        QTest::newRow("results listed: the grid keeps Tab")
            << "results" << panel + QStringList{"DBFIO", "DBFIO", "DBFIO", "DBFIO", "DBFIO"};
    }
    void tabGoesThroughTheVisibleControlsInOrder()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, order);
        KeyedWindow w(state);
        w->bbFind->setFocus();
        QStringList visited;
        QList<QModelIndex> cells;
        for (qsizetype i = 0; i < order.size(); ++i) {
            // Focus and cell are noted before Tab is pressed, so the first entry is the starting
            // point and each later one the result of the Tab before it.
            visited << QApplication::focusWidget()->objectName();
            cells << w->DBFIO->currentIndex();
            QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
        }
        QCOMPARE(visited, order);
        if (state == QLatin1String("results")) { // from cell to cell, and on to the next card
            const QAbstractItemModel* m = w->DBFIO->model();
            // Three columns to a row: after (0, 2) the next Tab goes to (1, 0). The list is
            // compared from the first stop in the grid on, as the cells noted before it say
            // nothing about Tab.
            QCOMPARE(
                cells.mid(order.indexOf(QStringLiteral("DBFIO"))),
                (QList<QModelIndex>{m->index(0, 0), m->index(0, 1), m->index(0, 2), m->index(1, 0), m->index(1, 1)}));
            // The bound boxes follow the current row of the grid: with the second row current, the
            // name box shows that row's name.
            QCOMPARE(w->DBENampns->text(), m->index(1, 1).data().toString());
        }
    }

    // Enter, keypad Enter, Enter with a modifier and Escape, typed on each
    // kind of control: which handler runs, if any. The case-number box holds
    // a number that stands on a card, so a search shows.
    void enterAndEscape_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect");
        const int enter = Qt::Key_Return, keypad = Qt::Key_Enter, escape = Qt::Key_Escape;
        // A real keypad Enter arrives with KeypadModifier set. The rows include it, so that code
        // which accepts only an empty set of modifiers fails here.
        const int none = Qt::NoModifier, pad = Qt::KeypadModifier;
        const auto row
            = [](const char* name, const char* state, const char* focus, int key, int modifiers, const char* effect) {
                  QTest::newRow(name) << QString::fromLatin1(state) << QString::fromLatin1(focus) << key << modifiers
                                      << QString::fromLatin1(effect);
              };
        row("Enter in the case-number box", "question", "Edinput", enter, none, "search");
        row("keypad Enter in the case-number box", "question", "Edinput", keypad, pad, "search");
        row("Shift+Enter in the case-number box", "question", "Edinput", enter, Qt::ShiftModifier, "nothing");
        row("Ctrl+Enter in the case-number box", "question", "Edinput", enter, Qt::ControlModifier, "nothing");
        row("Alt+Enter in the case-number box", "question", "Edinput", enter, Qt::AltModifier, "nothing");
        row("Ctrl+keypad Enter in the case-number box", "question", "Edinput", keypad, Qt::ControlModifier | pad,
            "nothing");
        row("Escape in the case-number box", "question", "Edinput", escape, none, "nothing");
        row("Enter on a check box", "question", "CBrod", enter, none, "search");
        row("keypad Enter on a check box", "question", "CBuch", keypad, pad, "search");
        row("Shift+Enter on a check box", "question", "CBrod", enter, Qt::ShiftModifier, "nothing");
        row("Enter in a bound edit box", "question", "DBENampns", enter, none, "search");
        row("Enter in the case number after 48/", "question", "DBEDelo1", enter, none, "search");
        // Even with the name panel open, Enter goes to the search by case number; the name search
        // runs only through its own button.
        row("Enter in the name box searches by case number", "name entry", "EditFIO", enter, none, "search");
        row("Escape in the name box", "name entry", "EditFIO", escape, none, "nothing");
        row("Enter on a button presses it", "question", "BBEdit", enter, none, "BBEdit");
        row("keypad Enter on a button presses it", "question", "BBEdit", keypad, pad, "BBEdit");
        row("Enter on Да", "question", "BBOk", enter, none, "BBOk");
        row("Enter on the name search's Найти", "name entry", "BBFIO", enter, none, "BBFIO");
        row("Escape on a button", "question", "BBNo", escape, none, "nothing");
        row("Enter in the free text", "question", "Mem", enter, none, "new line");
        row("keypad Enter in the free text", "question", "Mem", keypad, pad, "new line");
        row("Escape in the free text", "question", "Mem", escape, none, "nothing");
        row("Enter in the grid", "results", "DBFIO", enter, none, "nothing");
        row("Escape in the grid", "results", "DBFIO", escape, none, "nothing");
    }
    void enterAndEscape()
    {
        QFETCH(QString, state);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        KeyedWindow w(state);
        // The number of a sample card, so that a search by number is seen by the name it brings
        // up.
        w->Edinput->setText(QStringLiteral("123"));
        w->Mem->setPlainText(QStringLiteral("ab"));
        // Puts the new line after "ab". At the start of the text the result would be an empty line
        // in front.
        w->Mem->moveCursor(QTextCursor::End);
        auto* control = w->findChild<QWidget*>(focus);
        control->setFocus();
        QCOMPARE(QApplication::focusWidget(), control);
        // Taken after all preparation, so that any difference later comes from the key alone.
        const KeyedWindow::Seen before = w.seen();
        ModalBoxes boxes;

        QTest::keyClick(w->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QVERIFY(w->isVisible());
        QCOMPARE(boxes.texts(), QStringList{});
        // Starts from the earlier state, so "nothing" needs no branch of its own: no field may
        // differ.
        KeyedWindow::Seen expected = before;
        if (effect == QLatin1String("search")) {
            // A search by case number leaves "SOS" in the name parameter. Focus and panels stay as
            // they were.
            expected.pattern = QStringLiteral("SOS");
            expected.name = QStringLiteral("Иванов Иван Иванович");
        } else if (effect == QLatin1String("BBEdit")) {
            // The button widens the free-text box from 105 to 625 pixels and puts the cursor into
            // it.
            expected.freeTextWidth = 625;
            expected.focus = QStringLiteral("Mem");
        } else if (effect == QLatin1String("BBOk")) {
            expected.state = QStringLiteral("name entry");
            expected.focus = QStringLiteral("EditFIO");
        } else if (effect == QLatin1String("BBFIO")) {
            // The name typed gets the wildcard % added, so "Бел" finds each name that begins with
            // it, and the first card found becomes the current one. The focus stays on the button.
            expected.pattern = QStringLiteral("Бел%");
            expected.name = QStringLiteral("Белов Игорь Андреевич");
            expected.state = QStringLiteral("results");
        } else if (effect == QLatin1String("new line")) {
            expected.freeText = QStringLiteral("ab\n");
        }
        QCOMPARE(w.seen(), expected);
    }

    void enterInTheFreeTextStartsANewLine()
    {
        ShownWindow w;
        QVERIFY(w.active());
        w->Mem->setFocus();
        QTest::keyClicks(w->Mem, QStringLiteral("ab"));
        QTest::keyClick(w->Mem, Qt::Key_Return);
        QCOMPARE(w->Mem->toPlainText(), QStringLiteral("ab\n"));
    }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("installed") << "/usr/bin/nadbavka"
                                   << "nadbavka";
        QTest::newRow("capital first stays") << "/opt/Kolm.EXE"
                                             << "Kolm";
        QTest::newRow("rest goes lower case") << "NADBAVKA"
                                              << "Nadbavka";
        QTest::newRow("from the first full stop on") << "/x/tst.window.bin"
                                                     << "tst";
        QTest::newRow("cyrillic") << "/x/НАДБАВКА.exe"
                                  << "Надбавка";
        QTest::newRow("dot first") << "/x/.hidden"
                                   << "";
    }
    // The title is the last part of the path up to its first full stop, with the first letter kept
    // and the rest in small letters: "/x/НАДБАВКА.exe" gives "НАДБАВКА" and then "Надбавка". A
    // name that begins with a full stop leaves nothing.
    void applicationTitle()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(app::applicationTitleFor(path), title);
    }

    // The manual names the caption the boxes have: the title of the
    // installed program.
    void theManualNamesTheBoxesCaption()
    {
        // The variable has to name the source folder. Without it the path begins at /docs, and the
        // open check fails.
        QFile manual(qEnvironmentVariable("NADBAVKA_SOURCE_DIR") + QStringLiteral("/docs/man/nadbavka.1"));
        QVERIFY(manual.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(manual.readAll());
        const QString caption = app::applicationTitleFor(QStringLiteral("/usr/bin/nadbavka"));
        // The page is searched as source text, where \(lq and \(rq are the roff escapes for
        // opening and closing quotes. Changing the markup round the caption in the manual
        // therefore fails this test as well.
        QVERIFY2(page.contains(QStringLiteral("captioned \\(lq%1\\(rq").arg(caption)), qPrintable(caption));
    }

    // A message gets a full stop unless it ends in one, in an exclamation mark or in a closing
    // parenthesis. A colon gets one like a letter does, and an empty message stays empty.
    void standardErrorText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Field 'delo' not found"
                                << "Field 'delo' not found.";
        QTest::newRow("digit") << "error 5"
                               << "error 5.";
        QTest::newRow("colon") << "see:"
                               << "see:.";
        QTest::newRow("full stop") << "done."
                                   << "done.";
        QTest::newRow("exclamation") << "Нет!"
                                     << "Нет!";
        QTest::newRow("parenthesis") << "(Null) into type (String)"
                                     << "(Null) into type (String)";
        QTest::newRow("cyrillic letter") << "не найден"
                                         << "не найден.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void standardErrorText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(app::standardErrorText(message), shown);
    }
};

// Supplies the main function that runs the class. The .moc file is included after it because a
// class with Q_OBJECT declared in a .cpp file needs its generated code in the same unit.
APPLICATION_TEST_MAIN(TestWindow)
#include "tst_window.moc"
