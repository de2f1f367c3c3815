/*
 * Checks two stages against a real company database: a Tfa03_dm reads a RegisterSelection into a
 * Register of documents, lines, totals and payments, and a Tfa03_qrfrm turns that Register into a
 * printed report. The fixture writes one small set of rows before each test, and the expected
 * lists and sums are worked out by hand from those rows. A test starts from year(), changes the
 * fields it is about, calls dm.read() and compares the result; the report tests then pass it to
 * form.load() before generating pages. Changing a row in SetUp therefore shifts the expected
 * values of several tests.
 */
#include "invoicing/fa03_dm.h"
#include "invoicing/fa03_report.h"
#include "ledger/tests/reportscreenhelpers.h"
#include "platform/error.h"
#include "report/engine.h"
#include "testsupport/installation.h"

#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// Five invoices, an order, a quote and a history invoice: C1 and C4 (no value in Cli_Inactive)
// are active home clients, C2 is billed in currency 1 (worth 1.25), C3 is inactive.
class DocumentRegister : public ::testing::Test {
protected:
    // The settings, clients and documents all go in before dm.open(), so the data module opens on
    // a complete company. The rate of 1.25 makes conversions exact: 80 in currency 1 is 100 at
    // home, and 100 at home is 80 in currency 1.
    void SetUp() override {
        db.exec("UPDATE ctrl SET Ctrl_curr1_name = 'USD', Ctrl_curr1_rate = 1.25, "
                "Ctrl_curr1_sign = 'U$', Ctrl_pmt_name1 = 'Cash', Ctrl_pmt_name2 = 'Visa', "
                "Ctrl_TaxSystem = 0");
        // Blanks the eight remaining payment names, so the report has just Cash and Visa to print
        // as payment captions.
        for (int n = 3; n <= 10; ++n)
            db.exec(QString("UPDATE ctrl SET Ctrl_pmt_name%1 = ''").arg(n));
        // The last element is a QVariant in each tuple because a braced list needs one common
        // type, and C4 has to store NULL where the others store 0 or 1.
        for (const auto& [code, name, currency, inactive] :
             {std::tuple{"C1", "Garage Tremblay", 0, QVariant(0)},
              std::tuple{"C2", "Boston Parts", 1, QVariant(0)},
              std::tuple{"C3", "Closed Ltd", 0, QVariant(1)},
              std::tuple{"C4", "Old Record", 0, QVariant()}})
            db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_currency, Cli_Inactive) VALUES (?, "
                    "?, ?, ?)",
                    {code, name, currency, inactive});
        // 1001 is paid 50 though its lines add up to 150. With the two amounts different, a
        // payment total taken from the lines would not pass for one taken from the header.
        header("fahdr", "Fahdr_", "1", "1001", "C1", "2026-03-05", 1, "S1", 50, 0);
        line("fadet", "Fadet_", "1", "1001", 1, "AB ", "100", "Brake pads", 2, 100, 0, 10, 20, 200,
             120);
        line("fadet", "Fadet_", "1", "1001", 2, "", "", "Deliver Monday", 0, 0, 0, 0, 0, 0, 0);
        // A credit line has negative quantity, taxes, total and cost together, so it lowers the
        // sums of the document: 200 - 50 = 150 in sales and 120 - 30 = 90 in cost.
        line("fadet", "Fadet_", "1", "1001", 3, "AB ", "100", "Returned pads", -1, 50, 0, -2.5, -5,
             -50, -30);
        // The null store makes this a service invoice: it belongs to no store, yet is selected
        // along with store 1 unless serviceInvoices is off.
        header("fahdr", "Fahdr_", "1", "1002", "C2", "2026-03-10", QVariant(), "S2", 0, 100);
        // Amounts are stored in the client's own currency: 88.89 less 10 % gives 80.00, which is
        // worth 100 at home. The zero cost is the case where a markup has no divisor.
        line("fadet", "Fadet_", "1", "1002", 4, "N", "", "Labour", 1, 88.89, 10, 4, 8, 80, 0);
        header("fahdr", "Fahdr_", "1", "1003", "C1", "2026-03-12", 2, "S2", 0, 0);
        line("fadet", "Fadet_", "1", "1003", 5, "AB ", "200", "Rotor", 1, 100, 0, 5, 10, 100, 60);
        header("fahdr", "Fahdr_", "1", "1004", "C4", "2026-04-01", 1, "S1", 40, 0);
        line("fadet", "Fadet_", "1", "1004", 6, "AB ", "300", "Filter", 4, 10, 0, 2, 4, 40, 10);
        // Matches the default selection in store, date and type, so the inactive client alone
        // keeps it out.
        header("fahdr", "Fahdr_", "1", "1005", "C3", "2026-03-20", 1, "S1", 0, 0);
        line("fadet", "Fadet_", "1", "1005", 7, "AB ", "300", "Filter", 1, 10, 0, 0.5, 1, 10, 2.5);
        // The order and the quote belong to an active client in store 1 and fall within the year,
        // so only their document type, 2 or 3, separates them from the invoices.
        header("fahdr", "Fahdr_", "2", "2001", "C1", "2026-03-06", 1, "S1", 0, 0);
        line("fadet", "Fadet_", "2", "2001", 8, "AB ", "100", "Brake pads", 3, 100, 0, 15, 30, 300,
             150);
        header("fahdr", "Fahdr_", "3", "3001", "C1", "2026-03-07", 1, "S1", 0, 0);
        line("fadet", "Fadet_", "3", "3001", 9, "AB ", "100", "Brake pads", 5, 100, 0, 25, 50, 500,
             250);
        // History rows live in their own pair of tables with the same column endings, so the
        // helpers need just another table name and prefix.
        header("fahdra", "Fahdra_", "1", "0901", "C1", "2026-02-01", 1, "S1", 77, 0);
        line("fadeta", "Fadeta_", "1", "0901", 1, "AB ", "100", "Brake pads", 1, 70, 0, 3.5, 7, 70,
             35);
        dm.open();
    }
    // Inserts one document header. The table name and column prefix are pasted into the SQL text,
    // while the values are bound; a null QVariant as store is written as NULL. The order number 7
    // and the city Laval are the same in each header, and the city is what the ship-to check looks
    // for.
    void header(const char* table, const char* p, const char* doc, const char* number,
                const char* client, const char* date, const QVariant& store, const char* slsm,
                double pmt1, double pmt2) {
        db.exec(
            QString("INSERT INTO %1 (%2doc, %2invoice, %2client, %2date, %2store, %2slsm, "
                    "%2order, %2pmt1, %2pmt2, %2shp_city) VALUES (?, ?, ?, ?, ?, ?, 7, ?, "
                    "?, 'Laval')")
                .arg(table, p),
            {doc, number, client, QDate::fromString(date, Qt::ISODate), store, slsm, pmt1, pmt2});
    }
    // Inserts one line, tied to its header by the same doc and number. Nothing is computed here:
    // total, taxes and cost are stored exactly as given, so a caller must keep them consistent
    // with the quantity, price and discount.
    void line(const char* table, const char* p, const char* doc, const char* number, int seq,
              const char* lineCode, const char* item, const char* desc, double qty, double price,
              double discount, double tax1, double tax2, double total, double cost) {
        db.exec(QString("INSERT INTO %1 (%2doc, %2invoice, %2line, %2line_code, %2item_code, "
                        "%2desc, %2qty_ship, %2price, %2discount, %2tax1, %2tax2, %2total, "
                        "%2cost) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(table, p),
                {doc, number, seq, lineCode, item, desc, qty, price, discount, tax1, tax2, total,
                 cost});
    }
    // The default selection of the screen: invoices of active clients, the first store and
    // the documents without a store, the whole year.
    static RegisterSelection year() {
        RegisterSelection s;
        s.store = "1";
        s.fromDate = QDate(2026, 1, 1);
        s.toDate = QDate(2026, 12, 31);
        return s;
    }
    // Reduces a register to its document numbers in the order read, so one comparison checks both
    // the selection and the sorting.
    static QStringList numbers(const Register& r) {
        QStringList out;
        for (const RegisterDocument& d : r.documents)
            out << d.number;
        return out;
    }
    static Currency money(const char* text) { return Currency::fromText(text); }

    // Members are built in the order declared: the connection needs the installation, and the data
    // module needs the connection. Keep this order when adding members.
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    Tfa03_dm dm{db};
};

} // namespace

TEST_F(DocumentRegister, SelectsTheDocumentsOfTheChoices) {
    struct Case {
        const char* name;
        // Changes a fresh copy of the default selection, so a case names just the fields that
        // differ from year().
        std::function<void(RegisterSelection&)> change;
        QStringList expected;
    };
    // Cases that set the store to "" widen the choice to 1003, the one invoice of store 2. For
    // example, "from client only" starts at C2 and finds 1002 and 1004, while C3 stays out as
    // inactive. A from date after the to date is not refused but gives an empty list, unlike
    // reversed clients or numbers. In the last case the two texts differ first at '1' and 'z', so
    // they are in ascending order and reach the query instead of being refused as reversed.
    const std::vector<Case> cases{
        {"first store and service invoices", [](RegisterSelection&) {}, {"1001", "1002", "1004"}},
        {"every store and service invoices",
         [](RegisterSelection& s) { s.store = ""; },
         {"1001", "1002", "1003", "1004"}},
        {"every store, no service invoice",
         [](RegisterSelection& s) { s.store = "", s.serviceInvoices = false; },
         {"1001", "1003", "1004"}},
        {"first store only",
         [](RegisterSelection& s) { s.serviceInvoices = false; },
         {"1001", "1004"}},
        {"inactive clients",
         [](RegisterSelection& s) { s.clients = RegisterClients::Inactive; },
         {"1005"}},
        {"all clients",
         [](RegisterSelection& s) { s.clients = RegisterClients::All, s.store = ""; },
         {"1001", "1002", "1003", "1004", "1005"}},
        {"from client only",
         [](RegisterSelection& s) { s.fromClient = "C2", s.store = ""; },
         {"1002", "1004"}},
        {"to client only",
         [](RegisterSelection& s) { s.toClient = "C1", s.store = ""; },
         {"1001", "1003"}},
        {"number range",
         [](RegisterSelection& s) { s.fromNumber = "1002", s.toNumber = "1003", s.store = ""; },
         {"1002", "1003"}},
        {"one day, both ends included",
         [](RegisterSelection& s) { s.fromDate = s.toDate = QDate(2026, 4, 1); },
         {"1004"}},
        {"from date after to date",
         [](RegisterSelection& s) { s.fromDate = QDate(2026, 5, 1), s.toDate = QDate(2026, 4, 1); },
         {}},
        {"one salesrep",
         [](RegisterSelection& s) { s.salesrep = "S2", s.store = ""; },
         {"1002", "1003"}},
        {"foreign clients", [](RegisterSelection& s) { s.printCurrency = 1; }, {"1002"}},
        {"home clients",
         [](RegisterSelection& s) { s.printCurrency = 0, s.store = ""; },
         {"1001", "1003", "1004"}},
        {"orders", [](RegisterSelection& s) { s.docType = 2; }, {"2001"}},
        {"quotes", [](RegisterSelection& s) { s.docType = 3; }, {"3001"}},
        {"history", [](RegisterSelection& s) { s.history = true; }, {"0901"}},
        {"history orders", [](RegisterSelection& s) { s.history = true, s.docType = 2; }, {}},
        {"client order",
         [](RegisterSelection& s) { s.order = RegisterOrder::Client, s.store = ""; },
         {"1001", "1003", "1002", "1004"}},
        {"salesrep order",
         [](RegisterSelection& s) { s.order = RegisterOrder::Salesrep, s.store = ""; },
         {"1001", "1004", "1002", "1003"}},
        {"a quote in a typed code is a value",
         [](RegisterSelection& s) { s.fromClient = "C1' OR '1'='1", s.toClient = "C1' OR 'z"; },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterSelection s = year();
        c.change(s);
        EXPECT_EQ(numbers(dm.read(s)), c.expected);
    }
    // The four clients of SetUp are still there after all the selections, including the one with
    // quotes in its codes.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM cli").toInt(), 4);
}

TEST_F(DocumentRegister, LinesDocumentsAndReportHaveTheirTotalsMarginsAndPayments) {
    const Register r = dm.read(year());
    // Stops the test here if the count is wrong, because the indexing below would otherwise run
    // past the end.
    ASSERT_EQ(r.documents.size(), 3u);
    const RegisterDocument& first = r.documents[0];
    ASSERT_EQ(first.lines.size(), 3u);
    // A sold line, a comment line (no margin, no markup) and a credit line.
    EXPECT_EQ(first.lines[0].total, money("200"));
    // The margin is the profit over the sale, (200 - 120) / 200 = 40 %, while the markup is the
    // same profit over the cost, 80 / 120 = 66.67 %.
    EXPECT_DOUBLE_EQ(*first.lines[0].margin, 40);
    EXPECT_NEAR(*first.lines[0].markup, 66.6667, 1e-4);
    EXPECT_TRUE(first.lines[1].comment());
    // Margin and markup are optional values: a comment line has none, which differs from a margin
    // of zero.
    EXPECT_FALSE(first.lines[1].margin);
    EXPECT_FALSE(first.lines[1].markup);
    EXPECT_EQ(first.lines[2].total, money("-50"));
    // Both signs cancel: (-50 + 30) / -50 is again 40 %, so a return at the same cost ratio leaves
    // the document margin unchanged.
    EXPECT_DOUBLE_EQ(*first.lines[2].margin, 40);
    // Sums over the three lines: 10 + 0 - 2.5 for the first tax and 20 + 0 - 5 for the second.
    EXPECT_EQ(first.sums.tax1, money("7.5"));
    EXPECT_EQ(first.sums.tax2, money("15"));
    EXPECT_EQ(first.sums.total, money("150"));
    EXPECT_EQ(first.sums.cost, money("90"));
    EXPECT_DOUBLE_EQ(first.sums.margin(), 40);
    // The foreign client's amounts in their home value without a conversion; the discount is
    // a percentage and stays as stored; no cost: no markup, a margin of 100 %.
    const RegisterDocument& foreign = r.documents[1];
    // The stored 80 and 4 are multiplied by the client's rate of 1.25.
    EXPECT_EQ(foreign.lines[0].total, money("100"));
    EXPECT_EQ(foreign.lines[0].tax1, money("5"));
    EXPECT_DOUBLE_EQ(foreign.lines[0].discount, 10);
    EXPECT_DOUBLE_EQ(*foreign.lines[0].margin, 100);
    EXPECT_FALSE(foreign.lines[0].markup);
    // Payments are indexed from zero, so this is Visa: 100 in the client's currency times 1.25.
    EXPECT_EQ(foreign.payments[1], money("125"));
    // The report.
    EXPECT_EQ(r.totals.tax1, money("14.5"));
    EXPECT_EQ(r.totals.tax2, money("29"));
    EXPECT_EQ(r.totals.total, money("290"));
    EXPECT_EQ(r.totals.cost, money("100"));
    EXPECT_EQ(r.totalSales(), money("333.5"));
    // Taken from the summed amounts, 190 / 290, and not as an average of the document margins 40,
    // 100 and 75.
    EXPECT_NEAR(r.totals.margin(), 65.5172, 1e-4);
    EXPECT_DOUBLE_EQ(r.totals.markup(), 190);
    EXPECT_EQ(r.payments[0], money("90"));
    EXPECT_EQ(r.payments[1], money("125"));
}

TEST_F(DocumentRegister, AConversionChangesTheAmountsButNotTheMarginsInTheHomeCurrency) {
    struct Case {
        int conversion;
        const char *home, *foreign, *total;
    };
    // 0 is no conversion and 1 the home currency, which give the same amounts here; 2 is currency
    // 1, so each home amount is divided by 1.25: 200 becomes 160, 100 becomes 80 and 290 becomes
    // 232.
    for (const Case& c : {Case{0, "200", "100", "290"}, Case{1, "200", "100", "290"},
                          Case{2, "160", "80", "232"}}) {
        SCOPED_TRACE(c.conversion);
        RegisterSelection s = year();
        s.conversion = c.conversion;
        const Register r = dm.read(s);
        EXPECT_EQ(r.documents[0].lines[0].total, money(c.home));
        EXPECT_EQ(r.documents[1].lines[0].total, money(c.foreign));
        EXPECT_EQ(r.totals.total, money(c.total));
        // The home sales are kept beside the converted total so that they can be set against the
        // home cost. Dividing by the converted 232 with the cost left at 100 would give about 56.9
        // % instead of 65.5 %.
        EXPECT_EQ(r.totals.homeSales, money("290"));
        EXPECT_NEAR(r.totals.margin(), 65.5172, 1e-4);
    }
}

TEST_F(DocumentRegister, TheHistoryIsReadLikeTheCurrentDocuments) {
    RegisterSelection s = year();
    s.history = true;
    const Register r = dm.read(s);
    ASSERT_EQ(r.documents.size(), 1u);
    EXPECT_EQ(r.documents[0].lines.size(), 1u);
    EXPECT_EQ(r.totals.total, money("70"));
    EXPECT_DOUBLE_EQ(r.totals.margin(), 50);
    // The header holds 77 while the line holds 70, so the payment total comes from the history
    // header.
    EXPECT_EQ(r.payments[0], money("77"));
}

TEST_F(DocumentRegister, AReversedRangeOrATypedStoreThatIsNoNumberIsRefused) {
    struct Case {
        std::function<void(RegisterSelection&)> change;
        std::optional<RegisterRefusal> refusal;
    };
    // A refusal needs both ends of a range: with only fromClient set the range is open and nothing
    // is refused.
    for (const Case& c : {
             Case{[](RegisterSelection& s) { s.fromClient = "C2", s.toClient = "C1"; },
                  RegisterRefusal::ClientsReversed},
             // Codes compare as text: "9" comes after "10".
             Case{[](RegisterSelection& s) { s.fromNumber = "9", s.toNumber = "10"; },
                  RegisterRefusal::NumbersReversed},
             Case{[](RegisterSelection& s) { s.fromClient = "C2"; }, std::nullopt},
             Case{[](RegisterSelection& s) { s.store = "one"; }, RegisterRefusal::StoreNotANumber},
         }) {
        RegisterSelection s = year();
        c.change(s);
        EXPECT_EQ(checkSelection(s), c.refusal);
        if (c.refusal) {
            // The data module refuses by itself what checkSelection refuses, so a caller that
            // skips the check gets an Error and not an odd result.
            EXPECT_THROW(dm.read(s), Error);
        }
    }
}

TEST_F(DocumentRegister, TheReportRowsFollowTheDocumentsAndTheirLines) {
    RegisterPrint p;
    // The texts are found by position, so the list gets its full length first and the positions
    // not set here print as empty.
    p.lines = QStringList(26, QString());
    p.lines[0] = "Detailed register";
    p.lines[10] = "Invoices";
    p.lines[19] = "Invoice";
    p.lines[23] = "Total sales";
    p.paymentNames = dm.settings().paymentNames;
    for (const bool history : {false, true}) {
        SCOPED_TRACE(history);
        RegisterSelection s = year();
        s.history = history;
        Tfa03_qrfrm form(history);
        form.load(dm.read(s), p);
        EXPECT_EQ(form.report().name, history ? "Tfa03_qrfrm2" : "Tfa03_qrfrm");
        const report::ListRowSource& rows = form.rows();
        // A row stands for a document line, comment lines included: 1001 has three, 1002 and 1004
        // one each.
        EXPECT_EQ(rows.rowCount(), history ? 1u : 5u); // 3 + 1 + 1 lines
        const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
        QStringList printed;
        for (const auto& page : doc.pages)
            for (const auto& item : page.items)
                if (item.control &&
                    (item.control->name == "QRDBDesc" || item.control->name == "EntryCount" ||
                     item.control->name.startsWith("PaymentName")))
                    printed << item.text;
        // Payment names follow the last line, and the entry count closes the list: it counts
        // documents, 3, and not the 5 rows. The blank payment names print nothing.
        EXPECT_EQ(printed, history ? QStringList({"Brake pads", "Cash", "Visa", "1"})
                                   : QStringList({"Brake pads", "Deliver Monday", "Returned pads",
                                                  "Labour", "Filter", "Cash", "Visa", "3"}));
        // The column captions repeat above the documents only for the spreadsheet.
        const auto captions = [&] {
            return test::printedTexts(report::ReportEngine().generate(form.report()), "ColQtyx")
                .size();
        };
        EXPECT_EQ(captions(), 0);
        form.columnCaptions = [] { return true; };
        EXPECT_EQ(captions(), 1);
        // The ship-to address on the document row when asked.
        RegisterPrint withShipTo = p;
        withShipTo.shipTo = true;
        form.load(dm.read(s), withShipTo);
        const report::RenderedDocument shipped = report::ReportEngine().generate(form.report());
        EXPECT_EQ(test::printedTexts(shipped, "QRDBShipTo3").value(0), "Laval");
        // Looks at the pages generated before the second load, when the address was not asked for.
        EXPECT_TRUE(test::printedTexts(doc, "QRDBShipTo3").isEmpty());
    }
}

TEST_F(DocumentRegister, AnEmptySelectionPrintsZeroTotals) {
    RegisterSelection s = year();
    s.docType = 2;
    s.history = true;
    const Register r = dm.read(s);
    EXPECT_TRUE(r.documents.empty());
    // With no sales there is nothing to divide by, and the margin is given as 0, printed below as
    // 0.00.
    EXPECT_EQ(r.totals.margin(), 0);
    Tfa03_qrfrm form;
    RegisterPrint p;
    form.load(r, p);
    const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
    // An empty register still produces one page with its totals; telling the user that nothing
    // matched is left to the screen.
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(test::printedTexts(doc, "EntryCount"), QStringList{"0"});
    EXPECT_EQ(test::printedTexts(doc, "ReportMargin"), QStringList{"0.00"});
}
