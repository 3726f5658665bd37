/*
 * Filters the key presses that reach a window: a plain Enter clicks the default button, and a bare
 * character clicks the button whose access key it is. The control with the focus decides which
 * rule applies, and a key that neither rule takes goes on to the window itself.
 */
#include "app/window_keys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace app {

namespace {

bool isPlainEnter(const QKeyEvent* key)
{
    // Enter on the number pad carries KeypadModifier, so that one is masked out; Shift, Ctrl or
    // Alt still disqualify the key.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Edit boxes (bound ones included) and check boxes leave Enter to the
// window; memos, the grid and buttons keep it.
bool leavesEnterToWindow(const QWidget* focus)
{
    if (qobject_cast<const QLineEdit*>(focus))
        return true;
    const auto* button = qobject_cast<const QAbstractButton*>(focus);
    return button && button->isCheckable();
}

// The button the window definition marks as the default one.
QPushButton* defaultButtonOf(const QWidget* window)
{
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isDefault())
            return button;
    }
    return nullptr;
}

class WindowKeys : public QObject {
public:
    // The default button is looked up once, here, so the window must have its buttons and their
    // default flag by then.
    explicit WindowKeys(QWidget* window) : QObject(window), window_(window), default_(defaultButtonOf(window))
    {
        window->installEventFilter(this);
    }

protected:
    // Keys that a control did not take travel up to the window and pass here.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QWidget* focus = window_->focusWidget();
        if (!focus)
            return false;
        if (isPlainEnter(key) && leavesEnterToWindow(focus) && default_ && default_->isVisible()
            && default_->isEnabled()) {
            default_->click();
            return true;
        }
        if (key->modifiers() == Qt::NoModifier && qobject_cast<QAbstractButton*>(focus))
            return clickByAccessKey(key->text());
        return false;
    }

private:
    bool clickByAccessKey(const QString& typed)
    {
        if (typed.size() != 1)
            return false;
        // Typing p asks for the mnemonic of "&p", Alt+P, which equals that of a button labelled
        // "&Print". Typing & gives an empty sequence, which would otherwise match the buttons
        // without an access key.
        const QKeySequence wanted = QKeySequence::mnemonic(QLatin1Char('&') + typed);
        for (QAbstractButton* button : window_->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled() && !wanted.isEmpty()
                && QKeySequence::mnemonic(button->text()) == wanted) {
                button->click();
                return true;
            }
        }
        return false;
    }

    QWidget* window_;
    QPushButton* default_;
};

} // namespace

void installWindowKeys(QWidget* window)
{
    // The window is the filter's parent and deletes it.
    new WindowKeys(window);
}

} // namespace app
