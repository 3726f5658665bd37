/*
 * Writes a sample letter as an OpenDocument text and gives the command line that has LibreOffice
 * turn it into a PDF. The constructor lays out heading, address, body and numbered rows in that
 * order and saves the file in the given folder. The command only names that file, and whoever runs
 * it finds the PDF in the same folder.
 */
#include "libreoffice_letter.h"

#include "sample_letter_text.h"

#include <QDir>
#include <QStandardPaths>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QUrl>

namespace {

void addLine(QTextCursor& cursor, const QString& text, qreal points, bool bold, Qt::Alignment alignment)
{
    QTextBlockFormat block;
    block.setAlignment(alignment);
    QTextCharFormat chars;
    chars.setFontFamilies({QStringLiteral("Liberation Serif")});
    chars.setFontPointSize(points);
    chars.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    // Starts a new paragraph before the text, so the empty one a new document begins with stays on
    // top.
    cursor.insertBlock(block, chars);
    cursor.insertText(text);
}

} // namespace

QString LibreOfficeLetter::soffice()
{
    // Empty when the program is not on the PATH; callers can test this before using the command.
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

LibreOfficeLetter::LibreOfficeLetter(const QString& folder, int rows)
    : folder_(folder), document_(QDir(folder).filePath(QStringLiteral("letter%1.odt").arg(rows)))
{
    QTextDocument letter;
    QTextCursor cursor(&letter);
    for (int i = 0; i < sampleletter::head.size(); ++i)
        addLine(cursor, sampleletter::head[i], 11, i == sampleletter::boldLine, Qt::AlignLeft);
    for (const QString& line : sampleletter::address)
        addLine(cursor, line, 11, false, Qt::AlignRight);
    for (const QString& line : sampleletter::body)
        addLine(cursor, line, 13, false, Qt::AlignLeft);
    for (int i = 0; i < rows; ++i)
        addLine(cursor, sampleletter::row(i + 1), 12, false, Qt::AlignLeft);
    QTextDocumentWriter writer(document_, "odf");
    writer.write(&letter);
}

std::vector<std::string> LibreOfficeLetter::command() const
{
    // A profile of its own keeps the user's settings out of the run. The option takes a URL, hence
    // fromLocalFile.
    const QString profile
        = QUrl::fromLocalFile(QDir(folder_).filePath(QStringLiteral("libreoffice-profile"))).toString();
    return {soffice().toStdString(), "--headless", "--norestore", "-env:UserInstallation=" + profile.toStdString(),
            "--convert-to",          "pdf",        "--outdir",    folder_.toStdString(),
            document_.toStdString()};
}
