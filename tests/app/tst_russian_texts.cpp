// Qt's own texts read Russian like the program's, whatever the system's
// locale: the standard buttons of the boxes, the file dialog of Save as PDF
// and the edit boxes' context menu. The test runs in the C locale.
#include "support/application_test_main.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

class TestRussianTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        const QString catalogue = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
        QVERIFY2(QFile::exists(catalogue), qPrintable(catalogue + QStringLiteral(": install qt6-translations-l10n")));
    }

    void standardButtons_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("button");
        QTest::addColumn<QString>("text");
        // The one button of every box the program shows: Cyrillic letters.
        QTest::newRow("OK") << QMessageBox::Ok << QStringLiteral("ОК");
        QTest::newRow("Cancel") << QMessageBox::Cancel << QStringLiteral("Отмена");
        QTest::newRow("Save") << QMessageBox::Save << QStringLiteral("Сохранить");
        QTest::newRow("Close") << QMessageBox::Close << QStringLiteral("Закрыть");
        QTest::newRow("Yes") << QMessageBox::Yes << QStringLiteral("&Да");
        QTest::newRow("No") << QMessageBox::No << QStringLiteral("&Нет");
    }
    void standardButtons()
    {
        QFETCH(QMessageBox::StandardButton, button);
        QFETCH(QString, text);
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Nadbavka"), QStringLiteral("Ошибка."), button);
        QVERIFY(box.button(button));
        QCOMPARE(box.button(button)->text(), text);
    }

    // The GNOME desktop's theme has texts of its own, with mnemonics.
    void okOnGnomeDesktop()
    {
        QCOMPARE(QCoreApplication::translate("QGnomeTheme", "&OK"), QStringLiteral("&ОК"));
        QCOMPARE(QCoreApplication::translate("QGnomeTheme", "&Cancel"), QStringLiteral("От&мена"));
    }

    // Qt's own dialog, as Save as PDF shows it where the desktop has none.
    void saveAsPdfDialog()
    {
        QFileDialog dialog(nullptr, QStringLiteral("Сохранить в PDF"), QDir::tempPath(),
                           QStringLiteral("Документы PDF (*.pdf)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(), QStringLiteral("&Имя файла:"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text(), QStringLiteral("Типы файлов:"));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("&Сохранить"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    }

    void editBoxMenu()
    {
        QLineEdit edit;
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text().section(QLatin1Char('\t'), 0, 0);
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("&Отменить действие"), QStringLiteral("&Повторить действие"),
                              QStringLiteral("&Вырезать"), QStringLiteral("&Копировать"), QStringLiteral("В&ставить"),
                              QStringLiteral("Удалить"), QStringLiteral("Выделить всё")}));
    }
};

APPLICATION_TEST_MAIN(TestRussianTexts)
#include "tst_russian_texts.moc"
