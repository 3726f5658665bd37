// The floor for start-up: a bare Qt program that builds the letter
// window's controls in code (the same kinds, places, faces, sizes and
// texts, the hidden ones too), with no window definition, no database and
// no translations; says "activated" when the window is and ends at once.
#include "exit_when_activated.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <vector>

namespace {

// Chooses the Qt widget that make builds. A Panel is the only kind that other entries of the table
// name as their parent.
enum class Kind { Label, Memo, Edit, Button, Check, Panel, Grid };
enum class Face { Sans, Serif };

// One row of the table below. The rows are filled in by position, so the order of these fields
// must not change without changing every row.
struct Control {
    Kind kind;
    // The parent must stand earlier in the table, because main looks it up among the widgets
    // already made. Here 9, 27 and 31 are the three panels; a row inserted before one of them
    // shifts its index, and the children's numbers must follow.
    int parent; // index of the panel it lies in, or -1 for the window
    // In pixels, measured from the parent's top left corner: the button at 128, 21 in the panel at
    // 0, 416 lies at 128, 437 in the window.
    int x, y, width, height;
    Face face;
    // The font's height in pixels rather than points, so the screen's resolution does not change
    // how the text fits its fixed box.
    int pixels;
    bool bold;
    // Only for a control hidden in its own right. The children of a hidden panel are marked false
    // and stay out of sight with it.
    bool hidden;
    const char* text;
};

// The letter window's 43 controls, in the order the window creates them.
const Control definedControls[] = {
    {Kind::Label, -1, 64, 96, 269, 19, Face::Serif, 17, true, false, "Отдел пенсионного обслуживания"}, // LbCPO
    {Kind::Label, -1, 142, 128, 3, 15, Face::Serif, 13, false, false, ""},                              // Lbdata
    {Kind::Label, -1, 200, 128, 16, 15, Face::Serif, 13, false, false, "48/"},                          // Lb48
    {Kind::Label, -1, 176, 176, 526, 21, Face::Serif, 19, false, false,
     "Центр пенсионного обслуживания ЛСК по Тальвинской области"}, // LbPEN
    {Kind::Label, -1, 112, 208, 539, 21, Face::Serif, 19, false, false,
     "сообщает, что для выплаты надбавки к пенсии на иждивенцев Вам"}, // LbSUM
    {Kind::Label, -1, 112, 240, 500, 21, Face::Serif, 19, false, false,
     "необходимо представить в наш адрес следующие документы: "}, // Label1
    {Kind::Label, -1, 16, 144, 329, 13, Face::Sans, 11, false, true,
     "- заверенную копию свидительства о рождении ребенка (детей);"},                                         // Lbrod
    {Kind::Label, -1, 360, 144, 195, 13, Face::Sans, 11, false, true, "- заверенную копию трудовой книжки;"}, // Lbtrud
    {Kind::Label, -1, 360, 128, 227, 13, Face::Sans, 11, false, true,
     "- заполненное обязательство (прилагается);"},                                                   // Lbobz
    {Kind::Panel, -1, 0, 416, 757, 70, Face::Sans, 11, false, false, ""},                             // Panel1
    {Kind::Label, 9, 0, 0, 229, 19, Face::Serif, 16, false, false, "Введите номер пенсионного дела"}, // Lboutput
    {Kind::Edit, 9, 0, 24, 97, 19, Face::Sans, 11, false, false, ""},                                 // Edinput
    {Kind::Button, 9, 128, 21, 97, 25, Face::Sans, 11, false, false, "Найти"},                        // bbFind
    {Kind::Check, 9, 240, 6, 129, 17, Face::Sans, 11, false, false, "Свид-во о рождении"},            // CBrod
    {Kind::Check, 9, 240, 26, 129, 17, Face::Sans, 11, false, false, "Трудовая книжка"},              // CBtrud
    {Kind::Check, 9, 240, 48, 129, 17, Face::Sans, 11, false, false, "Обязательство"},                // CBobz
    {Kind::Check, 9, 384, 6, 129, 17, Face::Sans, 11, false, false, "ПФ-отчисления"},                 // CBPF
    {Kind::Check, 9, 384, 26, 129, 17, Face::Sans, 11, false, false, "ПФ на ребенка"},                // CBPFr
    {Kind::Check, 9, 384, 48, 129, 17, Face::Sans, 11, false, false, "Учебное заведение"},            // CBuch
    {Kind::Button, 9, 544, 8, 97, 25, Face::Sans, 11, false, false, "Редактировать"},                 // BBEdit
    {Kind::Button, 9, 544, 40, 97, 25, Face::Sans, 11, false, false, "Печатать"},                     // BBPrint
    {Kind::Button, 9, 664, 24, 89, 25, Face::Sans, 11, false, false, "&Закрыть"},                     // bbclose
    {Kind::Edit, -1, 488, 8, 265, 19, Face::Serif, 16, false, false, ""},                             // DBENampns
    {Kind::Memo, -1, 32, 0, 321, 97, Face::Serif, 17, false, false,
     "КРЭ РОССИИ\nУПРАВЛЕНИЕ МИНИСТЕРСТВА \nОРДЕВИНСКИХ\nПО ТАЛЬВИНСКОЙ ОБЛАСТИ\nЦентр финансового "
     "обеспечения\n"}, // MMVD
    {Kind::Memo, -1, 72, 112, 257, 17, Face::Sans, 11, false, false,
     "990077 г. Тальвинск ул. Свирельная д. 23\n\n"},                                   // Memo2
    {Kind::Edit, -1, 216, 128, 33, 19, Face::Serif, 13, false, false, ""},              // DBEDelo1
    {Kind::Grid, -1, 224, 264, 345, 120, Face::Sans, 11, false, true, ""},              // DBFIO
    {Kind::Panel, -1, 296, 184, 200, 80, Face::Sans, 11, false, false, ""},             // PFIO
    {Kind::Label, 27, 1, 1, 200, 21, Face::Serif, 19, false, false, "Поиск по Ф.И.О."}, // Label3
    {Kind::Button, 27, 32, 40, 49, 25, Face::Sans, 11, false, false, "Да"},             // BBOk
    {Kind::Button, 27, 120, 40, 49, 25, Face::Sans, 11, false, false, "Нет"},           // BBNo
    {Kind::Panel, -1, 304, 168, 185, 89, Face::Sans, 11, false, true, ""},              // PFIO1
    {Kind::Label, 31, 32, 8, 126, 21, Face::Serif, 19, false, false, "Введите Ф.И.О."}, // LbFIO
    {Kind::Edit, 31, 4, 32, 177, 19, Face::Sans, 11, false, false, ""},                 // EditFIO
    {Kind::Button, 31, 60, 60, 75, 25, Face::Sans, 11, false, false, "Найти"},          // BBFIO
    {Kind::Edit, -1, 488, 80, 265, 19, Face::Serif, 16, false, false, ""},              // DBEind
    {Kind::Memo, -1, 104, 272, 105, 113, Face::Serif, 19, false, false, ""},            // Mem
    {Kind::Memo, -1, 0, 288, 745, 89, Face::Sans, 11, false, true, ""},                 // MemBox
    {Kind::Memo, -1, 8, 288, 449, 89, Face::Sans, 11, false, true,
     "- справку из учебного заведения на ребенка (детей) старше 18 лет с указанием даты \nокончания учебного "
     "заведения.\n!!! Указанную справку в дальнейшем необходимо представлять ежегодно в марте и \nсентябре в отдел "
     "пенсионного обслуживания ЦФО ГКРЭ России по Тальвинской \nобласти.\n"}, // Much
    {Kind::Memo, -1, 24, 152, 665, 89, Face::Sans, 11, false, true,
     "- выписку из лицевого счета застрахованного лица (за данной выпиской обращаться в \nорган пенсионного фонда "
     "России по месту жительства);\n"}, // MPFot
    {Kind::Memo, -1, 32, 144, 545, 89, Face::Sans, 11, false, true,
     "- справку из органа пенсионного фонда России по месту жительства о том, что Вашему \nребенку (детям) не "
     "выплачивается пенсия (пособие) по линии ПФ;\n"}, // MPFr
    {Kind::Memo, -1, 8, 360, 729, 73, Face::Sans, 11, false, true,
     "\n\n\n\nСпециалист                                                                                           "
     "                \n"},                                                // Mins
    {Kind::Memo, -1, 488, 32, 265, 49, Face::Serif, 16, false, false, ""}, // DBMemo1
};

// Creates the widget for one row with the looks its kind needs; place, font and visibility are
// left to main. The parent owns the result, so nobody deletes it by hand.
QWidget* make(const Control& c, QWidget* parent)
{
    // The table holds plain char strings with Cyrillic text, which have to be decoded as UTF-8.
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
    case Kind::Label:
        return new QLabel(text, parent);
    case Kind::Memo: {
        auto* memo = new QPlainTextEdit(text, parent);
        // With neither frame nor scroll bars the text has the whole of the given box, and lines
        // that do not fit are cut off instead of bringing up a bar.
        memo->setFrameShape(QFrame::NoFrame);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return memo;
    }
    case Kind::Edit: {
        auto* edit = new QLineEdit(text, parent);
        // The edit fields are drawn without a border too, which leaves more of their 19 pixels for
        // the text.
        edit->setFrame(false);
        return edit;
    }
    case Kind::Button:
        // An ampersand in the text is not shown but makes the next letter the button's shortcut,
        // as in "&Закрыть".
        return new QPushButton(text, parent);
    case Kind::Check:
        return new QCheckBox(text, parent);
    case Kind::Panel: {
        auto* panel = new QFrame(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        // A child widget is otherwise transparent where it paints nothing. The panel at 296, 184
        // overlaps the heading at 176, 176, which would show through it without a background of
        // its own.
        panel->setAutoFillBackground(true);
        return panel;
    }
    case Kind::Grid: {
        auto* grid = new QTableView(parent);
        // The view does not take ownership of its model, so the grid is made the model's parent
        // and deletes it. There are three columns and no rows, as there is no database to fill
        // them.
        auto* model = new QStandardItemModel(0, 3, grid);
        model->setHorizontalHeaderLabels(
            {QStringLiteral("DELO"), QStringLiteral("Ф.И.О."), QStringLiteral("Дата рождения")});
        grid->setModel(model);
        return grid;
    }
    }
    // Each kind returns from its own case above. The caller uses the result without testing it, so
    // a new kind needs a case here before it appears in the table.
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Запрос документов для назначения надбавки на иждивенцев."));
    QFont sans(QStringLiteral("Liberation Sans"));
    sans.setPixelSize(11);
    // Set before the controls are made: children inherit the window's font, so only those that
    // differ from it need one of their own.
    window.setFont(sans);
    std::vector<QWidget*> made;
    for (const Control& c : definedControls) {
        // Index -1 stands for the window; any other number picks a panel made in an earlier turn
        // of the loop.
        QWidget* w = make(c, c.parent < 0 ? &window : made[static_cast<size_t>(c.parent)]);
        // Sans at 11 pixels and not bold is what the window already hands down. The panels all
        // keep it, so it reaches the controls inside them as well, and a font is built only for
        // the rest, such as the headings in Serif at 19 pixels.
        if (c.face == Face::Serif || c.pixels != 11 || c.bold) {
            QFont font(c.face == Face::Serif ? QStringLiteral("Liberation Serif") : QStringLiteral("Liberation Sans"));
            font.setPixelSize(c.pixels);
            font.setBold(c.bold);
            w->setFont(font);
        }
        w->setGeometry(c.x, c.y, c.width, c.height);
        // Has to be said for each such control, since showing the window also shows every child
        // that was not hidden explicitly.
        if (c.hidden)
            w->hide();
        // Hidden controls are kept as well, so that a position in this list is the same as the
        // row's index in the table, which the parent numbers rely on.
        made.push_back(w);
    }
    // Installed before the window is shown, so that the activation cannot pass unseen, and kept as
    // a local of main, so that it lives as long as the event loop runs.
    ExitWhenActivated activated;
    window.installEventFilter(&activated);
    window.resize(780, 529);
    window.show();
    // A request to the window system, which grants it in its own time; the event arrives through
    // the loop started below.
    window.activateWindow();
    return app.exec();
}
