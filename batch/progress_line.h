#pragma once

#include <QElapsedTimer>
#include <QString>

namespace batch {

// How far a run has got, on one line of the terminal: how many of how
// many, how many a second and about when it ends. Only when standard
// error is a terminal, and only once the run has taken a moment, so that
// a short run and a log file show nothing of it.
class ProgressLine {
public:
    explicit ProgressLine(const QString& tool);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Cheap enough for every letter.
    void show(const char* what, int done, int total);
    // Clears the line, before other messages.
    void clear();

private:
    void write(const QString& text);

    QString tool_;
    bool terminal_ = false;
    bool onScreen_ = false;
    QElapsedTimer started_;
    qint64 lastShownMs_ = -1;
};

} // namespace batch
