#include "invoicing/recurringinvoices.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/periods.h"
#include "invoicing/documentposting.h"
#include "invoicing/fa02_dm.h"
#include "invoicing/fa02_recall.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSqlQuery>

namespace orvel::invoicing {

namespace {

QString text(std::string_view key, int language) {
    return language < 0 ? msg(key) : msg(key, language);
}

// A saved date that means "no date": null, or the day count 0 of the old date type. It stays
// empty when the other dates move on.
bool scheduleDateEmpty(const QDate& d) {
    return !d.isValid() || d.year() == 1899;
}

QVariant scheduleDateValue(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

// Floor division, so that a month count below 1 still lands in the right year.
int floorDivision(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

QDate NextRecurrenceDate(const QDate& date, int duration, int unit) {
    if (!date.isValid())
        return date;
    switch (static_cast<RecurrenceUnit>(unit)) {
    case RecurrenceUnit::Days:
        return date.addDays(duration);
    case RecurrenceUnit::Months: {
        const int n = date.month() + duration;
        const int year = date.year() + floorDivision(n - 1, 12);
        const int month = n - 1 - floorDivision(n - 1, 12) * 12 + 1;
        const QDate first(year, month, 1);
        return QDate(year, month, date.day() > 28 ? first.daysInMonth() : date.day());
    }
    case RecurrenceUnit::Years: {
        const QDate first(date.year() + duration, date.month(), 1);
        return QDate(first.year(), first.month(), std::min(date.day(), first.daysInMonth()));
    }
    }
    return date;
}

std::optional<QString> recurringScheduleRefusal(int duration, int unit, int language) {
    if (duration < 1 || unit < 0 || unit > 2)
        return text("fa02.recurrenceMissing", language);
    return std::nullopt;
}

std::optional<RecurringRunStop> checkRecurringRun(const RecurringRunRequest& r) {
    // Compared by character codes: an empty To client sorts first, so a From client alone is
    // refused.
    if (QString::compare(r.fromClient.trimmed(), r.toClient.trimmed(), Qt::CaseSensitive) > 0)
        return RecurringRunStop::ClientRange;
    if (!r.fromDate.isValid() || !r.toDate.isValid() || r.toDate < r.fromDate)
        return RecurringRunStop::DateRange;
    if (!r.invoiceDate.isValid())
        return RecurringRunStop::InvoiceDate;
    return std::nullopt;
}

QString recurringRunStopText(RecurringRunStop stop, int language) {
    switch (stop) {
    case RecurringRunStop::ClientRange:
        return text("fa02.recurringClientRange", language);
    case RecurringRunStop::DateRange:
        return text("fa02.recurringDateRange", language);
    case RecurringRunStop::InvoiceDate:
        return text("fa02.invalidDate", language);
    }
    return {};
}

RecurringInvoicing::RecurringInvoicing(Connection& company, Tfa02_dm& dm, DocumentPosting& posting,
                                       DocumentRecall& recall, int language)
    : m_company(company), m_dm(dm), m_posting(posting), m_recall(recall), m_language(language) {}

std::vector<RecurringInvoicing::Due>
RecurringInvoicing::dueTemplates(const RecurringRunRequest& r) {
    // Only the templates due are read (the document key leads with the type). A stored date
    // may carry a time: the upper bound is the day after "To date".
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Fahdr_invoice, Fahdr_client, Fahdr_next_invoice_date FROM fahdr "
                       "WHERE Fahdr_doc = ? AND Fahdr_next_invoice_date >= ? AND "
                       "Fahdr_next_invoice_date < ? ORDER BY Fahdr_Sort, Fahdr_invoice"),
        {docCode(DocType::Recurring), r.fromDate, r.toDate.addDays(1)});
    const QString from = r.fromClient.trimmed(), to = r.toClient.trimmed();
    std::vector<Due> due;
    while (q.next()) {
        Due d{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), dateOf(q.value(2))};
        if (!from.isEmpty() && QString::compare(d.client, from, Qt::CaseSensitive) < 0)
            continue;
        if (!to.isEmpty() && QString::compare(d.client, to, Qt::CaseSensitive) > 0)
            continue;
        due.push_back(std::move(d));
    }
    return due;
}

std::optional<QString> RecurringInvoicing::moveTemplateOn(const Due& due,
                                                          const RecurringRunRequest& r) {
    // The template is taken again inside the saving transaction, and the run decides on what
    // it reads here: another workstation's run that invoiced it first has moved its next date.
    // Kept prepared: read through the driver it cost three round trips an invoice.
    bool found = false;
    QDate next, start, end;
    int duration = 0, unit = 0;
    m_company.readPrepared(
        QStringLiteral("SELECT Fahdr_next_invoice_date, Fahdr_start_date, Fahdr_end_date, "
                       "Fahdr_duration, Fahdr_dys_mths_yrs FROM fahdr WHERE Fahdr_doc = ? AND "
                       "Fahdr_invoice = ?") +
            m_company.dialect().forUpdate(),
        {docCode(DocType::Recurring), due.number}, [&](const QSqlQuery& q) {
            found = true;
            next = dateOf(q.value(0));
            start = dateOf(q.value(1));
            end = dateOf(q.value(2));
            duration = q.value(3).toInt();
            unit = q.value(4).toInt();
        });
    if (!found || next != due.next)
        return text("fa02.recurringTaken", m_language).arg(due.number);
    if (const std::optional<QString> refusal = recurringScheduleRefusal(duration, unit, m_language))
        return refusal;
    const QDate last = r.useNextInvoiceDate ? due.next : r.invoiceDate;
    auto moved = [&](const QDate& d) {
        return scheduleDateEmpty(d) ? QVariant() : scheduleDateValue(NextRecurrenceDate(d, duration, unit));
    };
    QString sql = QStringLiteral("UPDATE fahdr SET Fahdr_last_invoice_date = ?, "
                                 "Fahdr_next_invoice_date = ?");
    QVariantList values{last, NextRecurrenceDate(last, duration, unit)};
    // An empty start or end date stays as it is stored.
    for (const auto& [column, date] :
         {std::pair{"Fahdr_start_date", start}, {"Fahdr_end_date", end}})
        if (!scheduleDateEmpty(date)) {
            sql += QStringLiteral(", %1 = ?").arg(QLatin1String(column));
            values << moved(date);
        }
    sql += QStringLiteral(" WHERE Fahdr_doc = ? AND Fahdr_invoice = ?");
    values << docCode(DocType::Recurring) << due.number;
    if (m_company.execPrepared(sql, values) != 1)
        throw Error(text("fa02.recurringTaken", m_language).arg(due.number));
    return std::nullopt;
}

RecurringRunResult RecurringInvoicing::run(const RecurringRunRequest& request) {
    RecurringRunResult result;
    if ((result.refused = checkRecurringRun(request)))
        return result;
    const std::vector<Due> due = dueTemplates(request);

    // The work lines are emptied and the recall let go however the run ends.
    struct Clear {
        RecurringInvoicing& run;
        ~Clear() {
            try {
                run.m_recall.release();
                run.m_dm.newDocument(DocType::Invoice);
            } catch (...) {
            }
        }
    } clear{*this};
    m_dm.newDocument(DocType::Invoice);

    std::optional<QString> sender; // the e-mail sender, read when a client first needs it
    int index = 0;
    for (const Due& d : due) {
        RecurringProgress progress{d.number, d.client, QString(), ++index, int(due.size())};
        auto skip = [&](const QString& notice) {
            result.skipped << d.number;
            if (onNotice)
                onNotice(progress, notice);
        };
        try {
            // The client's own refusals come before the template is recalled; the recall of
            // the recurring run leaves them to the run.
            bool known = false, hold = false, byEmail = false;
            m_company.readPrepared(QStringLiteral("SELECT Cli_credit_hold, Cli_email_invoice "
                                                  "FROM cli WHERE Cli_code = ?"),
                                   {d.client}, [&](const QSqlQuery& c) {
                                       known = true;
                                       hold = c.value(0).toInt() != 0;
                                       byEmail = c.value(1).toInt() != 0;
                                   });
            if (!known) {
                skip(recallStopText(RecallStop::NoClient, m_language));
                continue;
            }
            if (hold) {
                skip(recallStopText(RecallStop::CreditHold, m_language));
                continue;
            }
            if (byEmail) {
                if (!sender)
                    sender = m_company.scalar(QStringLiteral("SELECT Sender FROM EMailMessages"))
                                 .toString()
                                 .trimmed();
                if (sender->isEmpty()) {
                    skip(recallStopText(RecallStop::NoEmailSender, m_language));
                    continue;
                }
            }

            m_company.readPrepared(
                QStringLiteral("SELECT Ctrl_fa_invoice, Ctrl_Manual_Numbering FROM ctrl"), {},
                [&](const QSqlQuery& c) {
                    if (c.value(1).toInt() == 0)
                        progress.invoice = QString::number(c.value(0).toLongLong() + 1);
                });
            if (onProgress)
                onProgress(progress);

            const RecallOutcome recalled =
                m_recall.recall(m_dm, DocType::Recurring, d.number, /*recurringRun=*/true);
            if (!recalled.loaded()) {
                skip(recallStopText(*recalled.stop, m_language));
                continue;
            }
            m_dm.setDate(request.useNextInvoiceDate ? d.next : request.invoiceDate);
            if (!m_dm.taxSetup().vat)
                m_dm.reconcileDocumentTaxes();
            PostingDocument doc = documentOf(m_dm);
            applyCoreBank(m_company, doc, m_dm.taxSetup(), m_language);

            // Saved as a new invoice (never in the template's place), paid as the template
            // says, with the template's dates moved on in the same transaction.
            SaveRequest save;
            save.clientPaymentMode = recalled.paymentMode;
            bool templateRefused = false;
            save.withinTransaction = [&](const QString&) {
                std::optional<QString> refusal = moveTemplateOn(d, request);
                templateRefused = refusal.has_value();
                return refusal;
            };
            const SaveResult saved = m_posting.SaveDocument(std::move(doc), save);
            m_recall.release();
            if (!saved.saved) {
                const QString why = saved.line ? fa02Text(*saved.line, m_language) : saved.refusal;
                if (templateRefused) {
                    skip(why);
                    continue;
                }
                result.stopped = text("fa02.recurringStopped", m_language).arg(d.number, why);
                break;
            }
            result.invoices << saved.number;
            result.templates << d.number;
            if (onSaved)
                onSaved(saved.number);
        } catch (const Error& e) {
            result.stopped = text("fa02.recurringStopped", m_language).arg(d.number, e.message());
            break;
        }
    }
    return result;
}

} // namespace orvel::invoicing
