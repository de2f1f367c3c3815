#pragma once

// The system and company databases of a benchmark: in a temporary folder (SQLite) or in
// schemas of the PostgreSQL database named by ORVEL_BENCH_PG, made from the real scripts and
// dropped again afterwards.
#include "foundation/connection.h"
#include "foundation/schemascripts.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace orvel::bench {

// The scripts of the source tree (ORVEL_SOURCE_DIR, else the tree the program was built from).
inline QString benchSqlFolder() {
    const QString fromEnv = qEnvironmentVariable("ORVEL_SOURCE_DIR");
    return (fromEnv.isEmpty() ? QStringLiteral(ORVEL_SOURCE_DIR_DEFAULT) : fromEnv) +
           QStringLiteral("/sql");
}

// The system database's connection string: in `folder` (SQLite) or in the PostgreSQL
// database named by ORVEL_BENCH_PG.
inline QString benchSystemConnection(bool postgres, const QString& folder) {
    ConnectionString cs;
    if (postgres) {
        cs = ConnectionString::parse(qEnvironmentVariable("ORVEL_BENCH_PG"));
    } else {
        cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
        cs.set(QStringLiteral("Data Source"), folder);
    }
    cs.set(QStringLiteral("Initial Catalog"), QStringLiteral("Torvanik"));
    return cs.toString();
}

class BenchDatabases {
public:
    BenchDatabases(bool postgres, int company)
        : m_system(benchSystemConnection(postgres, m_dir.path())),
          m_company(companyConnectionString(m_system, company)), m_sql(benchSqlFolder()) {
        for (const QString& c : {m_company, m_system})
            if (Connection::catalogExists(c))
                Connection::dropCatalog(c);
        Connection maker(m_system);
        createDatabaseFromScripts(maker, m_sql, SchemaDatabase::System);
        createDatabaseFromScripts(maker, m_sql, SchemaDatabase::Company, company);
    }
    ~BenchDatabases() {
        for (const QString& c : {m_company, m_system})
            Connection::dropCatalog(c);
    }
    BenchDatabases(const BenchDatabases&) = delete;
    BenchDatabases& operator=(const BenchDatabases&) = delete;
    const QString& system() const { return m_system; }
    const QString& company() const { return m_company; }
    const QString& sqlFolder() const { return m_sql; }

private:
    QTemporaryDir m_dir; // first: the connection strings name it
    QString m_system, m_company, m_sql;
};

// True (the run skipped) when a PostgreSQL run is asked without a server.
inline bool withoutServer(benchmark::State& state, bool postgres) {
    if (postgres && qEnvironmentVariableIsEmpty("ORVEL_BENCH_PG")) {
        state.SkipWithError("ORVEL_BENCH_PG is not set");
        return true;
    }
    return false;
}

// Tells a `perf record --control fifo:CTL,ACK` run (ORVEL_BENCH_PERF_CTL="CTL,ACK") to
// sample from enable() to disable() only: a profile of the measured spans, without the set-up.
class PerfControl {
public:
    PerfControl() {
        const QStringList fifos =
            qEnvironmentVariable("ORVEL_BENCH_PERF_CTL").split(QLatin1Char(','));
        if (fifos.size() != 2)
            return;
        m_ctl = std::fopen(qPrintable(fifos[0]), "w");
        m_ack = std::fopen(qPrintable(fifos[1]), "r");
    }
    ~PerfControl() {
        for (std::FILE* f : {m_ctl, m_ack})
            if (f)
                std::fclose(f);
    }
    PerfControl(const PerfControl&) = delete;
    PerfControl& operator=(const PerfControl&) = delete;
    void enable() { send("enable\n"); }
    void disable() { send("disable\n"); }

private:
    // Each command waits for perf's acknowledgement, so the span starts sampled.
    void send(const char* command) {
        if (!m_ctl || !m_ack)
            return;
        std::fputs(command, m_ctl);
        std::fflush(m_ctl);
        char ack[16];
        std::fgets(ack, sizeof ack, m_ack);
    }
    std::FILE* m_ctl = nullptr;
    std::FILE* m_ack = nullptr;
};

// The statements and round trips of the measured postings, from start() to stop() (added up
// over several spans), reported per posting as the counters "stmts" and "trips". With
// ORVEL_BENCH_TALLY set, the statements run most often in the spans are printed too; with
// ORVEL_BENCH_PERF_CTL, a perf record run samples the spans only (PerfControl).
class StatementMeter {
public:
    StatementMeter() : m_tally(!qEnvironmentVariableIsEmpty("ORVEL_BENCH_TALLY")) {
        Connection::clearStatementTally();
    }
    ~StatementMeter() { Connection::setTallyStatements(false); }
    void start() {
        m_perf.enable();
        Connection::setTallyStatements(m_tally);
        m_from = Connection::statementCounts();
    }
    void stop() {
        m_perf.disable();
        Connection::setTallyStatements(false);
        const StatementCounts d = Connection::statementCounts() - m_from;
        m_total.statements += d.statements;
        m_total.roundTrips += d.roundTrips;
    }
    void report(benchmark::State& state, qint64 postings) const {
        if (postings <= 0)
            return;
        state.counters["stmts"] = double(m_total.statements) / double(postings);
        state.counters["trips"] = double(m_total.roundTrips) / double(postings);
        if (!m_tally)
            return;
        const auto tally = Connection::statementTally();
        std::fprintf(stderr, "-- statements and round trips per posting\n");
        for (int i = 0; i < tally.size() && i < 40; ++i)
            std::fprintf(stderr, "%8.2f %6.2f  %s\n",
                         double(tally[i].second.statements) / double(postings),
                         double(tally[i].second.roundTrips) / double(postings),
                         qPrintable(tally[i].first.left(140)));
    }

private:
    bool m_tally;
    PerfControl m_perf;
    StatementCounts m_from, m_total;
};

} // namespace orvel::bench
