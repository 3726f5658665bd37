#include "app/window_definition.h"

#include "app/bottom_alignment.h"
#include "app/definition_value.h"
#include "app/glyphs.h"
#include "app/line_followers.h"
#include "app/masked_edit.h"
#include "app/readable_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>

namespace {

// The window first, then its children in the order they were created.
QList<QWidget*> windowAndChildren(QWidget* window)
{
    QList<QWidget*> all{window};
    all += window->findChildren<QWidget*>();
    return all;
}

void applyPixelSize(QWidget* w)
{
    const QVariant pixels = definitionValue(w, "pixelSize");
    if (!pixels.isValid())
        return;
    QFont font = w->font();
    font.setPixelSize(pixels.toInt());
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
constexpr qreal MemoMargin = 0;

void applyMemoLook(QWidget* w)
{
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        memo->document()->setDocumentMargin(MemoMargin);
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

void applyGlyph(QWidget* w, QWidget* window)
{
    auto* button = qobject_cast<QPushButton*>(w);
    const QString kind = definitionValue(w, "glyphKind").toString();
    if (!button || kind.isEmpty())
        return;
    if (kind == QLatin1String("bkOK")) {
        button->setIcon(okGlyph());
        button->setDefault(true);
    } else if (kind == QLatin1String("bkClose")) {
        button->setIcon(closeGlyph());
        QObject::connect(button, &QPushButton::clicked, window, &QWidget::close);
    }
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
        applyMemoAlignment(w);
        applyGlyph(w, window);
        if (sizesItself(w))
            sizeLabelToText(w);
        keepFollowersOf(w, window);
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->inputMask().isEmpty())
            behaveAsMaskedBox(edit);
        if (definitionValue(w, "align").toString() == QLatin1String("alBottom"))
            keepOnBottomEdge(w);
    }
    // Once every surface has its colour.
    for (QWidget* w : widgets)
        keepTextReadable(w);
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
