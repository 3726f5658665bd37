#pragma once

#include <QString>
#include <string>
#include <vector>

// The letter beside LibreOffice: the same one-page letter (the texts and
// faces the bare PDF floor paints) as an OpenDocument text of its own,
// and the command that has LibreOffice turn it into a PDF, headless, in a
// private profile so that the user's own is never touched.
class LibreOfficeLetter {
public:
    // Empty when soffice is not installed.
    static QString soffice();

    LibreOfficeLetter(const QString& folder, int rows);
    const QString& document() const { return document_; }
    std::vector<std::string> command() const;

private:
    QString folder_;
    QString document_;
};
