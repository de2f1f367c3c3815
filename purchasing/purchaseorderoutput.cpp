/*
 * Sends a stored purchase order to the printer or to the supplier by mail. For output, decide
 * picks the way from the print choice, the supplier's mail settings and the company's sender; only
 * then is the print form built from the order and its layout, and handed to print or mail. A
 * reprint builds the form first and lets the user turn a mailing into a print. The mail texts are
 * read from the database at each use, so a changed setup takes effect with the next document.
 */
#include "purchasing/purchaseorderoutput.h"

#include "foundation/connection.h"
#include "foundation/mailtrace.h"
#include "foundation/mailurl.h"
#include "platform/messages.h"

#include <QFile>
#include <QSqlQuery>

namespace orvel::purchasing {

using report::DocumentOutputKind;

namespace {

// A key that is absent gives an empty text, so callers need no test for missing columns.
QString text(const layouts::FormValues& v, const char* key) {
    return v.value(QString::fromLatin1(key)).toString().trimmed();
}

bool takesMail(const layouts::FormValues& supplier) {
    return layouts::storedFlag(supplier.value(QStringLiteral("sup_email_po")));
}

} // namespace

PurchaseOrderMailTexts readPurchaseOrderMailTexts(Connection& company) {
    PurchaseOrderMailTexts t;
    QSqlQuery q =
        company.exec(QStringLiteral("SELECT Sender, POSubject, POMemo FROM EMailMessages"));
    // Without a row the sender, subject and body keep their defaults.
    if (q.next()) {
        t.sender = q.value(0).toString().trimmed();
        t.subject = q.value(1).toString();
        t.body = q.value(2).toString();
    }
    q.finish();
    const QVariant type = company.scalar(QStringLiteral("SELECT Ctrl_EmailDocType FROM ctrl"));
    // A null setting counts as PDF, as does any number but 0.
    t.pdf = type.isNull() || type.toInt() != 0;
    return t;
}

QString purchaseOrderMailFileName(const QString& number, bool pdf) {
    return attachmentFileName(QStringLiteral("cf"), number, pdf);
}

PurchaseOrderOutput::PurchaseOrderOutput(Connection& company, layouts::DocumentOutputPlace place,
                                         std::function<DocumentPrinter()> printer)
    : m_company(company), m_place(std::move(place)), m_printer(std::move(printer)) {}

std::unique_ptr<layouts::PurchaseOrderPrintForm> PurchaseOrderOutput::form(const QString& number) {
    std::optional<layouts::FormDocument> doc = layouts::readPurchaseOrderDocument(
        m_company, number, m_place.companyRow, m_place.dateFormat);
    if (!doc)
        return nullptr;
    // The layout is read while `doc` is still whole: the supplier's format and the document's own
    // layout part are used here, and the next statement moves the document into the form.
    const layouts::Layout layout = layouts::readPurchaseOrderLayout(
        m_company, text(doc->supplier, "sup_poformat"), m_place.companyFolder, &doc->layout);
    return std::make_unique<layouts::PurchaseOrderPrintForm>(layout, std::move(*doc));
}

DocumentOutputKind PurchaseOrderOutput::decide(const QString& number, bool printChecked) {
    // Only the two mail columns are read, under the same lower-case keys as the full document
    // uses, so the helpers above serve both. An order that is not found leaves the map empty, and
    // its mail address is then an empty text.
    const layouts::FormValues supplier = [&] {
        layouts::FormValues v;
        QSqlQuery q = m_company.exec(
            QStringLiteral("SELECT s.Sup_email_po, s.Sup_email FROM cfhdr h JOIN sup s ON "
                           "s.Sup_code = h.Cfhdr_supplier WHERE h.Cfhdr_doc = '2' AND "
                           "h.Cfhdr_order_number = ?"),
            {number.trimmed()});
        if (q.next()) {
            v.insert(QStringLiteral("sup_email_po"), q.value(0));
            v.insert(QStringLiteral("sup_email"), q.value(1));
        }
        return v;
    }();
    return report::documentOutputKind(printChecked, takesMail(supplier),
                                      text(supplier, "sup_email"),
                                      readPurchaseOrderMailTexts(m_company).sender);
}

PurchaseOrderOutcome PurchaseOrderOutput::output(const QString& number, bool printChecked,
                                                 int copies) {
    PurchaseOrderOutcome o;
    o.kind = decide(number, printChecked);
    // Returns before the form is built, which spares reading the document and its layout when
    // nothing goes out.
    if (o.kind == DocumentOutputKind::Nothing)
        return o;
    std::unique_ptr<layouts::PurchaseOrderPrintForm> f = form(number);
    // The order could not be read, so the kind decided above is taken back; the caller must not
    // see Print or Mail when neither ran.
    if (!f) {
        o.kind = DocumentOutputKind::Nothing;
        return o;
    }
    if (o.kind == DocumentOutputKind::Mail)
        o.mailed = mail(*f);
    else
        o.printed = print(*f, copies);
    return o;
}

PurchaseOrderOutcome PurchaseOrderOutput::reprint(const QString& number, int copies,
                                                  const QString& mailQuestion) {
    PurchaseOrderOutcome o;
    std::unique_ptr<layouts::PurchaseOrderPrintForm> f = form(number);
    if (!f)
        return o;
    // "Print document" does not apply to a reprint.
    o.kind = decide(number, true);
    // The question is asked only when mail was decided. A No does not cancel the reprint but sends
    // it to the printer, with the number of copies asked.
    if (o.kind == DocumentOutputKind::Mail && !askYesNo(mailQuestion, m_place.owner))
        o.kind = DocumentOutputKind::Print;
    if (o.kind == DocumentOutputKind::Mail)
        o.mailed = mail(*f);
    else
        o.printed = print(*f, copies);
    return o;
}

report::DocumentPrinted PurchaseOrderOutput::print(layouts::PurchaseOrderPrintForm& form,
                                                   int copies) {
    // The printer is asked for at each print rather than once at construction, so a later choice
    // is followed. Without a function a default DocumentPrinter is passed on.
    const DocumentPrinter p = m_printer ? m_printer() : DocumentPrinter{};
    return report::printSavedDocument(m_place.owner, form.report(), m_place.language, p.printer,
                                      p.bin, copies);
}

report::DocumentMailResult PurchaseOrderOutput::mail(layouts::PurchaseOrderPrintForm& form) {
    const PurchaseOrderMailTexts texts = readPurchaseOrderMailTexts(m_company);
    const layouts::FormValues& supplier = form.document().supplier;
    // Taken from the document itself, so the attachment's name and the mail carry the number as
    // stored, trimmed, and not as the caller typed it.
    const QString number = text(form.document().header, "cfhdr_order_number");
    report::DocumentMail m;
    m.fileName = purchaseOrderMailFileName(number, texts.pdf);
    m.pdf = texts.pdf;
    m.number = number;
    m.sender = texts.sender;
    m.address = text(supplier, "sup_email");
    // The subject sent is built from the set-up subject and the supplier's contact; the trace
    // below keeps the set-up one.
    m.subject = report::documentMailSubject(texts.subject, text(supplier, "sup_contact"));
    m.body = texts.body;
    m.language = m_place.language;
    m.owner = m_place.owner;
    // A mailed order goes out once, whatever the copies asked.
    return report::mailDocument(
        form.report(), m, [&](const QString& file, const QString& body, const QString&) {
            // The callback refers to `m`, `texts`, `supplier` and this object by reference, so it
            // may run only while this method is still active. It must not be kept for later.
            PartnerMailTrace t;
            t.partner = text(supplier, "sup_code");
            t.address = m.address;
            t.name = supplier.value(QStringLiteral("sup_name")).toString();
            t.contact = supplier.value(QStringLiteral("sup_contact")).toString();
            t.message = body;
            t.subject = texts.subject; // the subject as set up, without the contact
            t.attachmentName = file;
            QFile f(file);
            // The trace stores the content of the file, not just its name. If the file cannot be
            // opened the trace is still written, with an empty attachment.
            if (f.open(QIODevice::ReadOnly))
                t.attachment = f.readAll();
            t.documentType = QStringLiteral("2");
            writeMailTrace(m_company, MailTraceOf::Supplier, t);
        });
}

} // namespace orvel::purchasing
