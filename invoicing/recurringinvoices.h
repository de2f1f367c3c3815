#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::invoicing {

class Tfa02_dm;
class DocumentPosting;
class DocumentRecall;

// The unit of a recurring document's recurrence (`Fahdr_dys_mths_yrs`).
enum class RecurrenceUnit { Days = 0, Months = 1, Years = 2 };

// The date one recurrence after `date`: `duration` days, months or years later. By months, a
// day above the 28th becomes the last day of the month reached (31 January + 1 month is 28 or
// 29 February, and the next month goes on from the 28th); by years, 29 February becomes
// 28 February in a year that is not a leap year. Any other unit, or an empty date, gives the
// date back unchanged.
QDate NextRecurrenceDate(const QDate& date, int duration, int unit);

// Why a recurring document cannot be saved with its schedule: a recurrence of less than one
// unit, or a unit that is not days, months or years (its dates would never move on, and every
// run would bill it again at the same date). Nothing when the schedule is sound.
std::optional<QString> recurringScheduleRefusal(int duration, int unit, int language = -1);

// What "Invoice recurring transactions" asks: the client and date ranges (an empty client
// bound is no bound, both bounds inclusive, clients compared by character codes), the date of
// the invoices, or each template's own next invoice date.
struct RecurringRunRequest {
    QString fromClient, toClient;
    QDate fromDate, toDate;
    QDate invoiceDate;
    bool useNextInvoiceDate = false;
};

// The checks before a run, in order; nothing is made when one fails.
enum class RecurringRunStop {
    ClientRange, // "From client" after "To client" (an empty To client sorts first)
    DateRange,   // "To date" before "From date"
    InvoiceDate, // "Invoice date" unreadable: "PLEASE ENTER A VALID DATE"
};
std::optional<RecurringRunStop> checkRecurringRun(const RecurringRunRequest& request);
QString recurringRunStopText(RecurringRunStop stop, int language = -1);

// "Creating invoices": the template being invoiced, its client, the number the invoice is
// about to get (empty when invoice numbers are typed by hand), and n of m.
struct RecurringProgress {
    QString templateNumber, client, invoice;
    int index = 0, count = 0;
};

struct RecurringRunResult {
    std::optional<RecurringRunStop> refused;
    QStringList invoices;  // the numbers of the invoices made, in order
    QStringList templates; // the template each came from
    QStringList skipped;   // templates left for another run (credit hold, no e-mail sender, ...)
    QString stopped;       // the error that ended the run, empty when it ran to the end
};

// The run of "Invoice recurring transactions", with no window: every recurring document due
// in the date range (by `Fahdr_next_invoice_date`) whose client is in the client range becomes
// an invoice, once per run, in template-number order. Each template is recalled into the
// document model as a new invoice (the recurring run's recall), dated, settled by the core
// bank, its taxes checked under the Canadian system, paid by the template's own payments and
// saved; the template's next, last, start and end dates move on by one recurrence in the
// save's own transaction, so an invoice is never made without its template moving on, nor the
// other way round. The template is taken again inside that transaction: one that another
// workstation invoiced meanwhile is left alone. A client on credit hold, or served by e-mail
// with no sender set up, is skipped with its message and its template keeps its dates. An
// error of a save ends the run: the invoices made before it stay, the failed one leaves no
// trace and consumes no number, and a second run takes up the templates left.
class RecurringInvoicing {
public:
    RecurringInvoicing(Connection& company, Tfa02_dm& dm, DocumentPosting& posting,
                       DocumentRecall& recall, int language);

    // Told before each invoice is made.
    std::function<void(const RecurringProgress&)> onProgress;
    // A template skipped, with the message the user is shown (once per template).
    std::function<void(const RecurringProgress&, const QString& text)> onNotice;
    // An invoice saved and its template moved on (the output of the invoice: print, e-mail).
    std::function<void(const QString& invoice)> onSaved;

    RecurringRunResult run(const RecurringRunRequest& request);

private:
    struct Due {
        QString number, client;
        QDate next;
    };
    std::vector<Due> dueTemplates(const RecurringRunRequest& request);
    // The template's dates moved on, inside the save's transaction; a text when the template
    // is no longer the one listed (another run invoiced or removed it).
    std::optional<QString> moveTemplateOn(const Due& due, const RecurringRunRequest& request);

    Connection& m_company;
    Tfa02_dm& m_dm;
    DocumentPosting& m_posting;
    DocumentRecall& m_recall;
    int m_language;
};

} // namespace orvel::invoicing
