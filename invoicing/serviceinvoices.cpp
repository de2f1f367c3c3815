#include "invoicing/serviceinvoices.h"

#include "invoicing/salesstatistics.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/money.h"
#include "foundation/periods.h"
#include "foundation/remotequeue.h"
#include "foundation/salestaxsetup.h"
#include "invoicing/fa02_dm.h"
#include "ledger/journalwriter.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "receivables/openitems.h"

#include <QSqlError>
#include <QSqlQuery>

namespace orvel::invoicing {

namespace {

// The lock of a typed invoice number while it is checked and written.
constexpr int TypedNumberLockClass = 0x46413231;

// What a save reads of the company row.
struct ServiceSettingsRow {
    int periodType = 0;
    int invoicingPeriod = 0;
    std::array<int, 5> receivable{}; // Ctrl_ar_accnt, Ctrl_ar_curr2 .. 5 by client currency
    std::array<int, 10> paymentAccounts{};
    int federalTaxAccount = 0;
    std::array<int, 12> provincialTaxAccounts{};
    CurrencyRates rates;
};

ServiceSettingsRow readServiceSettings(Connection& company) {
    QStringList columns{QStringLiteral("Ctrl_PeriodType"), QStringLiteral("Ctrl_fa_period"),
                        QStringLiteral("Ctrl_ar_accnt")};
    for (int c = 2; c <= 5; ++c)
        columns << numbered("Ctrl_ar_curr", c);
    for (int i = 1; i <= 10; ++i)
        columns << numbered("Ctrl_pmt_accnt", i);
    columns << QStringLiteral("Ctrl_fed_tax_accnt");
    for (const ProvinceTaxColumns& p : provinceTaxColumns())
        columns << QString::fromLatin1(p.account);
    for (int c = 1; c <= 4; ++c)
        columns << numbered("Ctrl_curr", c) + QStringLiteral("_rate");
    QSqlQuery q = company.exec(QStringLiteral("SELECT %1 FROM ctrl").arg(columns.join(", ")));
    if (!q.next())
        throw Error(msg("fa02.noCounter"));
    ServiceSettingsRow s;
    int i = 0;
    s.periodType = q.value(i++).toInt();
    s.invoicingPeriod = q.value(i++).toInt();
    for (int& a : s.receivable)
        a = q.value(i++).toInt();
    for (int& a : s.paymentAccounts)
        a = q.value(i++).toInt();
    s.federalTaxAccount = q.value(i++).toInt();
    for (int& a : s.provincialTaxAccounts)
        a = q.value(i++).toInt();
    std::array<double, 4> rate{};
    for (double& r : rate)
        r = q.value(i++).toDouble();
    // A foreign currency without a rate converts at par rather than refusing the home-currency
    // totals of every invoice.
    for (double& r : rate)
        if (r <= 0)
            r = 1;
    s.rates = CurrencyRates::fromCompany(rate[0], rate[1], rate[2], rate[3]);
    return s;
}

ServiceRefusal refusalOf(ServiceRefusal::Kind kind, const QString& text, int lineIndex = -1) {
    ServiceRefusal r;
    r.kind = kind;
    r.text = text;
    r.lineIndex = lineIndex;
    return r;
}

ServiceRefusal numberRefusal(Fa020Line line) {
    ServiceRefusal r;
    r.kind = ServiceRefusal::Kind::Numbered;
    r.line = line;
    return r;
}

QVariant dateValue(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

void insertHeader(Connection& company, const ServiceInvoice& inv, const QString& user, Writes how) {
    QStringList names{QStringLiteral("Fahdr_doc"),         QStringLiteral("Fahdr_invoice"),
                      QStringLiteral("Fahdr_client"),      QStringLiteral("Fahdr_date"),
                      QStringLiteral("Fahdr_du_date"),     QStringLiteral("Fahdr_slsm"),
                      QStringLiteral("Fahdr_comm"),        QStringLiteral("Fahdr_shp_nom"),
                      QStringLiteral("Fahdr_shp_adr1"),    QStringLiteral("Fahdr_shp_adr2"),
                      QStringLiteral("Fahdr_shp_city"),    QStringLiteral("Fahdr_shp_cp"),
                      QStringLiteral("Fahdr_shp_country"), QStringLiteral("Fahdr_shp_tel"),
                      QStringLiteral("Fahdr_terms"),       QStringLiteral("Fahdr_date_shp"),
                      QStringLiteral("Fahdr_ship_via"),    QStringLiteral("Fahdr_total"),
                      QStringLiteral("Fahdr_g_total"),     QStringLiteral("Fahdr_memo"),
                      QStringLiteral("Fahdr_user"),        QStringLiteral("Fahdr_stamp"),
                      QStringLiteral("Fahdr_store"),       QStringLiteral("Fahdr_Updated"),
                      QStringLiteral("Fahdr_Sort"),        QStringLiteral("Fahdr_Freight")};
    QVariantList values{
        QStringLiteral("1"), inv.number, inv.client, dateValue(inv.date), dateValue(inv.dueDate),
        inv.salesrep, inv.commission, inv.shipName, inv.shipAddress1, inv.shipAddress2,
        inv.shipCity, inv.shipPostalCode, inv.shipCountry, inv.shipPhone, inv.terms,
        dateValue(inv.shipDate), inv.shipVia, QVariant::fromValue(inv.total),
        QVariant::fromValue(inv.grandTotal), inv.memo, user, QDate::currentDate(), 1,
        // Posted at the save: no batch posting may post it again.
        true, documentSortKey(inv.number), QVariant::fromValue(Currency())};
    for (int n = 1; n <= 12; ++n) {
        names << numbered("Fahdr_tax", n);
        values << QVariant::fromValue(inv.taxes[static_cast<size_t>(n - 1)]);
    }
    for (int n = 1; n <= 10; ++n) {
        names << numbered("Fahdr_pmt", n);
        values << QVariant::fromValue(inv.payments[static_cast<size_t>(n - 1)]);
    }
    company.execWrite(
        how,
        QStringLiteral("INSERT INTO fahdr (%1) VALUES (%2)")
            .arg(names.join(QStringLiteral(", ")),
                 QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
        values);
}

// The columns of an invoice line (`fadet`) and their values for `line`; every line has the
// same columns, so the lines of an invoice go in one statement.
std::pair<QStringList, QVariantList> lineRow(const ServiceInvoice& inv, const ServiceLine& line) {
    QStringList names{QStringLiteral("Fadet_doc"),   QStringLiteral("Fadet_invoice"),
                      QStringLiteral("Fadet_desc"),  QStringLiteral("Fadet_perc_comm"),
                      QStringLiteral("Fadet_total"), QStringLiteral("Fadet_sales_accnt"),
                      QStringLiteral("Fadet_Sort"),  QStringLiteral("Fadet_kit"),
                      QStringLiteral("Fadet_core"),  QStringLiteral("Fadet_bo")};
    QVariantList values{QStringLiteral("1"),
                        inv.number,
                        line.description,
                        0.0,
                        QVariant::fromValue(line.total),
                        line.salesAccount,
                        documentSortKey(inv.number),
                        false,
                        false,
                        false};
    for (int n = 1; n <= 12; ++n) {
        names << numbered("Fadet_tax", n) + QStringLiteral("_code");
        values << line.flags[static_cast<size_t>(n - 1)];
        names << numbered("Fadet_tax", n);
        values << QVariant::fromValue(line.taxes[static_cast<size_t>(n - 1)]);
    }
    return {names, values};
}

// A payment is a debit when positive; a tax or sale a credit when positive.
void addJournalLine(std::vector<ledger::JournalLine>& lines, int account, Currency amount,
                    bool debitSide) {
    if (amount.isZero() || account == 0)
        return;
    ledger::JournalLine l;
    l.account = account;
    const bool debit = debitSide ? amount > Currency() : amount < Currency();
    (debit ? l.debit : l.credit) = amount > Currency() ? amount : -amount;
    lines.push_back(l);
}

} // namespace

std::array<Currency, 12> serviceLineTaxes(const TaxSetup& setup, int province, Currency total,
                                          const std::array<bool, 12>& flags) {
    LineTaxBasis basis;
    basis.total = total;
    basis.flags = flags;
    if (!setup.vat)
        for (size_t n = 2; n < 12; ++n)
            basis.flags[n] = false;
    return lineTaxes(setup, province, basis);
}

TaxReconciliation ReconcileTaxes(const TaxSetup& setup, ServiceInvoice& invoice) {
    TaxReconciliation r;
    if (setup.vat)
        return r;
    const int province = ProvinceFromPostalCode(invoice.shipPostalCode);
    std::array<Currency, 2> taxable{};
    for (const ServiceLine& line : invoice.lines)
        for (size_t n = 0; n < 2; ++n)
            if (line.flags[n])
                taxable[n] += line.total;
    const std::array<float, 2> rates{setup.tax1Rate(province), setup.pstOf(province)};
    for (size_t n = 0; n < 2; ++n) {
        const Currency expected = taxAtRate(taxable[n], rates[n]);
        const Currency d = expected - invoice.taxes[n];
        if (d.isZero())
            continue;
        r.difference[n] = d;
        QList<Currency> taxes;
        for (const ServiceLine& line : invoice.lines)
            taxes << line.taxes[n];
        if (const std::optional<qsizetype> i = lineTakingTaxDifference(taxes, d)) {
            invoice.lines[*i].taxes[n] += d;
            r.line[n] = int(*i);
        }
        invoice.taxes[n] += d;
        invoice.grandTotal += d;
    }
    return r;
}

std::optional<Fa020Line> CheckManualNumber(Connection& company, const QString& text) {
    const std::optional<Fa02Line> refusal = checkTypedNumber(company, DocType::Invoice, text);
    if (!refusal)
        return std::nullopt;
    switch (*refusal) {
    case Fa02Line::NumberOutOfRange:
        return Fa020Line::NumberNotNumeric;
    case Fa02Line::NumberTooLong:
        return Fa020Line::NumberTooLong;
    default:
        return Fa020Line::NumberTaken;
    }
}

struct ServiceInvoicePosting::Settings {
    ServiceSettingsRow row;
    TaxSetup taxes;
    std::vector<PeriodRange> ranges;
};

ServiceInvoicePosting::ServiceInvoicePosting(Connection& company, QString user, int language,
                                             RecordLocks* locks)
    : m_company(company), m_user(std::move(user)), m_language(language), m_locks(locks),
      m_settings(std::make_unique<Settings>()),
      m_writer(std::make_unique<ledger::JournalWriter>(company, language)) {
    m_settings->row = readServiceSettings(company);
    m_settings->taxes = readTaxSetup(company);
    m_settings->ranges = readPeriodRanges(company);
}

ServiceInvoicePosting::~ServiceInvoicePosting() = default;

std::optional<ServiceRefusal> SaveServiceInvoice(Connection& company, ServiceInvoice& invoice,
                                                 const ServiceSaveOptions& options,
                                                 RecordLocks* locks) {
    ServiceInvoicePosting posting(company, options.user, options.language, locks);
    return posting.save(invoice, options.typedNumber);
}

std::optional<ServiceRefusal> ServiceInvoicePosting::save(ServiceInvoice& inv,
                                                          const QString& typedNumber) {
    using Kind = ServiceRefusal::Kind;
    Connection& company = m_company;
    const int language = m_language;
    const ServiceSettingsRow& settings = m_settings->row;
    const TaxSetup& taxes = m_settings->taxes;
    // Every check that reads no counter runs before anything is written.
    if (!paymentsBalance(inv.payments, inv.grandTotal))
        return refusalOf(Kind::WrongTotal, msg("fa020.wrongTotal", language));
    for (int i = 0; i < inv.lines.size(); ++i)
        if (!inv.lines[i].total.isZero() && inv.lines[i].salesAccount == 0)
            return refusalOf(Kind::AmountWithoutAccount,
                             msg("fa020.amountWithoutAccount", language), i);
    const std::optional<int> datePeriod = PeriodOfDate(m_settings->ranges, inv.date);
    if (!inv.date.isValid() || !datePeriod)
        return refusalOf(Kind::DateOutsidePeriods, msg("fa020.dateOutsidePeriods", language));
    const QString typed = typedNumber.trimmed();
    if (!typed.isEmpty())
        if (const std::optional<Fa020Line> line = CheckManualNumber(company, typed))
            return numberRefusal(*line);

    std::unique_ptr<receivables::OpenItemWriter> items =
        m_locks ? std::make_unique<receivables::OpenItemWriter>(company, *m_locks, m_user, language)
                : std::make_unique<receivables::OpenItemWriter>(company, m_user, language);
    // The client's lock row is waited for as typed: the lock rows compare their keys as the
    // client codes do.
    items->prepare(inv.client);

    // In a transaction of its own the save's writes go without waiting (the BEGIN too): it
    // keeps no query of the driver alive across a write.
    const Writes writes = company.writesOfNewTransaction();
    items->setWrites(writes);
    m_writer->setWrites(writes);
    Transaction transaction(company, writes);
    // The client and the next number are read in one round trip (with the BEGIN): neither
    // needs the other's answer, and an unknown client takes back the number with the rest.
    QString clientName;
    int currency = 0;
    bool clientFound = false;
    QString nextNumber;
    std::vector<KeptRead> reads{
        {QStringLiteral("SELECT Cli_code, Cli_name, Cli_currency FROM cli WHERE Cli_code = ?"),
         {inv.client},
         [&](QSqlQuery& q) {
             if (!q.next())
                 return;
             clientFound = true;
             inv.client = q.value(0).toString();
             clientName = q.value(1).toString();
             currency = std::clamp(q.value(2).toInt(), 0, 4);
         }}};
    if (typed.isEmpty())
        reads.push_back(nextDocumentNumberRead(DocType::Invoice, nextNumber));
    company.readTogether(reads);
    if (!clientFound)
        return refusalOf(Kind::UnknownClient, msg("fa020.unknownClient", language).arg(inv.client));
    if (typed.isEmpty()) {
        inv.number = nextNumber;
    } else {
        // The typed number is checked again where no other save can take it before the commit
        // (a lock of the number on PostgreSQL; SQLite's write transactions exclude each other).
        if (const QString lock = company.dialect().transactionLock(); !lock.isEmpty())
            company.exec(lock, {TypedNumberLockClass, static_cast<int>(qHash(typed) & 0x7fffffff)});
        if (const std::optional<Fa020Line> line = CheckManualNumber(company, typed))
            return numberRefusal(*line);
        inv.number = typed;
    }
    insertHeader(company, inv, m_user, writes);

    // The lines (in one statement), and the sales of each account in order of first
    // appearance.
    QList<QVariantList> lineRows;
    QStringList lineColumns;
    for (const ServiceLine& line : inv.lines) {
        auto [columns, values] = lineRow(inv, line);
        lineColumns = columns;
        lineRows << values;
    }
    if (!lineRows.isEmpty())
        company.insertRowsWrite(
            writes, QStringLiteral("INSERT INTO fadet (%1)").arg(lineColumns.join(", ")), lineRows,
            {});
    std::vector<std::pair<int, Currency>> sales;
    for (const ServiceLine& line : inv.lines) {
        if (!line.total.isZero() && line.salesAccount != 0) {
            auto it = std::find_if(sales.begin(), sales.end(),
                                   [&](const auto& s) { return s.first == line.salesAccount; });
            if (it == sales.end())
                sales.emplace_back(line.salesAccount, line.total);
            else
                it->second += line.total;
        }
        if (taxes.vat && !line.total.isZero())
            for (size_t n = 0; n < 12; ++n)
                if (line.flags[n])
                    UpdateTaxRepTable(company, TaxRepTable::Sales, taxes.vatCodes[n],
                                      line.total > Currency() ? 3 : 5, inv.date, inv.number,
                                      line.total, line.taxes[n], false);
    }

    // Home-currency figures of the salesrep and the store.
    const Currency homeTotal = ConvertCurrency(settings.rates, 0, currency, inv.total);
    const Currency homeGrandTotal = ConvertCurrency(settings.rates, 0, currency, inv.grandTotal);

    // The sales statistics first, as an invoice's posting writes them (its rows and locks in
    // the same order: statistics, salesrep, client, journal): the bucket of the date's fiscal
    // period (13 and over count as 12). The journal entry's reads (its accounts, whether its
    // reference is taken) go with the round trip that answers the statistics' updates.
    std::optional<ledger::JournalEntry> entry =
        journalEntry(inv, clientName, currency,
                     settings.periodType != 0 ? *datePeriod : settings.invoicingPeriod, sales);
    ledger::JournalWriter::NewEntryReads entryRead;
    std::vector<KeptRead> entryReads;
    if (entry) {
        entry->reference = inv.number;
        entryReads = m_writer->readsOfNewEntry(*entry, entryRead);
    }
    const int bucket = std::min(*datePeriod, 12);
    SalesStatistics statistics(
        {StatisticsTable::Client, StatisticsTable::Salesrep, StatisticsTable::Store});
    StatisticsLine sale;
    sale.client = inv.client;
    sale.salesrep = inv.salesrep;
    sale.store = 1;
    sale.net = inv.total;
    sale.converted = homeTotal;
    statistics.add(sale);
    statistics.write(company,
                     {inv.date, inv.number.toInt(), inv.grandTotal, homeGrandTotal, bucket},
                     entryReads);

    addSalesrepSale(company, inv.salesrep, homeTotal, writes);

    // The part charged to the client's account: every mode paid on the receivable account.
    const int receivableAccount = settings.receivable[0];
    Currency receivable;
    for (size_t i = 0; i < 10; ++i)
        if (receivableAccount != 0 && settings.paymentAccounts[i] == receivableAccount)
            receivable += inv.payments[i];
    if (!receivable.isZero()) {
        receivables::OpenItem item;
        item.client = inv.client;
        item.invoice = inv.number;
        item.date = inv.date;
        item.type = QString::fromLatin1(receivables::CarType::Invoice);
        item.dueDate = inv.dueDate;
        item.amount = receivable;
        item.memo = inv.memo;
        item.salesrep = inv.salesrep;
        // The open item keeps the first tax in its provincial column and the second in its
        // federal one, as every service invoice has always been recorded.
        item.proTax = inv.taxes[0];
        item.fedTax = inv.taxes[1];
        items->post({item});
    }
    writeClient(inv, receivable, writes);
    LogRemoteChange(company, QStringLiteral("fahdr"), inv.number, RemoteNew, writes);

    // The reference: the invoice number, or the number followed by "-1", "-2", ... when
    // another entry of the sales journal already holds it on that period and date.
    if (entry)
        m_writer->postUnderFreeReference(
            std::move(*entry), [&inv](int n) { return inv.number + QStringLiteral("-%1").arg(n); },
            entryRead);
    transaction.commit();
    return std::nullopt;
}

void ServiceInvoicePosting::writeClient(const ServiceInvoice& inv, Currency receivable,
                                        Writes how) {
    addClientSale(m_company, inv.client, inv.date, inv.grandTotal, !receivable.isZero());
    if (receivable.isZero())
        LogRemoteChange(m_company, QStringLiteral("cli"), inv.client, RemoteChanged, how);
}

std::optional<ledger::JournalEntry>
ServiceInvoicePosting::journalEntry(const ServiceInvoice& inv, const QString& clientName,
                                    int currency, int period,
                                    const std::vector<std::pair<int, Currency>>& sales) const {
    const ServiceSettingsRow& settings = m_settings->row;
    const TaxSetup& taxes = m_settings->taxes;
    const int receivableAccount = settings.receivable[0];
    const int province = ProvinceFromPostalCode(inv.shipPostalCode);
    // The sales journal entry of the client's currency.
    ledger::JournalEntry entry;
    entry.period = period;
    entry.journal = currency == 0 ? ledger::Journal::Sales : 11 + currency;
    entry.date = inv.date;
    entry.type = QStringLiteral("1");
    entry.memo = clientName;
    entry.user = m_user;
    for (size_t i = 0; i < 10; ++i) {
        const int account = settings.paymentAccounts[i] == receivableAccount
                                ? settings.receivable[static_cast<size_t>(currency)]
                                : settings.paymentAccounts[i];
        addJournalLine(entry.lines, account, inv.payments[i], true);
    }
    if (!taxes.vat) {
        addJournalLine(entry.lines, settings.federalTaxAccount, inv.taxes[0], false);
        const int p = province > 11 ? Quebec : province;
        addJournalLine(entry.lines, settings.provincialTaxAccounts[static_cast<size_t>(p)],
                       inv.taxes[1], false);
    } else {
        for (size_t n = 0; n < 12; ++n)
            addJournalLine(entry.lines, taxes.vatAccounts[n], inv.taxes[n], false);
    }
    for (const auto& [account, amount] : sales)
        addJournalLine(entry.lines, account, amount, false);
    if (entry.lines.empty())
        return std::nullopt;
    return entry;
}

} // namespace orvel::invoicing
