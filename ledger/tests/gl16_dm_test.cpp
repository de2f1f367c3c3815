/*
 * Checks the figures behind a sales-tax return and a VAT report directly against the database,
 * without a screen. One group posts journal entries and asks for the worksheet by period or by
 * date; the other writes rows straight into the tax tables and asks for the summary or the detail.
 * Tax collected and revenue are stored as negative balances and the worksheet turns the sign, so
 * they come out positive and tax paid on purchases negative. The expected amounts follow from the
 * entries in the helpers, so changing one there moves the totals of the tests that use it.
 */
#include "foundation/connection.h"
#include "ledger/gl16_dm.h"
#include "ledger/journalwriter.h"
#include "ledger/tests/reportfixture.h"
#include "ledger/vatreport.h"
#include "testsupport/invariants.h"
#include "testsupport/values.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;
using orvel::test::money;

namespace {

constexpr int Cash = 1000, GstCollectible = 2300, GstPaid = 2305, QstCollectible = 2310,
              QstPaid = 2315, Sales = 4000;

class TaxReturn : public test::LedgerReportFixture {
protected:
    // The accounts go in by position: GST/HST collected, QST collected, GST/HST credits, QST
    // refunds and instalments. Instalments stay at 0 until a test names an account. Each tax has
    // its own period range, so a test can spoil one and watch the other.
    TaxReturnSettings settings(int gstFrom, int gstTo, int qstFrom = 1, int qstTo = 3) {
        TaxReturnSettings s;
        s.accounts = {GstCollectible, QstCollectible, GstPaid, QstPaid, 0};
        s.gstFrom = gstFrom;
        s.gstTo = gstTo;
        s.qstFrom = qstFrom;
        s.qstTo = qstTo;
        return s;
    }
    // A sale of period p: revenue and both taxes, paid in cash.
    void sale(int period, const QDate& date, const char* revenue, const char* gst,
              const char* qst) {
        // Revenue of 6000 with taxes of 300 and 600 puts 6900.00 in cash, which balances the three
        // credits.
        const Currency total = money(revenue) + money(gst) + money(qst);
        const QByteArray cash = total.toString(2).toLatin1();
        // The minus put in front makes a credit, so the arguments must come unsigned. The byte
        // arrays are named locals because the entry takes bare pointers into them, which must stay
        // valid until post returns.
        const QByteArray r = ("-" + QByteArray(revenue)), g = ("-" + QByteArray(gst)),
                         q = ("-" + QByteArray(qst));
        post(1, period, QStringLiteral("S%1").arg(date.toString("MMdd")), date,
             {{Cash, cash.constData()},
              {Sales, r.constData()},
              {GstCollectible, g.constData()},
              {QstCollectible, q.constData()}});
    }
    // A remittance of GST/HST from the bank, marked as a tax payment or not.
    void remit(int period, const QDate& date, const char* amount, bool taxPayment) {
        // The tax-payment mark belongs to the lines, not to the entry, and both lines get it. The
        // worksheet by date leaves marked lines out; the worksheet by period counts them all the
        // same.
        JournalEntry e;
        e.journal = 4;
        e.period = period;
        e.reference = QStringLiteral("R%1").arg(date.toString("MMdd"));
        e.date = date;
        e.memo = QStringLiteral("Remittance");
        e.user = QStringLiteral("ADMIN");
        JournalLine tax;
        tax.account = GstCollectible;
        tax.debit = money(amount);
        tax.taxPayment = taxPayment;
        JournalLine bank;
        bank.account = Cash;
        bank.credit = money(amount);
        bank.taxPayment = taxPayment;
        e.lines = {tax, bank};
        JournalWriter(db).post(e);
    }
    // The opening -1,000 of GST/HST collectible and periods 1 to 4 of -300 to -600.
    void postQuarter() {
        // In period 0 and dated January 1, this balance is part of a return by period but falls
        // outside a date range that starts on January 10.
        post(0, 0, "OPEN", QDate(2026, 1, 1), {{Cash, "1000"}, {GstCollectible, "-1000"}});
        sale(1, QDate(2026, 1, 10), "6000", "300", "600");
        sale(2, QDate(2026, 2, 10), "8000", "400", "800");
        sale(3, QDate(2026, 3, 10), "10000", "500", "1000");
        sale(4, QDate(2026, 4, 10), "12000", "600", "1200");
        // Tax paid on purchases is a debit, so 70 and 140 appear on the worksheet as -70 and -140.
        post(3, 2, "P1", QDate(2026, 2, 15), {{GstPaid, "70"}, {QstPaid, "140"}, {Cash, "-210"}});
    }
};

} // namespace

TEST_F(TaxReturn, ByPeriodTheTaxLinesAreBalancesAtTheEndOfTheLastPeriod) {
    postQuarter();
    // Period 4 is posted but lies beyond the range. GST/HST is 1000 + 300 + 400 + 500 and QST is
    // 600 + 800 + 1000.
    const auto w = worksheetByPeriod(db, settings(1, 3), {});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->gstCollectible, money("2200")); // opening and periods 1 to 3
    EXPECT_EQ(w->qstCollectible, money("2400"));
    EXPECT_EQ(w->gstCredits, money("-70"));
    EXPECT_EQ(w->qstRefunds, money("-140"));
    EXPECT_EQ(w->supplies, money("24000"));
    // 2200 - 70 for GST/HST and 2400 - 140 for QST; without instalments the total is the sum of
    // the two.
    EXPECT_EQ(w->gstNet(), money("2130"));
    EXPECT_EQ(w->qstNet(), money("2260"));
    EXPECT_EQ(w->total(), money("4390"));

    // A remittance in period 2 lowers the balance, marked as a tax payment or not.
    remit(2, QDate(2026, 2, 28), "1000", true);
    EXPECT_EQ(worksheetByPeriod(db, settings(1, 3), {})->gstCollectible, money("1200"));
    EXPECT_TRUE(test::checkLedgerInvariants(db));

    // "To" before "From": only what revenue brought forward, and no GST/HST lines.
    db.exec("UPDATE glm SET Glm_current14 = -50 WHERE Glm_account = ?", {Sales});
    // The stored -50 comes out as supplies of 50. The QST range is still 1 to 3, so the reversed
    // GST/HST range leaves its 2400 alone.
    const auto backwards = worksheetByPeriod(db, settings(3, 2), {});
    ASSERT_TRUE(backwards);
    EXPECT_EQ(backwards->supplies, money("50"));
    EXPECT_TRUE(backwards->gstCollectible.isZero());
    EXPECT_TRUE(backwards->gstCredits.isZero());
    EXPECT_EQ(backwards->qstCollectible, money("2400"));

    // A "From" period of 0 is no return.
    EXPECT_FALSE(worksheetByPeriod(db, settings(0, 3), {}));
    // An account that is not in the chart gives 0.
    TaxReturnSettings unknown = settings(1, 3);
    unknown.accounts.gstCollectible = 9999;
    EXPECT_TRUE(worksheetByPeriod(db, unknown, {})->gstCollectible.isZero());
}

TEST_F(TaxReturn, ByDateCountsBothEndsAndLeavesTaxPaymentsOut) {
    postQuarter();
    remit(2, QDate(2026, 2, 20), "250", true);  // a tax payment: left out
    remit(2, QDate(2026, 2, 21), "100", false); // an ordinary entry: counted
    // The first two dates are the GST/HST range, the last two the QST range. The sales of January
    // 10 and March 10 lie exactly on the ends.
    TaxReturnDates dates{QDate(2026, 1, 10), QDate(2026, 3, 10), QDate(2026, 2, 1),
                         QDate(2026, 2, 28)};
    TaxReturnAccounts accounts = settings(1, 3).accounts;
    accounts.gstInstalments = GstCollectible; // one account feeding two lines
    const TaxWorksheet w = worksheetByDate(db, accounts, dates, {});
    EXPECT_EQ(w.gstCollectible, money("1100")); // 300 + 400 + 500 - 100
    EXPECT_EQ(w.gstInstalments, money("1100"));
    // Supplies follow the GST/HST dates and take in three sales, while QST sees February only: 800
    // collected and 140 paid.
    EXPECT_EQ(w.supplies, money("24000"));
    EXPECT_EQ(w.gstCredits, money("-70"));
    EXPECT_EQ(w.qstCollectible, money("800"));
    EXPECT_EQ(w.qstRefunds, money("-140"));
    EXPECT_EQ(w.total(), money("2790")); // 1100 - 70 + 1100 + 800 - 140

    // The day after the last one counts nothing of that day.
    dates.gstTo = QDate(2026, 3, 9);
    // The 500 of March 10 drops out: 300 + 400 - 100.
    EXPECT_EQ(worksheetByDate(db, accounts, dates, {}).gstCollectible, money("600"));
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(TaxReturn, SettingsRowIsReadWrittenAndKeptSingle) {
    // Before anything is saved the account reads as 0 instead of failing, so a first use needs no
    // preparation.
    EXPECT_EQ(TaxReturnSettings::read(db).accounts.gstCollectible, 0);
    TaxReturnSettings s = settings(1, 3, 2, 4);
    s.save(db);
    s.accounts.gstInstalments = 2350;
    // This save has to replace the row of the first one; with two rows it would be open which of
    // them a later read returns.
    s.save(db);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Taxrpt").toInt(), 1);
    const TaxReturnSettings back = TaxReturnSettings::read(db);
    EXPECT_EQ(back.accounts.gstCollectible, GstCollectible);
    EXPECT_EQ(back.accounts.qstRefunds, QstPaid);
    EXPECT_EQ(back.accounts.gstInstalments, 2350);
    EXPECT_EQ(back.qstFrom, 2);
    EXPECT_EQ(back.qstTo, 4);
}

namespace {

class VatReports : public test::LedgerReportFixture {
protected:
    // A table name cannot be a bound value, so it goes into the text of the statement.
    void rate(const char* table, int code, const QString& description, double rate) {
        db.exec(QStringLiteral("INSERT INTO %1 (TaxRates_Code, TaxRates_Description, "
                               "TaxRates_Rate, TaxRates_Account) VALUES (?, ?, ?, 0)")
                    .arg(QLatin1String(table)),
                {code, description, rate});
    }
    // TaxRep_Gross is given the amount before tax: 100 with a VAT of 5 is reported as net 100 and
    // gross 105. Type 3 counts as sales, 4 as purchases and 5 as credit notes, which are passed
    // with negative amounts. The purchase argument picks the table and sets the flag in the row,
    // so the two agree.
    void row(bool purchase, int code, const QDate& date, double gross, double vat, int type,
             const QString& reference = QStringLiteral("D1")) {
        db.exec(QStringLiteral("INSERT INTO %1 (TaxRep_Code, TaxRep_Reference, TaxRep_Date, "
                               "TaxRep_Gross, TaxRep_VAT, TaxRep_TypeCode, TaxRep_Purchase) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)")
                    .arg(purchase ? "TaxRepP" : "TaxRep"),
                {code, reference, date, gross, vat, type, purchase ? 1 : 0});
    }
    static QDate jan(int day) { return QDate(2024, 1, day); }
};

} // namespace

TEST_F(VatReports, SummaryRowsAndTotals) {
    rate("taxrates", 1, "Standard sales", 5);
    rate("taxratesP", 1, "Standard purchases", 5);
    // These two rows lie on the ends of the range, so leaving out either end would show: net 100 -
    // 20, VAT 5 - 1, gross 84.
    row(false, 1, jan(1), 100, 5, 3);
    row(false, 1, jan(31), -20, -1, 5);
    row(false, 1, QDate(2024, 2, 1), 1000, 50, 3);   // after the range
    row(false, 1, QDate(2023, 12, 31), 1000, 50, 3); // before it
    const VatSummary s = vatSummary(db, jan(1), jan(31));
    // The invoice and the credit note share code 1 and merge into one line; the totals further
    // down keep them apart.
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0].gross(), money("84"));
    EXPECT_EQ(s.rows[0].vat, money("4"));
    EXPECT_EQ(s.rows[0].net, money("80"));
    EXPECT_EQ(s.rows[0].description, "Standard sales");
    EXPECT_DOUBLE_EQ(s.rows[0].rate.value_or(0), 5.0);
    EXPECT_EQ(s.sales.gross(), money("105"));
    EXPECT_EQ(*s.sales.vat, money("5"));
    EXPECT_EQ(*s.sales.net, money("100"));
    EXPECT_EQ(s.creditNotes.gross(), money("-21"));
    EXPECT_EQ(*s.creditNotes.vat, money("-1"));
    EXPECT_EQ(*s.creditNotes.net, money("-20"));
    EXPECT_EQ(s.salesTotal.gross(), money("84"));
    EXPECT_EQ(*s.salesTotal.vat, money("4"));
    EXPECT_TRUE(s.purchasesTotal.isEmpty());
    EXPECT_EQ(s.vatDue(), money("4"));

    row(true, 1, jan(15), 50, 2.5, 4);
    const VatSummary withPurchase = vatSummary(db, jan(1), jan(31));
    // VAT on purchases is taken off the VAT on sales: 4.00 - 2.50.
    EXPECT_EQ(withPurchase.vatDue(), money("1.50"));
    EXPECT_EQ(*withPurchase.purchases.net, money("50"));
    EXPECT_TRUE(withPurchase.debitNotes.isEmpty());

    // No row in the range: no lines, empty totals, nothing due.
    const VatSummary none = vatSummary(db, QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_TRUE(none.rows.empty());
    EXPECT_TRUE(none.sales.isEmpty());
    EXPECT_TRUE(none.vatDue().isZero());
}

TEST_F(VatReports, EqualSalesAndPurchaseLinesStayApartSalesFirst) {
    rate("taxrates", 1, "Standard", 5);
    rate("taxratesP", 1, "Standard", 5);
    row(true, 1, jan(2), 100, 5, 4);
    row(false, 1, jan(2), 100, 5, 3);
    row(false, 7, jan(3), 10, 1, 3); // a code missing from the tax-code table
    const VatSummary s = vatSummary(db, jan(1), jan(31));
    // The purchase went in first and has the same code and amounts as the sale. Neither may
    // matter: sales come first in code order, then purchases.
    ASSERT_EQ(s.rows.size(), 3u);
    EXPECT_FALSE(s.rows[0].purchase);
    EXPECT_EQ(s.rows[0].code, 1);
    EXPECT_EQ(s.rows[1].code, 7);
    // A row whose code has no rate entry still counts, with a blank description and no rate;
    // dropping it would understate the tax due.
    EXPECT_TRUE(s.rows[1].description.isEmpty());
    EXPECT_FALSE(s.rows[1].rate);
    EXPECT_TRUE(s.rows[2].purchase);
    EXPECT_EQ(s.rows[2].gross(), s.rows[0].gross());
    EXPECT_EQ(s.vatDue(), money("1")); // 5 + 1 - 5
    row(false, 7, jan(3), -10, -1, 5);
    EXPECT_EQ(vatSummary(db, jan(1), jan(31)).vatDue(), money("0.00"));
}

TEST_F(VatReports, DetailGroupsByCodeInDateOrder) {
    rate("taxrates", 2, "Reduced", 2.5);
    row(false, 2, jan(20), 40, 1, 3, "INV2");
    row(true, 2, jan(5), 60, 1.5, 6, "PCN1");
    row(false, 1, jan(31), -20, -1, 5, "CN1");
    row(false, 1, QDate(2024, 2, 1), 5, 1, 3, "LATE");
    const auto rows = vatDetail(db, jan(1), jan(31));
    // Code comes before date: CN1 of January 31 leads with code 1, then code 2 runs from January 5
    // to 20 with purchases and sales mixed.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].reference, "CN1");
    EXPECT_EQ(rows[0].typeCode, 5);
    EXPECT_EQ(rows[0].date, jan(31));
    EXPECT_EQ(rows[1].reference, "PCN1");
    EXPECT_TRUE(rows[1].purchase);
    EXPECT_FALSE(rows[1].rate); // code 2 is only in the sales table
    EXPECT_EQ(rows[1].vat, money("1.50"));
    EXPECT_EQ(rows[2].reference, "INV2");
    EXPECT_EQ(rows[2].description, "Reduced");
}
