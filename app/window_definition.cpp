#include "app/window_definition.h"

#include "app/line_followers.h"
#include "app/masked_edit.h"
#include "app/readable_text.h"
#include "app/screen_centre.h"

#include <QAbstractButton>
#include <QByteArrayView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

// Outside the namespace: the initialiser it names is rcc's, a global one.
static void initGlyphsResource()
{
    Q_INIT_RESOURCE(glyphs);
}

namespace app {

// A static library's resources are there only once asked for by name.
void registerDefinitionResources()
{
    initGlyphsResource();
}

namespace {

// What the definition says of a control as a dynamic property of that
// name; invalid where it says nothing. QObject::property() would first
// search every property of the control's class for the name, which for a
// text box is dozens of comparisons, and these names are asked of every
// control.
QVariant definitionValue(const QObject* control, const char* name)
{
    return control->dynamicPropertyNames().contains(QByteArrayView(name)) ? control->property(name) : QVariant();
}

// The window first, then its children in the order they were created.
QList<QWidget*> windowAndChildren(QWidget* window)
{
    QList<QWidget*> all{window};
    all += window->findChildren<QWidget*>();
    return all;
}

void applyPixelSize(QWidget* w)
{
    const std::optional<int> pixels = ownPixelSize(w);
    if (!pixels)
        return;
    QFont font = w->font();
    font.setPixelSize(*pixels);
    w->setFont(font);
}

// A panel's surface takes the button colour. Set as the panel's own window
// colour rather than as its background role, which its children would
// inherit over their own colours.
void applyFillRole(QWidget* w)
{
    if (definitionValue(w, "fillRole").toString() != QLatin1String("Button"))
        return;
    QPalette palette = w->palette();
    palette.setBrush(QPalette::Window, palette.brush(QPalette::Button));
    w->setPalette(palette);
}

// Memos set their text right against the edge: the letterhead's five
// lines just fill their memo's height.
constexpr qreal memoMargin = 0;

void applyMemoLook(QWidget* w)
{
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        memo->document()->setDocumentMargin(memoMargin);
}

// Edit boxes without a border set their text right against the edge too.
// Qt keeps two pixels of its own inside each side of an edit box, frame or
// none, which in the 33 pixels after "48/" cut the last digit of a
// five-digit case number; the definition's borderless boxes give them back.
constexpr int lineEditInnerMargin = 2;

void applyBorderlessEditLook(QWidget* w)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->hasFrame())
        edit->setTextMargins(-lineEditInnerMargin, 0, -lineEditInnerMargin, 0);
}

void applyMemoAlignment(QWidget* w)
{
    auto* memo = qobject_cast<QPlainTextEdit*>(w);
    if (!memo || definitionValue(w, "alignment").toString() != QLatin1String("center"))
        return;
    QTextOption option = memo->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    memo->document()->setDefaultTextOption(option);
}

void sizeLabelToText(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        label->adjustSize();
}

void keepFollowersOf(QWidget* w, QWidget* window)
{
    const QStringList names = definitionValue(w, "followedBy").toStringList();
    if (names.isEmpty())
        return;
    QList<QWidget*> followers;
    for (const QString& name : names) {
        if (auto* follower = window->findChild<QWidget*>(name))
            followers << follower;
    }
    keepFollowersClear(w, followers);
}

bool sizesItself(QWidget* w)
{
    const QVariant autoSize = definitionValue(w, "autoSize");
    return !autoSize.isValid() || autoSize.toBool();
}

} // namespace

std::optional<int> ownPixelSize(const QWidget* control)
{
    const QVariant pixels = definitionValue(control, pixelSizeProperty);
    return pixels.isValid() ? std::optional<int>(pixels.toInt()) : std::nullopt;
}

void finishWindowDefinition(QWidget* window)
{
    const QList<QWidget*> widgets = windowAndChildren(window);
    // Children's own heights before the ones they would inherit: a control
    // with a height of its own is then never laid out at its parent's.
    for (auto w = widgets.crbegin(); w != widgets.crend(); ++w)
        applyPixelSize(*w);
    for (QWidget* w : widgets) {
        applyFillRole(w);
        applyMemoLook(w);
        applyBorderlessEditLook(w);
        applyMemoAlignment(w);
        if (sizesItself(w))
            sizeLabelToText(w);
        keepFollowersOf(w, window);
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->inputMask().isEmpty())
            behaveAsMaskedBox(edit);
    }
    if (definitionValue(window, "position").toString() == QLatin1String("poScreenCenter"))
        centreAtFirstShow(window);
    // What a layout places stands where it belongs before the window shows.
    if (QLayout* layout = window->layout())
        layout->activate();
    // Once every surface has its colour.
    for (QWidget* w : widgets)
        keepTextReadable(w);
}

std::vector<std::pair<QWidget*, QString>> boundControlsOf(const QWidget* window)
{
    std::vector<std::pair<QWidget*, QString>> bound;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const QString field = definitionValue(control, "dataField").toString();
        if (!field.isEmpty())
            bound.emplace_back(control, field);
    }
    return bound;
}

std::vector<lookup::GridColumnsModel::Column> gridColumnsOf(const QWidget* grid)
{
    const QStringList fields = definitionValue(grid, "columnFields").toStringList();
    const QStringList titles = definitionValue(grid, "columnTitles").toStringList();
    const QStringList widths = definitionValue(grid, "columnWidths").toStringList();
    std::vector<lookup::GridColumnsModel::Column> columns;
    for (qsizetype i = 0; i < fields.size(); ++i)
        columns.push_back({fields[i], titles.value(i), widths.value(i, QStringLiteral("64")).toInt()});
    return columns;
}

std::vector<letter::DocumentSources::Document> documentsOf(const QWidget* window)
{
    std::vector<letter::DocumentSources::Document> documents;
    for (const QAbstractButton* box : window->findChildren<QAbstractButton*>()) {
        const QString holder = definitionValue(box, "documentText").toString();
        if (holder.isEmpty())
            continue;
        const auto* text = window->findChild<QWidget*>(holder);
        if (!text)
            qFatal("Window definition: %s names %s for its text, which is no control of the window",
                   qPrintable(box->objectName()), qPrintable(holder));
        documents.push_back({box, text});
    }
    return documents;
}

} // namespace app
