#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace app {

// Remembers what kind of window last had the focus before the present one.
// Qt tells of the new focus window only after the window was activated, so
// at activation both the present and the one before it are looked at.
class FocusHistory : public QObject {
    Q_OBJECT
public:
    enum class Kind { None, Ordinary, Modal };

    explicit FocusHistory(QObject* parent = nullptr);

    // What had the focus before the given window took it.
    Kind before(const QWindow* window) const { return current_ == window ? previousKind_ : currentKind_; }

private:
    void focusWindowChanged(QWindow* window);
    static Kind kindOf(const QWindow* window);

    QPointer<QWindow> current_;
    Kind currentKind_ = Kind::None;
    Kind previousKind_ = Kind::None;
};

} // namespace app
