#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// The peer of the letters by list: the same letters as one OpenDocument
// text, each on a page of its own, as a department's mail merge would hold
// them, and the command that has LibreOffice turn it into one PDF.
class LibreOfficeLetters {
public:
    LibreOfficeLetters(const QString& folder, const QStringList& names, int rows);
    const QString& document() const { return document_; }
    std::vector<std::string> command() const;

private:
    QString folder_;
    QString document_;
};
