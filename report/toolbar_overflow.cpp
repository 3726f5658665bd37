/*
 * Hides groups of tool bar items when the bar is too narrow and offers their actions from a
 * button's menu instead. The event filter installed by the constructor calls fit() when the bar is
 * resized or shown; fit() sets each group's shown flag, and fillMenu() rebuilds the menu from
 * those flags. Until addMoreButton() has run, fit() returns at once, so nothing is hidden.
 */
#include "report/toolbar_overflow.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace report {

ToolBarOverflow::ToolBarOverflow(QToolBar* bar)
    : QObject(bar), bar_(bar), more_(new QToolButton(bar)), menu_(new QMenu(more_))
{
    more_->setObjectName(QStringLiteral("moreActions"));
    more_->setText(QStringLiteral("Ещё"));
    more_->setToolTip(QStringLiteral("Остальные действия"));
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    more_->setAutoRaise(true);
    more_->setFocusPolicy(Qt::NoFocus);
    more_->setMenu(menu_);
    bar_->installEventFilter(this);
}

void ToolBarOverflow::addGroup(const QList<QAction*>& barItems, const QList<QAction*>& actions, int priority)
{
    groups_.push_back({barItems, actions, priority, true});
}

void ToolBarOverflow::addMoreButton()
{
    moreItem_ = bar_->addWidget(more_);
    moreItem_->setVisible(false);
}

bool ToolBarOverflow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bar_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fit();
    return QObject::eventFilter(watched, event);
}

// Everything first, then away with the least needed until the rest fits:
// the bar's own size hint measures what its layout will need.
void ToolBarOverflow::fit()
{
    if (fitting_ || !moreItem_)
        return;
    // Showing and hiding items can resize the bar and lead back here through eventFilter(); the
    // flag cuts that recursion short.
    fitting_ = true;
    for (Group& group : groups_)
        show(group, true);
    moreItem_->setVisible(false);
    std::vector<Group*> byNeed;
    for (Group& group : groups_)
        byNeed.push_back(&group);
    // The sort is stable, so groups of equal priority leave in the order they were added: with
    // priorities 2, 1, 1 the second group goes first, then the third, then the first.
    std::stable_sort(byNeed.begin(), byNeed.end(),
                     [](const Group* a, const Group* b) { return a->priority < b->priority; });
    for (Group* group : byNeed) {
        if (bar_->sizeHint().width() <= bar_->width())
            break;
        show(*group, false);
        // The button takes up room too, so it must be visible before the next size hint is
        // measured.
        moreItem_->setVisible(true);
    }
    fillMenu();
    fitting_ = false;
}

void ToolBarOverflow::show(Group& group, bool shown)
{
    group.shown = shown;
    for (QAction* item : group.barItems)
        item->setVisible(shown);
}

void ToolBarOverflow::fillMenu()
{
    menu_->clear();
    for (const Group& group : groups_) {
        if (group.shown)
            continue;
        if (!menu_->isEmpty())
            menu_->addSeparator();
        menu_->addActions(group.actions);
    }
}

} // namespace report
