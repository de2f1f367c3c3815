/*
 * Stores sales, receipts and invoices, reads them back as records and checks what their printouts
 * show. A test fills an ItemDocument with a kind, a header and, where needed, lines, and passes it
 * with a context of texts and names to InquiryPrintout. The report is then generated and its texts
 * are picked by control name. Current and history invoices go through the same checks.
 */
#include "foundation/connection.h"
#include "receivables/inquiryprints.h"
#include "report/engine.h"
#include "testsupport/installation.h"
#include "testsupport/printedtexts.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

class InquiryPrintouts : public ::testing::Test {
protected:
    QSqlRecord recordOf(const QString& sql) {
        QSqlQuery q = db.exec(sql);
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(q.next());
        return q.record();
    }
    std::vector<QSqlRecord> recordsOf(const QString& sql) {
        QSqlQuery q = db.exec(sql);
        std::vector<QSqlRecord> out;
        while (q.next())
            out.push_back(q.record());
        return out;
    }
    InquiryPrintContext context() {
        InquiryPrintContext c;
        c.clientCode = "C001";
        c.clientName = "Smith Hardware";
        // Read by position, so the empty entries hold places: a sale of type 1 prints entry 0,
        // "Invoice", and an NSF receipt prints entry 8, "Yes".
        c.messageLines = QStringList{"Invoice", "Debit", "Credit", "Adjustment", "Payment", "",
                                     "",        "",      "Yes",    "No",         "Other"};
        c.paymentNames[0] = "Cash";
        // Builds the description from the number, so the tests need no account rows: 1001 gives
        // "Account 1001".
        c.accountDescription = [](int account) {
            return QStringLiteral("Account %1").arg(account);
        };
        return c;
    }
    // The texts printed by a control, in order.
    static QStringList printed(InquiryPrintout& p, const QString& control) {
        // Generates the report anew for each control asked for, so one printout can be checked
        // many times.
        return test::printedTexts(report::ReportEngine().generate(p.report()), control);
    }
    // History and current invoices differ here only in table names and column prefixes, so one
    // body fills either pair. The cost is passed as text and becomes a number in the SQL.
    ItemDocument invoice(bool history, const char* cost) {
        const QString h = history ? "fahdra" : "fahdr";
        const QString hp = history ? "Fahdra_" : "Fahdr_";
        const QString l = history ? "fadeta" : "fadet";
        const QString lp = history ? "Fadeta_" : "Fadet_";
        db.exec(QString("INSERT INTO %1 (%2doc, %2invoice, %2client, %2pmt1) VALUES ('1', '77', "
                        "'C001', 40)")
                    .arg(h, hp));
        // The second line has a description but no code, quantity, amount or serial number: it is
        // a comment within the invoice.
        db.exec(QString("INSERT INTO %1 (%2doc, %2invoice, %2line, %2line_code, %2desc, "
                        "%2qty_order, %2qty_ship, %2total, %2cost, %2Serial) VALUES "
                        "('1', '77', 1, 'A', 'Bolts', 2, 2, 100, %3, 'SN-1'), "
                        "('1', '77', 2, '', 'Deliver Monday', 0, 0, 0, 0, '')")
                    .arg(l, lp, QString::fromLatin1(cost)));
        ItemDocument d;
        d.kind = history ? ItemDocumentKind::HistoryInvoice : ItemDocumentKind::CurrentInvoice;
        d.header = recordOf("SELECT * FROM " + h);
        // Reads the whole table, not one invoice, so rows from an earlier call must be deleted
        // before the next one.
        d.lines = recordsOf(QString("SELECT * FROM %1 ORDER BY %2line").arg(l, lp));
        return d;
    }

    test::Installation installation;
    Connection db{installation.companyConnection(1)};
};

} // namespace

TEST_F(InquiryPrintouts, ASalePrintsItsFirstElevenLinesWithAnAmount) {
    QStringList columns, values;
    for (int k = 1; k <= 13; ++k) {
        columns << QString("Account%1, Debit%1, Credit%1").arg(k);
        // Account 1005 gets a debit of 0 and a credit of 0, the one line without an amount.
        values << QString("%1, %2, 0").arg(1000 + k).arg(k == 5 ? 0 : k);
    }
    db.exec("INSERT INTO arori (Reference, Client, Trx_type, Direct_cash_sale, " +
            columns.join(", ") + ") VALUES ('100', 'C001', '1', 0, " + values.join(", ") + ")");
    ItemDocument d;
    d.kind = ItemDocumentKind::Sale;
    d.header = recordOf("SELECT * FROM arori");
    InquiryPrintout p(d, context());
    EXPECT_EQ(p.report().name, "Tar04_qrfrm");
    EXPECT_EQ(printed(p, "QRDBAccount"), (QStringList{"1001", "1002", "1003", "1004", "1006",
                                                      "1007", "1008", "1009", "1010", "1011"}));
    EXPECT_EQ(printed(p, "QRDBDesc").first(), "Account 1001");
    EXPECT_EQ(printed(p, "QRDBText5").value(0), "Invoice"); // the type text
}

TEST_F(InquiryPrintouts, AReceiptPrintsItsLinesAndTheInvoicesPaid) {
    // One line has only a debit and the other only a credit; an amount on either side is enough
    // for the account to print.
    db.exec("INSERT INTO crorihdr (Reference, Client, Account1, Debit1, Credit1, Account2, "
            "Debit2, Credit2, Nsf_cheque) VALUES ('R1', 'C001', 1100, 50, 0, 1200, 0, 50, 1)");
    db.exec("INSERT INTO croridet (Reference, Client, Header_seq, Invoice, Invoice_amount, "
            "Invoice_payment) VALUES ('R1', 'C001', 1, '1001', 80, 50)");
    ItemDocument d;
    d.kind = ItemDocumentKind::Receipt;
    d.header = recordOf("SELECT * FROM crorihdr");
    d.lines = recordsOf("SELECT * FROM croridet");
    InquiryPrintout p(d, context());
    EXPECT_EQ(printed(p, "QRDBAccount"), (QStringList{"1100", "1200"}));
    EXPECT_EQ(printed(p, "QRLabelInvoice"), QStringList{"Invoice"});
    EXPECT_EQ(printed(p, "QRDBInvoice"), QStringList{"1001"});
    EXPECT_EQ(printed(p, "QRDBText5").value(0), "Yes"); // NSF
}

TEST_F(InquiryPrintouts, InvoicesWithoutCostAndTheirLines) {
    for (bool history : {false, true}) {
        SCOPED_TRACE(history);
        ItemDocument d = invoice(history, "0");
        InquiryPrintout p(d, context());
        // A cost of 0 leaves the markup nothing to divide by, and it comes out as 0. The margin is
        // (100 - 0) / 100, or 100 percent. Current invoices show two decimals, history ones do
        // not.
        EXPECT_EQ(p.total("Markup"), history ? "0" : "0.00");
        EXPECT_EQ(p.total("Margin"), history ? "100" : "100.00");
        EXPECT_EQ(printed(p, "QRDB_desc"), (QStringList{"Bolts", "Deliver Monday"}));
        EXPECT_EQ(printed(p, "QRDB_line_code"), QStringList{"A"}); // a comment prints alone
        EXPECT_EQ(printed(p, "QRDBSerial"), QStringList{"SN-1"});
        EXPECT_EQ(printed(p, "PaymentName1"), QStringList{"Cash"});
        EXPECT_EQ(printed(p, "QRLabel14"), QStringList{"GST"});
    }
    // The loop left a current invoice with the same number; without these deletes its lines would
    // be read together with the new ones.
    db.exec("DELETE FROM fadet");
    db.exec("DELETE FROM fahdr");
    InquiryPrintContext vat = context();
    vat.taxSystem = 1;
    vat.language = 2;
    InquiryPrintout p(invoice(false, "60"), vat);
    // Total 100 and cost 60 leave 40: over the cost that is 66.67 percent, over the total 40.00.
    // The cost is taken for the whole line, not multiplied by its quantity of 2.
    EXPECT_EQ(p.total("Markup"), "66.67");
    EXPECT_EQ(p.total("Margin"), "40.00");
    EXPECT_EQ(printed(p, "QRLabel14"), QStringList{"Taxe 1"});
    // With both flags set, the ratio is not rounded to two decimals: 40 / 60 gives
    // 66.6666666666667, with 15 significant digits.
    EXPECT_EQ(invoiceRatio(Currency::fromUnits(100), Currency::fromUnits(60), true, true),
              QString::number(40.0 / 60.0 * 100.0, 'g', 15));
}
