#include "libreoffice_letter.h"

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
    cursor.insertBlock(block, chars);
    cursor.insertText(text);
}

} // namespace

QString LibreOfficeLetter::soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

LibreOfficeLetter::LibreOfficeLetter(const QString& folder, int rows)
    : folder_(folder), document_(QDir(folder).filePath(QStringLiteral("letter%1.odt").arg(rows)))
{
    QTextDocument letter;
    QTextCursor cursor(&letter);
    const QStringList head{"КРЭ РОССИИ",
                           "УПРАВЛЕНИЕ МИНИСТЕРСТВА",
                           "ОРДЕВИНСКИХ",
                           "ПО ТАЛЬВИНСКОЙ ОБЛАСТИ",
                           "Центр финансового обеспечения",
                           "Отдел пенсионного обслуживания",
                           "990077 г. Тальвинск ул. Свирельная д. 23",
                           "18.12.2026    № 48/123"};
    for (int i = 0; i < head.size(); ++i)
        addLine(cursor, head[i], 11, i == 5, Qt::AlignLeft);
    for (const char* line : {"Иванов Иван Иванович", "ул. Свирельная, д. 1", "г. Тальвинск", "Тальвинская обл."})
        addLine(cursor, QString::fromUtf8(line), 11, false, Qt::AlignRight);
    for (const char* line : {"Центр пенсионного обслуживания ЛСК по Тальвинской области",
                             "сообщает, что для выплаты надбавки к пенсии на иждивенцев Вам",
                             "необходимо представить в наш адрес следующие документы:"})
        addLine(cursor, QString::fromUtf8(line), 13, false, Qt::AlignLeft);
    for (int i = 0; i < rows; ++i)
        addLine(cursor, QStringLiteral("- строка документа номер %1;").arg(i + 1), 12, false, Qt::AlignLeft);
    QTextDocumentWriter writer(document_, "odf");
    writer.write(&letter);
}

std::vector<std::string> LibreOfficeLetter::command() const
{
    const QString profile
        = QUrl::fromLocalFile(QDir(folder_).filePath(QStringLiteral("libreoffice-profile"))).toString();
    return {soffice().toStdString(), "--headless", "--norestore", "-env:UserInstallation=" + profile.toStdString(),
            "--convert-to",          "pdf",        "--outdir",    folder_.toStdString(),
            document_.toStdString()};
}
