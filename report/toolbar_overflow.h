#pragma once

#include <QList>
#include <QObject>

#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace report {

// Keeps every action of a tool bar within reach at any width: the groups
// that do not fit leave the bar, the least needed first, and the menu of
// the button "Ещё" offers their actions instead. Items added after the
// button (e.g. one kept at the right end) always stay.
class ToolBarOverflow : public QObject {
    Q_OBJECT

public:
    explicit ToolBarOverflow(QToolBar* bar);

    // Items already on the bar that come and go together; `actions` is what
    // the menu offers while they are away. A higher priority stays longer.
    void addGroup(const QList<QAction*>& barItems, const QList<QAction*>& actions, int priority);
    // Puts the button on the bar: call after the last group.
    void addMoreButton();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Group {
        QList<QAction*> barItems;
        QList<QAction*> actions;
        int priority = 0;
        bool shown = true;
    };

    void fit();
    void show(Group& group, bool shown);
    void fillMenu();

    QToolBar* bar_;
    QToolButton* more_;
    QMenu* menu_;
    QAction* moreItem_ = nullptr;
    std::vector<Group> groups_;
    bool fitting_ = false;
};

} // namespace report
