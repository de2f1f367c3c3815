/*
 * Decides how a just-saved document leaves invoice entry and carries it out: printed, mailed or
 * neither. Control runs from a saved document to read(), which gathers the company's and client's
 * settings into facts, then to a shared decision function, then to the DocumentOutput that does
 * the work. Printers and mail traces are supplied as callables, so either may be empty and is
 * tested before use. The two reprints skip that decision: they fill a range and hand it to
 * reprintDocuments. The free functions at the end translate between format names, format numbers
 * and a client's usual format.
 */
#include "invoicing/fa02_output.h"

#include "foundation/connection.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "invoicing/fa02_dm.h"
#include "layouts/layoutreader.h"
#include "layouts/namedformats.h"
#include "report/printersettings.h"

#include <QDir>
#include <QSqlQuery>

namespace orvel::invoicing {

using namespace layouts;

namespace {

// Text that is no whole number, blank included, counts as type 1, so such a kind gets the
// invoices' printer; " 2 " gives 2.
int typeOf(const QString& kind) {
    bool ok = false;
    const int type = kind.trimmed().toInt(&ok);
    return ok ? type : 1;
}

} // namespace

PrinterOfType sessionDocumentPrinters() {
    // The path is fixed here, so MainLink.pgmdrive must be set before this call; the settings
    // object itself is built anew at each printer request.
    const QString settings =
        QDir(MainLink.pgmdrive).filePath(QString::fromLatin1(DefaultInfo::FileName));
    return [settings](int type) {
        const DocumentPrinter p = GetDocumentPrinter(DefaultInfo(settings), type);
        return OutputPrinter{p.printer, p.bin};
    };
}

ReprintMailTrace documentMailTrace(Connection& company) {
    // The connection is captured by reference and must outlive the returned trace.
    return [&company](const QString& client, const QString& file, const QString& body,
                      const QString& subject) {
        traceDocumentMail(company, client, file, body, subject);
    };
}

struct SavedDocumentOutput::Facts {
    SavedDocumentFacts facts;
    QString client;
    bool pdf = true;
};

SavedDocumentOutput::SavedDocumentOutput(Connection& company, DocumentOutput& output,
                                         PrinterOfType printers, ReprintMailTrace trace)
    : m_company(company), m_output(output), m_printers(std::move(printers)),
      m_trace(std::move(trace)) {}

// A null mode reads as 0 and so counts as output at the save. The answer is for ordinary invoices;
// read() treats service invoices apart.
bool SavedDocumentOutput::invoicesOutputAtSave() {
    return m_company.scalar(QStringLiteral("SELECT Ctrl_UpdateType FROM ctrl")).toInt() < 2;
}

// Gathers what the decision needs from the database, so the document must already be stored. Rows
// that are not found leave the defaults of Facts in place, for instance PDF for the mail.
SavedDocumentOutput::Facts SavedDocumentOutput::read(const SavedDocument& d) {
    Facts f;
    f.facts.kind = d.kind.trimmed();
    f.facts.printChecked = d.printChecked;
    {
        QSqlQuery q =
            m_company.exec(QStringLiteral("SELECT Ctrl_UpdateType, Ctrl_EmailDocType FROM ctrl"));
        if (q.next()) {
            // Service invoices are posted at their save and go out then.
            f.facts.updateType = d.service ? 0 : q.value(0).toInt();
            // Only a stored 0 turns PDF off; a null keeps it.
            f.pdf = q.value(1).isNull() || q.value(1).toInt() != 0;
        }
    }
    {
        // The inner join returns nothing when the header's client is not on file; the client code
        // and mail facts then stay at their defaults.
        QSqlQuery q = m_company.exec(
            QStringLiteral("SELECT c.Cli_code, c.Cli_email_invoice, c.Cli_email FROM fahdr h "
                           "JOIN cli c ON c.Cli_code = h.Fahdr_client WHERE h.Fahdr_doc = ? AND "
                           "h.Fahdr_invoice = ?"),
            {f.facts.kind, d.number.trimmed()});
        if (q.next()) {
            f.client = q.value(0).toString();
            f.facts.clientTakesMail = layouts::storedFlag(q.value(1));
            f.facts.clientEmail = q.value(2).toString().trimmed();
        }
    }
    f.facts.sender = readDocumentMailTexts(m_company).sender;
    return f;
}

// Uses the same facts and the same rule as output(), but each call reads them afresh, so a setting
// changed in between can change the answer.
DocumentOutputKind SavedDocumentOutput::decide(const SavedDocument& document) {
    return savedDocumentOutput(read(document).facts);
}

SavedOutputOutcome SavedDocumentOutput::output(const SavedDocument& d) {
    SavedOutputOutcome o;
    const Facts f = read(d);
    o.kind = savedDocumentOutput(f.facts);
    const QString kind = f.facts.kind;
    // An invoice made by the recurring run has kind "1", so the flag is needed beside the kind to
    // pick the recurring layout.
    const bool recurring = kind == QLatin1String("5") || d.recurringRun;
    DocumentSelection selection{kind, d.number.trimmed()};
    selection.service = d.service;
    if (o.kind == DocumentOutputKind::Mail) {
        const DocumentMailTexts texts = readDocumentMailTexts(m_company);
        const bool invoice = kind == QLatin1String("1");
        // Stays empty when there is no trace to call. Otherwise it refers to locals of this call,
        // so it may only be used while mail() is running.
        DocumentOutput::MailTrace traced;
        if (m_trace)
            traced = [&](const QString& file, const QString& body, const QString& subject) {
                m_trace(f.client, file, body, d.service ? texts.invoiceSubject : subject);
            };
        o.mailed = m_output.mail(selection, d.formatNumber, recurring, texts.sender,
                                 invoice ? texts.invoiceSubject : texts.otherSubject,
                                 invoice ? texts.invoiceBody : texts.otherBody, f.pdf, traced);
    } else if (o.kind == DocumentOutputKind::Print) {
        // Without a printer source both names stay empty, which stands for the session's printer.
        const OutputPrinter p = m_printers ? m_printers(typeOf(kind)) : OutputPrinter{};
        // The copies are forced into range: 0 prints 1 and 25 prints 10. A service invoice passes
        // no bin.
        o.printed = m_output.print(selection, d.formatNumber, recurring, p.printer,
                                   d.service ? QString() : p.bin, std::clamp(d.copies, 1, 10));
    }
    return o;
}

DocumentOutput::Printed SavedDocumentOutput::printBackOrder(const QString& number, int formatNumber,
                                                            int copies) {
    // The printer is looked up as type 4, while the document itself is selected as kind "2",
    // because a back order is stored as an order.
    const OutputPrinter p = m_printers ? m_printers(4) : OutputPrinter{};
    return m_output.print({QStringLiteral("2"), number.trimmed()}, formatNumber, false, p.printer,
                          p.bin, std::clamp(copies, 1, 10));
}

// The number goes on as typed, and the outcome of reprintDocuments is returned unchanged, a
// refusal included.
ReprintResult SavedDocumentOutput::reprint(const QString& kind, const QString& typedNumber,
                                           bool history, int formatNumber, int copies,
                                           const QString& mailQuestion) {
    ReprintRange range;
    range.kind = kind.trimmed();
    range.first = typedNumber;
    range.formatNumber = formatNumber;
    range.history = history;
    // This limit is 5, as on the Reprint dialog, not the 10 used at the save.
    range.copies = std::clamp(copies, 1, 5);
    range.baseLayoutForMailClients = true;
    range.recurringByStartDate = true;
    range.mailQuestion = mailQuestion;
    range.kitLinesByCompany = true;
    const OutputPrinter p = m_printers ? m_printers(typeOf(kind)) : OutputPrinter{};
    return reprintDocuments(m_company, m_output, range, {p.printer, p.bin}, m_trace);
}

ReprintResult SavedDocumentOutput::reprintService(const QString& typedNumber, int copies,
                                                  const QString& mailQuestion) {
    ReprintRange range;
    range.kind = QStringLiteral("1");
    range.first = typedNumber;
    range.copies = std::clamp(copies, 1, 10);
    range.mailQuestion = mailQuestion;
    range.service = true;
    const OutputPrinter p = m_printers ? m_printers(1) : OutputPrinter{};
    ReprintMailTrace trace;
    // The inner trace replaces the subject it is given with the plain invoice subject. That
    // subject is read before the reprint starts and captured by value; without an outer trace the
    // inner one stays empty.
    if (m_trace) {
        // The trace keeps the subject without the contact.
        const QString subject = readDocumentMailTexts(m_company).invoiceSubject;
        trace = [this, subject](const QString& client, const QString& file, const QString& body,
                                const QString&) { m_trace(client, file, body, subject); };
    }
    return reprintDocuments(m_company, m_output, range, {p.printer, QString()}, trace);
}

} // namespace orvel::invoicing

namespace orvel::invoicing {

QStringList formatNames(Connection& company, const QString& kind) {
    const QString k = kind.trimmed();
    QStringList names;
    // Any kind but 1 to 3 is turned away before it becomes part of the registry key; "2" lists the
    // formats under "fafrm2".
    if (k != QLatin1String("1") && k != QLatin1String("2") && k != QLatin1String("3"))
        return names;
    for (const NamedFormat& f : listFormats(company, QStringLiteral("fafrm") + k))
        names.append(f.name.trimmed());
    return names;
}

int formatNumberNamed(Connection& company, const QString& kind, const QString& name) {
    const QString k = kind.trimmed();
    // The check also guarantees that toInt() below succeeds. Other kinds, recurring ones included,
    // answer 0, the base layout.
    if (k != QLatin1String("1") && k != QLatin1String("2") && k != QLatin1String("3"))
        return 0;
    return layoutNumber(company, invoiceLayouts(k.toInt(), InvoiceCatalogueSize), name);
}

QString clientFormat(Connection& company, const QString& client, const QString& kind) {
    const QString k = kind.trimmed();
    // The kind becomes part of a column name, which cannot be bound as a parameter, so it must be
    // one of the three known digits here: "2" reads Cli_format2.
    if (k != QLatin1String("1") && k != QLatin1String("2") && k != QLatin1String("3"))
        return {};
    return company
        .scalarPrepared(QStringLiteral("SELECT Cli_format%1 FROM cli WHERE Cli_code = ?").arg(k),
                        {client})
        .toString()
        .trimmed();
}

} // namespace orvel::invoicing
