/*
 * Finds the document behind a ledger line or a payables item and turns it into a printable report.
 * find chooses the tables to search by the journal's family, and a builder for each kind of
 * document fills a SourceDocument with header values, sections of rows and totals, already
 * formatted as text. A document that find cannot locate comes back with its missing field set, not
 * as an error. layOut then draws every kind the same way, so a new kind needs a builder, a
 * printout name and a title but no drawing code. The builders only read from the company database.
 */
#include "ledger/sourcedrilldown.h"

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/periods.h"
#include "ledger/gl07_dm.h"
#include "platform/texts.h"
#include "report/reportlayout.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace orvel::ledger {

using namespace orvel::report;

namespace {

QString amount(const QVariant& v) {
    return formatAmount(Currency::fromVariant(v));
}
// A null or unreadable date prints as blank, not as some default day.
QString dateText(const QVariant& v) {
    const QDate d = dateOf(v);
    return d.isValid() ? formatDate(d) : QString();
}
QString text(const QSqlQuery& q, const char* column) {
    return q.value(QString::fromLatin1(column)).toString().trimmed();
}
SourceDocument::Value value(const char* control, const char* caption, const QString& text) {
    return {QString::fromLatin1(control), QString::fromLatin1(caption), text, {}};
}

// The one row of a statement, or nothing.
std::optional<QSqlQuery> firstRow(Connection& c, const QString& sql, const QVariantList& params) {
    // The query comes back standing on its first row, so callers read values from it without
    // calling next. Further rows are ignored, which is why statements that can match several rows
    // carry an ORDER BY.
    QSqlQuery q = c.exec(sql, params);
    if (!q.next())
        return std::nullopt;
    return q;
}

constexpr int MinColumns = 7; // fields C1..C7 at least of a section's rows

// The name and address of a client or supplier as header values: the name, then the address
// lines and the city with its province under one caption, blank parts left out.
QList<SourceDocument::Value> nameAndAddress(const QSqlQuery& q, const QString& prefix) {
    auto field = [&](const char* name) {
        return q.value(prefix + QLatin1String(name)).toString().trimmed();
    };
    QStringList lines;
    for (const QString& part : {field("adr1"), field("adr2")})
        if (!part.isEmpty())
            lines << part;
    QStringList place;
    for (const QString& part : {field("city"), field("prov")})
        if (!part.isEmpty())
            place << part;
    if (!place.isEmpty())
        lines << place.join(QStringLiteral(", "));
    // The first line found goes beside the caption and the rest into `more`, which layOut prints
    // below it. With adr2 blank, for example, adr1 is the text and `more` holds the one line
    // \"city, prov\". With all parts blank, value(0) gives an empty text and `more` stays empty.
    SourceDocument::Value address = value("QRLabel11", "Address", lines.value(0));
    address.more = lines.mid(1);
    return {value("QRLabel10", "Name", field("name")), address};
}

} // namespace

// layOut gives this name to the report it creates, so each kind needs its own case here.
// SourceKind::None, and a value outside the list, gives an empty name.
QString printoutName(SourceKind kind) {
    switch (kind) {
    case SourceKind::GeneralJournal:
        return QStringLiteral("Tgl07gl04_qrfrm");
    case SourceKind::Sale:
        return QStringLiteral("Tgl07ar04_qrfrm");
    case SourceKind::Receipt:
        return QStringLiteral("Tgl07ar04_qrfrm2");
    case SourceKind::Purchase:
        return QStringLiteral("Tgl07ap03_qrfrm");
    case SourceKind::Disbursement:
        return QStringLiteral("Tgl07ap03_qrfrm2");
    case SourceKind::PurchaseOrderReceipts:
        return QStringLiteral("Tgl07cf04_qrfrm");
    case SourceKind::Invoice:
        return QStringLiteral("Tgl07fa03_qrfrm");
    case SourceKind::ArchivedInvoice:
        return QStringLiteral("Tgl07fa03_qrfrm2");
    case SourceKind::Batch:
        return QStringLiteral("Tgl07_batch_qrfrm");
    case SourceKind::None:
        break;
    }
    return {};
}

// The widest title list or row of all the sections decides, because they share one set of columns.
// A journal entry with 4 titles still gets the minimum of 7 columns, while the receipts of a
// purchase order with 9 titles get 9. The row source, the cells and the totals all rely on this
// number covering every row.
int SourceDocument::columnCount() const {
    qsizetype columns = MinColumns;
    for (const Section& s : sections) {
        columns = std::max(columns, s.titles.size());
        for (const QStringList& row : s.rows)
            columns = std::max(columns, row.size());
    }
    return int(columns);
}

// Builds the report in the order header block, sections, comments. The band callbacks keep `this`
// and the report keeps a bare pointer to `rows`, so the document must stay alive and unchanged for
// as long as the report is used. A second call replaces `rows`, so a report from an earlier call
// must not be used after it.
std::unique_ptr<Report> SourceDocument::layOut(const QString& company) const {
    auto r = std::make_unique<Report>(printoutName(kind));
    r->font = QFont(QStringLiteral("Arial"), 9);
    // A document whose sections have no rows still prints its header block.
    r->printIfEmpty = true;
    // Indexed by the number of the kind, so the order here must follow the SourceKind enum; the
    // empty first entry belongs to the number 0. A number past the end gives an empty title
    // through value().
    static const QStringList titles{
        {},          "General Journal",    "Sales and adjustments",   "Cash receipts",
        "Purchases", "Cash disbursements", "Purchase order receipts", "Invoice",
        "Invoice",   "Batch entries"};
    Band& page =
        report::addPageHeader(*r, report::PageHeaderStyle::Ledger, titles.value(int(kind)), 60);
    page.printOnFirstPage = true;
    setHeaderTexts(*r, company, QString(), QString());

    // The header block: two columns of caption and value; a value of several lines (an
    // address) makes its row taller.
    auto linesOf = [this](qsizetype i) {
        return i < header.size() ? 1 + header[i].more.size() : 0;
    };
    // Both values of a pair start at the same top, and the taller one sets the height of the row.
    // With three values of which the second has two extra lines, the first pair is max(1, 3) * 18
    // = 54 high, the third value starts at 54 and the block ends at 72, plus 8 of margin. An odd
    // last value has no partner, for which linesOf gives 0.
    QList<double> tops;
    double height = 0;
    for (qsizetype i = 0; i < header.size(); i += 2) {
        tops << height << height;
        height += 18.0 * double(std::max(linesOf(i), linesOf(i + 1)));
    }
    Band& block = r->addBand(BandType::Title, QStringLiteral("TitleBand1"), height + 8);
    for (int i = 0; i < header.size(); ++i) {
        const double left = (i % 2) * 360;
        const double top = tops[i];
        addBoldLabel(block, header[i].control, header[i].caption, {left, top, 140, 16});
        block.addLabel(header[i].control + QStringLiteral("Value"), header[i].text,
                       {left + 145, top, 210, 16});
        // Extra lines are named from Value2 on, since the first line is the plain Value, and each
        // stands 18 lower than the one before.
        for (int m = 0; m < header[i].more.size(); ++m)
            block.addLabel(header[i].control + QStringLiteral("Value%1").arg(m + 2),
                           header[i].more[m], {left + 145, top + 18.0 * (m + 1), 210, 16});
    }

    // The sections: one group per section, its titles in the header, its totals in the
    // footer; the rows are the detail lines.
    const int columns = columnCount();
    QStringList fields{QStringLiteral("Section")};
    for (int c = 1; c <= columns; ++c)
        fields << QStringLiteral("C%1").arg(c);
    // All sections go into one flat source whose first field is the section's index; the group on
    // that field separates them again. A section without rows therefore leaves nothing in the
    // source to print a header or footer for.
    rows = std::make_shared<ListRowSource>(fields);
    for (int s = 0; s < sections.size(); ++s)
        for (const QStringList& row : sections[s].rows) {
            QVariantList values{s};
            // Short rows, such as a comment or a serial number with a single cell, are filled up
            // with empty cells, so each row has as many values as the source has fields.
            for (int c = 0; c < columns; ++c)
                values << row.value(c);
            rows->addRow(values);
        }
    // Each column's left edge and width: the given widths, or equal columns over 720 points.
    QList<double> lefts, sizes;
    // The given widths count only when there is one for each column; otherwise all columns are
    // equal. With 7 columns each is 720 / 7, about 102.9 wide, and the third starts at about
    // 205.7.
    for (int c = 0; c < columns; ++c) {
        sizes << (widths.size() == columns ? widths[c] : 720.0 / columns);
        lefts << (c == 0 ? 0.0 : lefts[c - 1] + sizes[c - 1]);
    }
    auto cell = [&](int c, double top) { return QRectF(lefts[c], top, sizes[c] - 4, 16); };
    auto alignOf = [this](int c) { return c < leftColumns ? Qt::AlignLeft : Qt::AlignRight; };
    Band& group = r->addGroup(QStringLiteral("GroupHeaderBand1"), QStringLiteral("Section"),
                              10 + 16 * titleLines, 24);
    // The titles of all sections are placed on top of one another in the one group header and
    // start switched off. The callback below switches on those of the section about to print.
    for (int s = 0; s < sections.size(); ++s)
        for (int c = 0; c < sections[s].titles.size() && c < columns; ++c) {
            QRectF place = cell(c, 6);
            place.setHeight(16 * titleLines);
            ReportControl& t = addBoldLabel(group, sections[s].name + QString::number(c + 1),
                                            sections[s].titles[c], place, alignOf(c));
            t.wordWrap = titleLines > 1;
            t.enabled = false;
        }
    group.beforePrint = [this](Band& band, const EvalContext& ctx) {
        const int s = ctx.field(QStringLiteral("Section")).toInt();
        // A title belongs to the section when its name is the section's name followed by a number
        // above zero, as in Lines3. The number test also tells apart names of which one begins the
        // other: for a section called Line, the control Lines1 leaves \"s1\", which reads as 0 and
        // stays off. Section names within a document must therefore differ.
        for (auto& control : band.controls)
            control->enabled = s >= 0 && s < sections.size() &&
                               control->name.startsWith(sections[s].name) &&
                               control->name.mid(sections[s].name.size()).toInt() > 0;
        return true;
    };
    Band& detail = r->addBand(BandType::Detail, QStringLiteral("DetailBand1"), 18);
    // Field 0 of the source is the section's index, so column c reads field c + 1.
    for (int c = 0; c < columns; ++c)
        detail.addField(QStringLiteral("QRDBText%1").arg(c + 1), fields[c + 1], cell(c, 1),
                        QString(), alignOf(c));
    Band& footer = *group.groupFooter;
    for (int c = 0; c < columns; ++c) {
        ReportControl& t = footer.addExpression(QStringLiteral("Total%1").arg(c + 1), cell(c, 4),
                                                Aggregate::None, QString(), QString(), alignOf(c));
        t.font = QFont(QStringLiteral("Arial"), 9, QFont::Bold);
    }
    // The same footer controls serve each section, so their values are set again just before each
    // footer prints. A section without totals gets no footer at all.
    footer.beforePrint = [this, columns](Band& band, const EvalContext& ctx) {
        const int s = ctx.field(QStringLiteral("Section")).toInt();
        if (s < 0 || s >= sections.size() || sections[s].totals.isEmpty())
            return false;
        for (int c = 0; c < columns; ++c) {
            ReportControl* t = band.control(QStringLiteral("Total%1").arg(c + 1));
            // The caption of the totals takes the first column when the total there is empty. For
            // a journal entry that gives \"Transaction total\" in column 1, nothing in column 2,
            // then the debit and the credit.
            const QString value = c == 0 && sections[s].totals.value(0).isEmpty()
                                      ? sections[s].totalCaption
                                      : sections[s].totals.value(c);
            // The text is captured by value because it is read when the band prints, after this
            // loop has ended.
            t->function = [value](const EvalContext&) { return QVariant(value); };
        }
        return true;
    };
    Band& summary =
        r->addBand(BandType::Summary, QStringLiteral("SummaryBand1"), comments.isEmpty() ? 4 : 60);
    if (!comments.isEmpty()) {
        addBoldLabel(summary, QStringLiteral("QRLabelComments"), QStringLiteral("Comments"),
                     {0, 4, 140, 16});
        ReportControl& memo =
            summary.addLabel(QStringLiteral("CommentsValue"), comments, {0, 22, 720, 36});
        memo.wordWrap = true;
    }
    r->source = rows.get();
    return r;
}

// An account with no row in glm gives an empty description, and a blank account is answered
// without asking the database.
QString SourceDocuments::accountDescription(const QVariant& account) {
    if (account.isNull() || account.toString().trimmed().isEmpty())
        return {};
    return m_company
        .scalar(QStringLiteral("SELECT Glm_description FROM glm WHERE Glm_account = ?"),
                {account.toLongLong()})
        .toString();
}

QString SourceDocuments::yesNo(const QVariant& flag) const {
    return flag.toInt() != 0 ? m_texts.yes : m_texts.no;
}

// Only a line of family 3 can lead to a purchase order. The first matching purchase by Seq decides
// alone: when it carries no order number the answer is nothing, even if a later one does.
std::optional<QString> SourceDocuments::purchaseOrderOf(const LedgerLineKey& line) {
    if (Tgl07_dm::journalFamily(line.journal) != QLatin1String("3"))
        return std::nullopt;
    // The date is compared as a half-open day, from the line's date up to but not including the
    // next one, so a stored value with a time such as 14:30 still matches. The other look-ups by
    // date do the same.
    const auto q = firstRow(m_company,
                            QStringLiteral("SELECT PO FROM apori WHERE Reference = ? AND "
                                           "Date >= ? AND Date < ? ORDER BY Seq"),
                            {line.reference, line.date, line.date.addDays(1)});
    if (!q || q->value(0).toString().trimmed().isEmpty())
        return std::nullopt;
    return q->value(0).toString().trimmed();
}

// Tries the possible sources of a line in a fixed order and takes the first that has the document.
// Family 1 looks in the archived invoices, then the current ones, then the sales; families 2 and 4
// in the receipts or disbursements, then the batches; family 3 in the purchases. Another family
// finds nothing and comes back as a missing document.
SourceDocument SourceDocuments::find(const LedgerLineKey& line, bool purchaseOrder) {
    const QString family = Tgl07_dm::journalFamily(line.journal);
    std::optional<SourceDocument> doc;
    // Journal 0 is the general journal and is settled here, before the families are looked at;
    // generalJournal marks a missing entry itself.
    if (line.journal == 0)
        return generalJournal(line);
    if (family == QLatin1String("1")) {
        doc = invoice(line, true);
        if (!doc)
            doc = invoice(line, false);
        if (!doc)
            doc = invoiceOfLine(line, SaleShape);
    } else if (family == QLatin1String("2") || family == QLatin1String("4")) {
        const bool receipt = family == QLatin1String("2");
        doc = receiptOrDisbursement(line, receipt);
        if (!doc)
            doc = batch(line, receipt);
    } else if (family == QLatin1String("3")) {
        // A purchase without an order number falls through to the purchase itself. Once there is a
        // number, the answer is that of orderReceipts, even when it reports that the order has no
        // receipts.
        if (purchaseOrder) {
            if (const auto order = purchaseOrderOf(line))
                return orderReceipts(*order);
        }
        doc = invoiceOfLine(line, PurchaseShape);
    }
    if (doc)
        return *doc;
    SourceDocument none;
    none.missing = Missing::Document;
    return none;
}

SourceDocument SourceDocuments::generalJournal(const LedgerLineKey& line) {
    // The posted entry's copy; an entry that has none prints from the journal itself.
    const std::pair<const char*, const char*> journals[] = {{"jglhori", "jgldori"},
                                                            {"jglh", "jgld"}};
    // The lines are read from the table paired with the header that was found, so copy and journal
    // are never mixed. The second pair is tried only when the first has no header for this period,
    // reference and day.
    for (const auto& [head, lines] : journals) {
        const auto h = firstRow(
            m_company,
            QStringLiteral("SELECT * FROM %1 WHERE Jglh_period = ? AND Jglh_reference = ? AND "
                           "Jglh_date >= ? AND Jglh_date < ?")
                .arg(QLatin1String(head)),
            {line.period, line.reference, line.date, line.date.addDays(1)});
        if (!h)
            continue;
        SourceDocument d;
        d.kind = SourceKind::GeneralJournal;
        const QString memo = text(*h, "Jglh_memo");
        d.header = {value("QRLabel1", "Date", dateText(h->value("Jglh_date"))),
                    value("QRLabel2", "Reference", text(*h, "Jglh_reference")),
                    value("QRLabel3", "Description", memo.isEmpty() ? QStringLiteral(" ") : memo),
                    value("QRLabel4", "Type", text(*h, "Jglh_type")),
                    value("QRLabel5", "Time of entry:", dateText(h->value("Jglh_stamp"))),
                    value("QRLabel6", "Entered by:", text(*h, "Jglh_user"))};
        SourceDocument::Section s{QStringLiteral("Lines"),
                                  {"Account", "Account Description", "Debit", "Credit"},
                                  {},
                                  {},
                                  QStringLiteral("Transaction total")};
        QSqlQuery l = m_company.exec(
            QStringLiteral("SELECT Jgld_account, Jgld_debit, Jgld_credit FROM %1 WHERE "
                           "Jgld_period = ? AND Jgld_reference = ? AND Jgld_date >= ? AND "
                           "Jgld_date < ? ORDER BY Jgld_autoinc")
                .arg(QLatin1String(lines)),
            {line.period, line.reference, line.date, line.date.addDays(1)});
        // Debit and credit are added up from the stored values and not from the formatted cells,
        // so the totals do not depend on how the cells are written.
        Currency debit, credit;
        while (l.next()) {
            s.rows << QStringList{l.value(0).toString(), accountDescription(l.value(0)),
                                  amount(l.value(1)), amount(l.value(2))};
            debit += Currency::fromVariant(l.value(1));
            credit += Currency::fromVariant(l.value(2));
        }
        s.totals = {QString(), QString(), formatCurrency(debit), formatCurrency(credit)};
        d.sections << s;
        return d;
    }
    SourceDocument none;
    none.missing = Missing::Document;
    return none;
}

// Reads one invoice from the archive or from the current tables. Both have the same columns under
// different prefixes, so `p` for the header and `l` for the lines are all that differs in the
// statements. The invoice is found by family and number; the date of the ledger line plays no
// part.
std::optional<SourceDocument> SourceDocuments::invoice(const LedgerLineKey& line, bool archived) {
    const QString p = archived ? QStringLiteral("Fahdra_") : QStringLiteral("Fahdr_");
    const QString l = archived ? QStringLiteral("Fadeta_") : QStringLiteral("Fadet_");
    const auto h = firstRow(m_company,
                            QStringLiteral("SELECT * FROM %1 WHERE %2doc = ? AND %2invoice = ?")
                                .arg(archived ? "fahdra" : "fahdr", p),
                            {Tgl07_dm::journalFamily(line.journal), line.reference});
    if (!h)
        return std::nullopt;
    auto col = [&](const QString& prefix, const char* name) {
        return h->value(prefix + QLatin1String(name));
    };
    SourceDocument d;
    d.kind = archived ? SourceKind::ArchivedInvoice : SourceKind::Invoice;
    const QString client = col(p, "client").toString().trimmed();
    // A client or a terms code that is no longer on file leaves its value blank and does not stop
    // the document.
    const auto c = firstRow(
        m_company, QStringLiteral("SELECT Cli_name FROM cli WHERE Cli_code = ?"), {client});
    const QString terms =
        m_company
            .scalar(QStringLiteral("SELECT Arterms_desc FROM arterms WHERE Arterms_code = ?"),
                    {col(p, "terms")})
            .toString();
    d.header = {value("QRLabel1", "Invoice", col(p, "invoice").toString()),
                value("QRLabel2", "Date", dateText(col(p, "date"))),
                value("QRLabel3", "Client", client),
                value("QRLabel4", "Name", c ? c->value(0).toString() : QString()),
                value("QRLabel5", "Sales rep:", col(p, "slsm").toString()),
                value("QRLabel6", "Terms", terms),
                value("QRLabel7", "Ship to",
                      QStringList{col(p, "shp_adr1").toString(), col(p, "shp_city").toString(),
                                  col(p, "shp_prov").toString()}
                          .join(QStringLiteral(", "))),
                value("QRLabel8", "Store:", col(p, "store").toString()),
                value("QRLabel9", "Time entered:", dateText(col(p, "stamp"))),
                value("QRLabel10", "Entered by:", col(p, "user").toString())};
    const QString tax1 = m_texts.taxNumbered ? QStringLiteral("Tax 1") : QStringLiteral("GST");
    const QString tax2 = m_texts.taxNumbered ? QStringLiteral("Tax 2") : QStringLiteral("PST");
    SourceDocument::Section lines{
        QStringLiteral("Lines"),
        {"Description", "Quantity", "Unit Price", tax1, tax2, "Line Total", "Cost"},
        {},
        {},
        QString()};
    // The lines are sought with the document type and number as the header row holds them.
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT * FROM %1 WHERE %2doc = ? AND %2invoice = ? ORDER BY %2line")
            .arg(archived ? "fadeta" : "fadet", l),
        {col(p, "doc"), col(p, "invoice")});
    Currency t1, t2, total, cost;
    while (q.next()) {
        auto v = [&](const char* name) { return q.value(l + QLatin1String(name)); };
        // A line with neither a line code nor an ordered quantity is a comment: it prints its
        // description alone and `continue` keeps it out of the totals. A line without a code but
        // with a quantity of 1 is printed and added up like any other.
        const bool comment =
            v("line_code").toString().trimmed().isEmpty() && v("qty_order").toDouble() == 0;
        if (comment) {
            lines.rows << QStringList{v("desc").toString()};
            continue;
        }
        lines.rows << QStringList{
            v("desc").toString(), v("qty_ship").toString(), amount(v("price")), amount(v("tax1")),
            amount(v("tax2")),    amount(v("total")),       amount(v("cost"))};
        // The serial number gets a row of its own under its line, indented by two spaces, and adds
        // nothing to the totals.
        if (!v("Serial").toString().trimmed().isEmpty())
            lines.rows << QStringList{QStringLiteral("  ") + v("Serial").toString()};
        t1 += Currency::fromVariant(v("tax1"));
        t2 += Currency::fromVariant(v("tax2"));
        total += Currency::fromVariant(v("total"));
        cost += Currency::fromVariant(v("cost"));
    }
    lines.totals = {QString(),        QString(),           QString(),         formatAmount(t1),
                    formatAmount(t2), formatAmount(total), formatAmount(cost)};
    d.sections << lines;
    // Sales, cost, margin and markup of the invoice, then its payments.
    const Currency sales = total + t1 + t2;
    // With a total of 200 and a cost of 150, the margin is 50 / 200 = 25 % and the markup 50 / 150
    // = 33.33 %. An archived invoice prints them as 25 and 33.3333, a current one as 25.00 and
    // 33.33. A zero divisor gives zero in the same style instead of a division by zero.
    auto percent = [archived](Currency num, Currency den) {
        if (den.isZero())
            return archived ? QStringLiteral("0") : QStringLiteral("0.00");
        const double v = num.toDouble() / den.toDouble() * 100;
        return archived ? QString::number(v) : QString::number(v, 'f', 2);
    };
    SourceDocument::Section summary{QStringLiteral("Totals"), {"", ""}, {}, {}, QString()};
    summary.rows << QStringList{QStringLiteral("Total sales:"), formatAmount(sales)}
                 << QStringList{QStringLiteral("Total cost:"), formatAmount(cost)}
                 << QStringList{QStringLiteral("Margin %"), percent(total - cost, total)}
                 << QStringList{QStringLiteral("Markup %"), percent(total - cost, cost)};
    // Name k, counted from 0, belongs to column pmt(k + 1), so the ten names must stay in the
    // order of the columns. A payment without a name is left out; a named one prints even when its
    // amount is zero.
    for (int k = 0; k < 10; ++k)
        if (!m_texts.paymentNames[std::size_t(k)].isEmpty())
            summary.rows << QStringList{
                m_texts.paymentNames[std::size_t(k)],
                amount(col(p, QStringLiteral("pmt%1").arg(k + 1).toLatin1().constData()))};
    d.sections << summary;
    // The invoice's ledger distribution.
    SourceDocument::Section dist{QStringLiteral("Distribution"),
                                 {"Account #", "Description", "Debit", "Credit"},
                                 {},
                                 {},
                                 QStringLiteral("Totals")};
    QSqlQuery g = m_company.exec(
        QStringLiteral("SELECT Gla_accnt, Glm_description, Gla_amount FROM gla INNER JOIN glm ON "
                       "Glm_account = Gla_accnt WHERE Gla_reference = ? AND Gla_date >= ? AND "
                       "Gla_date < ? ORDER BY Gla_accnt"),
        {col(p, "invoice"), dateOf(col(p, "date")), dateOf(col(p, "date")).addDays(1)});
    Currency debit, credit;
    while (g.next()) {
        const Currency a = Currency::fromVariant(g.value(2));
        // One signed amount is split over two columns: above zero it is a debit, otherwise its
        // opposite is a credit. An amount of -45 gives debit 0 and credit 45, so both totals add
        // up positive figures.
        const Currency dr = a > Currency() ? a : Currency();
        const Currency cr = a > Currency() ? Currency() : -a;
        debit += dr;
        credit += cr;
        dist.rows << QStringList{g.value(0).toString(), g.value(1).toString(), formatAmount(dr),
                                 formatAmount(cr)};
    }
    dist.totals = {QString(), QString(), formatAmount(debit), formatAmount(credit)};
    d.sections << dist;
    return d;
}

namespace {

// The distribution lines 1 to n of a sale, purchase, receipt or disbursement: only those with
// a debit or a credit.
SourceDocument::Section distribution(const QSqlQuery& q, int lines,
                                     const std::function<QString(const QVariant&)>& description) {
    // The lines stand side by side in one row as Account1, Debit1, Credit1 and so on, so `lines`
    // must not exceed the sets of columns the table has. The description comes through a function
    // because this helper has no connection of its own.
    SourceDocument::Section s{
        QStringLiteral("Lines"), {"Account", "Description", "Debit", "Credit"}, {}, {}, QString()};
    for (int k = 1; k <= lines; ++k) {
        const QVariant debit = q.value(QStringLiteral("Debit%1").arg(k));
        const QVariant credit = q.value(QStringLiteral("Credit%1").arg(k));
        if (Currency::fromVariant(debit).isZero() && Currency::fromVariant(credit).isZero())
            continue;
        const QVariant account = q.value(QStringLiteral("Account%1").arg(k));
        s.rows << QStringList{account.toString(), description(account), amount(debit),
                              amount(credit)};
    }
    return s;
}

} // namespace

// A sale (arori, its client) and a purchase (apori, its supplier and purchase order) print
// alike but for these.
const SourceDocuments::InvoiceShape SourceDocuments::SaleShape{
    SourceKind::Sale,
    {"arori", "Client", "Direct_cash_sale", "cli", "Cli_"},
    {"Client code", "Direct cash sale", "Due date", "Time of entry:"},
    false,
    &DrilldownTexts::receivableType1};
// The last field points to a member of DrilldownTexts, not to a text: the shapes are shared
// constants, while the wording of type 1 is taken from the texts of the object that builds the
// document.
const SourceDocuments::InvoiceShape SourceDocuments::PurchaseShape{
    SourceKind::Purchase,
    {"apori", "Supplier", "Direct_cash_purchase", "sup", "Sup_"},
    {"Supplier:", "Cash purchase", "Date due", "Time entered:"},
    true,
    &DrilldownTexts::payableType1};

// Reference and day are all a ledger line offers here, so when several documents share them the
// one with the lowest Seq is shown. purchaseOfItem has more to go by and narrows the choice.
std::optional<SourceDocument> SourceDocuments::invoiceOfLine(const LedgerLineKey& line,
                                                             const InvoiceShape& shape) {
    return invoiceDocument(
        firstRow(m_company,
                 QStringLiteral(
                     "SELECT * FROM %1 WHERE Reference = ? AND Date >= ? AND Date < ? ORDER BY Seq")
                     .arg(QLatin1String(shape.columns.table)),
                 {line.reference, line.date, line.date.addDays(1)}),
        shape);
}

// Adds the supplier and the debit or credit reference to the search, so a debit or credit is told
// apart from the invoice it refers to. COALESCE is needed because a null Dr_cr_reference would
// match no value at all, not even an empty one. The supplier's name and address are asked for even
// on a cash purchase.
std::optional<SourceDocument> SourceDocuments::purchaseOfItem(const PayableItemKey& item) {
    return invoiceDocument(
        firstRow(
            m_company,
            QStringLiteral("SELECT * FROM apori WHERE Reference = ? AND Supplier = ? AND Date >= ? "
                           "AND Date < ? AND COALESCE(Dr_cr_reference, '') = ? ORDER BY Seq"),
            {item.invoice, item.supplier, item.date, item.date.addDays(1),
             item.reference.trimmed()}),
        PurchaseShape, true);
}

// Builds the whole purchase to read its order number, so the order always belongs to the document
// purchaseOfItem would show for the same item.
std::optional<QString> SourceDocuments::purchaseOrderOfItem(const PayableItemKey& item) {
    const std::optional<SourceDocument> d = purchaseOfItem(item);
    if (!d || d->purchaseOrder.isEmpty())
        return std::nullopt;
    return d->purchaseOrder;
}

// A payment is found by the item's reference, not by its invoice, together with the supplier and
// the day. The supplier's name is shown even when the header is marked as not to a supplier.
std::optional<SourceDocument> SourceDocuments::disbursementOfItem(const PayableItemKey& item) {
    return paymentDocument(
        firstRow(m_company,
                 QStringLiteral("SELECT * FROM cdorihdr WHERE Reference = ? AND Supplier = ? AND "
                                "Date >= ? AND Date < ? ORDER BY Seq"),
                 {item.reference, item.supplier, item.date, item.date.addDays(1)}),
        false, true);
}

// Turns a row of arori or apori into a document; the shape supplies the column names, captions and
// extras in which the two differ. Without a row it gives nothing, so callers can pass the result
// of firstRow straight in. With `partyAlways` the name and address appear on a cash transaction
// too.
std::optional<SourceDocument> SourceDocuments::invoiceDocument(const std::optional<QSqlQuery>& h,
                                                               const InvoiceShape& shape,
                                                               bool partyAlways) {
    if (!h)
        return std::nullopt;
    SourceDocument d;
    d.kind = shape.kind;
    const bool cash = h->value(shape.columns.cashColumn).toInt() != 0;
    const QString type = text(*h, "Trx_type");
    // A type other than 1, 3, 4 and 5 prints as blank.
    const QString typeText = type == "1"   ? m_texts.*shape.type1
                             : type == "4" ? m_texts.type4
                             : type == "5" ? m_texts.type5
                             : type == "3" ? m_texts.type3
                                           : QString();
    const QString prefix = QLatin1String(shape.columns.partyPrefix);
    const auto party =
        firstRow(m_company,
                 QStringLiteral("SELECT %1name, %1adr1, %1adr2, %1city, %1prov, %1currency FROM "
                                "%2 WHERE %1code = ?")
                     .arg(prefix, QLatin1String(shape.columns.partyTable)),
                 {text(*h, shape.columns.partyColumn)});
    // A party that is no longer on file gives currency 0 and no name or address, but the document
    // is still built.
    d.currency = party ? party->value(prefix + QStringLiteral("currency")).toInt() : 0;
    d.header = {value("QRLabel1", shape.captions.party, text(*h, shape.columns.partyColumn)),
                value("QRLabel2", shape.captions.cash, yesNo(h->value(shape.columns.cashColumn))),
                value("QRLabel3", "Transaction date", dateText(h->value("Date"))),
                value("QRLabel4", shape.captions.due, dateText(h->value("Due_date"))),
                value("QRLabel5", "Transaction type", typeText),
                value("QRLabel6", "Invoice number", text(*h, "Reference")),
                value("QRLabel7", "Reference debit/credit", text(*h, "Dr_cr_reference"))};
    // layOut prints the header values two by two in list order, so the place of an insertion
    // matters. Here the order number becomes the eighth value and completes a row with the
    // debit/credit reference; on a sale the time of entry takes that place.
    if (shape.purchaseOrder)
        d.header << value("QRLabel12", "P.O. number", text(*h, "PO"));
    d.header << value("QRLabel8", shape.captions.stamp, dateText(h->value("Stamp")))
             << value("QRLabel9", "Entered by:", text(*h, "user"));
    if ((partyAlways || !cash) && party)
        d.header << nameAndAddress(*party, prefix);
    // Kept apart from the header as well, because purchaseOrderOfItem reads it from here.
    if (shape.purchaseOrder)
        d.purchaseOrder = text(*h, "PO");
    d.comments = h->value("Comments").toString();
    d.sections << distribution(*h, 11, [this](const QVariant& a) { return accountDescription(a); });
    return d;
}

std::optional<SourceDocument> SourceDocuments::receiptOrDisbursement(const LedgerLineKey& line,
                                                                     bool receipt) {
    return paymentDocument(
        firstRow(m_company,
                 QStringLiteral(
                     "SELECT * FROM %1 WHERE Reference = ? AND Date >= ? AND Date < ? ORDER BY Seq")
                     .arg(receipt ? "crorihdr" : "cdorihdr"),
                 {line.reference, line.date, line.date.addDays(1)}),
        receipt);
}

// Turns a row of crorihdr or cdorihdr into a document. `receipt` chooses the column names, the
// party table and the detail table together, so it must match the table the row was read from.
// Without a row it gives nothing, which lets find go on to the batches.
std::optional<SourceDocument> SourceDocuments::paymentDocument(const std::optional<QSqlQuery>& h,
                                                               bool receipt, bool partyAlways) {
    if (!h)
        return std::nullopt;
    SourceDocument d;
    d.kind = receipt ? SourceKind::Receipt : SourceKind::Disbursement;
    const QString code = text(*h, receipt ? "Client" : "Supplier");
    const bool notFrom = h->value(receipt ? "Not_from_cli" : "Not_to_sup").toInt() != 0;
    // Both statements return the name first and the currency second, so the code below reads them
    // by position without knowing which table was asked.
    const auto party = firstRow(m_company,
                                receipt ? QStringLiteral("SELECT Cli_name, Cli_currency FROM cli "
                                                         "WHERE Cli_code = ?")
                                        : QStringLiteral("SELECT Sup_name, Sup_currency FROM sup "
                                                         "WHERE Sup_code = ?"),
                                {code});
    d.currency = party ? party->value(1).toInt() : 0;
    if (receipt)
        d.header = {value("QRLabel1", "Client code", code),
                    value("QRLabel2", "Receipt not from a client", yesNo(h->value("Not_from_cli"))),
                    value("QRLabel3", "Transaction date", dateText(h->value("Date"))),
                    value("QRLabel4", "Reference", text(*h, "Reference")),
                    value("QRLabel5", "NSF cheque", yesNo(h->value("Nsf_cheque"))),
                    value("QRLabel6", "Deposit number", text(*h, "DepositNumber"))};
    else
        d.header = {
            value("QRLabel1", "Supplier code", code),
            value("QRLabel2", "Disbursement not to a supplier:", yesNo(h->value("Not_to_sup"))),
            value("QRLabel3", "Transaction date", dateText(h->value("Date"))),
            value("QRLabel4", "Reference", text(*h, "Reference"))};
    d.header << value("QRLabel8", "Time entered:", dateText(h->value("Stamp")))
             << value("QRLabel9", "Entered by:", text(*h, "user"));
    if ((partyAlways || !notFrom) && party)
        d.header << value("QRLabel10", "Name", party->value(0).toString());
    d.comments = h->value("Comments").toString();
    d.sections << distribution(*h, 20, [this](const QVariant& a) { return accountDescription(a); });
    // A payment that involves no client or supplier gets no column titles here, though any detail
    // rows it has are still printed.
    SourceDocument::Section paid{
        QStringLiteral("Invoices"),
        notFrom ? QStringList{} : QStringList{"Invoice", "Date", "Due date", "Amount", "Payment"},
        {},
        {},
        QString()};
    // The invoices hang on the Seq of the header and not on its reference, so two payments with
    // the same reference keep their own invoices.
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Invoice, Invoice_date, Invoice_due_date, Invoice_amount, "
                       "Invoice_payment FROM %1 WHERE Header_seq = ? ORDER BY Seq")
            .arg(receipt ? "croridet" : "cdoridet"),
        {h->value("Seq")});
    while (q.next())
        paid.rows << QStringList{q.value(0).toString(), dateText(q.value(1)), dateText(q.value(2)),
                                 amount(q.value(3)), amount(q.value(4))};
    // The section is added only when there are rows, so a payment without invoices ends with its
    // distribution.
    if (!paid.rows.isEmpty())
        d.sections << paid;
    return d;
}

// Gathers all entries of a batch with this reference and day into one document. Unlike the other
// builders it has no header row to start from, so whether the batch exists is known only after the
// entries have been read.
std::optional<SourceDocument> SourceDocuments::batch(const LedgerLineKey& line, bool receipts) {
    QSqlQuery q = m_company.exec(QStringLiteral("SELECT * FROM batchori WHERE Reference = ? AND "
                                                "Date >= ? AND Date < ? ORDER BY Inc"),
                                 {line.reference, line.date, line.date.addDays(1)});
    SourceDocument d;
    d.kind = SourceKind::Batch;
    const QString tax1 = m_texts.taxNumbered ? QStringLiteral("Tax 1") : QStringLiteral("GST");
    const QString tax2 = m_texts.taxNumbered ? QStringLiteral("Tax 2") : QStringLiteral("PST");
    SourceDocument::Section s{QStringLiteral("Lines"),
                              {"Reference", "Type", "Account #", "Cash", "Sub total", tax1, tax2},
                              {},
                              {},
                              QStringLiteral("Totals:")};
    Currency sub, gst, pst;
    while (q.next()) {
        // The first entry supplies the date, time and user for the whole batch; the filled header
        // keeps later entries from replacing them.
        if (d.header.isEmpty())
            d.header = {value("QRLabel1", receipts ? "" : "",
                              receipts ? m_texts.receiptBatch : m_texts.disbursementBatch),
                        value("QRLabel2", "Date", dateText(q.value("Date"))),
                        value("QRLabel8", "Time entered:", dateText(q.value("Stamp"))),
                        value("QRLabel9", "Entered by:", text(q, "user"))};
        // Each entry takes two rows, its figures and then its indented description, but is added
        // to the totals once.
        s.rows << QStringList{text(q, "Reference"),        text(q, "Type"),
                              text(q, "Account"),          yesNo(q.value("Cash")),
                              amount(q.value("SubTotal")), amount(q.value("Gst")),
                              amount(q.value("Pst"))}
               << QStringList{QStringLiteral("  ") + text(q, "Description")};
        sub += Currency::fromVariant(q.value("SubTotal"));
        gst += Currency::fromVariant(q.value("Gst"));
        pst += Currency::fromVariant(q.value("Pst"));
    }
    // No entries means no batch: find then reports the document as missing.
    if (s.rows.isEmpty())
        return std::nullopt;
    s.totals = {QString(),         QString(),         QString(),        QString(),
                formatAmount(sub), formatAmount(gst), formatAmount(pst)};
    d.sections << s;
    return d;
}

// Lists what was received on a purchase order, slip by slip. The header block comes from the first
// receipt, and an empty header after the loop is the sign that there was none. The kind is set
// only once a receipt is found, so without one the document carries just the reason in `missing`.
SourceDocument SourceDocuments::orderReceipts(const QString& order) {
    SourceDocument d;
    QSqlQuery r =
        m_company.exec(QStringLiteral("SELECT * FROM cfrhd WHERE Cfrhd_order_number = ? ORDER BY "
                                      "Cfrhd_order_number, Cfrhd_packing_slip"),
                       {order});
    // A receipt's row (packing slip, date received, store) stands over its lines (line code,
    // item code, description, unit cost, discount, quantities ordered and received, costs).
    SourceDocument::Section s{QStringLiteral("Lines"),
                              {"Packing slip", "Date received", "Description", "Unit cost",
                               "Discount", "Quantity ordered", "Quantity received", "Total cost",
                               "Total received"},
                              {},
                              {},
                              QString()};
    // The first three columns hold text and align left, the others hold figures and align right.
    // The nine widths match the nine titles and add up to 720, the width layOut works with; a
    // different number of widths would make it fall back to equal columns. Titles of two lines
    // make the group header 10 + 16 * 2 = 42 high.
    d.leftColumns = 3;
    d.widths = {60, 68, 150, 58, 64, 80, 84, 76, 80};
    d.titleLines = 2;
    Currency ordered, received;
    while (r.next()) {
        if (d.header.isEmpty()) {
            const QString supplier = text(r, "Cfrhd_supplier");
            const auto sup =
                firstRow(m_company, QStringLiteral("SELECT Sup_name FROM sup WHERE Sup_code = ?"),
                         {supplier});
            d.header = {value("QRLabel1", "P.O.", order),
                        value("QRLabel2", "Date", dateText(r.value("Cfrhd_date"))),
                        value("QRLabel3", "Supplier", supplier),
                        value("QRLabel4", "Name", sup ? sup->value(0).toString() : QString())};
        }
        const QString slip = text(r, "Cfrhd_packing_slip");
        // The row of the receipt fills three cells and layOut leaves the others blank, which sets
        // it apart from the lines under it.
        s.rows << QStringList{slip, dateText(r.value("Cfhrd_date_received")),
                              msg("gl07.receiptStore").arg(text(r, "Cfrhd_store"))};
        QSqlQuery l = m_company.exec(
            QStringLiteral(
                "SELECT Cfrdet_line_code, Cfrdet_item_code, Cfrdet_desc, Cfrdet_price, "
                "Cfrdet_discount, Cfrdet_qty_received, Cfrdet_qty_order FROM cfrdet WHERE "
                "Cfrdet_paking_slip = ? AND Cfrdet_order_number = ? ORDER BY Cfrdet_line"),
            {slip, order});
        while (l.next()) {
            // The order line of the same codes and description gives the cost ordered.
            QSqlQuery o = m_company.exec(
                QStringLiteral("SELECT Cfdet_line_code, Cfdet_item_code, Cfdet_desc, Cfdet_total "
                               "FROM cfdet WHERE Cfdet_order_number = ?"),
                {order});
            Currency costOrdered;
            // The first order line whose two codes and description agree, ignoring case, supplies
            // the cost, and the search stops there. A received line that matches none keeps a cost
            // ordered of zero.
            while (o.next())
                if (o.value(0).toString().compare(l.value(0).toString(), Qt::CaseInsensitive) ==
                        0 &&
                    o.value(1).toString().compare(l.value(1).toString(), Qt::CaseInsensitive) ==
                        0 &&
                    o.value(2).toString().compare(l.value(2).toString(), Qt::CaseInsensitive) ==
                        0) {
                    costOrdered = Currency::fromVariant(o.value(3));
                    break;
                }
            const Currency price = Currency::fromVariant(l.value(3));
            const double discount = l.value(4).toDouble();
            // Worked out from price, discount in percent and quantity received: 4 pieces at 12.50
            // less 10 % give 0.9 * 12.50 * 4 = 45.00.
            const Currency costReceived = Currency::fromDouble(
                (1 - discount / 100) * price.toDouble() * l.value(5).toDouble());
            ordered += costOrdered;
            received += costReceived;
            s.rows << QStringList{l.value(0).toString(),
                                  l.value(1).toString(),
                                  l.value(2).toString(),
                                  formatAmount(price, 3),
                                  QString::number(discount, 'f', 2),
                                  QString::number(l.value(6).toDouble()),
                                  QString::number(l.value(5).toDouble()),
                                  formatAmount(costOrdered),
                                  formatAmount(costReceived)};
        }
    }
    // Without receipts, a look at the order's own table tells an order that exists but has not
    // been received from a number that is not on file, so the caller can report the two
    // differently.
    if (d.header.isEmpty()) {
        const bool exists =
            m_company
                .scalar(QStringLiteral("SELECT COUNT(*) FROM cfhdr WHERE Cfhdr_order_number = ?"),
                        {order})
                .toInt() > 0;
        d.missing = exists ? Missing::NotReceived : Missing::Order;
        return d;
    }
    d.kind = SourceKind::PurchaseOrderReceipts;
    // Only the last two columns are added up, so the seven before them must stay as empty entries
    // to keep each sum under its title.
    s.totals = {QString(),
                QString(),
                QString(),
                QString(),
                QString(),
                QString(),
                QString(),
                formatCurrency(ordered),
                formatCurrency(received)};
    d.sections << s;
    return d;
}

} // namespace orvel::ledger
