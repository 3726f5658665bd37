#include "report/displaytext.h"

#include <QStringList>

namespace report {
namespace {

QStringView withoutTrailingBlanks(QStringView line) {
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == u' ' || line[end - 1] == u'\t')) --end;
    return line.left(end);
}

} // namespace

QString displayText(const QString& value) {
    QString result;
    result.reserve(value.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= value.size(); ++i) {
        const bool atEnd = i == value.size();
        if (!atEnd && value[i] != u'\n' && value[i] != u'\r') continue;
        if (start > 0) result += u'\n';
        result += withoutTrailingBlanks(QStringView(value).mid(start, i - start));
        if (!atEnd && value[i] == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    return result;
}

} // namespace report
