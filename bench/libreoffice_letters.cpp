/*
 * Builds one OpenDocument file holding a letter for each name and gives the command that converts
 * it to PDF. The constructor lays every line out as a block of its own in a text document and
 * writes that to the folder, so the file is in place before the command is run. The file name
 * carries the number of names: 50 names give letters50.odt.
 */
#include "libreoffice_letters.h"

#include "libreoffice_letter.h"
#include "sample_letter_text.h"

#include <QDir>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QUrl>

namespace {

void addLine(QTextCursor& cursor, const QString& text, qreal points, bool pageBreak)
{
    QTextBlockFormat block;
    if (pageBreak)
        block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCharFormat chars;
    chars.setFontFamilies({QStringLiteral("Liberation Serif")});
    chars.setFontPointSize(points);
    cursor.insertBlock(block, chars);
    cursor.insertText(text);
}

} // namespace

LibreOfficeLetters::LibreOfficeLetters(const QString& folder, const QStringList& names, int rows)
    : folder_(folder), document_(QDir(folder).filePath(QStringLiteral("letters%1.odt").arg(names.size())))
{
    QTextDocument letters;
    QTextCursor cursor(&letters);
    for (const QString& name : names) {
        bool first = true;
        for (const QString& line : sampleletter::head) {
            // Only the first line of a letter can carry the break, and the first letter has none.
            // Addresses are compared, not texts, so a name that occurs twice still starts a new
            // page.
            addLine(cursor, line, 11, first && &name != &names.first());
            first = false;
        }
        addLine(cursor, name, 13, false);
        for (const QString& line : sampleletter::body)
            addLine(cursor, line, 13, false);
        for (int i = 0; i < rows; ++i)
            addLine(cursor, sampleletter::row(i + 1), 12, false);
    }
    QTextDocumentWriter writer(document_, "odf");
    writer.write(&letters);
}

std::vector<std::string> LibreOfficeLetters::command() const
{
    // LibreOffice takes the profile's place as a file URL, not as a plain path.
    const QString profile
        = QUrl::fromLocalFile(QDir(folder_).filePath(QStringLiteral("libreoffice-profile"))).toString();
    return {LibreOfficeLetter::soffice().toStdString(),
            "--headless",
            "--norestore",
            "-env:UserInstallation=" + profile.toStdString(),
            "--convert-to",
            "pdf",
            "--outdir",
            folder_.toStdString(),
            document_.toStdString()};
}
