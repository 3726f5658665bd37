// A department's load on one PostgreSQL server: 50 operators at once, each
// with the program's own record source (its connection and its query, on
// a thread of its own), typing case numbers and name beginnings of cards
// that are there, with pauses between searches as people make them.
// First for a while as on any day; then while the nightly load
// (nadbavka-load-postgres --replace, the same cards) replaces the table.
// Every search is checked to find the card it looks for, so that a search
// that met an empty or half-loaded table counts as wrong, and one that
// failed as an error. Skipped unless NADBAVKA_BENCH_POSTGRES names a server
// (see postgres_search_bench.cpp).
#include "cards/card_generator.h"
#include "child_process.h"
#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"
#include "lookup/data_error.h"
#include "lookup/pensioner_query.h"
#include "lookup/record_set.h"
#include "postgres_bench_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int operators = 50;
constexpr int cards = 1000000;
constexpr std::chrono::seconds dayLength{60};
constexpr std::chrono::seconds afterTheLoad{5};
// A pause between two searches of one operator, in milliseconds: reading
// the card, typing the next number or name.
constexpr int shortestPause = 1000;
constexpr int longestPause = 4000;
constexpr size_t sampledCards = 5000;

struct Wanted {
    bool byCaseNumber;
    qlonglong caseNumber;
    QString pattern; // the beginning typed, with its "%"
    QString name;    // the card's whole name
};

// Cards spread over the whole load, the last ones among them.
std::vector<Wanted> sampleCards()
{
    std::vector<Wanted> sample;
    nadbavka::cards::CardGenerator generator(7);
    const int step = cards / int(sampledCards);
    for (int i = 1; i <= cards; ++i) {
        const nadbavka::cards::Card card = generator.next();
        if (i % step != 0)
            continue;
        const QString name = QString::fromStdString(*card.nampns);
        // The surname and the first letter of the given name, in lower case.
        const qsizetype blank = name.indexOf(QLatin1Char(' '));
        const QString beginning = (blank > 0 ? name.left(blank + 2) : name).toLower();
        sample.push_back({sample.size() % 5 < 3, *card.delo, beginning + QLatin1Char('%'), name});
    }
    return sample;
}

struct Phase {
    std::mutex mutex;
    std::vector<double> milliseconds;
    int errors = 0;
    int wrong = 0;
    QStringList firstProblems;

    void record(double ms, const QString& problem, bool error)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        milliseconds.push_back(ms);
        if (problem.isEmpty())
            return;
        (error ? errors : wrong) += 1;
        if (firstProblems.size() < 5)
            firstProblems << problem;
    }
};

// What is wrong with the rows found; empty when they hold the card.
QString checked(const Wanted& wanted, lookup::AdoQuery& query)
{
    const int rows = query.rowCount();
    if (rows == 0)
        return QStringLiteral("nothing found for %1")
            .arg(wanted.byCaseNumber ? QString::number(wanted.caseNumber) : wanted.pattern);
    for (int row = 0; row < rows; ++row) {
        if (wanted.byCaseNumber && query.records()->value(row, 0).toLongLong() != wanted.caseNumber)
            return QStringLiteral("case number %1 gave a card of %2")
                .arg(wanted.caseNumber)
                .arg(query.records()->value(row, 0).toLongLong());
        if (!wanted.byCaseNumber && query.records()->value(row, 1).toString() == wanted.name)
            return {};
    }
    if (!wanted.byCaseNumber && rows < lookup::pensionerRowLimit)
        return QStringLiteral("%1 did not give %2").arg(wanted.pattern, wanted.name);
    return {};
}

void operate(int seat, const std::vector<Wanted>& sample, const std::atomic<Phase*>& phase)
{
    std::mt19937 random(static_cast<unsigned>(seat) * 7919u + 1u);
    std::uniform_int_distribution<int> pause(shortestPause, longestPause);
    std::uniform_int_distribution<size_t> pick(0, sample.size() - 1);
    lookup::AdoConnection connection(QStringLiteral("ADOCon"), postgresBenchDatabase(cards));
    lookup::indexPensionerTable(connection);
    lookup::AdoQuery query(connection, QStringLiteral("ADOcart"), lookup::pensionerQuerySql(),
                           lookup::pensionerRowLimit);
    // Opened as the window opens it, before the first search; and
    // operators do not all start at the same moment either.
    try {
        connection.open();
    } catch (const lookup::Error& e) {
        phase.load()->record(0, e.message(), true);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random) * seat / operators));
    while (Phase* now = phase.load()) {
        const Wanted& wanted = sample[pick(random)];
        QElapsedTimer timer;
        timer.start();
        QString problem;
        bool error = false;
        try {
            query.setParameter(0, wanted.byCaseNumber ? QVariant(double(wanted.caseNumber)) : QVariant(0));
            query.setParameter(1, wanted.byCaseNumber ? QStringLiteral("SOS") : wanted.pattern);
            query.close();
            query.open();
            problem = checked(wanted, query);
        } catch (const lookup::Error& e) {
            problem = e.message();
            error = true;
        }
        now->record(double(timer.nsecsElapsed()) / 1e6, problem, error);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    }
}

double percentile(std::vector<double> all, double share)
{
    if (all.empty())
        return 0;
    std::sort(all.begin(), all.end());
    return all[std::min(all.size() - 1, size_t(share * double(all.size())))];
}

void report(const char* what, Phase& phase)
{
    const std::vector<double>& ms = phase.milliseconds;
    std::printf("%-32s %8zu %10.2f %10.2f %10.2f %7d %7d  %s\n", what, ms.size(), percentile(ms, 0.5),
                percentile(ms, 0.99), ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()), phase.errors,
                phase.wrong, percentile(ms, 0.99) <= 50 && phase.errors == 0 && phase.wrong == 0 ? "met" : "MISSED");
    for (const QString& problem : phase.firstProblems)
        std::printf("    %s\n", qPrintable(problem));
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Run by tools/run-benchmarks with the others' options: a filter that
    // does not take "postgres/load" leaves it out.
    for (const QString& argument : app.arguments())
        if (argument.startsWith(QLatin1String("--benchmark_filter="))
            && !QRegularExpression(argument.section(QLatin1Char('='), 1))
                    .match(QLatin1String("postgres/load"))
                    .hasMatch())
            return 0;
    if (postgresBenchServer().isEmpty()) {
        std::printf("bench_load_postgres: skipped: set NADBAVKA_BENCH_POSTGRES=postgresql://USER@HOST:PORT "
                    "(a role that may create databases) to measure a department's load on a PostgreSQL server\n");
        return 0;
    }
    try {
        preparePostgresBenchDatabase(cards);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_load_postgres: %s\n", e.what());
        return 1;
    }
    const std::vector<Wanted> sample = sampleCards();
    Phase day;
    Phase nightly;
    std::atomic<Phase*> phase{&day};
    const QString loadBefore = loadAverage();
    std::vector<std::thread> seats;
    for (int seat = 0; seat < operators; ++seat)
        seats.emplace_back(operate, seat, std::cref(sample), std::cref(phase));
    std::this_thread::sleep_for(dayLength);

    phase = &nightly;
    const ChildRun load = runChild({NADBAVKA_LOAD_POSTGRES, "--replace", "--plain", "--seed", "7", "--count",
                                    std::to_string(cards), postgresBenchDatabase(cards).toStdString()});
    std::this_thread::sleep_for(afterTheLoad);
    phase = nullptr;
    for (std::thread& seat : seats)
        seat.join();

    std::printf("\n%d operators, %d cards, pauses of %d to %d ms; machine's load average %s before, %s after\n",
                operators, cards, shortestPause, longestPause, qPrintable(loadBefore), qPrintable(loadAverage()));
    std::printf("%-32s %8s %10s %10s %10s %7s %7s  %s\n", "", "searches", "median ms", "p99 ms", "max ms", "errors",
                "wrong", "target (p99 <= 50 ms, none failed)");
    report("a day's searches", day);
    report("during the nightly load", nightly);
    std::printf("the nightly load: %.1f s, %s\n", load.seconds,
                load.status == 0 ? "finished" : qPrintable(QStringLiteral("FAILED (%1)").arg(load.status)));
    return 0;
}
