#include "receivables/monthend.h"

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/openitems.h"
#include "foundation/periods.h"
#include "foundation/remotequeue.h"
#include "receivables/openitems.h"
#include "receivables/statements.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <algorithm>

namespace orvel::receivables {

namespace {

// The columns of car that carh takes as they are (the history has its own identity).
constexpr const char* HistoryColumns =
    "Car_client, Car_invoice, Car_ref, Car_date, Car_type, Car_du_date, Car_amount, Car_memo, "
    "Car_slsm, Car_pro_tax, Car_fed_tax, Car_user, Car_stamp, Car_CliSort, Car_InvSort, Car_PO, "
    "Car_InterestRecord";

// The items a month end weighs: dated up to the day, or without a date.
constexpr const char* ItemsOfTheMonth = "(Car_date <= ? OR Car_date IS NULL)";

struct InvoiceGroup {
    QString client;
    QString invoice;
    Currency balance;
    int rows = 0;
    // An interest charge: the date it was charged on and what its interest rows still hold
    // (charged less reversed: what the client paid of it).
    QDate chargedOn;
    Currency retained;
};

// The groups of every client's items of the month whose balance is settled, by client and invoice.
QList<InvoiceGroup> settledGroups(Connection& company, const QDate& upTo) {
    QList<InvoiceGroup> settled;
    InvoiceGroup group;
    auto close = [&] {
        if (group.rows > 0 && isSettled(group.balance))
            settled << group;
    };
    QSqlQuery rows = company.exec(
        QStringLiteral("SELECT Car_client, Car_invoice, Car_amount, Car_InterestRecord, "
                       "Car_type, Car_date FROM car WHERE %1 AND "
                       "EXISTS (SELECT 1 FROM cli WHERE Cli_code = Car_client) "
                       "ORDER BY Car_client, Car_invoice")
            .arg(QLatin1String(ItemsOfTheMonth)),
        {upTo});
    while (rows.next()) {
        const QString client = rows.value(0).toString();
        const QString invoice = rows.value(1).toString();
        if (group.rows == 0 || client != group.client || invoice != group.invoice) {
            close();
            group = InvoiceGroup{client, invoice, Currency(), 0, {}, {}};
        }
        const Currency amount = Currency::fromVariant(rows.value(2));
        group.balance += amount;
        ++group.rows;
        if (rows.value(3).toInt() == 1) {
            group.retained += amount;
            if (rows.value(4).toString() == QLatin1String(CarType::Invoice))
                group.chargedOn = rows.value(5).toDate();
        }
    }
    close();
    return settled;
}

// Whether the client's open items hold an interest-bearing item due before the day.
bool owesInterestDueBefore(Connection& company, const QString& client, const QDate& day) {
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Car_type, Car_invoice, Car_ref FROM car WHERE Car_client = ? AND "
                       "Car_du_date < ? AND COALESCE(Car_InterestRecord, 0) = 0"),
        {client, day});
    while (q.next())
        if (bearsInterest(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()))
            return true;
    return false;
}

} // namespace

MonthEndResult runMonthEnd(Connection& company, const QDate& upTo, std::optional<int> period,
                           int language) {
    prepareRemoteQueue(company);
    MonthEndResult done;
    Transaction transaction(company);
    // The period held first: a second month end of the same period waits, then is refused.
    checkMonthEndPeriod(company, QStringLiteral("Ctrl_ar_period"), period, language);
    const bool keepHistory = company.scalar("SELECT Ctrl_ar_histo FROM ctrl").toInt() != 0;
    const QString groupRows = QStringLiteral("Car_client = ? AND Car_invoice = ? AND %1")
                                  .arg(QLatin1String(ItemsOfTheMonth));
    // A settled interest charge the client paid part of is what keeps the next charge from
    // counting those days again (itemInterest): it stays while the client still owes an
    // interest-bearing item that fell due before it was charged, and leaves with the month end
    // after the last of them. The other groups leave first, so the check sees what stays.
    QList<InvoiceGroup> settled = settledGroups(company, upTo);
    std::stable_partition(settled.begin(), settled.end(), [](const InvoiceGroup& g) {
        return !g.chargedOn.isValid() || isSettled(g.retained);
    });
    for (const InvoiceGroup& group : settled) {
        if (group.chargedOn.isValid() && !isSettled(group.retained) &&
            owesInterestDueBefore(company, group.client, group.chargedOn))
            continue;
        const QVariantList key{group.client, group.invoice, upTo};
        if (keepHistory)
            company.execPrepared(QStringLiteral("INSERT INTO carh (%1) SELECT %1 FROM car WHERE %2")
                                     .arg(QLatin1String(HistoryColumns), groupRows),
                                 key);
        done.removedItems += company.execPrepared("DELETE FROM car WHERE " + groupRows, key);
        if (!group.balance.isZero())
            moveOwnerBalance(company, ReceivableItems, group.client, -group.balance);
        LogRemoteChange(company, QStringLiteral("car"), group.client + ',' + group.invoice,
                        RemoteDeleted);
        ++done.settledInvoices;
    }
    const QString marker = QStringLiteral("ar11eom");
    company.exec("UPDATE cli SET Cli_sales_mth = 0");
    LogRemoteChange(company, QStringLiteral("cli"), marker, RemoteNew);
    company.exec("UPDATE ctrl SET Ctrl_ar_period = Ctrl_ar_period + 1 "
                 "WHERE Ctrl_ar_period < Ctrl_periods");
    company.exec("UPDATE slsm SET Slsm_vente_mois = 0");
    LogRemoteChange(company, QStringLiteral("slsm"), marker, RemoteNew);
    done.period = company.scalar("SELECT Ctrl_ar_period FROM ctrl").toInt();
    transaction.commit();
    return done;
}

} // namespace orvel::receivables
