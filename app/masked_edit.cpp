#include "app/masked_edit.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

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

class MaskedBox : public QObject {
public:
    explicit MaskedBox(QLineEdit* edit) : QObject(edit), edit_(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::MouseFocusReason) {
                // After QLineEdit's own focus handling, which leaves the cursor at the end.
                QTimer::singleShot(0, edit_, [edit = edit_, reason] { startTyping(edit, reason); });
            }
        } else if (event->type() == QEvent::MouseButtonRelease && !edit_->hasSelectedText()) {
            const int typedEnd = typedLength(edit_->displayText());
            if (edit_->cursorPosition() > typedEnd)
                edit_->setCursorPosition(typedEnd);
        }
        return false;
    }

private:
    QLineEdit* edit_;
};

} // namespace

void behaveAsMaskedBox(QLineEdit* edit) { new MaskedBox(edit); }
