/*
 * Turns a typed range of document numbers into print or mail jobs. The typed bounds become padded
 * sort keys, a query turns the keys into the list of numbers that exist, and a loop builds a form
 * for each number and sends it either to mail or to the printer. Refusals happen before the loop,
 * so a refused range puts nothing out. Within the loop a document that yields no form is passed
 * over and the rest still go out.
 */
#include "invoicing/documentreprint.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/printersettings.h"

#include <QSqlQuery>

namespace orvel::invoicing {

namespace {

// The sort key of a typed document number (its value padded to the ten characters of the
// documents' sort column), none when the text is no number of at most ten digits.
std::optional<QString> sortKeyOf(const QString& typed) {
    // The length limit counts the trimmed text, not the value: "42" gives "0000000042", while
    // eleven digits are refused even when the leading ones are zeroes. Empty text fails the
    // conversion and gives none.
    const QString t = typed.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n < 0 || t.size() > 10)
        return std::nullopt;
    return PadWithZeroes(QString::number(n), 10);
}

} // namespace

ReprintPrinter settingsReprintPrinter(const QString& settings, const QString& kind,
                                      const std::optional<QStringList>& installed) {
    const DefaultInfo info(settings);
    const QString k = kind.trimmed();
    const int type = k == QLatin1String("2") ? 2 : k == QLatin1String("3") ? 3 : 1;
    const DocumentPrinter p =
        installed ? GetDocumentPrinter(info, type, *installed) : GetDocumentPrinter(info, type);
    const QString kitLines = info.setting(QStringLiteral("print_kit"), QStringLiteral("0"));
    // Any text but "0" turns the kit lines on.
    return {p.printer, p.bin, kitLines.trimmed() != QLatin1String("0")};
}

ReprintResult reprintDocuments(Connection& company, DocumentOutput& output,
                               const ReprintRange& range, const ReprintPrinter& printer,
                               const ReprintMailTrace& trace) {
    ReprintResult result;
    const int language = output.place().language;
    QWidget* owner = output.place().owner;
    const QString kind = range.kind.trimmed();
    const std::optional<QString> first = sortKeyOf(range.first);
    // An empty last number takes the key of the first, so the range holds one number; text that is
    // no number still gives none and is refused below.
    const std::optional<QString> last =
        range.last.trimmed().isEmpty() ? first : sortKeyOf(range.last);
    if (!first || !last) {
        showWarning(msg("layouts.reprintNoNumber", language)
                        .arg((first ? range.last : range.first).trimmed()),
                    owner);
        result.refused = true;
        return result;
    }
    const bool history = range.history && !range.service;
    const QString h = history ? QStringLiteral("fahdra") : QStringLiteral("fahdr");
    std::vector<QString> numbers;
    {
        // The keys compare as text, which follows the numeric order only because they are padded:
        // "0000000009" sorts before "0000000010", but "9" would sort after "10".
        QSqlQuery q = company.exec(
            QStringLiteral("SELECT %1_invoice, %1_Sort FROM %1 WHERE %1_doc = ? AND %1_Sort >= ? "
                           "AND %1_Sort <= ? ORDER BY %1_Sort")
                .arg(h),
            {kind, *first, *last});
        bool firstFound = false;
        while (q.next()) {
            numbers.push_back(q.value(0).toString().trimmed());
            firstFound = firstFound || q.value(1).toString() == *first;
        }
        // Only the first number has to exist. From 100 to 200, a missing 200 is accepted, but a
        // missing 100 refuses the range even if 101 exists. A last number below the first matches
        // no row and ends here too.
        if (!firstFound) {
            showWarning(msg("layouts.reprintNotFound", language).arg(range.first.trimmed()), owner);
            result.refused = true;
            return result;
        }
    }

    const DocumentMailTexts texts = readDocumentMailTexts(company);
    const bool invoices = kind == QLatin1String("1");
    // Orders and quotes print their kit component lines whatever the company's setting.
    const std::optional<bool> kitLines =
        range.kitLinesByCompany ? std::nullopt
                                : std::optional<bool>(invoices ? printer.kitLinesOnInvoices : true);
    for (const QString& number : numbers) {
        // This first form also supplies the client and header values that decide the layout below.
        std::unique_ptr<layouts::InvoicePrintForm> form =
            output.form({kind, number, history, kitLines, range.service}, range.formatNumber);
        if (!form)
            continue;
        int format = range.formatNumber;
        if (range.baseLayoutForMailClients &&
            layouts::storedFlag(form->document().client.value(QStringLiteral("cli_email_invoice"))))
            format = 0;
        const bool recurring =
            range.recurringByStartDate &&
            !form->document().header.value(QStringLiteral("fahdr_start_date")).isNull();
        // The form is built again only when the layout changes, and the second build can also come
        // back empty.
        if (format != range.formatNumber || recurring)
            form = output.form({kind, number, history, kitLines, range.service}, format, recurring);
        if (!form)
            continue;
        // Taken after the rebuild, because replacing the form destroys the document this reference
        // points into.
        const layouts::FormValues& client = form->document().client;
        const bool offerMail =
            invoices && !texts.sender.isEmpty() &&
            layouts::storedFlag(client.value(QStringLiteral("cli_email_invoice"))) &&
            !client.value(QStringLiteral("cli_email")).toString().trimmed().isEmpty();
        const QString question = range.mailQuestion.isEmpty()
                                     ? msg("layouts.reprintAskMail", language).arg(number)
                                     : range.mailQuestion;
        if (offerMail && askYesNo(question, owner)) {
            const bool pdf =
                form->document().control.value(QStringLiteral("ctrl_emaildoctype")).toInt() != 0;
            const QString code = client.value(QStringLiteral("cli_code")).toString();
            DocumentOutput::MailTrace traced;
            // The references stay valid because `trace` and `code` both outlive the mail call.
            if (trace)
                traced = [&trace, &code](const QString& file, const QString& body,
                                         const QString& subject) {
                    trace(code, file, body, subject);
                };
            if (output.mail(*form, number, texts.sender, texts.invoiceSubject, texts.invoiceBody,
                            pdf, traced) == DocumentMailResult::Sent)
                result.mailed.append(number);
            // After a Yes the document is not printed, even when the mail was not sent; it is then
            // in neither list.
            continue;
        }
        // An offered mail reaches this point only after a No. Otherwise 12 copies become 10 for a
        // service invoice and 5 for other documents, and 0 becomes 1.
        const int copies = range.service ? (offerMail ? 1 : std::clamp(range.copies, 1, 10))
                                         : std::clamp(range.copies, 1, 5);
        if (output.print(*form, printer.printer, printer.bin, copies).result ==
            report::PrintResult::Printed)
            result.printed.append(number);
    }
    return result;
}

} // namespace orvel::invoicing
