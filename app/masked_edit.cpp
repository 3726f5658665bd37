#include "app/masked_edit.h"

#include "app/system_beep.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QValidator>

namespace app {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// An empty box takes typing from its first position; a filled one that the
// program gave the focus to is selected whole, ready to be typed over.
void startTyping(QLineEdit* edit, Qt::FocusReason reason)
{
    if (!edit->hasFocus())
        return;
    if (edit->displayText().trimmed().isEmpty())
        edit->setCursorPosition(0);
    else if (reason == Qt::OtherFocusReason)
        edit->selectAll();
}

// Where the typed part of the box's text ends: after its last non-blank.
int typedLength(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return static_cast<int>(end);
}

// The box holds ASCII digits and the blanks of its empty positions, nothing
// else. Qt's mask lets in the digits of every script (and fractions and
// Roman numerals), which the number conversion then refuses.
class AsciiDigits : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& text, int&) const override
    {
        for (const QChar c : text) {
            if (c != QLatin1Char(' ') && !isAsciiDigit(c))
                return Invalid;
        }
        return Acceptable;
    }
};

// The line edit's own "Paste" in its menu, known by its text.
QAction* pasteActionOf(const QMenu* menu)
{
    const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste") || action->text() == paste
            || action->text().startsWith(paste + QLatin1Char('\t')))
            return action;
    }
    return nullptr;
}

class MaskedBox : public QObject {
public:
    explicit MaskedBox(QLineEdit* edit) : QObject(edit), edit_(edit)
    {
        edit->setValidator(new AsciiDigits(edit));
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::MouseFocusReason) {
                // After QLineEdit's own focus handling, which leaves the cursor at the end.
                QTimer::singleShot(0, edit_, [edit = edit_, reason] { startTyping(edit, reason); });
            }
            return false;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && !edit_->isReadOnly()) {
                paste(QClipboard::Clipboard);
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease:
            return mouseReleased(static_cast<QMouseEvent*>(event));
        case QEvent::ContextMenu:
            showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            // The mask would drop what does not fit and keep the rest.
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->mimeData()->hasText() && !caseNumberIn(drop->mimeData()->text()).isEmpty())
                return false;
            drop->ignore();
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool mouseReleased(const QMouseEvent* mouse)
    {
        if (mouse->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()
            && !edit_->isReadOnly()) {
            paste(QClipboard::Selection);
            return true;
        }
        if (!edit_->hasSelectedText()) {
            const int typedEnd = typedLength(edit_->displayText());
            if (edit_->cursorPosition() > typedEnd)
                edit_->setCursorPosition(typedEnd);
        }
        return false;
    }

    // Qt's own menu, whose "Paste" pastes as the keys do.
    void showContextMenu(const QPoint& where)
    {
        QMenu* menu = edit_->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (QAction* pasteAction = pasteActionOf(menu)) {
            disconnect(pasteAction, nullptr, edit_, nullptr);
            connect(pasteAction, &QAction::triggered, this, [this] { paste(QClipboard::Clipboard); });
        }
        menu->popup(where);
    }

    // A pasted case number takes the box whole. Anything else changes
    // nothing: the mask would keep the digits that fit and drop the rest
    // ("48/123" would search for 48123), or cut a longer number.
    void paste(QClipboard::Mode mode)
    {
        const QString number = caseNumberIn(QGuiApplication::clipboard()->text(mode));
        if (number.isEmpty()) {
            app::beep();
            return;
        }
        edit_->selectAll();
        edit_->insert(number);
    }

    // The digits of a text that is a case number and nothing else (blanks
    // and line breaks around it aside), as many as the box has positions.
    QString caseNumberIn(const QString& text) const
    {
        const QString number = text.trimmed();
        if (number.isEmpty() || number.size() > edit_->maxLength())
            return {};
        for (const QChar c : number) {
            if (!isAsciiDigit(c))
                return {};
        }
        return number;
    }

    QLineEdit* edit_;
};

} // namespace

void behaveAsMaskedBox(QLineEdit* edit)
{
    new MaskedBox(edit);
}

} // namespace app
