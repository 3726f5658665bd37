#pragma once

#include <QElapsedTimer>
#include <QString>

namespace batch {

// How far a run has got: how many lines of how many, how many letters,
// how many lines a second and about when it ends. On a terminal, on one
// line that is written over, once the run has taken a moment, so that a
// short run shows nothing of it. Where standard error is no terminal (a
// log, a program that runs the tool), only when asked for, a line at a
// time, every second and whenever the list is awaited.
class ProgressLine {
public:
    ProgressLine(const QString& tool, bool alsoWithoutTerminal);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Cheap enough for every line. total: -1 where it is not known.
    void show(int lines, int total, int letters);
    // The figures last given, at once, unless they are shown already.
    void showNow();
    // Clears the line, before other messages.
    void clear();

private:
    void write(const QString& text);
    QString text() const;

    QString tool_;
    bool terminal_ = false;
    bool shown_ = false; // anything at all
    bool onScreen_ = false;
    QElapsedTimer started_;
    qint64 lastShownMs_ = -1;
    int lines_ = 0;
    int total_ = -1;
    int letters_ = 0;
    bool current_ = false; // what is shown is the latest
};

} // namespace batch
