/*
 * Checks the statement report in two stages: the lines computed from posted items, with their
 * ages, interest, conversion and totals, and the pages the report engine makes from those lines
 * and a layout. Each test posts its own items, and a helper selects the clients and computes their
 * lines. Paging ties the stages together: the number of lines per page is worked out from the
 * layout and handed to the line computation before the same layout goes to the form. Page contents
 * are read back by band name.
 */
#include "foundation/connection.h"
#include "layouts/layoutreader.h"
#include "receivables/ar08_report.h"
#include "receivables/openitems.h"
#include "report/engine.h"
#include "testsupport/installation.h"
#include "testsupport/values.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// The print date unless a test sets another. Ages count back from here, so an item of 1 March is
// 30 days old.
const QDateTime March31(QDate(2026, 3, 31), QTime(14, 30));

class StatementReport : public ::testing::Test {
protected:
    // A001 is in the home currency and F001 in currency 1, USD at 1.25. Both start without items.
    void SetUp() override {
        db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_city, Cli_current_bal, Cli_currency, "
                "Cli_Inactive) VALUES ('A001', 'Alder Ltd', 'Sherbrooke', 0, 0, 0), "
                "('F001', 'Fir Inc', 'Boston', 0, 1, 0)");
        db.exec("UPDATE ctrl SET Ctrl_curr1_name = 'USD', Ctrl_curr1_rate = 1.25");
    }
    // Without a valid due date, as by default, the item falls due 30 days after its date.
    void item(const char* client, const char* invoice, QDate date, const char* amount,
              const char* type = "1", const char* ref = "", QDate due = {}) {
        OpenItem i;
        i.client = QString::fromLatin1(client);
        i.invoice = QString::fromLatin1(invoice);
        i.ref = QString::fromLatin1(ref);
        i.type = QString::fromLatin1(type);
        i.date = date;
        i.dueDate = due.isValid() ? due : date.addDays(30);
        i.amount = test::money(amount);
        OpenItemWriter(db, "ADMIN", 1).post({i});
    }
    // The options are taken by value, so the missing print date can be filled in without changing
    // the caller's copy. The default selection takes in both clients.
    std::vector<StatementLine> lines(StatementOptions o = {}, int perPage = 50,
                                     StatementSelection s = {}) {
        if (!o.printDate.isValid())
            o.printDate = March31;
        return statementLines(db, statementClients(db, s, StatementPurpose::Report), o, perPage);
    }
    // Builds a layout from pairs of text and band letter: H for the header, D for the detail, F
    // for the footer. All elements share one position, because the tests look at what is printed
    // and not where.
    static layouts::Layout layoutOf(std::vector<std::pair<const char*, char>> elements,
                                    layouts::LayoutPage page = {11, 8.5, 2, 6, 1}) {
        layouts::Layout l;
        l.page = page;
        for (auto [text, band] : elements) {
            layouts::LayoutElement e;
            e.text = QString::fromUtf8(text);
            // The text decides what an element is: "12- City" becomes field 12, while "12 Main St"
            // stays plain text.
            const layouts::ElementText t = layouts::readElementText(e.text, 35);
            e.kind = t.kind;
            e.field = t.field;
            // Only letters that sectionOfBand knows may be passed, since its result is
            // dereferenced at once.
            e.section = *layouts::sectionOfBand(QString(QLatin1Char(band)));
            e.top = 0.5;
            e.left = 1;
            l.elements.push_back(e);
        }
        return l;
    }
    // The texts each page prints, by band name.
    static std::vector<QStringList> pageTexts(const report::RenderedDocument& doc,
                                              const QString& band) {
        // A page gets an entry even if the band prints nothing on it, so the index is the page
        // number less one.
        std::vector<QStringList> out;
        for (const report::RenderedPage& p : doc.pages) {
            QStringList texts;
            for (const report::PlacedItem& i : p.items)
                if (i.band->name == band)
                    texts << i.text;
            out.push_back(texts);
        }
        return out;
    }

    // Declared before the connection that is opened from it: members are constructed in this order
    // and destroyed in reverse.
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
};

TEST_F(StatementReport, LinesOfAnInvoiceAgeFromItsFirstLineWhenPrintedTogether) {
    item("A001", "1005", QDate(2026, 3, 1), "100");
    item("A001", "1006", QDate(2026, 3, 10), "50");
    item("A001", "1005", QDate(2026, 3, 20), "20");
    item("A001", "1007", QDate(2026, 4, 2), "999"); // after the print date
    std::vector<qint64> days;
    for (const StatementLine& l : lines())
        days.push_back(l.days);
    // Both lines of 1005 take the 30 days of its first line, although the second is dated 20
    // March. 1006 has 21 days, and 1007 of 2 April is left out.
    EXPECT_EQ(days, (std::vector<qint64>{30, 30, 21}));
    StatementOptions byDate;
    // By date each line has its own age, so the second line of 1005 now comes last with 11 days.
    byDate.byDate = true;
    days.clear();
    QStringList balances;
    for (const StatementLine& l : lines(byDate)) {
        days.push_back(l.days);
        // Field 22 is the running balance: 100, then 100 + 50, then 150 + 20.
        balances << l.fields[22];
    }
    EXPECT_EQ(days, (std::vector<qint64>{30, 21, 11}));
    EXPECT_EQ(balances, QStringList({"100.00", "150.00", "170.00"})); // "All": no symbol
}

TEST_F(StatementReport, InterestOnOverdueInvoicesAndLoneDebitNotesOnly) {
    // One day overdue at the print date, which is enough to bear interest.
    const QDate yesterday(2026, 3, 30);
    item("A001", "2001", QDate(2026, 3, 1), "1000", "1", "", yesterday);
    // This debit note (type 4) has a reference other than its invoice number and bears no
    // interest; one day on 300.00 would have given 0.15. D1 below is its own invoice and does bear
    // it.
    item("A001", "2002", QDate(2026, 3, 1), "300", "4", "X1", yesterday);
    item("A001", "D1", QDate(2026, 3, 1), "1000", "4", "D1", yesterday);
    // Due on the print date itself, so not overdue yet.
    item("A001", "2003", QDate(2026, 3, 1), "500", "1", "", March31.date());
    StatementOptions o;
    // One day at 18 % on 1000.00 is 1000 x 0.18 / 365 = 0.493, giving 0.49 each for D1 and 2001.
    o.ratePercent = 18;
    QStringList interest;
    for (const StatementLine& l : lines(o))
        interest << l.interest.toString();
    // Invoice-number order by the padded numbers: D1 first.
    EXPECT_EQ(interest, QStringList({"0.49", "0.49", "0.00", "0.00"}));
    // The total interest and the total due (amounts plus interest) for the footer.
    const StatementLine last = lines(o).back();
    // The last line carries the totals: 0.49 + 0.49 of interest, and amounts of 2800.00 plus that
    // 0.98 as the total due.
    EXPECT_EQ(last.totals[7], "0.98");
    EXPECT_EQ(last.totals[5], "2800.98");
}

TEST_F(StatementReport, ConversionAndItsSymbol) {
    item("F001", "3001", QDate(2026, 3, 1), "100");
    item("F001", "3001", QDate(2026, 3, 2), "-40", "2", "P1");
    StatementOptions o;
    o.conversion = 1; // to home currency, from currency 1 at 1.25
    o.rates = CurrencyRates::fromCompany(1.25, 1, 1, 1);
    // Conversion to home currency prints with the first symbol. Without conversion, print currency
    // 2 takes the second, US$.
    o.symbols = {"$", "US$", "", "", ""};
    const std::vector<StatementLine> l = lines(o);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].fields[19], "$125.00"); // debit, converted
    EXPECT_EQ(l[0].fields[21], "$100.00"); // the stored amount, never converted
    EXPECT_EQ(l[1].fields[20], "$50.00");  // credit
    // Balance after the payment, converted: (100 - 40) x 1.25 = 75.
    EXPECT_EQ(l[1].fields[22], "$75.00");
    o.conversion = 0;
    o.printCurrency = 2;
    EXPECT_EQ(lines(o)[0].fields[19], "US$100.00");
}

TEST_F(StatementReport, CatalogueEntriesOnlyWhereWrittenAsSuch) {
    item("A001", "1", QDate(2026, 3, 1), "10");
    // Only the first text is replaced, by the client's city. The second has no dash after its
    // number, and 00 and 36 fall outside the catalogue, for which layoutOf passes 35, so these
    // three print as written.
    const layouts::Layout layout =
        layoutOf({{"12- City", 'H'}, {"12 Main St", 'H'}, {"00-", 'H'}, {"36-", 'H'}});
    Tar08_qrfrm form(layout, lines());
    const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(pageTexts(doc, "PageHeader")[0],
              QStringList({"Sherbrooke", "12 Main St", "00-", "36-"}));
}

TEST_F(StatementReport, PortraitUpToEightAndAHalfInchesLandscapeBeyond) {
    // The limit itself still gives portrait, and a hundredth of an inch more turns the page. Only
    // the width varies, so neither elements nor lines are needed.
    for (auto [width, orientation] :
         {std::pair{8.5, QPageLayout::Portrait}, {8.51, QPageLayout::Landscape}}) {
        Tar08_qrfrm form(layoutOf({}, {11, width, 2, 6, 1}), {});
        EXPECT_EQ(form.report().page.orientation, orientation) << width;
    }
}

TEST_F(StatementReport, OverflowingItemsContinueWithTheHeaderAndTheFooterEndsTheStatement) {
    // Invoices 1001 to 1014 at 10.00 each, so the invoice number tells the position of a line.
    for (int i = 1; i <= 14; ++i)
        item("A001", QByteArray::number(1000 + i).constData(), QDate(2026, 3, i), "10");
    item("F001", "9", QDate(2026, 3, 1), "5");
    // A detail section of one inch holds a few lines only.
    const layouts::Layout layout =
        layoutOf({{"09- Name", 'H'}, {"34- Page", 'H'}, {"19- Invoice", 'D'}, {"31- Due", 'F'}},
                 {11, 8.5, 2, 1, 1});
    // The same figure sets the page breaks of the lines and the expected counts. The checks below
    // make sure that A001 needs at least two pages, without which details[1] would not be a
    // continuation page.
    const int perPage = linesPerPage(layout.page, detailLineHeight(layout));
    ASSERT_GT(perPage, 1);
    ASSERT_LT(perPage, 14);
    Tar08_qrfrm form(layout, lines({}, perPage));
    const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
    // Rounded up: at 5 lines a page, 14 items would need (14 + 4) / 5 = 3 pages. F001 adds one
    // more.
    const int alderPages = (14 + perPage - 1) / perPage;
    ASSERT_EQ(doc.pageCount(), alderPages + 1);
    const std::vector<QStringList> headers = pageTexts(doc, "PageHeader");
    const std::vector<QStringList> footers = pageTexts(doc, "PageFooter");
    const std::vector<QStringList> details = pageTexts(doc, "Detail");
    for (int p = 0; p < alderPages; ++p) {
        EXPECT_EQ(headers[p], QStringList({"Alder Ltd", QString::number(p + 1)})) << p;
        // The total due, 14 x 10.00, prints on the client's last page only; on earlier pages the
        // footer band has no text.
        EXPECT_EQ(footers[p], p + 1 == alderPages ? QStringList{"140"} : QStringList()) << p;
    }
    EXPECT_EQ(details[0].size(), perPage);
    // The second page begins with the item right after the last one of the first page, so none is
    // lost or repeated.
    EXPECT_EQ(details[1].first(), QString::number(1000 + perPage + 1));
    // The next client starts on a page of its own, numbered 1 again.
    EXPECT_EQ(headers[alderPages], QStringList({"Fir Inc", "1"}));
    EXPECT_EQ(footers[alderPages], QStringList{"5"});
}

TEST_F(StatementReport, PagingRuleOfTheLayoutInInches) {
    // 250 x 6 + 2.5 x 192 = 1980 tenths of a millimetre: 7.795 inches from the top; below a
    // header of 2 inches lines of 0.2 inches start up to 5.6 inches later.
    EXPECT_EQ(linesPerPage({11, 8.5, 2, 6, 1}, 0.2), 29);
    // With no detail height the limit is 480 tenths of a millimetre, 1.89 inches, which lies above
    // the end of the header. The result is still one line and not zero, so page counts can be
    // divided by it.
    EXPECT_EQ(linesPerPage({11, 8.5, 2, 0, 1}, 0.2), 1);
}

TEST_F(StatementReport, AMissingPictureIsLeftOutAndTheStatementPrints) {
    item("A001", "1", QDate(2026, 3, 1), "10");
    // The "~" element stands for the picture. Its file does not exist, so the header prints the
    // name alone.
    layouts::Layout layout = layoutOf({{"~", 'H'}, {"09- Name", 'H'}});
    layout.picturePath = "/nonexistent/logo.png";
    Tar08_qrfrm form(layout, lines());
    const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(pageTexts(doc, "PageHeader")[0], QStringList{"Alder Ltd"});
}

} // namespace
