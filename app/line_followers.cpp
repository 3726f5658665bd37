/*
 * Moves a group of controls aside when the control before them grows into their place. The
 * followers' positions are noted once, on construction, and each move, resize or font change of
 * the leader places them anew from there. Leader and followers need the same parent, as their
 * coordinates are compared directly.
 */
#include "app/line_followers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace app {

namespace {

class LineFollowers : public QObject {
public:
    LineFollowers(QWidget* leader, const QList<QWidget*>& followers) : QObject(leader), leader_(leader)
    {
        for (QWidget* follower : followers)
            followers_.push_back({follower, follower->pos()});
        leader->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::FontChange)
            place();
        return false;
    }

private:
    void place()
    {
        if (followers_.empty())
            return;
        const int gap = 2 * QFontMetrics(leader_->font()).horizontalAdvance(QLatin1Char(' '));
        // The first follower stands for the group's left edge, so the leftmost one must come first
        // in the list.
        const int designLeft = followers_.front().designPosition.x();
        // With a gap of 8 and a design left of 110, a leader at x = 10 and 120 wide gives 138 -
        // 110 = 28; at 80 wide the result is negative and becomes 0.
        const int shift = std::max(0, leader_->x() + leader_->width() + gap - designLeft);
        for (const Follower& follower : followers_)
            follower.control->move(follower.designPosition + QPoint(shift, 0));
    }

    struct Follower {
        QWidget* control;
        QPoint designPosition;
    };
    QWidget* leader_;
    std::vector<Follower> followers_;
};

} // namespace

void keepFollowersClear(QWidget* leader, const QList<QWidget*>& followers)
{
    new LineFollowers(leader, followers);
}

} // namespace app
