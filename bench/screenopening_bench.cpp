// Opening a screen as the desktop opens it, on a small company: the screen made, shown, its
// first activation (text table, lists, first read), and its first paint. Report screens on
// declared choices and the client and supplier inquiries.
#include "forms/translate.h"
#include "inventory/iv14_frm.h"
#include "invoicing/fa06_frm.h"
#include "ledger/gl15_frm.h"
#include "payables/ap03_frm.h"
#include "purchasing/cf04_frm.h"
#include "receivables/ar04_frm.h"
#include "receivables/ar07_frm.h"
#include "reportwriter/gl19_frm.h"
#include "testsupport/installation.h"
#include "testsupport/session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <memory>

using namespace orvel;

namespace {

// A fresh installation in English (its demo company 1) with a few clients and suppliers and
// their open items, and the session on it.
class SmallCompany {
public:
    SmallCompany() : session(installation, 1, test::Session::Hold::No) {
        Connection db(installation.companyConnection());
        Transaction t(db);
        for (int n = 1; n <= 5; ++n) {
            const QString code = QStringLiteral("C%1").arg(n, 3, 10, QLatin1Char('0'));
            db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_Inactive) VALUES "
                    "(?, ?, 150, 0)",
                    {code, QStringLiteral("Client %1").arg(n)});
            db.exec("INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, Car_du_date, "
                    "Car_amount) VALUES (?, ?, ?, '2026-11-15', '2026-12-15', 150)",
                    {code, QString::number(1000 + n), QString::number(1000 + n)});
            const QString supplier = QStringLiteral("S%1").arg(n, 3, 10, QLatin1Char('0'));
            db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_inactive) VALUES (?, ?, 0)",
                    {supplier, QStringLiteral("Supplier %1").arg(n)});
        }
        t.commit();
    }
    QString companyConnection() const { return installation.companyConnection(); }
    QString systemConnection() const { return installation.systemConnection(); }

private:
    test::Installation installation{1};
    test::Session session;
};

SmallCompany& company() {
    static SmallCompany c;
    return c;
}

// One opening a round: made, shown, activated, painted; closed and deleted outside the time.
// The text tables are read afresh each time, as at a screen's first opening in a session.
template <class Make> void openScreen(benchmark::State& state, Make make) {
    company();
    // Where the time goes, in ms an opening: made, shown, activated, painted.
    qint64 made = 0, shown = 0, activated = 0, paintedIn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearTranslationCache();
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer phase;
        phase.start();
        auto screen = make();
        made += phase.nsecsElapsed();
        phase.restart();
        screen->show();
        shown += phase.nsecsElapsed();
        phase.restart();
        screen->FormActivate();
        activated += phase.nsecsElapsed();
        phase.restart();
        const QImage painted = screen->grab().toImage();
        benchmark::DoNotOptimize(painted.constBits());
        paintedIn += phase.nsecsElapsed();
        state.PauseTiming();
        screen->close();
        screen.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    const double n = double(state.iterations()) * 1e6;
    if (n > 0) {
        state.counters["made"] = double(made) / n;
        state.counters["shown"] = double(shown) / n;
        state.counters["activated"] = double(activated) / n;
        state.counters["painted"] = double(paintedIn) / n;
    }
}

void OpenGl19(benchmark::State& state) {
    openScreen(state, [] {
        return std::make_unique<reportwriter::Tgl19_frm>(company().companyConnection(),
                                                         company().systemConnection());
    });
}
void OpenGl15(benchmark::State& state) {
    openScreen(state,
               [] { return std::make_unique<ledger::Tgl15_frm>(company().companyConnection()); });
}
void OpenCf04(benchmark::State& state) {
    openScreen(state, [] {
        return std::make_unique<purchasing::Tcf04_frm>(company().companyConnection());
    });
}
void OpenFa06(benchmark::State& state) {
    openScreen(state, [] {
        return std::make_unique<invoicing::Tfa06_frm>(company().companyConnection());
    });
}
void OpenAr07(benchmark::State& state) {
    openScreen(state, [] {
        return std::make_unique<receivables::Tar07_frm>(company().companyConnection());
    });
}
void OpenIv14(benchmark::State& state) {
    openScreen(state, [] {
        return std::make_unique<inventory::Tiv14_frm>(company().companyConnection());
    });
}
void OpenAr04(benchmark::State& state) {
    openScreen(state, [] {
        return std::make_unique<receivables::Tar04_frm>(company().companyConnection());
    });
}
void OpenAp03(benchmark::State& state) {
    openScreen(state,
               [] { return std::make_unique<payables::Tap03_Frm>(company().companyConnection()); });
}

} // namespace

BENCHMARK(OpenGl19)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenGl15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCf04)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenFa06)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenAr07)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenIv14)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenAr04)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenAp03)->Unit(benchmark::kMillisecond)->UseRealTime();
