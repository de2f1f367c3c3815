#include "payables/chequelist.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "payables/openitems.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "report/reportlayout.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <tuple>

namespace orvel::payables {

using namespace orvel::report;

bool chequeListIncludes(const ChequeListOptions& options, const QString& code) {
    if (!options.fromSupplier.isEmpty() && QString::compare(code, options.fromSupplier) < 0)
        return false;
    if (!options.toSupplier.isEmpty() && QString::compare(code, options.toSupplier) > 0)
        return false;
    if (!options.suppliers.isEmpty() && !options.suppliers.contains(code, Qt::CaseInsensitive))
        return false;
    return true;
}

Currency paymentDiscount(Currency amount, double percent) {
    return amount.multipliedBy(percent / 100.0).roundedToCents();
}

namespace {

struct OpenItem {
    QString invoice;
    QDate date;
    QDate dueDate;
    Currency amount;
    QString type;
};

struct ListSupplier {
    ChequeRecords::Supplier payee;
    double discountPercent = 0;
};

bool earnsDiscountWhatever(const QString& type) {
    return type == QLatin1String(CapType::Payment) || type == QLatin1String(CapType::Adjustment) ||
           type == QLatin1String(CapType::Debit) || type == QLatin1String(CapType::Credit);
}

} // namespace

int createChequeList(Connection& company, const ChequeListOptions& options, int language) {
    const ChequeSettings settings = ChequeSettings::read(company);
    const int bank = options.bankAccount;
    const bool discountAccount =
        company
            .scalar(QStringLiteral("SELECT COUNT(*) FROM glm WHERE Glm_account = ?"),
                    {settings.defaults[0]})
            .toInt() > 0;

    // The suppliers of the bank account and their open items due by the last due date, read
    // before the transaction begins.
    std::vector<ListSupplier> suppliers;
    {
        QSqlQuery q = company.exec(
            QStringLiteral("SELECT %1, Sup_pmt_discount FROM sup WHERE Sup_bank_account = ? "
                           "ORDER BY Sup_code")
                .arg(ChequeRecords::supplierColumns()),
            {bank});
        while (q.next()) {
            ListSupplier s{ChequeRecords::supplierOfRow(q), q.value(10).toDouble()};
            if (chequeListIncludes(options, s.payee.code))
                suppliers.push_back(s);
        }
    }
    QHash<QString, std::vector<OpenItem>> items;
    {
        // Every item of the suppliers' invoices, ordered by invoice so that the items of one
        // invoice make one line: a line pays what the invoice still owes over all its items,
        // a payment or credit dated after the last due date included (the invoice is listed
        // by its first item, see below).
        // The items are gathered by supplier below, so only the invoice and the sequence
        // order them: each supplier's items come in the order of its invoices. The sequence
        // comes first in the row: the same invoice numbers recur across suppliers, so the
        // sort compares the sequences of most pairs, which the server reads at a fixed place
        // of a row only before its first text (after them it walked the row's columns at
        // each comparison, a quarter of the read on PostgreSQL).
        QSqlQuery q = company.exec(
            QStringLiteral("SELECT Cap_seq, Cap_supplier, Cap_invoice, Cap_date, Cap_du_date, "
                           "Cap_amount, Cap_type FROM cap WHERE Cap_supplier IN "
                           "(SELECT Sup_code FROM sup WHERE Sup_bank_account = ?) ORDER BY "
                           "%1, Cap_seq")
                .arg(company.dialect().caselessSortKey(QStringLiteral("Cap_invoice"))),
            {bank});
        while (q.next())
            items[q.value(1).toString().toUpper()].push_back(
                {q.value(2).toString(), q.value(3).toDate(), q.value(4).toDate(),
                 Currency::fromVariant(q.value(5)), q.value(6).toString()});
    }

    // The list's writes whose answers nothing decides on go without waiting in a transaction of
    // its own: no query of the driver lives across them.
    const Writes writes = company.writesOfNewTransaction();
    Transaction t(company, writes);
    company.exec(QStringLiteral("DELETE FROM apchVAT WHERE HeaderSeq IN (SELECT Apchqh_seq FROM "
                                "apchqh WHERE Apchqh_accnt2 = ?)"),
                 {bank});
    company.exec(QStringLiteral("DELETE FROM apchqd WHERE Apchqd_seq IN (SELECT Apchqh_seq FROM "
                                "apchqh WHERE Apchqh_accnt2 = ?)"),
                 {bank});
    company.exec(QStringLiteral("DELETE FROM apchqh WHERE Apchqh_accnt2 = ?"), {bank});
    QSet<int> used;
    {
        QSqlQuery q = company.exec(QStringLiteral("SELECT Apchqh_seq FROM apchqh"));
        while (q.next())
            used.insert(q.value(0).toInt());
    }
    int rows = used.size();
    int written = 0;
    // The cheques and their lines, written in the order they are made as they are made (the
    // server writes the first while the program makes the next): a cheque a statement (its 42
    // values 32 times over made a statement SQLite bound and ran more slowly than 32 of one
    // row), the lines several a statement, once there are enough for one.
    QList<QVariantList> lineRows;

    for (const ListSupplier& listed : suppliers) {
        const ChequeRecords::Supplier& s = listed.payee;
        const auto found = items.constFind(s.code.toUpper());
        if (found == items.constEnd())
            continue;
        Cheque cheque;
        cheque.supplier = s.code;
        cheque.date = options.chequeDate;
        ChequeRecords::copyPayee(cheque, s);
        cheque.accounts[0] = settings.payablesOf(s.currency);
        cheque.accounts[1] = bank;
        for (int i = 0; i < 7; ++i)
            cheque.accounts[2 + i] = settings.defaults[i];

        // One line per invoice whose first item (the document that opened it) falls due by
        // the last due date, for the sum of all its items: an invoice settled by a later
        // payment is not listed. The discount is earned by the items of a line that falls due
        // between the cheque date and the last due date.
        const std::vector<OpenItem>& list = *found;
        for (size_t i = 0; i < list.size();) {
            const OpenItem& first = list[i];
            const bool due = first.dueDate.isValid() && first.dueDate <= options.dueBefore;
            const bool onTime =
                options.chequeDate <= first.dueDate && options.dueBefore >= first.dueDate;
            Currency total, discount;
            for (; i < list.size() && list[i].invoice == first.invoice; ++i) {
                const OpenItem& item = list[i];
                total += item.amount;
                if (onTime && (item.amount > Currency() || earnsDiscountWhatever(item.type)))
                    discount -= paymentDiscount(item.amount, listed.discountPercent);
            }
            if (!due || total.isZero())
                continue;
            if (!discountAccount || discount >= Currency())
                discount = Currency();
            cheque.lines.push_back({first.invoice, first.date, first.dueDate, total, -discount});
            cheque.distribution[0] += total;
            cheque.distribution[1] -= total + discount;
            cheque.distribution[2] += discount;
        }
        if (cheque.lines.empty())
            continue;
        cheque.amount = cheque.distribution[0] + cheque.distribution[2];

        int seq = rows + 1 + bank;
        while (used.contains(seq))
            ++seq;
        cheque.seq = seq;
        used.insert(seq);
        ++rows;

        AmountWordsSetting words;
        words.french = options.french;
        words.english = options.english;
        words.currency = settings.words[s.currency];
        words.form = AmountWordsForm::ListCreation;
        const std::optional<QString> text = amountInWords(cheque.amount, words);
        if (!text)
            throw Error(
                msg("cheques.listAmountTooLarge", language).arg(s.code, cheque.amount.toString()));
        cheque.words = *text;
        company.execWrite(writes, chequeHeaderInsert(), chequeHeaderValues(cheque));
        for (const ChequeLine& l : cheque.lines)
            lineRows << chequeLineValues(seq, s.code, l);
        if (const qsizetype full = lineRows.size() / Connection::RowsPerInsert *
                                   Connection::RowsPerInsert) {
            company.insertRowsWrite(writes, chequeLineInto(), lineRows.first(full), {});
            lineRows.remove(0, full);
        }
        if (cheque.amount > Currency())
            ++written;
    }
    company.insertRowsWrite(writes, chequeLineInto(), lineRows, {});

    // A cheque that pays nothing is not issued, whatever its bank account.
    const QString notPositive =
        QStringLiteral("(SELECT Apchqh_seq FROM apchqh WHERE Apchqh_Montant <= 0 OR "
                       "Apchqh_Montant IS NULL)");
    company.exec(QStringLiteral("DELETE FROM apchVAT WHERE HeaderSeq IN ") + notPositive);
    company.exec(QStringLiteral("DELETE FROM apchqd WHERE Apchqd_seq IN ") + notPositive);
    company.exec(QStringLiteral("DELETE FROM apchqh WHERE Apchqh_Montant <= 0 OR "
                                "Apchqh_Montant IS NULL"));
    t.commit();
    return written;
}

std::unique_ptr<ListRowSource> chequeListRows(Connection& company, int bankAccount) {
    const QStringList fields{
        QStringLiteral("Apchqh_seq"),         QStringLiteral("Apchqh_fou"),
        QStringLiteral("Apchqh_nom"),         QStringLiteral("Apchqh_adr1"),
        QStringLiteral("Apchqh_adr2"),        QStringLiteral("Apchqh_city"),
        QStringLiteral("Apchqh_code_postal"), QStringLiteral("Apchqh_prov"),
        QStringLiteral("Apchqh_country"),     QStringLiteral("Apchqh_desc"),
        QStringLiteral("Apchqh_date_imp"),    QStringLiteral("Apchqh_Montant"),
        QStringLiteral("Apchqd_invoice"),     QStringLiteral("Apchqd_date"),
        QStringLiteral("Apchqd_du_date"),     QStringLiteral("Apchqd_montant"),
        QStringLiteral("Apchqd_esc"),         QStringLiteral("Apchqd_payment")};
    auto rows = std::make_unique<ListRowSource>(fields);
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT h.Apchqh_seq, h.Apchqh_fou, h.Apchqh_nom, h.Apchqh_adr1, "
                       "h.Apchqh_adr2, h.Apchqh_city, h.Apchqh_code_postal, h.Apchqh_prov, "
                       "h.Apchqh_country, h.Apchqh_desc, h.Apchqh_date_imp, h.Apchqh_Montant, "
                       "d.Apchqd_invoice, d.Apchqd_date, d.Apchqd_du_date, d.Apchqd_montant, "
                       "d.Apchqd_esc, d.Apchqd_payment FROM apchqh h LEFT JOIN apchqd d ON "
                       "d.Apchqd_seq = h.Apchqh_seq WHERE h.Apchqh_accnt2 = ? ORDER BY "
                       "h.Apchqh_seq, d.Apchqd_inc"),
        {bankAccount});
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < fields.size(); ++i)
            row << q.value(i);
        for (int d : {10, 13, 14})
            row[d] = row[d].isNull() ? QVariant() : QVariant(row[d].toDate());
        for (int m : {11, 15, 16, 17})
            row[m] =
                row[m].isNull() ? QVariant() : QVariant(Currency::fromVariant(row[m]).toDouble());
        rows->addRow(row);
    }
    return rows;
}

namespace {
const QStringList AmountControls{QStringLiteral("QRDBText11"), QStringLiteral("QRDBText17"),
                                 QStringLiteral("QRDBText18"), QStringLiteral("QRDBText19"),
                                 QStringLiteral("QRExpr1"),    QStringLiteral("QRExpr2"),
                                 QStringLiteral("QRExpr3"),    QStringLiteral("QRExprTotal")};
}

Tap08_qrfrm::Tap08_qrfrm() : m_report(QStringLiteral("Tap08_qrfrm")) {
    Report& r = m_report;
    r.font = QFont(QStringLiteral("Arial"), 8);
    r.printIfEmpty = true;
    Band& header = report::addPageHeader(r, report::PageHeaderStyle::Ledger,
                                         QStringLiteral("List of cheques to be issued"), 76);
    // Wide enough for the French caption, "Date d'application de l'escompte".
    header.addLabel(QStringLiteral("QRLabel20"), QStringLiteral("Apply discount date"),
                    {150, 56, 200, 16});
    header.addLabel(QStringLiteral("DiscountDate"), QString(), {355, 56, 120, 16});

    Band& group = r.addGroup(QStringLiteral("QRGroup1"), QStringLiteral("Apchqh_seq"), 118, 22);
    group.addLabel(QStringLiteral("QRLabel4"), QStringLiteral("Code fournisseur"), {0, 4, 100, 16});
    group.addField(QStringLiteral("QRDBText1"), QStringLiteral("Apchqh_fou"), {100, 4, 100, 16});
    group.addField(QStringLiteral("QRDBText12"), QStringLiteral("Apchqh_seq"), {210, 4, 60, 16});
    group.addField(QStringLiteral("QRDBText2"), QStringLiteral("Apchqh_nom"), {0, 22, 300, 16});
    group.addField(QStringLiteral("QRDBText3"), QStringLiteral("Apchqh_adr1"), {0, 38, 300, 16});
    group.addField(QStringLiteral("QRDBText4"), QStringLiteral("Apchqh_adr2"), {0, 54, 300, 16});
    group
        .addExpression(QStringLiteral("QRDBText5"), {0, 70, 400, 16}, Aggregate::None, QString(),
                       QString(), Qt::AlignLeft)
        .function = [](const EvalContext& c) {
        QStringList parts;
        for (const char* f : {"Apchqh_city", "Apchqh_prov", "Apchqh_code_postal", "Apchqh_country"})
            if (const QString v = c.field(QString::fromLatin1(f)).toString(); !v.isEmpty())
                parts << v;
        return QVariant(parts.join(QStringLiteral("  ")));
    };
    group.addField(QStringLiteral("QRDBText9"), QStringLiteral("Apchqh_desc"), {0, 86, 480, 16});
    group.addLabel(QStringLiteral("QRLabel5"), QStringLiteral("Date ch\u00e8que"),
                   {420, 4, 90, 16});
    group.addField(QStringLiteral("QRDBText10"), QStringLiteral("Apchqh_date_imp"),
                   {510, 4, 100, 16});
    group.addLabel(QStringLiteral("QRLabel6"), QStringLiteral("Montant ch\u00e8que"),
                   {420, 22, 90, 16});
    group.addField(QStringLiteral("QRDBText11"), QStringLiteral("Apchqh_Montant"),
                   {510, 22, 110, 16}, ledger::AmountMask, Qt::AlignRight);
    const QList<std::tuple<const char*, const char*, double, double>> titles{
        {"QRLabel7", "Invoice", 0, 100},     {"QRLabel8", "Date of invoice", 110, 100},
        {"QRLabel9", "Due date ", 220, 100}, {"QRLabel10", "Amount", 330, 110},
        {"QRLabel11", "Discount", 450, 110}, {"QRLabel12", "Payment", 570, 110}};
    for (const auto& [name, caption, left, width] : titles)
        ledger::addBoldLabel(group, QString::fromLatin1(name), QString::fromLatin1(caption),
                             {left, 102, width, 16}, left >= 330 ? Qt::AlignRight : Qt::AlignLeft);

    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 17);
    detail.addField(QStringLiteral("QRDBText13"), QStringLiteral("Apchqd_invoice"),
                    {0, 0, 100, 16});
    detail.addField(QStringLiteral("QRDBText14"), QStringLiteral("Apchqd_date"), {110, 0, 100, 16});
    detail.addField(QStringLiteral("QRDBText15"), QStringLiteral("Apchqd_du_date"),
                    {220, 0, 100, 16});
    detail.addField(QStringLiteral("QRDBText17"), QStringLiteral("Apchqd_montant"),
                    {330, 0, 110, 16}, ledger::AmountMask, Qt::AlignRight);
    detail.addField(QStringLiteral("QRDBText18"), QStringLiteral("Apchqd_esc"), {450, 0, 110, 16},
                    ledger::AmountMask, Qt::AlignRight);
    detail.addField(QStringLiteral("QRDBText19"), QStringLiteral("Apchqd_payment"),
                    {570, 0, 110, 16}, ledger::AmountMask, Qt::AlignRight);

    Band* footer = group.groupFooter;
    const QList<std::tuple<const char*, const char*, double>> sums{
        {"QRExpr1", "Apchqd_montant", 330},
        {"QRExpr2", "Apchqd_esc", 450},
        {"QRExpr3", "Apchqd_payment", 570}};
    for (const auto& [name, field, left] : sums) {
        ReportControl& c =
            footer->addExpression(QString::fromLatin1(name), {left, 2, 110, 16}, Aggregate::Sum,
                                  QString::fromLatin1(field), ledger::AmountMask);
        c.resetAfterPrint = true;
    }

    Band& summary = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 44);
    ledger::addBoldLabel(summary, QStringLiteral("QRLabel13"),
                         QStringLiteral("Total amount for cheques:"), {300, 4, 200, 16});
    summary.addExpression(QStringLiteral("QRExprTotal"), {510, 4, 110, 16}, Aggregate::None,
                          QString(), ledger::AmountMask);
    ledger::addBoldLabel(summary, QStringLiteral("QRLabel14"),
                         QStringLiteral("Number of cheques issued:"), {300, 22, 200, 16});
    summary.addExpression(QStringLiteral("QRExprCount"), {510, 22, 110, 16}, Aggregate::None,
                          QString());
}

void Tap08_qrfrm::prepare(const QString& companyName, const QString& userName,
                          const QDate& chequeDate, const QString& dueCaption,
                          const QDate& dueBefore) {
    ledger::setHeaderTexts(m_report, companyName, userName,
                           dueCaption + QLatin1Char(' ') + formatDate(dueBefore));
    m_report.control(QStringLiteral("DiscountDate"))->caption = formatDate(chequeDate);
}

void Tap08_qrfrm::applyCurrency(int target) {
    ledger::applyReportCurrency(m_report, AmountControls, target);
}

void Tap08_qrfrm::translate(Connection& languages, const QString& table) {
    ledger::translateReportCaptions(m_report, languages, table);
}

void Tap08_qrfrm::setSource(ListRowSource* source) {
    m_source = source;
    m_report.source = source;
    // The cheques' total and count, one per sequence number.
    Currency total;
    int count = 0;
    QSet<int> seen;
    for (source->first(); !source->eof(); source->next()) {
        const int seq = source->value(QStringLiteral("Apchqh_seq")).toInt();
        if (seen.contains(seq))
            continue;
        seen.insert(seq);
        ++count;
        total += Currency::fromVariant(source->value(QStringLiteral("Apchqh_Montant")));
    }
    source->first();
    const double totalValue = total.toDouble();
    m_report.control(QStringLiteral("QRExprTotal"))->function = [totalValue](const EvalContext&) {
        return QVariant(totalValue);
    };
    m_report.control(QStringLiteral("QRExprCount"))->function = [count](const EvalContext&) {
        return QVariant(count);
    };
}

} // namespace orvel::payables
