// The command line of the tools: what getopt_long takes, what is refused
// and in which words, and the one operand.

#include "common/command_line.h"

#include <QStringList>
#include <QTest>

#include <string>
#include <vector>

using namespace nadbavka::tools;

// QTest moves table cells about by their metatype, and both enums serve as column types below.
Q_DECLARE_METATYPE(nadbavka::tools::Refusals)
Q_DECLARE_METATYPE(nadbavka::tools::LoneDash)

namespace {

// The options of a tool, each noting what it took, then the operands:
// "force from=x count=3 | a b"; or "refused: WHY".
QString readWith(Refusals refusals, const QStringList& words, bool soleOperand = false,
                 LoneDash loneDash = LoneDash::Refused)
{
    // The callbacks append here while the line is being parsed, so the list shows both which
    // options were taken and in what order.
    QStringList taken;
    CommandLine line("tool", refusals);
    // The names overlap on purpose: --fo can only be force and --cou only count, while --s begins
    // both schema and seed.
    line.flag("force", [&] { taken << QStringLiteral("force"); })
        .text("from", [&](const std::string& value) { taken << QStringLiteral("from=") + value.c_str(); })
        .number("count",
                [&](std::uint64_t count) {
                    // Thrown from inside the callback, this has to come out of the parser with its
                    // words unchanged; 10 is still taken, 11 is not.
                    if (count > 10)
                        throw CommandLineError("--count " + std::to_string(count) + ": too many");
                    taken << QStringLiteral("count=%1").arg(count);
                })
        .number(
            "code-page", [&](std::uint64_t page) { taken << QStringLiteral("code-page=%1").arg(page); },
            "a code page number", 1, 65535)
        .text("schema", [&](const std::string& value) { taken << QStringLiteral("schema=") + value.c_str(); })
        .number("seed", [&](std::uint64_t seed) { taken << QStringLiteral("seed=%1").arg(seed); });

    // Owns the bytes that the views in args point to. It is filled completely before args is
    // built, since a push_back that reallocates would leave earlier views dangling.
    std::vector<std::string> held;
    for (const QString& word : words)
        held.push_back(word.toStdString());
    const std::vector<std::string_view> args(held.begin(), held.end());
    try {
        QStringList operands;
        if (soleOperand)
            operands << QString::fromStdString(line.soleOperand(args, loneDash));
        else
            for (const std::string& operand : line.operands(args))
                operands << QString::fromStdString(operand);
        // Trimming drops the space next to an empty side: force without operands reads "force |",
        // a lone dash without options "| -".
        return (taken.join(u' ') + QStringLiteral(" | ") + operands.join(u' ')).trimmed();
    } catch (const CommandLineError& refused) {
        // Options taken before the refusal are left out of the result. This text is not trimmed,
        // so a refusal that ends in an empty argument keeps its final space.
        return QStringLiteral("refused: ") + refused.what();
    }
}

} // namespace

// QTest runs each test slot once for every row of the _data slot of the same name, or once if it
// has none. The rows share one process, and getopt_long keeps its position in globals, so a
// refused line must not disturb the reading of the next one.
class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void options_data()
    {
        // Column names and types must match the QFETCH lines in options().
        QTest::addColumn<Refusals>("refusals");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("read");
        const Refusals unexpected = Refusals::Unexpected;
        const Refusals wants = Refusals::WantsAValue;
        QTest::newRow("any order, beginnings, values after =")
            << unexpected << QStringList{"a", "--fo", "--from=x", "--cou", "3", "b"} << "force from=x count=3 | a b";
        // An empty value after = is still a value, and a word in the value's place is taken even
        // if it starts with a dash.
        QTest::newRow("each time given, in order")
            << unexpected << QStringList{"--from", "a", "--from=", "--from", "-x"} << "from=a from= from=-x |";
        QTest::newRow("-- before an operand with a dash")
            << unexpected << QStringList{"--force", "--", "--from"} << "force | --from";
        QTest::newRow("unknown") << unexpected << QStringList{"a", "--bogus"}
                                 << "refused: unexpected argument: --bogus";
        QTest::newRow("a letter") << unexpected << QStringList{"-x", "a"} << "refused: unexpected argument: -x";
        QTest::newRow("letters") << unexpected << QStringList{"-fx"} << "refused: unexpected argument: -fx";
        QTest::newRow("a value for a flag")
            << unexpected << QStringList{"--force=1"} << "refused: unexpected argument: --force=1";
        // An ambiguous beginning is refused in the same words as an unknown option.
        QTest::newRow("a beginning of two")
            << unexpected << QStringList{"--s", "1"} << "refused: unexpected argument: --s";
        QTest::newRow("text without its value")
            << unexpected << QStringList{"a", "--from"} << "refused: unexpected argument: --from";
        // The refusal repeats the option as it was typed, --fr, not its full name.
        QTest::newRow("text without its value, wanted")
            << wants << QStringList{"--fr"} << "refused: --fr wants a value";
        QTest::newRow("number without its value")
            << unexpected << QStringList{"--count"} << "refused: --count wants a non-negative whole number";
        QTest::newRow("number without its value, wanted")
            << wants << QStringList{"--count"} << "refused: --count wants a value";
        // The empty string is a word of its own, so a value was given and the refusal is about the
        // number, even under WantsAValue. The last entry is 2^64, one more than std::uint64_t
        // holds.
        for (const char* notANumber : {"-1", "+1", "1e3", "0x10", " 1", "", "18446744073709551616"})
            QTest::addRow("not a number: \"%s\"", notANumber)
                << wants << QStringList{"--count", notANumber} << "refused: --count wants a non-negative whole number";
        QTest::newRow("at the edges of its range")
            << unexpected << QStringList{"--code-page=1", "--code-page=65535"} << "code-page=1 code-page=65535 |";
        // One step beyond either end of 1 to 65535; the words given when the option was declared
        // replace "a non-negative whole number".
        for (const char* outside : {"0", "65536"})
            QTest::addRow("outside its range: %s", outside)
                << unexpected << QStringList{"--code-page", outside} << "refused: --code-page wants a code page number";
        QTest::newRow("refused by what takes it")
            << unexpected << QStringList{"--count", "11"} << "refused: --count 11: too many";
    }
    void options()
    {
        QFETCH(Refusals, refusals);
        QFETCH(QStringList, words);
        QFETCH(QString, read);
        QCOMPARE(readWith(refusals, words), read);
    }

    // getopt_long says it under the tool's name; the refusal adds nothing.
    void refusedInGetoptWords()
    {
        QCOMPARE(readWith(Refusals::GetoptWords, {"--bogus"}), QStringLiteral("refused: "));
        QCOMPARE(readWith(Refusals::GetoptWords, {"--from"}), QStringLiteral("refused: "));
        // getopt_long accepts this line, as the option has its value, and so prints nothing; the
        // refusal has to carry the words itself.
        QCOMPARE(readWith(Refusals::GetoptWords, {"--count", "x"}),
                 QStringLiteral("refused: --count wants a non-negative whole number"));
    }

    void soleOperand_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<LoneDash>("loneDash");
        QTest::addColumn<QString>("read");
        QTest::newRow("one") << QStringList{"--force", "a"} << LoneDash::Refused << "force | a";
        // No operand at all is not refused: soleOperand() returns an empty string.
        QTest::newRow("none") << QStringList{"--force"} << LoneDash::Refused << "force |";
        // An empty second word still counts as an operand, so the message ends after the colon and
        // space.
        QTest::newRow("a second") << QStringList{"a", ""} << LoneDash::Refused << "refused: unexpected argument: ";
        // LoneDash::Operand admits "-" alone; -x stays refused even after --.
        QTest::newRow("one with a dash") << QStringList{"--", "-x"} << LoneDash::Operand
                                         << "refused: unexpected argument: -x";
        QTest::newRow("a lone dash refused")
            << QStringList{"-"} << LoneDash::Refused << "refused: unexpected argument: -";
        QTest::newRow("a lone dash taken") << QStringList{"-"} << LoneDash::Operand << "| -";
    }
    void soleOperand()
    {
        QFETCH(QStringList, words);
        QFETCH(LoneDash, loneDash);
        QFETCH(QString, read);
        QCOMPARE(readWith(Refusals::Unexpected, words, true, loneDash), read);
    }

    // A password in the connection string would stay in the shell's history.
    void passwordInUri_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<bool>("refused");
        QTest::newRow("user and password") << "postgresql://owner:s3cret@db:5432/pension" << true;
        // The colon before the @ is enough, even with nothing after it.
        QTest::newRow("an empty password") << "postgres://owner:@db/pension" << true;
        // Here the colon follows the @ and belongs to the port.
        QTest::newRow("a user and a port") << "postgresql://owner@db:5432/pension" << false;
        QTest::newRow("a host only") << "postgresql://db/pension" << false;
        QTest::newRow("a file") << "/srv/nadbavka/DATA/carta.db" << false;
    }
    void passwordInUri()
    {
        QFETCH(QString, uri);
        QFETCH(bool, refused);
        // Without this flag, a URI that should be refused but is let through would pass unnoticed,
        // since the catch block would never run.
        bool thrown = false;
        try {
            refusePasswordIn(uri.toStdString());
        } catch (const CommandLineError& error) {
            thrown = true;
            QCOMPARE(error.what(), "put the password into ~/.pgpass, not into the connection string");
        }
        QCOMPARE(thrown, refused);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
