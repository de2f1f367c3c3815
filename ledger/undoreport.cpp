/*
 * Lays out and fills a printed list in which each undone transaction is followed by its journal
 * lines. The constructor builds the bands once, setRows supplies the data, and prepare and
 * translate only change captions, finding the controls by name. Transactions and journal lines are
 * tied together by the field "_row": KeptLinesSource reads it from the master's current row and
 * takes the list at that index. Both row sources are created in setRows, so it has to run before
 * the report is generated.
 */
#include "ledger/undoreport.h"

#include "foundation/connection.h"
#include "platform/texts.h"
#include "report/pageheader.h"

#include <QSqlQuery>

namespace orvel::ledger {

using namespace orvel::report;

namespace {

// Shared by the transaction amounts and the journal lines, which stand in the same columns and
// should look alike.
const QString UndoAmountMask = QStringLiteral("#,###,##0.00");

// The journal lines of the current undone item: the master's "_row" picks its list.
class KeptLinesSource : public RowSource {
public:
    // Only a reference to the master is kept, so the master has to outlive this source; the lines
    // are taken over and owned here.
    KeptLinesSource(const RowSource& master, std::vector<std::vector<UndoneJournalLine>> lines)
        : m_master(master), m_lines(std::move(lines)) {}
    // Reads the master's row at the moment of the call, so it has to be called again after each
    // move of the master. An index outside the lists, such as 2 with only two lists, leaves no
    // current list, and eof() then reports an empty one.
    void first() override {
        const int row = m_master.value(QStringLiteral("_row")).toInt();
        m_current = row >= 0 && size_t(row) < m_lines.size() ? &m_lines[size_t(row)] : nullptr;
        m_pos = 0;
    }
    void next() override { ++m_pos; }
    // Also true before the first call of first(), when no list has been chosen yet.
    bool eof() const override { return !m_current || m_pos >= m_current->size(); }
    QVariant value(const QString& field) const override {
        // Keeps the access below from using a null list or a position past its end.
        if (eof())
            return {};
        const UndoneJournalLine& l = (*m_current)[m_pos];
        if (field == QLatin1String("Gla_account"))
            return l.account;
        if (field == QLatin1String("Gla_description"))
            return l.description;
        // Debit and credit are handed out as numbers rather than texts, so that the field's mask
        // can format them.
        if (field == QLatin1String("Gla_debit"))
            return l.debit.toDouble();
        if (field == QLatin1String("Gla_credit"))
            return l.credit.toDouble();
        return {};
    }
    QStringList fieldNames() const override {
        return {"Gla_account", "Gla_description", "Gla_debit", "Gla_credit"};
    }

private:
    const RowSource& m_master;
    std::vector<std::vector<UndoneJournalLine>> m_lines;
    // Points into m_lines, which is not changed after construction, so the pointer stays valid as
    // long as this object does.
    const std::vector<UndoneJournalLine>* m_current = nullptr;
    size_t m_pos = 0;
};

} // namespace

// Builds the fixed layout with its untranslated captions. The control names matter beyond this
// function: prepare and translate look controls up by them.
UndoneTransactionsReport::UndoneTransactionsReport(const QString& formName, const QString& title,
                                                   const QString& ownerCaption)
    : m_report(formName) {
    Report& r = m_report;
    r.page.pageSize = QPageSize(QPageSize::Letter);
    r.page.orientation = QPageLayout::Landscape;
    r.font = QFont(QStringLiteral("Arial"), 8);
    r.printIfEmpty = true;
    QFont bold = r.font;
    bold.setBold(true);

    Band& header = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), 70);
    header.addLabel(QStringLiteral("QRLabelTitle"), title, {0, 0, 500, 22}).font =
        QFont(QStringLiteral("Arial"), 13, QFont::Bold);
    // Company and user stay blank here, and prepare fills them in under these same names.
    header.addLabel(QStringLiteral("CompanyName"), QString(), {0, 26, 500, 16}).font = bold;
    header.addLabel(QStringLiteral("UserName"), QString(), {0, 44, 300, 16});
    report::addHeaderStampColumn(header, {800, 0}, 60, 140, 16, 18);
    header.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 64, 1000, 4});

    // The group follows the field Owner. setRows gives every row the same owner code, so one
    // report has one group.
    Band& group = r.addGroup(QStringLiteral("QRGroup1"), QStringLiteral("Owner"), 58);
    for (auto [name, caption, rect] :
         std::initializer_list<std::tuple<const char*, QString, QRectF>>{
             {"QRLabelOwner", ownerCaption, {0, 2, 100, 16}},
             {"QRLabelName", QStringLiteral("Name"), {110, 2, 300, 16}}})
        group.addLabel(QString::fromLatin1(name), caption, rect).font = bold;
    group.addField(QStringLiteral("QRDBOwner"), QStringLiteral("Owner"), {0, 20, 100, 16});
    group.addField(QStringLiteral("QRDBName"), QStringLiteral("Name"), {110, 20, 300, 16});
    // Each entry holds the label's name, its caption, the data field, the place of the label and
    // whether the column is money. Captions and fields are both made from this table, which keeps
    // them aligned. The field names must match the columns setRows gives its row source.
    const std::initializer_list<std::tuple<const char*, const char*, const char*, QRectF, bool>>
        columns{{"QRLabelInvoice", "Invoice", "invoice", {0, 40, 90, 16}, false},
                {"QRLabelRef", "Reference", "ref", {95, 40, 90, 16}, false},
                {"QRLabelDate2", "Date", "date", {190, 40, 80, 16}, false},
                {"QRLabelDue", "Due date", "due_date", {275, 40, 80, 16}, false},
                {"QRLabelType", "Type", "strtype", {360, 40, 90, 16}, false},
                {"QRLabelAmount", "Amount", "amount", {455, 40, 100, 16}, true},
                {"QRLabelGst", "Gst", "fed_tax", {560, 40, 90, 16}, true},
                {"QRLabelPst", "Pst", "pro_tax", {655, 40, 90, 16}, true},
                {"QRLabelUser", "Deleted by", "user", {760, 40, 110, 16}, false},
                {"QRLabelStamp", "Time deleted", "stamp", {875, 40, 125, 16}, false}};
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 18);
    for (const auto& [label, caption, field, rect, money] : columns) {
        group
            .addLabel(QString::fromLatin1(label), QString::fromLatin1(caption), rect,
                      money ? Qt::AlignRight : Qt::AlignLeft)
            .font = bold;
        // The field takes the left edge and width of its caption but its own top within the detail
        // band. Only money columns get the mask and right alignment.
        detail.addField(QStringLiteral("QRDB_") + QString::fromLatin1(field),
                        QString::fromLatin1(field), {rect.left(), 1, rect.width(), 16},
                        money ? UndoAmountMask : QString(), money ? Qt::AlignRight : Qt::AlignLeft);
    }

    // The band gets its row source later, in setRows, which finds it by its type.
    Band& lines = r.addBand(BandType::SubDetail, QStringLiteral("SubDetailLines"), 16);
    // Same scheme as above; the field names are those KeptLinesSource::value answers to. The debit
    // column starts at 455 and the credit column at 560, under Amount and Gst.
    const std::initializer_list<std::tuple<const char*, const char*, const char*, QRectF, bool>>
        kept{{"QRLabelAccount", "Account", "Gla_account", {95, 0, 60, 16}, false},
             {"QRLabelDesc", "Description", "Gla_description", {160, 0, 290, 16}, false},
             {"QRLabelDebit", "Debit", "Gla_debit", {455, 0, 100, 16}, true},
             {"QRLabelCredit", "Credit", "Gla_credit", {560, 0, 90, 16}, true}};
    for (const auto& [label, caption, field, rect, money] : kept) {
        (void)label;
        (void)caption;
        lines.addField(QStringLiteral("QRDB") + QString::fromLatin1(field),
                       QString::fromLatin1(field), rect, money ? UndoAmountMask : QString(),
                       money ? Qt::AlignRight : Qt::AlignLeft);
    }
    // The captions of the journal lines stand under each row that has any.
    Band& captions = detail.addChild(QStringLiteral("ChildCaptions"), 16);
    // Second pass over the same table, this time for the captions, so they share their positions
    // with the fields of the lines below them.
    for (const auto& [label, caption, field, rect, money] : kept) {
        (void)field;
        captions
            .addLabel(QString::fromLatin1(label), QString::fromLatin1(caption), rect,
                      money ? Qt::AlignRight : Qt::AlignLeft)
            .font = bold;
    }
    // "_lines" is the number of journal lines setRows stored with the row. With 0 the captions are
    // left out, so no headings stand over nothing.
    captions.beforePrint = [](Band&, const EvalContext& ctx) {
        return ctx.field(QStringLiteral("_lines")).toInt() > 0;
    };

    Band& summary = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 24);
    summary
        .addLabel(QStringLiteral("QRLabelCount"), QStringLiteral("Transactions deleted:"),
                  {0, 4, 200, 16})
        .font = bold;
    // Counts the detail rows, that is the transactions; the journal lines are in a band of another
    // type.
    summary.addSystemData(QStringLiteral("QRSysDataCount"), SystemDataKind::DetailCount,
                          {205, 4, 100, 16});
}

// Replaces the report's data. lines[i] belongs to items[i]; if there are fewer lists than items,
// the remaining items are printed without journal lines.
void UndoneTransactionsReport::setRows(const UndoOwner& owner, const std::vector<UndoneItem>& items,
                                       const std::vector<std::vector<UndoneJournalLine>>& lines,
                                       const QStringList& typeNames) {
    // The order of these names is the order of the values in addRow below, so a new column has to
    // be added at the same position in both.
    m_items = std::make_unique<ListRowSource>(
        QStringList{"Owner", "Name", "invoice", "ref", "date", "due_date", "strtype", "amount",
                    "fed_tax", "pro_tax", "user", "stamp", "_row", "_lines"});
    for (size_t i = 0; i < items.size(); ++i) {
        const UndoneItem& u = items[i];
        // The type is turned into a position in typeNames. A type without one, or a position past
        // the end of the names, prints as blank.
        const std::optional<int> line = undoTypeLine(u.type);
        m_items->addRow({owner.code, owner.name, u.invoice, u.ref, u.date, u.dueDate,
                         line && *line < typeNames.size() ? typeNames[*line] : QString(),
                         u.amount.toDouble(), u.fedTax.toDouble(), u.proTax.toDouble(), u.user,
                         u.stamp, int(i), i < lines.size() ? int(lines[i].size()) : 0});
    }
    // Created after m_items because it keeps a reference to that object. A second call of setRows
    // therefore renews both together.
    m_lines = std::make_unique<KeptLinesSource>(*m_items, lines);
    // The report gets plain pointers while this object owns both sources, so it has to live until
    // the document has been generated.
    m_report.source = m_items.get();
    for (const auto& band : m_report.bands())
        if (band->type == BandType::SubDetail)
            band->source = m_lines.get();
}

// Sets the texts that depend on the session. It should follow translate, which may also set the
// captions of the tax columns and would otherwise overwrite those chosen here.
void UndoneTransactionsReport::prepare(const QString& companyName, const QString& user,
                                       int taxSystem, int language) {
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = user;
    // With tax system 0 the captions Gst and Pst, or their translations, stay as they are.
    if (taxSystem != 0) {
        m_report.control(QStringLiteral("QRLabelGst"))->caption = msg("undoreport.tax1", language);
        m_report.control(QStringLiteral("QRLabelPst"))->caption = msg("undoreport.tax2", language);
    }
}

void UndoneTransactionsReport::translate(Connection& languages, const QString& table) {
    // Without a table for the language, the captions given in the constructor remain.
    if (!languages.tableExists(table))
        return;
    // A table name cannot be bound as a parameter, so it goes into the text of the statement; the
    // form name is bound.
    QSqlQuery q = languages.exec(
        QStringLiteral("SELECT ControlName, Caption FROM %1 WHERE FormName = ?").arg(table),
        {m_report.name});
    // Rows that name no control of this report, or one that is not a label, are passed over, so
    // data fields keep their contents.
    while (q.next())
        if (ReportControl* c = m_report.control(q.value(0).toString());
            c && c->kind == ControlKind::Label)
            c->caption = q.value(1).toString();
}

} // namespace orvel::ledger
