/*
 * Checks that the journal, period, reference and date of a ledger line lead to the document behind
 * it, and that this document carries the expected header, rows, totals and printed texts. The
 * tests insert rows straight into the company tables, ask for the document, then add or change
 * rows and ask again, so the steps of a test build on each other and their order matters. An
 * answer holds either a kind with its sections or, in `missing`, the reason why there is none.
 */
#include "ledger/sourcedrilldown.h"
#include "ledger/tests/reportfixture.h"
#include "report/engine.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;

namespace {

// Googletest builds a new fixture object for each test, so each one starts with its own
// Installation and connection.
class Drilldown : public test::LedgerReportFixture {
protected:
    // Of these texts receivableType1 is checked directly: a sale whose Trx_type is 1 must show it
    // in QRLabel5.
    DrilldownTexts texts() {
        DrilldownTexts t;
        t.receivableType1 = "Invoice";
        t.yes = "Yes";
        t.no = "No";
        return t;
    }
    // Builds a new SourceDocuments on each call, over the same connection that the tests write to.
    // The default period suits documents whose rows are inserted without one; a general journal
    // entry needs its real period.
    SourceDocument find(int journal, const QString& reference, const QDate& date, int period = 1,
                        bool purchaseOrder = false) {
        SourceDocuments documents(db, texts());
        return documents.find({journal, period, reference, date}, purchaseOrder);
    }
    // Gives the text of the first header entry for the control. The fallback marker keeps an
    // absent control apart from one that is present but empty.
    QString headerText(const SourceDocument& d, const QString& control) {
        for (const auto& v : d.header)
            if (v.control == control)
                return v.text;
        return QStringLiteral("<none>");
    }
    const QDate day{2026, 3, 4};
};

} // namespace

TEST_F(Drilldown, EachJournalFamilyFindsItsDocument) {
    // A sale of 13 distribution lines: lines 1 to 11 print, and only those with an amount.
    QStringList columns{"Reference", "Client", "Date", "Trx_type", "Direct_cash_sale"};
    // The values are bound by position, so they must follow the order of the column names above.
    QVariantList values{"S12", "C1", day, "1", 0};
    for (int k = 1; k <= 13; ++k) {
        columns << QString("Account%1").arg(k) << QString("Debit%1").arg(k)
                << QString("Credit%1").arg(k);
        values << 1000 << (k == 2 ? 0 : k) << 0;
    }
    // One placeholder for each value: 5 fixed ones and 13 x 3 for the lines, 44 in all.
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << "?";
    db.exec(QString("INSERT INTO arori (%1) VALUES (%2)").arg(columns.join(", "), marks.join(", ")),
            values);

    for (int journal : {1, 12, 15}) {
        const SourceDocument sale = find(journal, "S12", day);
        ASSERT_EQ(sale.kind, SourceKind::Sale) << journal;
        EXPECT_EQ(headerText(sale, "QRLabel5"), "Invoice");
        ASSERT_EQ(sale.sections.size(), 1);
        EXPECT_EQ(sale.sections[0].rows.size(), 10) << journal; // 1, 3 .. 11
        // The sale's row holds just the number 1000, so this name has to come from the chart of
        // accounts.
        EXPECT_EQ(sale.sections[0].rows[0][1], "Cash on hand");
    }
    // Another date, another family or journals 5 and 6: nothing.
    for (const auto& [journal, date] :
         {std::pair{1, day.addDays(1)}, std::pair{2, day}, std::pair{5, day}, std::pair{16, day}}) {
        const SourceDocument none = find(journal, "S12", date);
        EXPECT_EQ(none.kind, SourceKind::None) << journal;
        EXPECT_EQ(none.missing, Missing::Document) << journal;
    }

    // An invoice of the same number comes first, the archived one before the current one.
    db.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date) "
            "VALUES ('1', 'S12', 'C1', ?)",
            {day});
    // Sold for 100 at a cost of 0, a markup has nothing to be divided by; the expected text is
    // then 0.00.
    db.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line, Fadet_line_code, "
            "Fadet_desc, Fadet_qty_order, Fadet_qty_ship, Fadet_total, Fadet_cost) "
            "VALUES ('1', 'S12', 1, 'A', 'Widget', 2, 2, 100, 0)");
    // The sale S12 is still in arori, so finding the invoice proves which of the two comes first.
    const SourceDocument invoice = find(12, "S12", day);
    ASSERT_EQ(invoice.kind, SourceKind::Invoice);
    EXPECT_EQ(invoice.sections[1].rows[3], (QStringList{"Markup %", "0.00"}));
    db.exec("INSERT INTO fahdra (Fahdra_doc, Fahdra_invoice, Fahdra_client, Fahdra_date) "
            "VALUES ('1', 'S12', 'C1', ?)",
            {day});
    const SourceDocument archived = find(12, "S12", day);
    ASSERT_EQ(archived.kind, SourceKind::ArchivedInvoice);
    // The archived invoice shows a bare 0 here where the current one shows 0.00.
    EXPECT_EQ(archived.sections[1].rows[3], (QStringList{"Markup %", "0"}));
}

TEST_F(Drilldown, AGeneralJournalEntryWithoutItsCopyPrintsFromTheJournal) {
    // This posts the entry through the journal writer alone and inserts no document row, so what
    // is found can come from the journal only. The memo must turn up as the header text.
    post(0, 2, "GJ1", day, {{1000, "25"}, {4000, "-25"}}, "Correction");
    const SourceDocument entry = find(0, "GJ1", day, 2);
    ASSERT_EQ(entry.kind, SourceKind::GeneralJournal);
    EXPECT_EQ(headerText(entry, "QRLabel3"), "Correction");
    ASSERT_EQ(entry.sections.size(), 1);
    EXPECT_EQ(entry.sections[0].rows.size(), 2);
    // The same entry asked for in period 3 is not found: the period is part of the key here.
    EXPECT_EQ(find(0, "GJ1", day, 3).missing, Missing::Document);

    // The document lays out and renders.
    const auto report = entry.layOut("Demo Company");
    const report::RenderedDocument doc = report::ReportEngine().generate(*report);
    QStringList texts;
    // Gathers the texts of the first page without their positions, so the checks below tell what
    // prints but not where.
    for (const auto& item : doc.pages.at(0).items)
        texts << item.text;
    EXPECT_TRUE(texts.contains("Correction"));
    EXPECT_TRUE(texts.contains("Cash on hand"));
    EXPECT_TRUE(texts.contains("Transaction total"));
}

TEST_F(Drilldown, PurchasesWithAnOrderOfferTheOrdersReceipts) {
    // P1 names an order and P2 has an empty one, which must read as no order at all rather than as
    // an order with an empty number.
    db.exec("INSERT INTO apori (Reference, Supplier, Date, Trx_type, PO) VALUES "
            "('P1', 'S1', ?, '1', 'PO7'), ('P2', 'S1', ?, '1', '')",
            {day, day});
    SourceDocuments documents(db, texts());
    EXPECT_EQ(documents.purchaseOrderOf({3, 1, "P1", day}), std::optional<QString>("PO7"));
    EXPECT_EQ(documents.purchaseOrderOf({32, 1, "P2", day}), std::nullopt);
    EXPECT_EQ(find(3, "P1", day).kind, SourceKind::Purchase);
    // The answer moves on as rows are added: no order on file, then an order without receipts,
    // then the receipts. Each check has to stay before the insert that follows it.
    EXPECT_EQ(find(3, "P1", day, 1, true).missing, Missing::Order);
    db.exec("INSERT INTO cfhdr (Cfhdr_order_number, Cfhdr_supplier) VALUES ('PO7', 'S1')");
    EXPECT_EQ(find(3, "P1", day, 1, true).missing, Missing::NotReceived);
    db.exec("INSERT INTO cfrhd (Cfrhd_packing_slip, Cfrhd_order_number, Cfrhd_supplier) "
            "VALUES ('PS1', 'PO7', 'S1')");
    // The discount is a percentage: 10 less 10 % is 9, times 3 received gives the 27.00 checked
    // below.
    db.exec("INSERT INTO cfrdet (Cfrdet_paking_slip, Cfrdet_line, Cfrdet_order_number, "
            "Cfrdet_line_code, Cfrdet_item_code, Cfrdet_desc, Cfrdet_price, Cfrdet_discount, "
            "Cfrdet_qty_received) VALUES ('PS1', 1, 'PO7', 'A', 'W1', 'Widget', 10, 10, 3)");
    // The codes differ from the receipt's in case alone. The 40.00 in the result shows that the
    // lines are still matched, and the description Widget that the receipt's wording is kept.
    db.exec("INSERT INTO cfdet (Cfdet_order_number, Cfdet_line, Cfdet_line_code, "
            "Cfdet_item_code, Cfdet_desc, Cfdet_total) VALUES ('PO7', 1, 'a', 'w1', 'WIDGET', 40)");
    const SourceDocument receipts = find(3, "P1", day, 1, true);
    ASSERT_EQ(receipts.kind, SourceKind::PurchaseOrderReceipts);
    // One received line gives two rows, and its values are in the second.
    ASSERT_EQ(receipts.sections[0].rows.size(), 2);
    EXPECT_EQ(receipts.sections[0].rows[1].mid(0, 3), (QStringList{"A", "W1", "Widget"}));
    EXPECT_EQ(receipts.sections[0].rows[1][5], "0");     // quantity ordered (none given)
    EXPECT_EQ(receipts.sections[0].rows[1][6], "3");     // quantity received
    EXPECT_EQ(receipts.sections[0].rows[1][7], "40.00"); // cost ordered
    EXPECT_EQ(receipts.sections[0].rows[1][8], "27.00"); // 0.9 x 10 x 3
    EXPECT_EQ(receipts.columnCount(), 9);
}

TEST_F(Drilldown, APurchaseShowsTheSuppliersWholeAddressUnlessPaidCash) {
    db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_adr1, Sup_adr2, Sup_city, Sup_prov, "
            "Sup_currency) VALUES ('S1', 'Paper Mill', '12 Mill Road', '', 'Sherbrooke', 'QC', 0)");
    // Without the cash flag the purchase takes its name and address from the supplier S1; Account1
    // and Debit1 give it one distribution line.
    db.exec("INSERT INTO apori (Reference, Supplier, Date, Trx_type, PO, Direct_cash_purchase, "
            "Account1, Debit1) VALUES ('P1', 'S1', ?, '1', '', 0, 1000, 5)",
            {day});
    const SourceDocument purchase = find(3, "P1", day);
    ASSERT_EQ(purchase.kind, SourceKind::Purchase);
    EXPECT_EQ(headerText(purchase, "QRLabel10"), "Paper Mill");
    EXPECT_EQ(headerText(purchase, "QRLabel11"), "12 Mill Road");
    // The empty second line is left out; the city takes its province.
    const report::RenderedDocument doc =
        report::ReportEngine().generate(*purchase.layOut("Demo Company"));
    QStringList texts;
    for (const auto& item : doc.pages.at(0).items)
        texts << item.text;
    EXPECT_TRUE(texts.contains("Sherbrooke, QC"));
    // The row still names supplier S1, so the flag alone makes the name disappear from the header.
    db.exec("UPDATE apori SET Direct_cash_purchase = 1");
    EXPECT_EQ(headerText(find(3, "P1", day), "QRLabel10"), "<none>");
}

TEST_F(Drilldown, AReceiptWithoutItsDocumentFallsBackOnTheBatch) {
    db.exec("INSERT INTO batchori (Reference, Date, Type, Account, Description, Cash, SubTotal, "
            "Gst, Pst) VALUES ('B1', ?, 'Deposit', '1000', 'Counter', 1, 10, 0.5, 0.7)",
            {day});
    // No receipt has this reference yet, so the batch itself is the answer.
    const SourceDocument batch = find(22, "B1", day);
    ASSERT_EQ(batch.kind, SourceKind::Batch);
    // The total is the SubTotal of 10, without the 0.5 and 0.7 of tax.
    EXPECT_EQ(batch.sections[0].totals.value(4), "10.00");
    // The batch row stays in place, so the receipt found next is chosen while both tables hold B1
    // for that day.
    db.exec("INSERT INTO crorihdr (Reference, Client, Date, Not_from_cli, Nsf_cheque, "
            "Account1, Debit1) VALUES ('B1', '', ?, 1, 0, 1000, 10)",
            {day});
    const SourceDocument receipt = find(2, "B1", day);
    ASSERT_EQ(receipt.kind, SourceKind::Receipt);
    EXPECT_EQ(headerText(receipt, "QRLabel10"), "<none>"); // not from a client: no name
}
