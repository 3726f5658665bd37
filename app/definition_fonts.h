#pragma once

#include <QFont>
#include <QHash>
#include <QObject>
#include <QSet>

class QWidget;

namespace app {

// While a window's definitions are applied, each control's font takes its
// pixel height ("pixelSize") at once, and a control hears of its font only
// when the font has that height and differs from what the control last
// heard of. A Designer font names no pixel height: set at the face's
// default size and only later at its height, every control would lay its
// text out twice and load the face at a size it never shows. When it ends,
// a control that has not heard of its last font hears of it.
class DefinitionFonts : public QObject {
public:
    explicit DefinitionFonts(QWidget* window);
    ~DefinitionFonts() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inWindow(const QWidget* w) const;
    bool hearsNow(QWidget* w);

    QWidget* window_;
    QHash<const QWidget*, QFont> heard_;
    QSet<QWidget*> waiting_;
};

} // namespace app
