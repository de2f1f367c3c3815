#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "invoicing/fa02_output.h"
#include "testsupport/printjobs.h"
#include "layouts/namedformats.h"
#include "receivables/emailtrace.h"
#include "report/engine.h"
#include "report/mail.h"
#include "report/printersettings.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// Saved documents of client C1 (mail at ann@example.com, contact Ann) and NOMAIL, printed from
// layouts whose texts show which layout printed; each print job goes to a PDF of its own.
class SavedOutputTest : public test::SessionTest {
protected:
    SavedOutputTest() {
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_contact, Cli_email, "
                     "Cli_email_invoice, Cli_language, Cli_currency) VALUES ('C1', 'Brennan "
                     "Hardware', 'Ann', 'ann@example.com', 1, '1', 0), ('NOMAIL', 'Dock', '', '', "
                     "0, '1', 0)");
        company.exec("UPDATE ctrl SET Ctrl_UpdateType = 0, Ctrl_EmailDocType = 1");
        company.exec("DELETE FROM EMailMessages");
        company.exec("INSERT INTO EMailMessages (Sender, FASubject, FAMemo, QOSubject, QOMemo) "
                     "VALUES ('me@x.com', 'Your invoice', 'Thanks', 'Your quote', 'Hello')");
        for (const char* kind : {"1", "2", "3", "5"})
            layout(QString("fa%1frm").arg(kind), QString("BASE%1").arg(kind));
        // The back orders' and orders' printers of the settings file.
        QFile f(settings.filePath("Defaultinfo.txt"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[settings]\ninvoiceprinter=invoiceprinter\norderprinter=orderprinter\n"
                "ordersbin=Lower tray\nboprinter=boprinter\nbobin=Manual feed\n");
    }

    // The layout `base` (its page and style tables beside it) with the document number and a
    // text naming the layout.
    void layout(const QString& base, const QString& name) {
        const QString page = "Fa" + base.mid(2, 1) + "frm1" + base.mid(6);
        const QString styles = base.left(6) + "2" + base.mid(6);
        for (const QString& t : {base, page, styles})
            company.exec("DELETE FROM " + t);
        company.exec("INSERT INTO " + page +
                     " (Fafrm1_page_len, Fafrm1_page_width, Fafrm1_header_len, Fafrm1_detail_len, "
                     "Fafrm1_footer_len) VALUES (11, 8.5, 2, 5, 1)");
        for (const QString& text : {QString("01- Document number"), name}) {
            const int index = company
                                  .scalar("INSERT INTO " + base +
                                              " (Fafrm_field, Fafrm_band, Fafrm_line, Fafrm_pos) "
                                              "VALUES (?, 'H', ?, 0.5) RETURNING Fafrm_index",
                                          {text, text == name ? 0.8 : 0.3})
                                  .toInt();
            company.exec("INSERT INTO " + styles +
                             " (\"index\", Style, Size, Width) VALUES (?, 0, 10, 0)",
                         {index});
        }
    }

    void document(const QString& kind, const QString& number, const QString& client,
                  const QString& table = "fahdr", QVariant startDate = {}) {
        const QString p = table == "fahdr" ? "Fahdr_" : "Fahdra_";
        const QString det = table == "fahdr" ? "fadet" : "fadeta";
        const QString d = table == "fahdr" ? "Fadet_" : "Fadeta_";
        company.exec(
            QString("INSERT INTO %1 (%2doc, %2invoice, %2client, %2date, %2total, "
                    "%2g_total, %2Sort, %2start_date) VALUES (?, ?, ?, ?, 100, 100, ?, ?)")
                .arg(table, p),
            {kind, number, client, QDate(2026, 3, 2), PadWithZeroes(number, 10), startDate});
        company.exec(QString("INSERT INTO %1 (%2doc, %2invoice, %2desc, %2qty_order, "
                             "%2qty_ship, %2price, %2total) VALUES (?, ?, 'Widget', 1, 1, 100, "
                             "100)")
                         .arg(det, d),
                     {kind, number});
    }


    SavedDocumentOutput service() {
        return SavedDocumentOutput(
            company, output,
            [this](int type) {
                const DocumentPrinter p =
                    GetDocumentPrinter(DefaultInfo(settings.filePath("Defaultinfo.txt")), type,
                                       {"invoiceprinter", "orderprinter", "boprinter"});
                return OutputPrinter{p.printer, p.bin};
            },
            [this](const QString& client, const QString& file, const QString& body,
                   const QString& subject) {
                ++traces;
                QFile f(file);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                receivables::writeClientMailTrace(
                    company, {client, "", "", "", body, subject, file, f.readAll(), "1"});
            });
    }

    QTemporaryDir folder, settings;
    DocumentOutput output{company, {folder.path(), 1, {}, "yyyy/MM/dd", nullptr}};
    test::PrintJobs printed;
    report::RecordingMailSender* mails = [] {
        auto* r = new report::RecordingMailSender;
        report::MailSender::install(std::unique_ptr<report::MailSender>(r));
        return r;
    }();
    int traces = 0;
    ~SavedOutputTest() override { report::MailSender::install(nullptr); }
};

TEST_F(SavedOutputTest, ASavedDocumentIsPrintedOnItsTypesPrinterOrMailedOrLeft) {
    document("2", "87", "C1");
    document("3", "88", "C1");
    document("1", "89", "C1");
    document("3", "90", "NOMAIL");
    SavedDocumentOutput out = service();

    // An order of a client who takes mail is printed: three copies on the order printer and
    // its bin, in the format chosen.
    SavedOutputOutcome o = out.output({"2", "87", true, 0, 3});
    EXPECT_EQ(o.kind, DocumentOutputKind::Print);
    EXPECT_EQ(o.printed.printer, "orderprinter");
    EXPECT_EQ(o.printed.paperBin, "Lower");
    EXPECT_EQ(o.printed.copies, 3);
    QStringList texts = printed.texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].count("BASE2"), 3);
    EXPECT_TRUE(mails->sent.empty());

    // Her quote is mailed with the quote texts, " Att:" and the contact, and traced once.
    o = out.output({"3", "88", true, 0, 1});
    EXPECT_EQ(o.kind, DocumentOutputKind::Mail);
    ASSERT_EQ(mails->sent.size(), 1u);
    EXPECT_EQ(mails->sent[0].subject, "Your quote Att:Ann");
    EXPECT_EQ(mails->sent[0].body.trimmed(), "Hello");
    ASSERT_EQ(mails->sent[0].attachments.size(), 1);
    EXPECT_EQ(QFileInfo(mails->sent[0].attachments[0]).fileName(), "fa88.pdf");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EMailClientTrace").toInt(), 1);
    EXPECT_EQ(value("SELECT EMailAttatchmentType FROM EMailClientTrace").toString(), "pdf");
    EXPECT_TRUE(printed.texts().isEmpty());

    // A failing sender: its message, no trace.
    mails->result = report::MailFailure;
    messages->clear();
    o = out.output({"1", "89", true, 0, 1});
    EXPECT_EQ(o.mailed, DocumentMailResult::SendFailed);
    EXPECT_EQ(messages->texts(), QStringList{"Error sending mail (2)."});
    EXPECT_EQ(traces, 1);
    EXPECT_EQ(mails->sent.back().subject, "Your invoice Att:Ann");
    mails->result = report::MailSuccess;

    // Nothing: "Print document" off for a client without mail; an invoice in batch-update
    // mode 2 (its back order is not offered either).
    EXPECT_EQ(out.output({"3", "90", false, 0, 1}).kind, DocumentOutputKind::Nothing);
    company.exec("UPDATE ctrl SET Ctrl_UpdateType = 2");
    EXPECT_EQ(out.output({"1", "89", true, 0, 1}).kind, DocumentOutputKind::Nothing);
    EXPECT_FALSE(out.invoicesOutputAtSave());
    EXPECT_EQ(out.output({"3", "90", true, 0, 1}).kind, DocumentOutputKind::Print);
    EXPECT_EQ(printed.texts().size(), 1);
    EXPECT_EQ(mails->sent.size(), 2u);

    // A back order prints on the back orders' printer, in the order layout.
    document("2", "91", "NOMAIL");
    const DocumentOutput::Printed bo = out.printBackOrder("91", 0, 2);
    EXPECT_EQ(bo.printer, "boprinter");
    EXPECT_EQ(bo.paperBin, "Manual");
    texts = printed.texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].count("91"), 2);
}

TEST_F(SavedOutputTest, TheReprintOfOneDocumentTakesItsFormatByNameAndTellsWhatItCannotFind) {
    // Registry: "Default" (1), "Blue 2" (2), "Spare" (3), "Blue" (4).
    layouts::ensureDefaultFormat(company, "fafrm1", 1);
    const layouts::FormatPlace place{installation.programFolder() + "/sql", "1", folder.path()};
    for (const char* name : {"Blue 2", "Spare", "Blue"})
        layouts::createFormat(company, layouts::invoiceFormats(1), name, 1, place);
    EXPECT_EQ(formatNames(company, "1"), (QStringList{"Default", "Blue 2", "Spare", "Blue"}));
    EXPECT_EQ(formatNumberNamed(company, "1", "Blue"), 4);
    EXPECT_EQ(formatNumberNamed(company, "1", "Blue 2"), 2);
    EXPECT_EQ(formatNumberNamed(company, "1", "Default"), 0);
    EXPECT_EQ(formatNumberNamed(company, "1", "Bl"), 0);
    layout("fa1frm_4", "BLUE4");
    layout("fa1frm_2", "BLUE2");
    document("1", "42", "NOMAIL", "fahdra");
    document("1", "43", "C1", "fahdra");
    document("1", "44", "NOMAIL", "fahdr", QDate(2026, 1, 1));
    SavedDocumentOutput out = service();
    const QString question = "Would you like to E-mail the invoice?";

    // "0042" from history in "Blue": the tables of format 4, on the invoices' printer.
    ReprintResult r = out.reprint("1", "0042", true, 4, 2, question);
    EXPECT_EQ(r.printed, QStringList{"42"});
    QStringList texts = printed.texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].count("BLUE4"), 2);
    EXPECT_FALSE(texts[0].contains("BLUE2"));

    // A client who takes invoices by mail: asked, No prints the base layout.
    messages->clear();
    messages->reply(QMessageBox::No);
    r = out.reprint("1", "43", true, 4, 1, question);
    EXPECT_EQ(r.printed, QStringList{"43"});
    EXPECT_EQ(messages->texts().filter("E-mail"), QStringList{question});
    texts = printed.texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("BASE1"));
    // Yes mails it and traces it; nothing prints.
    messages->reply(QMessageBox::Yes);
    r = out.reprint("1", "43", true, 4, 1, question);
    EXPECT_EQ(r.mailed, QStringList{"43"});
    EXPECT_EQ(mails->sent.size(), 1u);
    EXPECT_EQ(traces, 1);
    EXPECT_TRUE(printed.texts().isEmpty());

    // A recurring start date prints the recurring layout whatever the format.
    r = out.reprint("1", "44", false, 4, 1, question);
    EXPECT_EQ(r.printed, QStringList{"44"});
    texts = printed.texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("BASE5"));

    // A number of no document, or no number: told, nothing printed.
    messages->clear();
    EXPECT_TRUE(out.reprint("1", "99999", false, 0, 1, question).refused);
    EXPECT_TRUE(out.reprint("1", "x", false, 0, 1, question).refused);
    EXPECT_EQ(messages->texts(), (QStringList{"There is no document numbered 99999 of this type.",
                                              "\"x\" is not a document number."}));
    EXPECT_TRUE(printed.texts().isEmpty());
}

TEST_F(SavedOutputTest, AServiceInvoiceGoesOutInItsOwnFormAndIsReprintedByNumber) {
    layout("fa4frm", "SERVICE");
    document("1", "1042", "C1");
    document("1", "42", "NOMAIL");
    // Service invoices go out at their save whatever the batch-update mode.
    company.exec("UPDATE ctrl SET Ctrl_UpdateType = 2");
    QFile f(settings.filePath("Defaultinfo.txt"));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("invoicebin=Lower tray\n");
    f.close();
    SavedDocumentOutput out = service();
    auto saved = [](const char* number, int copies, bool print = true) {
        SavedDocument d{"1", number, print, 0, copies};
        d.service = true;
        return d;
    };

    // The mail client: fa1042.pdf in the service form, the subject with the contact, one
    // trace row of type "pdf" that keeps the subject without it.
    SavedOutputOutcome o = out.output(saved("1042", 3, false));
    EXPECT_EQ(o.mailed, DocumentMailResult::Sent);
    ASSERT_EQ(mails->sent.size(), 1u);
    EXPECT_EQ(mails->sent[0].subject, "Your invoice Att:Ann");
    EXPECT_EQ(mails->sent[0].body.trimmed(), "Thanks");
    ASSERT_EQ(mails->sent[0].attachments.size(), 1);
    const QString attachment = mails->sent[0].attachments[0];
    EXPECT_EQ(QFileInfo(attachment).fileName(), "fa1042.pdf");
    EXPECT_NE(QFileInfo(attachment).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_EQ(value("SELECT COUNT(*) FROM EMailClientTrace").toInt(), 1);
    EXPECT_EQ(value("SELECT EMailAttatchmentType FROM EMailClientTrace").toString(), "pdf");
    EXPECT_EQ(value("SELECT EMailDocumentType FROM EMailClientTrace").toString(), "1");
    EXPECT_EQ(value("SELECT EMailSubject FROM EMailClientTrace").toString(), "Your invoice");
    EXPECT_TRUE(printed.texts().isEmpty());

    // A failing sender: its message, no trace.
    mails->result = report::MailFailure;
    messages->clear();
    EXPECT_EQ(out.output(saved("1042", 1)).mailed, DocumentMailResult::SendFailed);
    EXPECT_EQ(messages->texts(), QStringList{"Error sending mail (2)."});
    EXPECT_EQ(value("SELECT COUNT(*) FROM EMailClientTrace").toInt(), 1);
    mails->result = report::MailSuccess;

    // A client without mail: "# Copies" on the invoices' printer, from its first bin.
    o = out.output(saved("42", 3));
    EXPECT_EQ(o.kind, DocumentOutputKind::Print);
    EXPECT_EQ(o.printed.printer, "invoiceprinter");
    EXPECT_NE(o.printed.paperBin, "Lower");
    QStringList texts = printed.texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].count("SERVICE"), 3);
    EXPECT_FALSE(texts[0].contains("BASE1"));
    EXPECT_EQ(out.output(saved("42", 1, false)).kind, DocumentOutputKind::Nothing);

    // Reprint: "0042" finds 42, in "# Copies".
    const QString question = "Would you like to E-mail the invoice?";
    ReprintResult r = out.reprintService("0042", 2, question);
    EXPECT_EQ(r.printed, QStringList{"42"});
    texts = printed.texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].count("SERVICE"), 2);
    // The mail client is asked: No prints one copy, Yes mails and traces.
    messages->clear();
    messages->reply(QMessageBox::No);
    r = out.reprintService("1042", 3, question);
    EXPECT_EQ(r.printed, QStringList{"1042"});
    EXPECT_EQ(messages->texts().filter("E-mail"), QStringList{question});
    texts = printed.texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].count("SERVICE"), 1);
    messages->reply(QMessageBox::Yes);
    EXPECT_EQ(out.reprintService("1042", 3, question).mailed, QStringList{"1042"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM EMailClientTrace").toInt(), 2);
    EXPECT_EQ(mails->sent.back().subject, "Your invoice Att:Ann");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EMailClientTrace WHERE EMailSubject = 'Your invoice'")
                  .toInt(),
              2);
    // An unknown number: told, nothing printed.
    messages->clear();
    EXPECT_TRUE(out.reprintService("77", 1, question).refused);
    EXPECT_EQ(messages->texts(), QStringList{"There is no document numbered 77 of this type."});
    EXPECT_TRUE(printed.texts().isEmpty());
}

} // namespace
