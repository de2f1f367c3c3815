/*
 * Saves one invoicing document (invoice, order, quote or recurring) with the effects it has on
 * stock, serial numbers, core balances, statistics, receivables and the ledger. documentOf copies
 * the screen's document into a PostingDocument, checkAccept and applyCoreBank work on that copy,
 * and SaveDocument then posts it. SaveDocument makes its checks and waits for the lock rows before
 * it opens the transaction, and inside it drives a Run, the state of this one save: rows taken and
 * read, header, lines, totals, and for an invoice receivables and journal. Each line is posted in
 * document order, because kit lines cost the components behind them and core lines look at the
 * line before them. A refusal raised inside the transaction leaves it before the commit, so the
 * document is saved whole or not at all.
 */
#include "invoicing/documentposting.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/locks.h"
#include "foundation/money.h"
#include "foundation/periods.h"
#include "foundation/remotequeue.h"
#include "inventory/costlayers.h"
#include "inventory/movements.h"
#include "inventory/productkey.h"
#include "inventory/serials.h"
#include "inventory/stockrow.h"
#include "invoicing/orderholdings.h"
#include "invoicing/recurringinvoices.h"
#include "invoicing/salesstatistics.h"
#include "ledger/journalwriter.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "receivables/openitems.h"

#include <QDateTime>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace orvel::invoicing {

using inventory::padLineCode;

namespace {

// The count check of a delete that moves one held serial unit: the row was taken above, so
// anything but one row removed is refused and the posting rolls back.
std::function<void(int)> expectOneRow(const QString& table) {
    // The table name is captured by copy because the returned check outlives this call: it is
    // handed to execDeferred along with the delete.
    return [table](int changed) {
        if (changed != 1)
            throw Error(msg("common.databaseErrorStatement")
                            .arg(QStringLiteral("serial unit not moved"), table));
    };
}

// The service and device details of a line, copied as typed.
const QStringList& lineDetailColumns() {
    // Built once and kept: 5 columns of the first set, 4 for each of the sets 2 to 5, and 5
    // Fadet_SP columns, 26 together. insertLine uses this list both for the column names and for
    // the values it binds, so its order may change but the two uses must keep sharing it.
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("Fadet_UserName"), QStringLiteral("Fadet_GsmNo"),
                      QStringLiteral("Fadet_AgreementNo"), QStringLiteral("Fadet_Tarrif"),
                      QStringLiteral("Fadet_Elem")};
        for (int i = 2; i <= 5; ++i)
            c << numbered("Fadet_UserName", i) << numbered("Fadet_GsmNo", i)
              << numbered("Fadet_AgreementNo", i) << numbered("Fadet_Tarrif", i);
        for (int i = 1; i <= 5; ++i)
            c << numbered("Fadet_SP", i);
        return c;
    }();
    return columns;
}

// A refusal found inside the saving transaction: the transaction is rolled back.
struct Refused {
    // Handed back as the refusal of the SaveResult when SaveDocument catches the exception.
    QString text;
};

// Keeps binary noise out of the stock counters: 0.1 + 0.2 gives 0.30000000000000004 and is stored
// as 0.3. The SQL updates of the same kind of counter round to six places too, so both ways of
// writing agree.
double sixDecimals(double v) {
    return std::round(v * 1e6) / 1e6;
}

// An invalid date becomes a null that still carries the date type, so the statement binds a typed
// null instead of an invalid value.
QVariant nullableDate(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

// The net amount of a quantity of a line: (1 - discount %) x price x quantity, to 1/10000.
Currency netAmount(double price, double discount, double quantity) {
    // Rounding away from zero makes a credit the mirror of its sale: 0.00005 becomes 0.0001 and
    // -0.00005 becomes -0.0001.
    return lineNet(price, quantity, discount).rounded(4, Rounding::HalfAwayFromZero);
}

} // namespace

// ---- The document ---------------------------------------------------------------------------

QVariant PostingDocument::value(const QString& column) const {
    // Header keys are kept in lower case, so the spelling of a column name does not matter to the
    // caller. A column the document does not hold gives an invalid QVariant, which reads as an
    // empty string or 0.
    return header.value(column.toLower());
}

// Lower-cases the key as value() and documentOf do. A key stored in another case would be missed
// by value() and could put the same column twice into the header's INSERT.
void PostingDocument::setValue(const QString& column, const QVariant& v) {
    header.insert(column.toLower(), v);
}

// A missing or null amount counts as zero, so totals can be added up without testing each column
// first.
Currency PostingDocument::money(const QString& column) const {
    const QVariant v = value(column);
    return v.isNull() || !v.isValid() ? Currency() : Currency::fromVariant(v);
}

// Takes the header from the dataset in memory, but the lines and serial numbers by SQL from the
// document's work tables. That is why the lines dataset is brought to browse mode before its table
// is read. The result is a copy: changes made to it later do not reach the screen's datasets.
PostingDocument documentOf(Tfa02_dm& dm) {
    PostingDocument doc;
    doc.type = dm.docType();
    dm.lines().checkBrowseMode();
    Dataset& h = dm.header();
    for (int i = 0; i < h.fieldCount(); ++i) {
        const Field& f = h.field(i);
        // insertHeader writes each key it finds here as a column of fahdr. A calculated field
        // would name a value that is not stored, an auto-increment value would force an old row
        // number, and a null is simply left out of the INSERT.
        if (f.calculated() || f.autoIncrement() || f.isNull())
            continue;
        doc.header.insert(f.name().toLower(), f.value());
    }
    Connection& c = dm.header().connection();
    // The order by Fadet_line is relied on later: kitCost takes the lines behind a kit line as its
    // components, and postCoreCounters compares a core line with the line posted just before it.
    QSqlQuery q =
        c.exec(QStringLiteral("SELECT * FROM %1 ORDER BY Fadet_line").arg(dm.linesTable()));
    const QSqlRecord rec = q.record();
    auto col = [&](const QString& name) { return rec.indexOf(name); };
    // Positions are looked up once, before the rows are walked. indexOf gives -1 for a column the
    // work table lacks, which the tax and detail columns below allow for.
    const int iLine = col(QStringLiteral("Fadet_line"));
    std::array<int, 12> flag{}, tax{};
    for (int n = 1; n <= 12; ++n) {
        flag[static_cast<size_t>(n - 1)] = col(numbered("Fadet_tax", n, "_code"));
        tax[static_cast<size_t>(n - 1)] = col(numbered("Fadet_tax", n));
    }
    QList<QPair<QString, int>> details;
    // Detail columns the work table does not have are dropped here, so the row loop needs no test
    // for them.
    for (const QString& d : lineDetailColumns())
        if (col(d) >= 0)
            details << qMakePair(d, col(d));
    while (q.next()) {
        auto v = [&](const char* name) { return q.value(col(QString::fromLatin1(name))); };
        PostingLine l;
        // The line's number in the work table. It ties the captured serial numbers to their line:
        // postSerials compares it with the workLine of each captured serial.
        l.workLine = q.value(iLine).toInt();
        l.lineCode = v("Fadet_line_code").toString();
        l.itemCode = v("Fadet_item_code").toString();
        l.desc = v("Fadet_desc").toString();
        l.kit = v("Fadet_kit").toInt() != 0;
        l.core = v("Fadet_core").toInt() != 0;
        l.bo = v("Fadet_bo").toInt() != 0;
        l.coreCost = v("Fadet_core_cost").toDouble();
        l.qtyOrder = v("Fadet_qty_order").toDouble();
        l.qtyShip = v("Fadet_qty_ship").toDouble();
        l.price = v("Fadet_price").toDouble();
        l.discount = v("Fadet_discount").toDouble();
        l.percComm = v("Fadet_perc_comm").toDouble();
        l.salesAccount = v("Fadet_sales_accnt").toInt();
        l.costAccount = v("Fadet_cost_accnt").toInt();
        l.cost = v("Fadet_cost").toDouble();
        l.unitCost = v("unitcost").toDouble();
        l.total = v("Fadet_total").isNull() ? Currency() : Currency::fromVariant(v("Fadet_total"));
        l.binLoc = v("Fadet_bin_loc").toString();
        l.serial = v("Fadet_Serial").toString();
        l.fedTaxRate = v("Fadet_fed_tax_rate").toString();
        l.gstFlex = v("fadet_gst_flex_rate").toString();
        l.hstFlex = v("fadet_hst_flex_rate").toString();
        for (size_t n = 0; n < 12; ++n) {
            // A tax without a flag column counts as not applied, and one without an amount column,
            // or with a null amount, as zero. Tax n of the document sits at index n - 1.
            l.taxFlags[n] = flag[n] >= 0 && q.value(flag[n]).toInt() != 0;
            l.taxes[n] = tax[n] < 0 || q.value(tax[n]).isNull()
                             ? Currency()
                             : Currency::fromVariant(q.value(tax[n]));
        }
        // Null details are not stored, so an empty details map means the line has none at all;
        // insertLine then uses the shorter statement without these columns.
        for (const auto& d : details)
            if (!q.value(d.second).isNull())
                l.details.insert(d.first, q.value(d.second));
        doc.lines.push_back(l);
    }
    q.finish();
    // Ivserout_fadetSeq is read as the workLine of the serial. The order by Ivserout_seq is also
    // the order in which the numbers end up in the saved line's list of serial numbers.
    QSqlQuery s = c.exec(QStringLiteral("SELECT Ivserout_fadetSeq, Ivserout_line_code, "
                                        "Ivserout_item_code, Ivserout_serial FROM %1 ORDER BY "
                                        "Ivserout_seq")
                             .arg(dm.serialsTable()));
    while (s.next())
        doc.serials.push_back({s.value(0).toInt(), s.value(1).toString(), s.value(2).toString(),
                               s.value(3).toString()});
    return doc;
}

// Gives the first reason that stops the document, or nothing when it may be accepted. The purchase
// order is tested before the salesrep, so a document lacking both reports the purchase order.
std::optional<AcceptStop> checkAccept(Connection& company, const PostingDocument& doc) {
    // A quote is exempt from the purchase order but not from the salesrep test below. The client
    // is looked up last, so the query is spared when a purchase order was typed; blanks alone do
    // not count as one.
    if (doc.type != DocType::Quote && doc.value("Fahdr_po").toString().trimmed().isEmpty() &&
        company.scalar(QStringLiteral("SELECT Cli_po_req FROM cli WHERE Cli_code = ?"),
                       {doc.value("Fahdr_client").toString()})
                .toInt() != 0)
        return AcceptStop::PurchaseOrderRequired;
    // A document needs a salesrep once the company has salesreps.
    if (doc.value("Fahdr_slsm").toString().trimmed().isEmpty() &&
        company.scalar(QStringLiteral("SELECT COUNT(*) FROM slsm")).toInt() > 0)
        return AcceptStop::SalesrepMissing;
    return std::nullopt;
}

// ---- The core bank ----------------------------------------------------------------------

void applyCoreBank(Connection& company, PostingDocument& doc, const TaxSetup& taxes, int language) {
    // Settles core lines against the client's core balance b, cores sold minus cores returned in
    // facore. Quantity that runs into cores already returned beyond those sold, or a return beyond
    // those sold, is moved to price 0 under the core bank text; the rest keeps its price. A line
    // may thus become two, and the header's totals and taxes follow by the difference. facore
    // itself is not written here; postCoreBalance does that during the save.
    const QString client = doc.value("Fahdr_client").toString();
    const int province = ProvinceFromPostalCode(doc.value("Fahdr_shp_cp").toString());
    const QString bank = msg("fa02post.coreBank", language);
    // Keeps each core line with its quantity before any split, for writeCoreLines.
    std::vector<CoreLineRow> rows;
    std::vector<PostingLine> lines;
    // Moves the header by what a line's amounts became.
    auto reprice = [&](PostingLine& l, double price, double shipped) {
        // The line's old amounts, taken before they are overwritten. The header moves by new minus
        // old, so the parts of its totals that come from other lines or from freight stay
        // untouched.
        const PostingLine before = l;
        l.price = price;
        l.qtyShip = shipped;
        // A line without a product code has no price unit to look up and is priced per 1.
        double unit = 1;
        if (!l.itemCode.isEmpty())
            unit = company
                       .scalar(QStringLiteral("SELECT Ivprod_price_unit FROM ivprod WHERE "
                                              "Ivprod_line_code = ? AND Ivprod_item_code = ?"),
                               {padLineCode(l.lineCode), l.itemCode})
                       .toDouble();
        l.total = lineAmount(price, shipped, l.discount, unit);
        LineTaxBasis basis{l.total, l.taxFlags, l.fedTaxRate, l.gstFlex, l.hstFlex};
        l.taxes = lineTaxes(taxes, province, basis);
        Currency grand = doc.money("Fahdr_g_total");
        // A line going from 10.00 to 0 moves Fahdr_total by -10.00. The grand total collects this
        // move and those of the twelve taxes and is set once at the end.
        const Currency totalMove = l.total - before.total;
        doc.setValue("Fahdr_total", QVariant::fromValue(doc.money("Fahdr_total") + totalMove));
        grand += totalMove;
        for (int n = 1; n <= 12; ++n) {
            const Currency move =
                l.taxes[static_cast<size_t>(n - 1)] - before.taxes[static_cast<size_t>(n - 1)];
            const QString column = numbered("Fahdr_tax", n);
            doc.setValue(column, QVariant::fromValue(doc.money(column) + move));
            grand += move;
        }
        doc.setValue("Fahdr_g_total", QVariant::fromValue(grand));
    };
    for (const PostingLine& original : doc.lines) {
        // Ordinary lines, and empty ones, pass through in their place, so the document's line
        // order is kept.
        if (!original.core || original.isEmpty()) {
            lines.push_back(original);
            continue;
        }
        const double q = original.qtyShip;
        rows.push_back({original.lineCode, original.itemCode, q});
        QSqlQuery f = company.exec(QStringLiteral("SELECT Facore_qty_sold, Facore_qty_ret FROM "
                                                  "facore WHERE Facore_cli = ? AND "
                                                  "Facore_line_code = ? AND Facore_item_code = ?"),
                                   {client, padLineCode(original.lineCode), original.itemCode});
        const bool found = f.next();
        // Without a facore row the balance is 0: a core sold then keeps its price, and a core
        // returned goes wholly to the bank at price 0.
        const double b = found ? f.value(0).toDouble() - f.value(1).toDouble() : 0;
        f.finish();
        PostingLine settled = original;
        if (q >= 0) {
            // The client has no surplus of returned cores to draw on, so the sale stands as typed.
            if (b >= 0) {
                lines.push_back(settled);
                continue;
            }
            settled.desc = bank;
            // The surplus covers the whole sale. With q = 2 and b = -5 the sum is -3, so both
            // cores go out at price 0.
            if (q + b <= 0) {
                reprice(settled, 0, q);
                lines.push_back(settled);
                continue;
            }
            // The rest is a new line: the header gains all of it.
            PostingLine rest = original;
            // Cleared so that reprice finds nothing to subtract and adds the full amount, while
            // the settled part still carries the original amounts and takes them off. With q = 5,
            // b = -2 and a price of 10.00 (no discount, unit 1), the rest is 3 for 30.00 and the
            // settled part 2 for 0: the header moves by +30.00 and -50.00, from 50.00 to 30.00.
            rest.total = {};
            rest.taxes = {};
            reprice(rest, original.price, q + b);
            reprice(settled, 0, -b);
            lines.push_back(rest);
            lines.push_back(settled);
            continue;
        }
        // The client bought at least as many cores as now come back, so the whole return is
        // refunded at its price. With b = 5 and q = -3 there are still 2 left.
        if (b > 0 && q + b >= 0) {
            lines.push_back(settled);
            continue;
        }
        settled.desc = bank;
        // Nothing sold is left to refund, so the whole return goes to the bank at price 0.
        if (b <= 0) {
            reprice(settled, 0, q);
            lines.push_back(settled);
            continue;
        }
        // Only the cores still counted as sold are refunded. With q = -5, b = 2 and a price of
        // 10.00, the refunded line holds -2 for -20.00 and the settled line -3 for 0. As above,
        // the new line starts from cleared amounts and the settled one gives back the original
        // -50.00, so the header ends at -20.00.
        PostingLine refunded = original;
        refunded.total = {};
        refunded.taxes = {};
        reprice(refunded, original.price, -b);
        reprice(settled, 0, q + b);
        lines.push_back(refunded);
        lines.push_back(settled);
    }
    doc.lines = std::move(lines);
    // Set even when there are no core lines: its presence tells writeCoreLines to use these rows
    // and not to derive them from the lines, where a split core would show up twice.
    doc.coreRows = std::move(rows);
}

// ---- Settings -------------------------------------------------------------------------------

struct DocumentPosting::Settings {
    // How far an invoice is posted at the save. Stock, history and receivables are written in each
    // mode but 3; core balances, statistics and the journal entry in mode 0 alone.
    int updateType = 0;
    // Chooses where taxes are posted: when set, each of the twelve taxes has its own account from
    // taxrates; otherwise tax 1 goes to fedTaxAccount and tax 2 to the account of the ship-to
    // province.
    bool vat = false;
    int arAccount = 0;
    // Indexed by the client's currency, 0 to 4; element 0 is arAccount itself.
    std::array<int, 5> arOfCurrency{};
    int fedTaxAccount = 0;
    std::array<int, 13> provincialAccount{}; // by province index; 12 the default
    int freightAccount = 0;
    int generalSalesAccount = 0;
    // The ten payment modes. Index i here, in modeAccounts and in column Fahdr_pmt(i + 1) means
    // the same mode.
    std::array<QString, 10> modeNames;
    std::array<int, 10> modeAccounts{};
    CurrencyRates rates;
    inventory::CostingMethod method = inventory::CostingMethod::Average;
    ledger::PeriodSettings periods;
    TaxSetup taxes;
    std::array<int, 12> vatAccount{}, vatCode{};
};

// Reads what the saves need from the company's control tables. SaveDocument calls it once, at the
// first save, and later saves of the same object reuse the result. Values are fetched by position,
// so the order of the column list and the order of the q.value(c++) calls below have to change
// together.
void DocumentPosting::readSettings() {
    auto s = std::make_unique<Settings>();
    QStringList columns{
        QStringLiteral("Ctrl_UpdateType"),     QStringLiteral("Ctrl_TaxSystem"),
        QStringLiteral("Ctrl_ar_accnt"),       QStringLiteral("Ctrl_ar_curr2"),
        QStringLiteral("Ctrl_ar_curr3"),       QStringLiteral("Ctrl_ar_curr4"),
        QStringLiteral("Ctrl_ar_curr5"),       QStringLiteral("Ctrl_fed_tax_accnt"),
        QStringLiteral("Ctrl_FreightAccount"), QStringLiteral("Ctrl_general_sales_accnt"),
        QStringLiteral("Ctrl_curr1_rate"),     QStringLiteral("Ctrl_curr2_rate"),
        QStringLiteral("Ctrl_curr3_rate"),     QStringLiteral("Ctrl_curr4_rate")};
    // The provincial tax account of each province index.
    const QStringList provincial{
        QStringLiteral("Ctrl_GL_Act_1"),       QStringLiteral("Ctrl_pro_tax_accnt3"),
        QStringLiteral("Ctrl_GL_Act_3"),       QStringLiteral("Ctrl_GL_Act_4"),
        QStringLiteral("Ctrl_Pro_tax_accnt"),  QStringLiteral("Ctrl_pro_tax_accnt5"),
        QStringLiteral("Ctrl_pro_tax_accnt6"), QStringLiteral("Ctrl_pro_tax_accnt7"),
        QStringLiteral("Ctrl_pro_tax_accnt8"), QStringLiteral("Ctrl_pro_tax_accnt9"),
        QStringLiteral("Ctrl_GL_Act_11"),      QStringLiteral("Ctrl_GL_Act_12")};
    // Positions 0 to 13 are the columns above, 14 to 25 the twelve provincial accounts, and 26 to
    // 45 the name and account of each payment mode in turn.
    columns << provincial;
    for (int i = 1; i <= 10; ++i)
        columns << numbered("Ctrl_pmt_name", i) << numbered("Ctrl_pmt_accnt", i);
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT %1 FROM ctrl").arg(columns.join(QStringLiteral(", "))));
    // Without a row in ctrl nothing can be posted. SaveDocument calls this outside its try blocks,
    // so the error reaches its caller as an exception and not as a refusal.
    if (!q.next())
        throw Error(msg("fa02.noCounter", m_language));
    int c = 0;
    s->updateType = q.value(c++).toInt();
    s->vat = q.value(c++).toInt() != 0;
    s->arAccount = q.value(c++).toInt();
    s->arOfCurrency[0] = s->arAccount;
    for (size_t i = 1; i < 5; ++i)
        s->arOfCurrency[i] = q.value(c++).toInt();
    s->fedTaxAccount = q.value(c++).toInt();
    s->freightAccount = q.value(c++).toInt();
    s->generalSalesAccount = q.value(c++).toInt();
    std::array<double, 4> rate{};
    for (double& r : rate) {
        r = q.value(c++).toDouble();
        // A rate that is missing, zero or negative is taken as 1, which leaves amounts unchanged
        // and keeps a zero rate out of the conversion.
        if (r <= 0)
            r = 1.0;
    }
    s->rates = CurrencyRates::fromCompany(rate[0], rate[1], rate[2], rate[3]);
    for (size_t i = 0; i < 12; ++i)
        s->provincialAccount[i] = q.value(c++).toInt();
    // The default entry repeats the account of province index 4.
    s->provincialAccount[12] = s->provincialAccount[4];
    for (size_t i = 0; i < 10; ++i) {
        s->modeNames[i] = q.value(c++).toString();
        s->modeAccounts[i] = q.value(c++).toInt();
    }
    q.finish();
    s->method = static_cast<inventory::CostingMethod>(
        m_company.scalar(QStringLiteral("SELECT Ivctrl_fifo FROM ivctrl")).toInt());
    s->periods = ledger::PeriodSettings::read(m_company);
    s->taxes = readTaxSetup(m_company);
    if (s->vat) {
        // Tax n is the n-th row of taxrates, as the document model reads them.
        QSqlQuery t = m_company.exec(QStringLiteral("SELECT TaxRates_Account, TaxRates_Code FROM "
                                                    "taxrates"));
        // Fewer than twelve rows leave the remaining accounts at 0, and the journal skips account
        // 0.
        for (size_t n = 0; n < 12 && t.next(); ++n) {
            s->vatAccount[n] = t.value(0).toInt();
            s->vatCode[n] = t.value(1).toInt();
        }
    }
    // Stored only now that everything was read: if a step above throws, no half-filled settings
    // are kept and the next save reads them again. The cached inventory accounts of the stores are
    // dropped with the settings they were used with.
    m_settings = std::move(s);
    m_inventoryAccounts.clear();
}

// ---- One save -------------------------------------------------------------------------------

namespace {

// What a save needs to know of a product. A line without a product code, or one whose product is
// not found, gets the defaults: exists is false, the weight 0 and the price unit 1.
struct ProductInfo {
    bool exists = false;
    bool kit = false;
    double weight = 0;
    double priceUnit = 1;
    Currency stdCost;
    double corePrice = 0;
    Currency coreCost;
    QString supplier;
};

} // namespace

// The working state of one save. It holds references to the posting object, its settings, the
// document and the request, so it must not outlive the SaveDocument call that creates it. The
// steps share the rows and sums collected here: an earlier line changes what a later line finds.
struct DocumentPosting::Run {
    DocumentPosting& p;
    Connection& db;
    const Settings& s;
    PostingDocument& doc;
    const SaveRequest& request;

    DocType type;
    QString number;
    QString client;
    QString salesrep;
    QString clientName;
    QDate date;
    int store = 0;
    // The client's currency, held to 0 to 4 when it is read because it indexes arOfCurrency. It
    // stays 0 when the client is not read, as for an order or an invoice in mode 3.
    int currency = 0;
    int period = 0;
    bool invoice = false;
    int mode = 0;
    // The part of the invoice left owed: the sum of the payments whose mode posts to the
    // receivables account.
    Currency onAccount;
    // Sales and cost amounts per ledger account, one entry for each account in the order first
    // met. postLine fills them and journalEntry turns each entry into one journal line.
    std::vector<std::pair<int, Currency>> salesTable, costTable;
    // Created for an invoice in mode 0 and null otherwise; postLine uses it under the same
    // condition.
    std::unique_ptr<SalesStatistics> statistics;
    QHash<QString, ProductInfo> products;
    bool historyHeaderDone = false;
    // The document's lines and history lines wait here and are written several a statement
    // (flushLines): before a line whose number is wanted, and after the last line.
    QList<inventory::HistoryLine> pendingHistory;
    // The INSERT shared by the lines in pendingLines. A line that needs another column list has
    // the waiting ones written first.
    QString pendingLineInsert;
    QList<QVariantList> pendingLines;
    // The number of the order that takes what this invoice could not ship. Empty until the first
    // such line creates it, and handed back in the SaveResult.
    QString backOrder;
    struct BackOrderTotals {
        Currency total;
        std::array<Currency, 12> taxes{};
    } backOrderTotals;
    // The line posted just before, or null for the first one. It points into doc.lines, which
    // therefore must not grow or be replaced while the lines are posted.
    const PostingLine* previousLine = nullptr;
    // The stock rows of an invoice's lines, taken and read in one statement before the first
    // line (by the case-folded stockRowKey): each line works on its row as the earlier lines
    // left it. A line whose product has no row in the store has no entry.
    QHash<QString, inventory::StockRow> stockRows;
    // The stock rows being taken and read, until stockRowsHeld.
    std::unique_ptr<inventory::HeldStockRows> heldStockRows;
    // The keys of the products readProducts asks for (their productKey), until productsRead.
    QSet<QString> productKeysWanted;
    // The codes behind productKeysWanted, line code padded, one for each distinct key.
    QList<inventory::ProductCode> productsWanted;
    // How the shared writers (stock rows and history, salesrep, open items, journal entry,
    // remote-copy queue) send their rows: without waiting when the save owns its transaction.
    Writes writes = Writes::Wait;

    // Dereferences the settings, so readSettings must have run before a Run is built.
    Run(DocumentPosting& posting, PostingDocument& d, const SaveRequest& r)
        : p(posting), db(posting.m_company), s(*posting.m_settings), doc(d), request(r),
          type(d.type) {}

    const ProductInfo& product(const QString& lineCode, const QString& itemCode);
    void readProducts(std::vector<KeptRead>& reads);
    void productsRead();
    Currency kitCost(size_t kitLine);
    void takeApartRecalled();
    void holdStockRows(std::vector<KeptRead>& reads);
    void stockRowsHeld();
    inventory::StockRow* stockRow(const PostingLine& l);
    void insertHeader();
    void postLine(size_t index);
    void postStock(PostingLine& l, const ProductInfo& info, Currency& extendedCost, double& balance,
                   Currency kitCostOfLine);
    void postCoreCounters(const PostingLine& l);
    void postCoreBalance(const PostingLine& l, const ProductInfo& info);
    void postHistory(const PostingLine& l, const ProductInfo& info, Currency extendedCost,
                     double balance);
    QString postSerials(const PostingLine& l);
    void flushLines();
    int insertLine(const PostingLine& l, const QString& doc, const QString& number,
                   const QString& serialNumbers, double weight, bool wantLineNumber,
                   std::optional<std::pair<double, double>> orderFigures);
    void addToOrderKey(const PostingLine& l, const QString& order, double qty, int savedLine);
    static bool reservesStock(const PostingLine& l);
    void addClientOrderQuantity(const PostingLine& l, double qty);
    void addToBackOrder(const PostingLine& l, const ProductInfo& info);
    void writeBackOrderTotals();
    void addTaxReportLines(const PostingLine& l);
    void addFreightTaxReportLines();
    void writeCoreLines();
    void postReceivables();
    // The sales journal entry of the invoice under its number; nothing when it has no line.
    std::optional<ledger::JournalEntry> journalEntry();
};

namespace {

// Columns are read by position: 0 to 6 by productInfoOf, 7 and 8 by readProducts to work out which
// product the row belongs to. New columns belong at the end.
const char* const ProductColumns = "SELECT Ivprod_kit, Ivprod_pkg_wght, Ivprod_price_unit, "
                                   "Ivprod_std_cost, Ivprod_core_price, Ivprod_core_cost, "
                                   "Ivprod_sup1, Ivprod_line_code, Ivprod_item_code FROM ivprod";

ProductInfo productInfoOf(const QSqlQuery& q) {
    ProductInfo info;
    info.exists = true;
    info.kit = q.value(0).toInt() != 0;
    info.weight = q.value(1).toDouble();
    // A price unit of 0 or null is taken as 1, as for a product sold by the piece.
    info.priceUnit = q.value(2).toDouble() == 0 ? 1 : q.value(2).toDouble();
    info.stdCost = q.value(3).isNull() ? Currency() : Currency::fromVariant(q.value(3));
    info.corePrice = q.value(4).toDouble();
    info.coreCost = q.value(5).isNull() ? Currency() : Currency::fromVariant(q.value(5));
    info.supplier = q.value(6).toString();
    return info;
}

} // namespace

// Finds a product in the save's cache or reads it on its own. A product that is not found is
// cached too, with exists false, so it is not asked for again. The result is a reference into a
// QHash, and a later insertion can move the entries: callers that keep it rely on the cache being
// filled beforehand.
const ProductInfo& DocumentPosting::Run::product(const QString& lineCode, const QString& itemCode) {
    const QString key = inventory::productKey(lineCode, itemCode);
    auto found = products.constFind(key);
    if (found != products.constEnd())
        return *found;
    ProductInfo info;
    if (!itemCode.isEmpty())
        db.readPrepared(QString::fromLatin1(ProductColumns) +
                            QStringLiteral(" WHERE Ivprod_line_code = ? AND Ivprod_item_code = ?"),
                        {padLineCode(lineCode), itemCode},
                        [&](const QSqlQuery& q) { info = productInfoOf(q); });
    return *products.insert(key, info);
}

void DocumentPosting::Run::readProducts(std::vector<KeptRead>& reads) {
    // The document's products read together (one exchange with a server instead of one for
    // each line), with the save's other first reads; productsRead reads on its own each key
    // typed in another case than stored.
    for (const PostingLine& l : doc.lines) {
        if (l.isEmpty() || l.itemCode.isEmpty())
            continue;
        const QString key = inventory::productKey(l.lineCode, l.itemCode);
        // A product on several lines is asked for once.
        if (products.contains(key) || productKeysWanted.contains(key))
            continue;
        productKeysWanted.insert(key);
        productsWanted.push_back({padLineCode(l.lineCode), l.itemCode});
    }
    // The callback does not run here but when SaveDocument sends the collected reads through
    // readTogether, so the cache fills only then.
    for (KeptRead& r : inventory::productReads(
             QString::fromLatin1(ProductColumns), productsWanted, [this](const QSqlQuery& q) {
                 const QString key =
                     inventory::productKey(q.value(7).toString(), q.value(8).toString());
                 // A row whose key no line asked for is left out. If a wanted key stays without a
                 // row, productsRead finds it missing and reads it separately.
                 if (productKeysWanted.contains(key))
                     products.insert(key, productInfoOf(q));
             }))
        reads.push_back(std::move(r));
}

void DocumentPosting::Run::productsRead() {
    // Called for its side effect: a key the joint read did not bring is read and cached here.
    for (const inventory::ProductCode& code : std::as_const(productsWanted))
        product(code.line, code.item);
}

// Adds up the cost of the components of the kit on line kitLine. These are the lines directly
// behind it that carry the kit flag; the first line without it ends the kit. Four of a component
// at an average cost of 2.50 and one at 3.00 give 13.00.
Currency DocumentPosting::Run::kitCost(size_t kitLine) {
    // The components follow the kit line; they are costed from their layers before this
    // document takes them out.
    Currency total;
    for (size_t i = kitLine + 1; i < doc.lines.size() && doc.lines[i].kit; ++i) {
        const PostingLine& c = doc.lines[i];
        // A component without a stock row in this store adds nothing. The row is const here: this
        // is an estimate, and the layers are taken down when the component's own line is posted.
        const inventory::StockRow* row = stockRow(c);
        if (!row)
            continue;
        switch (s.method) {
        case inventory::CostingMethod::Average:
            total += row->Ivinv_cost1.multipliedBy(c.qtyShip);
            break;
        case inventory::CostingMethod::Fifo:
            total += inventory::EstimateFifoCost(*row, product(c.lineCode, c.itemCode).stdCost,
                                                 c.qtyShip);
            break;
        case inventory::CostingMethod::Lifo:
            total += inventory::EstimateLifoCost(*row, product(c.lineCode, c.itemCode).stdCost,
                                                 c.qtyShip);
            break;
        }
    }
    return total;
}

// Removes the document that was recalled to the screen, so that the one being saved takes its
// place. For an order it also gives back what the order held, while its lines are still in fadet.
void DocumentPosting::Run::takeApartRecalled() {
    const SaveRequest::Recalled& r = *request.recalled;
    const QString code = docCode(r.type);
    // Deleting the header first holds it: a session that took the document apart meanwhile
    // leaves nothing to delete, and this save is refused.
    if (db.execPrepared(QStringLiteral("DELETE FROM fahdr WHERE Fahdr_doc = ? AND "
                                       "Fahdr_invoice = ?"),
                        {code, r.number}) == 0)
        throw Refused{msg("fa02post.recalledGone", p.m_language).arg(r.number)};
    if (r.type == DocType::Order)
        releaseOrderHoldings(db, r.number, r.store);
    db.execDeferred(QStringLiteral("DELETE FROM fadet WHERE Fadet_doc = ? AND Fadet_invoice = ?"),
                    {code, r.number});
    // A document saved under another type remembers where it came from, unless an order number is
    // already there: order 1042 saved as an invoice leaves 1042 in Fahdr_order.
    if (doc.value("Fahdr_order").toString().isEmpty() && r.type != type)
        doc.setValue("Fahdr_order", r.number);
}

// Runs before the first reads are sent. For an invoice it only adds statements to `reads`, which
// stockRowsHeld completes; for other documents it takes the rows at once.
void DocumentPosting::Run::holdStockRows(std::vector<KeptRead>& reads) {
    // An invoice moves the stock of its products, an order reserves it and a recalled order
    // gives its reservation back: all these stock rows are taken first, in key order, then
    // the serial numbers an invoice moves (stockRowsHeld). An invoice reads its rows in the
    // same statement, which goes with the save's other first reads. Where the write
    // transaction already excludes every other writer (SQLite) nothing is taken, and an
    // invoice only reads its rows.
    const bool takes = !db.dialect().forUpdate().isEmpty();
    std::vector<inventory::StockRowKey> keys;
    // Quotes and recurring documents move and reserve nothing, so they bring no keys of their own;
    // a recalled order still adds its rows below.
    if (invoice || type == DocType::Order)
        for (const PostingLine& l : doc.lines)
            if (!l.isEmpty() && !l.itemCode.isEmpty())
                keys.push_back({store, l.lineCode, l.itemCode});
    // The recalled order reserved stock in its own store, which may differ from the store of the
    // document being saved, so its keys carry that store.
    if (takes && request.recalled && request.recalled->type == DocType::Order) {
        // Read and gone before the rows are taken (kept prepared there).
        QSqlQuery q = db.exec(QStringLiteral("SELECT Fadet_line_code, Fadet_item_code FROM fadet "
                                             "WHERE Fadet_doc = ? AND Fadet_invoice = ?"),
                              {docCode(DocType::Order), request.recalled->number});
        while (q.next())
            if (!q.value(1).toString().isEmpty())
                keys.push_back(
                    {request.recalled->store, q.value(0).toString(), q.value(1).toString()});
    }
    if (!invoice) {
        inventory::holdStockRows(db, keys);
        return;
    }
    // Kept as a member because its reads are answered later, in readTogether, and finish()
    // collects the rows from it after that.
    heldStockRows = std::make_unique<inventory::HeldStockRows>(db, keys);
    for (KeptRead& r : heldStockRows->reads())
        reads.push_back(std::move(r));
}

// To be called once readTogether has answered the reads. From here on stockRow finds the rows, and
// no further entries are added to stockRows.
void DocumentPosting::Run::stockRowsHeld() {
    if (heldStockRows) {
        stockRows = heldStockRows->finish();
        heldStockRows.reset();
    }
    // Then the serial numbers an invoice moves.
    if (db.dialect().forUpdate().isEmpty() || !invoice)
        return;
    // Both sources count: the serial typed on the line itself and the captured ones. They are
    // taken after the stock rows in each save, so two saves that share products and units queue up
    // in the same order and do not block each other crosswise.
    QList<inventory::SerialUnitKey> units;
    for (const PostingLine& l : doc.lines)
        if (!l.isEmpty() && !l.serial.isEmpty())
            units << inventory::SerialUnitKey{l.lineCode, l.itemCode, l.serial};
    for (const CapturedSerial& c : doc.serials)
        units << inventory::SerialUnitKey{c.lineCode, c.itemCode, c.serial};
    inventory::holdSerialUnits(db, units);
}

// Gives the save's working copy of a product's stock row, or null when the store has none or the
// document is not an invoice. The pointer leads into stockRows, so what one line changes is what
// the next line of the same product sees. The lookup is by folded key, so lines typed in different
// case share one row.
inventory::StockRow* DocumentPosting::Run::stockRow(const PostingLine& l) {
    const QString line = padLineCode(l.lineCode);
    const auto found = stockRows.find(inventory::foldedStockRowKey(store, line, l.itemCode));
    if (found == stockRows.end())
        return nullptr;
    // Written back under the key as the line types it, as a row read by it would be.
    found->Ivinv_Line_Code = line;
    found->Ivinv_item_code = l.itemCode;
    found->Ivinv_store = store;
    return &*found;
}

// Inserts whatever columns the header holds at this moment, so values for Fahdr_ columns must be
// set before this call; later changes to `doc` do not reach the row. Sorting the names gives the
// same statement text for the same set of columns.
void DocumentPosting::Run::insertHeader() {
    // A typed number another session took since it was checked: the posting is refused.
    doc.header.remove(QStringLiteral("fahdr_recurr"));
    QStringList names = doc.header.keys();
    names.sort();
    QVariantList values;
    for (const QString& n : names)
        values << doc.header.value(n);
    insertDocumentHeader(db, Writes::Defer, names, values);
}

// Moves one invoiced product in the store's stock row and reports back the cost of the quantity
// and the balance left. Without a stock row both stay as the caller set them. In mode 3 the cost
// layers and sold counters are left alone.
void DocumentPosting::Run::postStock(PostingLine& l, const ProductInfo& info,
                                     Currency& extendedCost, double& balance,
                                     Currency kitCostOfLine) {
    inventory::StockRow* row = stockRow(l);
    if (!row)
        return;
    // The row as it was before this line. writeStockRowChanges gets both states, so the copy has
    // to be made before the first change.
    const inventory::StockRow read = *row;
    const QString line = padLineCode(l.lineCode);
    if (mode != 3) {
        // A kit has no layers of its own, as its components leave the stock on their own lines,
        // and a core only moves counters. A shipped quantity of 0 touches no layer and keeps the
        // cost the line came with.
        if (!info.kit && !l.core) {
            if (l.qtyShip > 0)
                extendedCost =
                    inventory::RelieveStockOnSale(*row, s.method, info.stdCost, l.qtyShip);
            else if (l.qtyShip < 0)
                extendedCost =
                    inventory::ReturnIntoCostLayers(*row, s.method, info.stdCost, l.qtyShip);
            // The layers decide the cost, not what the line carried: this value goes into the
            // saved line and into the journal's cost accounts.
            l.cost = extendedCost.toDouble();
        }
        if (!l.core) {
            // The sold counters of the line.
            const Currency converted =
                ConvertCurrency(s.rates, 0, currency, netAmount(l.price, l.discount, l.qtyShip));
            // The price of a kit sits on the kit line, so a component counts its own cost as its
            // sales amount. The kit product in turn has no cost of its own and counts the sum of
            // its components.
            const Currency sales = l.kit ? extendedCost : converted;
            const Currency cost = info.kit ? kitCostOfLine : extendedCost;
            // qtyShip is negative on a return, so the same additions take the quantity back out of
            // the sold counters.
            row->Ivinv_mth_sold = sixDecimals(row->Ivinv_mth_sold + l.qtyShip);
            row->Ivinv_ytd_sold = sixDecimals(row->Ivinv_ytd_sold + l.qtyShip);
            row->Ivinv_qty_hist0 = sixDecimals(row->Ivinv_qty_hist0 + l.qtyShip);
            row->Ivinv_mth_dols_sold += sales;
            row->Ivinv_ytd_dols_sold += sales;
            row->Ivinv_mth_dols_cost += cost;
            row->Ivinv_ytd_dols_cost += cost;
            // A credit, with nothing ordered, does not count as a sale and leaves the date alone.
            if (l.qtyOrder > 0)
                row->Ivinv_date_lst_sale = date;
            // Adds what was ordered but not shipped: 10 ordered and 7 shipped add 3. The sum is
            // done in the database, not on the working row.
            if (l.bo)
                db.execDeferred(QStringLiteral("UPDATE ivinv SET Ivinv_backorder = "
                                               "ROUND(CAST(COALESCE(Ivinv_backorder, 0) + ? AS "
                                               "NUMERIC), 6) WHERE Ivinv_Line_Code = ? AND "
                                               "Ivinv_item_code = ? AND Ivinv_store = ?"),
                                {l.qtyOrder - l.qtyShip, line, l.itemCode, store});
            inventory::writeStockRowChanges(db, read, *row, writes);
            // The row as the database now holds it: a layer without cost has no date.
            for (int layer = 1; layer <= 5; ++layer)
                if (row->cost(layer).isZero())
                    row->dateCost(layer) = QDate();
        }
        // Also needed for a core line: its counters are updated by postCoreCounters below, not by
        // the row written above.
        LogRemoteChange(db, QStringLiteral("ivinv"),
                        inventory::stockRowKey(store, line, l.itemCode), RemoteChanged);
    }
    // The quantity left over the cost layers after this line, kept on the history line. A kit has
    // no stock of its own and shows 0.
    balance = info.kit ? 0 : row->layerTotal();
    if (l.core)
        postCoreCounters(l);
}

// Counts a core line in the product's stock row with one UPDATE whose column list depends on the
// case. A core of -2 right behind the returned product lowers the month's and the year's cores
// sold by 2; the same -2 standing alone adds 2 to the cores on hand and to the returned counters.
void DocumentPosting::Run::postCoreCounters(const PostingLine& l) {
    const QString line = padLineCode(l.lineCode);
    const double q = l.qtyShip;
    // A core returned with its product (the line before, the same product shipped back) takes
    // back the cores sold; any other core line counts a core sold or returned.
    const bool withProduct = previousLine && !previousLine->core &&
                             padLineCode(previousLine->lineCode) == line &&
                             previousLine->itemCode == l.itemCode && previousLine->qtyShip < 0;
    // The assignments and their values grow in step, one `?` for each value; the three key values
    // are added last, to match the WHERE clause.
    QString sets;
    QVariantList values;
    auto add = [&](const char* column, double amount) {
        if (!sets.isEmpty())
            sets += QStringLiteral(", ");
        // The amount is added in the database to what the column holds, and a null column counts
        // as 0.
        sets += QStringLiteral("%1 = ROUND(CAST(COALESCE(%1, 0) + ? AS NUMERIC), 6)")
                    .arg(QLatin1String(column));
        values << amount;
    };
    if (withProduct) {
        add("Ivinv_mth_core_sold", q);
        add("Ivinv_ytd_core_sold", q);
    } else if (q > 0) {
        add("Ivinv_core_sold", q);
        add("Ivinv_mth_core_sold", q);
        add("Ivinv_ytd_core_sold", q);
    } else {
        add("Ivinv_core", -q);
        add("Ivinv_mth_core_ret", -q);
        add("Ivinv_ytd_core_ret", -q);
        // The row the later lines work on counts the core returned too.
        if (inventory::StockRow* row = stockRow(l))
            row->Ivinv_core = sixDecimals(row->Ivinv_core - q);
    }
    values << line << l.itemCode << store;
    db.execDeferred(QStringLiteral("UPDATE ivinv SET %1 WHERE Ivinv_Line_Code = ? AND "
                                   "Ivinv_item_code = ? AND Ivinv_store = ?")
                        .arg(sets),
                    values);
}

// Keeps the client's balance for one core, the figures applyCoreBank reads for the next document.
// q = 2 adds 2 to the quantity sold and q = -3 adds 3 to the quantity returned. The price and cost
// are replaced by the product's present ones.
void DocumentPosting::Run::postCoreBalance(const PostingLine& l, const ProductInfo& info) {
    const QString line = padLineCode(l.lineCode);
    const double q = l.qtyShip;
    const double sold = q > 0 ? q : 0;
    const double returned = q > 0 ? 0 : -q;
    // Sent with its answer awaited, since the number of rows changed decides whether the client
    // needs a first row for this core.
    if (db.execPrepared(QStringLiteral("UPDATE facore SET Facore_qty_sold = "
                                       "ROUND(CAST(COALESCE(Facore_qty_sold, 0) + ? AS NUMERIC), "
                                       "6), Facore_qty_ret = ROUND(CAST(COALESCE(Facore_qty_ret, "
                                       "0) + ? AS NUMERIC), 6), Facore_core_price = ?, "
                                       "Facore_core_cost = ? WHERE Facore_cli = ? AND "
                                       "Facore_line_code = ? AND Facore_item_code = ?"),
                        {sold, returned, info.corePrice, QVariant::fromValue(info.coreCost), client,
                         line, l.itemCode}) == 0)
        db.execPrepared(QStringLiteral("INSERT INTO facore (Facore_cli, Facore_line_code, "
                                       "Facore_item_code, Facore_qty_sold, Facore_qty_ret, "
                                       "Facore_core_price, Facore_core_cost) VALUES (?, ?, ?, ?, "
                                       "?, ?, ?)"),
                        {client, line, l.itemCode, sold, returned, info.corePrice,
                         QVariant::fromValue(info.coreCost)});
}

// Queues the stock history line of one shipped or returned product. The caller must not pass a
// line with qtyShip 0, as the unit cost is a division by it.
void DocumentPosting::Run::postHistory(const PostingLine& l, const ProductInfo& info,
                                       Currency extendedCost, double balance) {
    // One header for the document, written at its first history line. The movement type and the
    // supplier come from that line, and later lines do not change them.
    if (!historyHeaderDone) {
        historyHeaderDone = true;
        inventory::HistoryHeader h;
        h.reference = number;
        h.date = date;
        h.store = store;
        h.type = l.qtyOrder >= 0 ? inventory::MovementType::Sale : inventory::MovementType::Credit;
        h.typeText = inventory::movementTypeText(h.type, p.m_language);
        h.comment = doc.value("Fahdr_memo").toString();
        h.supplier = info.supplier;
        h.client = client;
        inventory::writeHistoryHeaderUnlessHeld(db, h, writes);
    }
    inventory::HistoryLine hl;
    hl.reference = number;
    hl.date = date;
    hl.lineCode = l.lineCode;
    hl.itemCode = l.itemCode;
    hl.store = store;
    // Quantity and cost are stored without sign, the cost for one unit: 4 pieces with an extended
    // cost of 30.00 give 7.50, and so does a return of -4.
    hl.qty = std::abs(l.qtyShip);
    hl.cost = Currency::fromDouble(std::abs(extendedCost.toDouble() / l.qtyShip));
    hl.balance = balance;
    hl.description = l.desc;
    pendingHistory.append(hl);
}

// Writes out what is waiting and empties both lists, so calling it with nothing waiting does
// nothing. It has to run once more after the last line, or the lines still queued would never
// reach the database.
void DocumentPosting::Run::flushLines() {
    if (!pendingLines.isEmpty()) {
        db.insertRowsDeferred(pendingLineInsert, pendingLines);
        pendingLines.clear();
    }
    if (!pendingHistory.isEmpty()) {
        inventory::writeHistoryLines(db, pendingHistory, writes);
        pendingHistory.clear();
    }
}

// Moves the serial units of a line and gives back the numbers moved, separated by carriage
// returns, for Fadet_SerialNumbers. An order only reserves the serial typed on the line and gives
// back nothing. On an invoice a shipped unit goes from ivserin to ivserout and a returned one the
// other way; a line with quantity 0 moves none.
QString DocumentPosting::Run::postSerials(const PostingLine& l) {
    QStringList moved;
    const QString line = padLineCode(l.lineCode);
    if (type == DocType::Order) {
        if (!l.lineCode.trimmed().isEmpty() && !l.serial.isEmpty())
            db.execDeferred(QStringLiteral("UPDATE ivserin SET Ivserin_Reserved = 1, "
                                           "Ivserin_ReservedOrder = ? WHERE Ivserin_line_code = "
                                           "? AND Ivserin_item_code = ? AND Ivserin_serial = ?"),
                            {number, line, l.itemCode, l.serial});
        return {};
    }
    for (const CapturedSerial& c : doc.serials) {
        // Serials captured for other lines, and entries left blank, are passed over.
        if (c.workLine != l.workLine || c.serial.isEmpty())
            continue;
        const QString cline = padLineCode(c.lineCode);
        if (l.qtyShip > 0) {
            // The driver's query goes before the writes sent without waiting (its end runs a
            // statement of the driver's own).
            QVariantList unit;
            QDate in;
            QString supplier;
            {
                QSqlQuery q =
                    db.exec(QStringLiteral("SELECT Ivserin_line_code, Ivserin_item_code, "
                                           "Ivserin_serial, Ivserin_store, Ivserin_date, "
                                           "Ivserin_supplier FROM ivserin WHERE "
                                           "Ivserin_line_code = ? AND Ivserin_item_code = "
                                           "? AND Ivserin_serial = ?") +
                                db.dialect().forUpdate(),
                            {cline, c.itemCode, c.serial});
                // A unit that is not in stock is passed over and does not appear in the list of
                // moved numbers.
                if (!q.next())
                    continue;
                // The key as stored is used for the insert and the delete, so the row removed is
                // the very one read above.
                unit = {q.value(0), q.value(1), q.value(2), q.value(3)};
                in = dateOf(q.value(4));
                supplier = q.value(5).toString();
            }
            db.execDeferred(
                QStringLiteral("INSERT INTO ivserout (Ivserout_line_code, Ivserout_item_code, "
                               "Ivserout_serial, Ivserout_store, Ivserout_invoice, "
                               "Ivserout_client, Ivserout_date_out, Ivserout_date_in, "
                               "Ivserout_Supplier, Ivserout_qty, Ivserout_UserName, "
                               "Ivserout_GSMNo, Ivserout_AgreementNo, Ivserout_Tariff, "
                               "Ivserout_SerSort) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?)"),
                {unit[0], unit[1], unit[2], unit[3], number, client, date, nullableDate(in),
                 supplier, l.qtyShip, l.details.value(QStringLiteral("Fadet_UserName")),
                 l.details.value(QStringLiteral("Fadet_GsmNo")),
                 l.details.value(QStringLiteral("Fadet_AgreementNo")),
                 l.details.value(QStringLiteral("Fadet_Tarrif")),
                 documentSortKey(unit[2].toString())});
            // The four values of `unit` match the four conditions in order, the store included.
            db.execDeferred(QStringLiteral("DELETE FROM ivserin WHERE Ivserin_line_code = ? AND "
                                           "Ivserin_item_code = ? AND Ivserin_serial = ? AND "
                                           "Ivserin_store = ?"),
                            unit, expectOneRow(QStringLiteral("ivserin")));
            moved << unit[2].toString();
        } else if (l.qtyShip < 0) {
            // A return leaves out the store the unit was sold from: it comes back into the
            // document's store, dated with the document, and keeps its supplier.
            QVariantList unit;
            QString supplier;
            {
                QSqlQuery q =
                    db.exec(QStringLiteral("SELECT Ivserout_line_code, Ivserout_item_code, "
                                           "Ivserout_serial, Ivserout_Supplier FROM "
                                           "ivserout WHERE Ivserout_line_code = ? AND "
                                           "Ivserout_item_code = ? AND Ivserout_serial = ?") +
                                db.dialect().forUpdate(),
                            {cline, c.itemCode, c.serial});
                if (!q.next())
                    continue;
                unit = {q.value(0), q.value(1), q.value(2)};
                supplier = q.value(3).toString();
            }
            db.execDeferred(QStringLiteral("INSERT INTO ivserin (Ivserin_line_code, "
                                           "Ivserin_item_code, Ivserin_serial, Ivserin_store, "
                                           "Ivserin_date, Ivserin_supplier, Ivserin_qty, "
                                           "Ivserin_Reserved, Ivserin_type, Ivserin_SerSort) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?)"),
                            {unit[0], unit[1], unit[2], store, date, supplier, -l.qtyShip,
                             documentSortKey(unit[2].toString())});
            // Three key values here, as a sold unit is looked up without its store.
            db.execDeferred(QStringLiteral("DELETE FROM ivserout WHERE Ivserout_line_code = ? "
                                           "AND Ivserout_item_code = ? AND Ivserout_serial = ?"),
                            unit, expectOneRow(QStringLiteral("ivserout")));
            moved << unit[2].toString();
        }
    }
    return moved.join(QLatin1Char('\r'));
}

// Saves one line of a document, the invoice's own or one of its back order. With wantLineNumber it
// is written at once and its new Fadet_line is returned; otherwise it joins the waiting lines and
// the result is 0, which is not a line number.
int DocumentPosting::Run::insertLine(const PostingLine& l, const QString& docType,
                                     const QString& lineNumber, const QString& serialNumbers,
                                     double weight, bool wantLineNumber,
                                     std::optional<std::pair<double, double>> orderFigures) {
    // Two statements: a line without service or device details (most lines) leaves their
    // columns null without binding them.
    auto statement = [](bool details) {
        // The value list below follows this order exactly: 25 fixed columns, then a flag and an
        // amount for each of the twelve taxes, then the 26 details when present. A column added
        // here needs its value at the same place there.
        QStringList c{
            "Fadet_doc",         "Fadet_invoice",    "Fadet_Sort",          "Fadet_line_code",
            "Fadet_item_code",   "Fadet_desc",       "Fadet_kit",           "Fadet_core",
            "Fadet_core_cost",   "Fadet_qty_order",  "Fadet_qty_ship",      "Fadet_bo",
            "Fadet_bin_loc",     "Fadet_perc_comm",  "Fadet_price",         "Fadet_discount",
            "Fadet_sales_accnt", "Fadet_cost_accnt", "Fadet_cost",          "Fadet_total",
            "Fadet_Serial",      "Fadet_weight",     "Fadet_SerialNumbers", "Fadet_OnHand",
            "Fadet_Available"};
        for (int n = 1; n <= 12; ++n)
            c << numbered("Fadet_tax", n, "_code") << numbered("Fadet_tax", n);
        if (details)
            c << lineDetailColumns();
        return QStringLiteral("INSERT INTO fadet (%1) VALUES (%2)")
            .arg(c.join(QStringLiteral(", ")),
                 QStringList(c.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    };
    // Built once for the program's run; the texts do not depend on the line.
    static const QString withDetails = statement(true);
    static const QString withoutDetails = statement(false);
    const QString& sql = l.details.isEmpty() ? withoutDetails : withDetails;
    QVariantList v{
        docType,
        lineNumber,
        documentSortKey(lineNumber),
        l.lineCode,
        l.itemCode,
        l.desc,
        int(l.kit),
        int(l.core),
        l.coreCost,
        l.qtyOrder,
        l.qtyShip,
        int(l.bo),
        l.binLoc,
        l.percComm,
        l.price,
        l.discount,
        l.salesAccount,
        l.costAccount,
        Currency::fromDouble(l.cost).toDouble(),
        QVariant::fromValue(l.total.roundedToCents()),
        l.serial,
        weight,
        serialNumbers,
        orderFigures ? QVariant(orderFigures->first) : QVariant(QMetaType::fromType<double>()),
        orderFigures ? QVariant(orderFigures->second) : QVariant(QMetaType::fromType<double>())};
    // Taxes 1 and 2 are rounded to cents, as SaveDocument does with those two in the header; taxes
    // 3 to 12 keep their decimals.
    for (size_t n = 0; n < 12; ++n)
        v << int(l.taxFlags[n])
          << QVariant::fromValue(n < 2 ? l.taxes[n].roundedToCents() : l.taxes[n]);
    // A detail the line does not hold is bound as a null string, so the number of values still
    // matches the column list.
    if (!l.details.isEmpty())
        for (const QString& d : lineDetailColumns())
            v << l.details.value(d, QVariant(QMetaType::fromType<QString>()));
    // The part before VALUES, which is what flushLines hands over together with the rows waiting.
    const QString insertInto = sql.left(sql.indexOf(QStringLiteral(" VALUES (")));
    if (!wantLineNumber) {
        // Lines with and without details have different column lists and cannot share one
        // statement.
        if (!pendingLines.isEmpty() && pendingLineInsert != insertInto)
            flushLines();
        pendingLineInsert = insertInto;
        pendingLines.append(v);
        return 0;
    }
    // The waiting lines go first, so the rows are inserted in the order of the document.
    flushLines();
    return db.scalarPrepared(sql + QStringLiteral(" RETURNING Fadet_line"), v).toInt();
}

// The client-order key of a product in an order holds what the order's lines of that product
// still reserve, so a product on two lines counts both; the line and price are the last line's.
void DocumentPosting::Run::addToOrderKey(const PostingLine& l, const QString& order, double qty,
                                         int savedLine) {
    // Adds to an existing key and inserts one when no row was changed. Two lines of 3 and 4 of one
    // product leave a single key with 7.
    const QString line = padLineCode(l.lineCode);
    if (db.execPrepared(QStringLiteral("UPDATE fapkey SET Fapkey_client = ?, Fapkey_qty = "
                                       "ROUND(CAST(COALESCE(Fapkey_qty, 0) + ? AS NUMERIC), 6), "
                                       "Fapkey_line = ?, Fapkey_price = ?, Fapkey_date = ? WHERE "
                                       "Fapkey_line_code = ? AND Fapkey_item_code = ? AND "
                                       "Fapkey_store = ? AND Fapkey_invoice = ?"),
                        {client, qty, savedLine, l.price, date, line, l.itemCode, store, order}) ==
        0)
        db.execPrepared(QStringLiteral("INSERT INTO fapkey (Fapkey_line_code, Fapkey_item_code, "
                                       "Fapkey_store, Fapkey_invoice, Fapkey_line, Fapkey_client, "
                                       "Fapkey_qty, Fapkey_price, Fapkey_date) VALUES (?, ?, ?, "
                                       "?, ?, ?, ?, ?, ?)"),
                        {line, l.itemCode, store, order, savedLine, client, qty, l.price, date});
}

// Puts the unshipped rest of an invoice line on a new order. The first such line creates the
// order's header; its totals are not known yet and are filled in by writeBackOrderTotals after the
// last line.
void DocumentPosting::Run::addToBackOrder(const PostingLine& l, const ProductInfo& info) {
    const double rest = l.qtyOrder - l.qtyShip;
    if (backOrder.isEmpty()) {
        // The counter is raised and read in one statement, so two sessions cannot be given the
        // same number.
        backOrder = db.scalar(QStringLiteral("UPDATE ctrl SET Ctrl_fa_backorder = "
                                             "COALESCE(Ctrl_fa_backorder, 0) + 1 RETURNING "
                                             "Ctrl_fa_backorder"))
                        .toString();
        QVariantHash h;
        for (const char* c :
             {"Fahdr_client",      "Fahdr_order",        "Fahdr_date",      "Fahdr_du_date",
              "Fahdr_slsm",        "Fahdr_comm",         "Fahdr_shp_nom",   "Fahdr_shp_adr1",
              "Fahdr_shp_adr2",    "Fahdr_shp_city",     "Fahdr_shp_cp",    "Fahdr_shp_prov",
              "Fahdr_shp_country", "Fahdr_shp_tel",      "Fahdr_charge_to", "Fahdr_terms",
              "Fahdr_po",          "Fahdr_ship_via",     "Fahdr_memo",      "Fahdr_date_order",
              "Fahdr_time_order",  "Fahdr_time_invoice", "Fahdr_store",     "Fahdr_weight",
              "Fahdr_OnHold",      "Fahdr_Updated"}) {
            const QVariant v = doc.value(c);
            if (v.isValid() && !v.isNull())
                h.insert(QString::fromLatin1(c), v);
        }
        // Set after the copy, so the order carries its own type, number, user and date stamp.
        h.insert(QStringLiteral("Fahdr_doc"), docCode(DocType::Order));
        h.insert(QStringLiteral("Fahdr_invoice"), backOrder);
        h.insert(QStringLiteral("Fahdr_Sort"), documentSortKey(backOrder));
        h.insert(QStringLiteral("Fahdr_user"), p.m_user);
        h.insert(QStringLiteral("Fahdr_stamp"), QDate::currentDate());
        QStringList names = h.keys();
        // The key order of a QVariantHash is not fixed; sorting gives the same statement text each
        // time for the same columns.
        names.sort();
        QVariantList values;
        for (const QString& n : names)
            values << h.value(n);
        db.exec(QStringLiteral("INSERT INTO fahdr (%1) VALUES (%2)")
                    .arg(names.join(QStringLiteral(", ")),
                         QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                values);
        // Notes the back order's number on the invoice. The invoice's header is already in the
        // table, as it is inserted before the lines are posted.
        db.execDeferred(QStringLiteral("UPDATE fahdr SET Fahdr_BONumber = ? WHERE Fahdr_doc = ? "
                                       "AND Fahdr_invoice = ?"),
                        {backOrder, docCode(type), number});
    }
    // Built field by field from the invoice line; the serial number and the service details are
    // not carried over.
    PostingLine b;
    b.lineCode = l.lineCode;
    b.itemCode = l.itemCode;
    b.desc = l.desc;
    b.kit = l.kit;
    b.core = l.core;
    b.coreCost = l.coreCost;
    b.binLoc = l.binLoc;
    b.percComm = l.percComm;
    b.price = l.price;
    b.discount = l.discount;
    b.salesAccount = l.salesAccount;
    b.costAccount = l.costAccount;
    b.cost = l.cost;
    // The rest is both the ordered and the shipped quantity of the new line: 10 ordered and 7
    // shipped give 3 and 3.
    b.qtyOrder = rest;
    b.qtyShip = rest;
    b.taxFlags = l.taxFlags;
    b.total = lineAmount(l.price, rest, l.discount, info.priceUnit);
    // The taxes of the rest, by the rules of the invoice's ship-to province.
    LineTaxBasis basis;
    basis.total = b.total;
    basis.flags = l.taxFlags;
    b.taxes =
        lineTaxes(s.taxes, ProvinceFromPostalCode(doc.value("Fahdr_shp_cp").toString()), basis);
    backOrderTotals.total += b.total;
    for (size_t n = 0; n < 12; ++n)
        backOrderTotals.taxes[n] += b.taxes[n];
    // The line number is wanted for the client-order key, so this call also writes out the invoice
    // lines waiting.
    const int savedLine =
        insertLine(b, docCode(DocType::Order), backOrder, {}, 0, true, std::nullopt);
    // The back order reserves as an order saved from the screen does: a core line nothing,
    // since giving the order back releases none.
    if (reservesStock(b)) {
        addClientOrderQuantity(b, rest);
        addToOrderKey(b, backOrder, rest, savedLine);
    }
}

// The one rule for whether an order line holds stock, shared by orders from the screen and by back
// orders. A line without a line code is not a stock product.
bool DocumentPosting::Run::reservesStock(const PostingLine& l) {
    return !l.lineCode.trimmed().isEmpty() && !l.core;
}

// Raises the quantity clients have on order for a product. A product without a stock row in the
// store changes nothing, and then no change is queued for the remote copies either.
void DocumentPosting::Run::addClientOrderQuantity(const PostingLine& l, double qty) {
    const QString line = padLineCode(l.lineCode);
    if (db.execPrepared(QStringLiteral("UPDATE ivinv SET Ivinv_cli_order = "
                                       "ROUND(CAST(COALESCE(Ivinv_cli_order, 0) + ? AS NUMERIC), "
                                       "6) WHERE Ivinv_Line_Code = ? AND Ivinv_item_code = ? AND "
                                       "Ivinv_store = ?"),
                        {qty, line, l.itemCode, store}) > 0)
        LogRemoteChange(db, QStringLiteral("ivinv"),
                        inventory::stockRowKey(store, line, l.itemCode), RemoteChanged);
}

void DocumentPosting::Run::writeBackOrderTotals() {
    // No line fell short, so there is no order to complete.
    if (backOrder.isEmpty())
        return;
    // The back order's totals are the sums of its lines, every tax included.
    Currency grand = backOrderTotals.total;
    QString sets = QStringLiteral("Fahdr_total = ?");
    QVariantList values{QVariant::fromValue(backOrderTotals.total)};
    for (int n = 1; n <= 12; ++n) {
        sets += QStringLiteral(", ") + numbered("Fahdr_tax", n) + QStringLiteral(" = ?");
        values << QVariant::fromValue(backOrderTotals.taxes[static_cast<size_t>(n - 1)]);
        grand += backOrderTotals.taxes[static_cast<size_t>(n - 1)];
    }
    sets += QStringLiteral(", Fahdr_Freight = 0, Fahdr_g_total = ?");
    // Binds the grand total and then the key, following the total and the twelve taxes already in
    // the list.
    values << QVariant::fromValue(grand) << docCode(DocType::Order) << backOrder;
    db.execDeferred(
        QStringLiteral("UPDATE fahdr SET %1 WHERE Fahdr_doc = ? AND Fahdr_invoice = ?").arg(sets),
        values);
}

// Reports the line once for each tax flagged on it, with the line's total as the base, even where
// the tax itself came to zero. The code passed depends on the sign of the total: 3 above zero, 5
// below.
void DocumentPosting::Run::addTaxReportLines(const PostingLine& l) {
    if (l.total.isZero())
        return;
    for (size_t n = 0; n < 12; ++n)
        if (l.taxFlags[n])
            UpdateTaxRepTable(db, TaxRepTable::Sales, s.vatCode[n], l.total > Currency() ? 3 : 5,
                              date, number, l.total, l.taxes[n], false);
}

// The freight's taxes are what the header holds beyond the lines' taxes: reported on the
// freight, so the tax return holds every tax the ledger does.
void DocumentPosting::Run::addFreightTaxReportLines() {
    const Currency freight = doc.money("Fahdr_Freight");
    if (freight.isZero())
        return;
    // If the header holds 12.00 for a tax and the lines add up to 11.50, the remaining 0.50 is
    // reported on the freight. A tax with no remainder is not reported.
    for (size_t n = 0; n < 12; ++n) {
        Currency tax = doc.money(numbered("Fahdr_tax", static_cast<int>(n) + 1));
        for (const PostingLine& l : doc.lines)
            if (!l.isEmpty())
                tax -= l.taxes[n];
        if (!tax.isZero())
            UpdateTaxRepTable(db, TaxRepTable::Sales, s.vatCode[n], freight > Currency() ? 3 : 5,
                              date, number, freight, tax, false);
    }
}

void DocumentPosting::Run::writeCoreLines() {
    std::vector<CoreLineRow> rows;
    // When applyCoreBank ran, its rows hold each core once with the quantity typed. The document's
    // own lines may be split by then, so they are used only when it did not run.
    if (doc.coreRows)
        rows = *doc.coreRows;
    else
        for (const PostingLine& l : doc.lines)
            if (l.core && !l.isEmpty())
                rows.push_back({l.lineCode, l.itemCode, l.qtyShip});
    for (const CoreLineRow& r : rows)
        db.execDeferred(QStringLiteral("INSERT INTO CoreLines (ClientCode, LineCode, ItemCode, "
                                       "Date, InvoiceNumber, Qty) VALUES (?, ?, ?, ?, ?, ?)"),
                        {client, padLineCode(r.lineCode), r.itemCode, date, number, r.qty});
}

// Brings an invoice into the client's account: the salesrep's sales, the open items and the
// client's own sales figures. The salesrep is credited with the total before taxes and freight,
// converted by the currency rates, while the client's item carries the grand total.
void DocumentPosting::Run::postReceivables() {
    const Currency grand = doc.money("Fahdr_g_total");
    const Currency total = doc.money("Fahdr_total");
    if (!salesrep.isEmpty())
        addSalesrepSale(db, salesrep, ConvertCurrency(s.rates, 0, currency, total), writes);

    receivables::OpenItem item;
    item.client = client;
    item.invoice = number;
    item.date = date;
    // A grand total of zero is booked as a credit note too. A credit note is due on its own date
    // and refers to its own number.
    if (grand > Currency()) {
        item.type = QString::fromLatin1(receivables::CarType::Invoice);
        item.dueDate = dateOf(doc.value("Fahdr_du_date"));
    } else {
        item.type = QString::fromLatin1(receivables::CarType::CreditNote);
        item.dueDate = date;
        item.ref = number;
    }
    item.amount = grand;
    item.memo = doc.value("Fahdr_memo").toString();
    item.salesrep = salesrep;
    item.proTax = doc.money("Fahdr_tax1");
    item.fedTax = doc.money("Fahdr_tax2");
    item.po = doc.value("Fahdr_po").toString();
    QList<receivables::OpenItem> openItems{item};
    // What was not left on account was paid with the invoice and is booked against it. With a
    // grand total of 115.00 and 15.00 on account, a payment of -100.00 follows and 15.00 stays
    // open. When the whole amount is on account there is no payment item.
    if (grand != onAccount) {
        receivables::OpenItem paid = item;
        paid.type = QString::fromLatin1(receivables::CarType::Payment);
        paid.dueDate = date;
        // Without a payment mode in the request the reference is "p" and the invoice number;
        // either is cut to ten characters.
        paid.ref = (request.clientPaymentMode.isEmpty() ? QStringLiteral("p") + number
                                                        : request.clientPaymentMode)
                       .left(10);
        paid.amount = -(grand - onAccount);
        openItems << paid;
    }
    receivables::OpenItemWriter items(db, p.m_locks, p.m_user, p.m_language);
    items.setWrites(writes);
    items.post(openItems);
    addClientSale(db, client, date, grand, !onAccount.isZero());
}

// Builds the entry in memory; SaveDocument posts it. Payments and costs are passed as debits;
// taxes, freight, sales and the inventory account as credits. It needs salesTable and costTable
// complete, so it runs after the last line.
std::optional<ledger::JournalEntry> DocumentPosting::Run::journalEntry() {
    ledger::JournalEntry entry;
    entry.period = period;
    // Each foreign currency has a journal of its own: currency 1 posts to journal 12, currency 4
    // to 15.
    entry.journal = currency == 0 ? ledger::Journal::Sales : currency + 11;
    entry.date = date;
    entry.type = QStringLiteral("1");
    entry.user = p.m_user;
    entry.memo = clientName;
    // Adds one amount on the side its sign calls for and stores it positive. A sales amount of
    // -50.00, passed as a credit, becomes a debit of 50.00. Zero amounts and account 0 give no
    // line.
    auto add = [&](int account, Currency amount, bool debit) {
        if (account == 0 || amount.isZero())
            return;
        ledger::JournalLine line;
        line.account = account;
        if ((amount > Currency()) == debit)
            line.debit = amount > Currency() ? amount : -amount;
        else
            line.credit = amount > Currency() ? amount : -amount;
        entry.lines.push_back(line);
    };
    for (size_t i = 0; i < 10; ++i) {
        // A payment mode that stands for the receivables account posts to the receivables account
        // of the client's currency instead.
        const int account = s.modeAccounts[i] == s.arAccount
                                ? s.arOfCurrency[static_cast<size_t>(currency)]
                                : s.modeAccounts[i];
        add(account, doc.money(numbered("Fahdr_pmt", static_cast<int>(i) + 1)), true);
    }
    if (s.vat) {
        for (size_t n = 0; n < 12; ++n)
            add(s.vatAccount[n], doc.money(numbered("Fahdr_tax", static_cast<int>(n) + 1)), false);
    } else {
        add(s.fedTaxAccount, doc.money("Fahdr_tax1"), false);
        const int province = ProvinceFromPostalCode(doc.value("Fahdr_shp_cp").toString());
        // The province index is held to 0 to 12, the size of the table.
        add(s.provincialAccount[static_cast<size_t>(std::clamp(province, 0, 12))],
            doc.money("Fahdr_tax2"), false);
    }
    const Currency freight = doc.money("Fahdr_Freight");
    if (!freight.isZero()) {
        // The freight account is used only when the chart of accounts has it; otherwise the
        // freight goes to the general sales account, so its amount is not lost from the entry.
        const bool known =
            s.freightAccount != 0 &&
            db.scalar(QStringLiteral("SELECT 1 FROM glm WHERE Glm_account = ?"), {s.freightAccount})
                .isValid();
        add(known ? s.freightAccount : s.generalSalesAccount, freight, false);
    }
    for (const auto& [account, amount] : salesTable)
        add(account, amount, false);
    Currency costs;
    for (const auto& [account, amount] : costTable) {
        add(account, amount, true);
        // Counts just the amounts add() accepts, so the credit to inventory below equals the cost
        // debits.
        if (account != 0)
            costs += amount;
    }
    if (!costs.isZero()) {
        // The inventory account of a store is looked up once and kept with the settings for later
        // saves.
        auto account = p.m_inventoryAccounts.constFind(store);
        if (account == p.m_inventoryAccounts.constEnd())
            account = p.m_inventoryAccounts.insert(
                store, db.scalar(QStringLiteral("SELECT Ivmag_inv_account FROM ivmag WHERE "
                                                "Ivmag_store_number = ?"),
                                 {store})
                           .toInt());
        add(*account, costs, false);
    }
    if (entry.lines.empty())
        return std::nullopt;
    // The first choice of reference; SaveDocument supplies numbered variants for when it is taken.
    entry.reference = number;
    return entry;
}

// Posts one line in a fixed order. Stock comes first because it settles the line's cost, which the
// statistics, the history, the journal and the saved line use. The serials move before the line is
// inserted, since their numbers are stored on it, and the client-order key comes after, since it
// needs the line's number.
void DocumentPosting::Run::postLine(size_t index) {
    PostingLine& l = doc.lines[index];
    const QString line = padLineCode(l.lineCode);
    const bool hasProduct = !l.itemCode.isEmpty();
    // The reference is kept through the calls below. SaveDocument has looked up the lines'
    // products beforehand, so no insertion into the cache moves the entry meanwhile.
    const ProductInfo& info = product(l.lineCode, l.itemCode);

    // A non-stock line costs its unit cost times the quantity shipped.
    if (!hasProduct && l.qtyShip != 0 && l.cost == 0)
        l.cost = Currency::fromDouble(l.unitCost * l.qtyShip).toDouble();
    // The stock figures saved with an order line. They are read before this line adds its own
    // quantity to the client orders below, though earlier lines of the same order have already
    // done so.
    std::optional<std::pair<double, double>> orderFigures;
    if (type == DocType::Order && !l.lineCode.trimmed().isEmpty() && hasProduct)
        if (const std::optional<inventory::StockFigures> f =
                inventory::readStockFigures(db, l.lineCode, l.itemCode, store))
            orderFigures = std::pair{f->onHand, f->available()};
    const double weight = info.exists ? l.qtyShip * info.weight : 0;

    // The line's own cost is the starting point; postStock replaces it where cost layers are
    // moved.
    Currency extendedCost = Currency::fromDouble(l.cost);
    double balance = 0;
    Currency kitCostOfLine;
    if (invoice) {
        // Done on the kit line, before the components behind it are posted and take the layers
        // down. In mode 3 no stock is moved and the line's own cost stands.
        if (info.kit && mode != 3) {
            kitCostOfLine = kitCost(index);
            l.cost = kitCostOfLine.toDouble();
            extendedCost = kitCostOfLine;
        }
        if (hasProduct)
            postStock(l, info, extendedCost, balance, kitCostOfLine);
        if (mode == 0) {
            // Cores go to the client's core balance and not into the statistics. Components are
            // left out of the statistics as well, since their kit line already stands for the
            // sale.
            if (l.core) {
                if (hasProduct)
                    postCoreBalance(l, info);
            } else if (!l.kit) {
                StatisticsLine st;
                st.client = client;
                st.salesrep = salesrep;
                st.store = store;
                st.lineCode = l.lineCode;
                st.itemCode = l.itemCode;
                st.quantity = l.qtyShip;
                st.net = netAmount(l.price, l.discount, l.qtyShip);
                st.converted = ConvertCurrency(s.rates, 0, currency, st.net);
                st.cost = extendedCost;
                st.price = l.price;
                statistics->add(st);
            }
        }
        // Skipping lines with nothing shipped also keeps the division in postHistory from a zero
        // quantity.
        if (mode != 3 && !l.core && l.qtyShip != 0)
            postHistory(l, info, extendedCost, balance);
        if (mode == 0) {
            auto addTo = [](std::vector<std::pair<int, Currency>>& table, int account,
                            Currency amount) {
                for (auto& entry : table)
                    if (entry.first == account) {
                        entry.second += amount;
                        return;
                    }
                table.emplace_back(account, amount);
            };
            // Rounded line by line before adding, as the saved line's Fadet_total is, so the
            // account's amount equals the sum of the stored lines.
            const Currency total = l.total.roundedToCents();
            if (!total.isZero() && l.salesAccount != 0)
                addTo(salesTable, l.salesAccount, total);
            // A kit's components leave the stock at the cost their kit line carries.
            if (l.costAccount != 0 && !l.kit)
                addTo(costTable, l.costAccount, Currency::fromDouble(l.cost).roundedToCents());
        }
    } else if (type == DocType::Order && reservesStock(l)) {
        addClientOrderQuantity(l, l.qtyOrder);
    }

    // An invoice moves the serials captured for it and stores their numbers; an order just
    // reserves the serial typed on the line, and the returned text is empty.
    QString serialNumbers;
    if (invoice && !doc.serials.empty())
        serialNumbers = postSerials(l);
    else if (type == DocType::Order && !l.lineCode.trimmed().isEmpty())
        postSerials(l);
    // Asking for the number writes the line at once, so it is done only where a client-order key
    // follows.
    const bool orderKey = type == DocType::Order && reservesStock(l);
    const int saved =
        insertLine(l, docCode(type), number, serialNumbers, weight, orderKey, orderFigures);
    if (orderKey)
        addToOrderKey(l, number, l.qtyOrder, saved);
    // A line flagged for back order but shipped in full leaves nothing to order.
    if (invoice && l.bo && l.qtyShip < l.qtyOrder)
        addToBackOrder(l, info);
    if (invoice && s.vat)
        addTaxReportLines(l);
    // Set at the very end, so postCoreCounters still saw the line before this one. Empty lines are
    // not posted and do not count as a line between.
    previousLine = &l;
}

// ---- The save -------------------------------------------------------------------------------

DocumentPosting::DocumentPosting(Connection& company, RecordLocks& locks, QString user,
                                 int language)
    : m_company(company), m_locks(locks), m_user(std::move(user)), m_language(language),
      m_journal(std::make_unique<ledger::JournalWriter>(company, language)) {}

// Defined here, where Settings is a complete type: a unique_ptr to it cannot be destroyed where it
// is only declared.
DocumentPosting::~DocumentPosting() = default;

// Works on its own copy of the document, so the caller's stays as it was even when the save is
// refused. The result holds either the number saved, a refusal text, or the message line for a
// number that cannot be used. Errors not caught here leave as exceptions, without a commit.
SaveResult DocumentPosting::SaveDocument(PostingDocument doc, const SaveRequest& request) {
    SaveResult result;
    if (!m_settings)
        readSettings();
    const Settings& s = *m_settings;
    Run run(*this, doc, request);
    run.invoice = doc.type == DocType::Invoice;
    run.mode = s.updateType;
    run.client = doc.value("Fahdr_client").toString();
    run.salesrep = doc.value("Fahdr_slsm").toString();
    run.date = dateOf(doc.value("Fahdr_date"));
    run.store = doc.value("Fahdr_store").toInt();
    auto refuse = [&](const QString& text) {
        result.refusal = text;
        return result;
    };

    if (doc.type == DocType::Recurring)
        if (const std::optional<QString> refusal =
                recurringScheduleRefusal(doc.value("Fahdr_duration").toInt(),
                                         doc.value("Fahdr_dys_mths_yrs").toInt(), m_language))
            return refuse(*refusal);
    // An early test that spares the user the wait for locks. The number can still be taken by
    // another session until the header is inserted.
    if (!request.typedNumber.isEmpty())
        if (const std::optional<Fa02Line> line =
                checkTypedNumber(m_company, doc.type, request.typedNumber)) {
            result.line = line;
            return result;
        }
    // An order, quote or recurring document posts nothing to the ledger and needs no period.
    if (run.invoice) {
        try {
            run.period = s.periods.periodOf(ledger::Module::Invoicing, run.date, m_language);
        } catch (const Error& e) {
            return refuse(e.message());
        }
        if (run.period <= 0)
            return refuse(msg("fa02post.noPeriod", m_language));
        // Mode 0 is the one that writes a journal entry. A line whose total rounds to zero cents
        // is let through without an account because postLine adds nothing to the sales table for
        // it. simplified() removes the gaps left by a blank code or description.
        if (s.updateType == 0)
            for (const PostingLine& l : doc.lines)
                if (!l.isEmpty() && !l.total.roundedToCents().isZero() && l.salesAccount == 0)
                    return refuse(msg("fa02post.noSalesAccount", m_language)
                                      .arg(l.lineCode.trimmed() + QLatin1Char(' ') + l.itemCode +
                                           QLatin1Char(' ') + l.desc)
                                      .simplified());
    }

    // The lock rows of the products, the client and the salesrep are waited for before the
    // transaction: a screen editing one of them holds the save back, never the other way.
    QStringList products;
    for (const PostingLine& l : doc.lines)
        if (!l.itemCode.isEmpty())
            products << inventory::productKey(l.lineCode, l.itemCode);
    // The products of a recalled order are waited for as well, because giving back its
    // reservations changes their stock even if the new document no longer has them.
    if (request.recalled && request.recalled->type == DocType::Order)
        products << documentProducts(m_company, request.recalled->type, request.recalled->number);
    products.removeDuplicates();
    // The lock rows of all three are read in one statement; a wait reads its own again.
    const bool receivables = run.invoice && s.updateType != 3;
    try {
        // With no products the list is simply empty; the salesrep and the client are added only
        // when the document names them.
        QList<RecordLocks::Wait> waits{{QStringLiteral("ivprod"), products}};
        if (receivables) {
            // The salesrep's, then the client's (as the open items' writer waits for it).
            if (!run.salesrep.isEmpty())
                waits.append({QStringLiteral("slsm"), {run.salesrep}, true});
            if (!run.client.isEmpty())
                waits.append({QStringLiteral("cli"), {run.client}, true});
        }
        m_locks.WaitUnlocked(waits, m_language, request.lockTimeout);
        // Placed ahead of the transaction with the waits; an error from either becomes a refusal
        // before anything is written.
        prepareRemoteQueue(m_company);
    } catch (const Error& e) {
        return refuse(e.message());
    }

    // The BEGIN leaves no query of the driver read before it current, and the save keeps none
    // alive across a write: in a transaction of its own the shared writers defer too.
    run.writes = m_company.writesOfNewTransaction();
    Transaction transaction(m_company, run.writes);
    QString clientPaymentMode;
    try {
        // The client, the stock rows (taken in key order) and the products, read in one round
        // trip: none of them needs the answer of another.
        std::vector<KeptRead> reads;
        // In mode 3, and for documents other than invoices, the client is not read here: the
        // currency stays 0 and the name empty.
        if (receivables)
            reads.push_back({QStringLiteral("SELECT Cli_currency, Cli_name, Cli_PaymentMode FROM "
                                            "cli WHERE Cli_code = ?"),
                             {run.client}, [&](QSqlQuery& c) {
                                 if (!c.next())
                                     return;
                                 // Any number outside 0 to 4 is brought to the nearest end, since
                                 // it indexes the five receivables accounts.
                                 run.currency = std::clamp(c.value(0).toInt(), 0, 4);
                                 run.clientName = c.value(1).toString();
                                 clientPaymentMode = c.value(2).toString();
                             }});
        run.holdStockRows(reads);
        run.readProducts(reads);
        // A new document's number is counted in the same round trip, after the stock rows
        // (the counter's row is taken after them, as before; a refusal gives it back with the
        // rest). A recalled document takes its own apart first.
        const bool counted = !request.recalled && request.typedNumber.isEmpty();
        // run.number is filled when the read is answered, so it must not be used before
        // readTogether returns.
        if (counted)
            reads.push_back(nextDocumentNumberRead(doc.type, run.number));
        m_company.readTogether(reads);
        // These steps build on the answers just received: the stock rows are collected and the
        // serials taken, products still missing are read, and only then is the recalled document
        // removed, with its stock rows already held.
        run.stockRowsHeld();
        run.productsRead();
        if (request.recalled)
            run.takeApartRecalled();

        // The number: a recalled document saved again under its own type keeps its own.
        if (!counted)
            run.number = !request.newNumber && !run.invoice && request.recalled
                             ? request.recalled->number
                         : request.typedNumber.isEmpty() ? NextDocumentNumber(m_company, doc.type)
                                                         : request.typedNumber;

        if (run.invoice) {
            // A document without payments is paid by the modes named as the client's.
            bool anyPayment = false;
            for (int i = 1; i <= 10; ++i)
                anyPayment = anyPayment || !doc.money(numbered("Fahdr_pmt", i)).isZero();
            // The client's usual mode receives the whole grand total. If the client has no mode,
            // or none of that name exists, the invoice keeps no payment at all.
            if (!anyPayment) {
                const QString mode =
                    receivables ? clientPaymentMode
                                : m_company
                                      .scalarPrepared(QStringLiteral("SELECT Cli_PaymentMode "
                                                                     "FROM cli WHERE Cli_code = ?"),
                                                      {run.client})
                                      .toString();
                // The test for an empty mode keeps a client without one from matching the payment
                // modes that have no name.
                for (size_t i = 0; i < 10; ++i)
                    if (!mode.isEmpty() && s.modeNames[i] == mode)
                        doc.setValue(numbered("Fahdr_pmt", static_cast<int>(i) + 1),
                                     QVariant::fromValue(doc.money("Fahdr_g_total")));
            }
            // What is left owed: every payment under a mode posted to the receivables account.
            for (size_t i = 0; i < 10; ++i)
                if (s.modeAccounts[i] == s.arAccount && s.arAccount != 0)
                    run.onAccount += doc.money(numbered("Fahdr_pmt", static_cast<int>(i) + 1));
        }

        // The last changes to the header before it is inserted; the recalled document's number is
        // already in Fahdr_order by now.
        doc.setValue("Fahdr_doc", docCode(doc.type));
        doc.setValue("Fahdr_invoice", run.number);
        doc.setValue("Fahdr_Sort", documentSortKey(run.number));
        doc.setValue("Fahdr_user", m_user);
        doc.setValue("Fahdr_stamp", QDate::currentDate());
        for (const char* c : {"Fahdr_total", "Fahdr_tax1", "Fahdr_tax2", "Fahdr_g_total"})
            doc.setValue(c, QVariant::fromValue(doc.money(c).roundedToCents()));
        // A product that is not found weighs nothing. The loop also puts each non-empty line's
        // product into the cache, which the reference held in postLine counts on.
        double weight = 0;
        for (const PostingLine& l : doc.lines)
            if (!l.isEmpty() && run.product(l.lineCode, l.itemCode).exists)
                weight += l.qtyShip * run.product(l.lineCode, l.itemCode).weight;
        doc.setValue("Fahdr_weight", weight);
        // The header goes before its lines: addToBackOrder updates this row with the number of the
        // back order.
        run.insertHeader();

        if (run.invoice && s.updateType == 0)
            run.statistics = std::make_unique<SalesStatistics>();
        for (size_t i = 0; i < doc.lines.size(); ++i)
            if (!doc.lines[i].isEmpty())
                run.postLine(i);
        // The last lines leave the queue here, and by now the back order's sums are complete.
        run.flushLines();
        run.writeBackOrderTotals();
        if (run.invoice && s.vat)
            run.addFreightTaxReportLines();
        if (run.invoice) {
            run.writeCoreLines();
            // The journal entry's reads (its accounts, whether its reference is free) go with
            // the round trip that answers the statistics' updates.
            std::optional<ledger::JournalEntry> entry;
            // Filled by the reads built below and handed on to the posting, so it has to live
            // until the entry is written.
            ledger::JournalWriter::NewEntryReads entryRead;
            std::vector<KeptRead> entryReads;
            if (s.updateType == 0) {
                entry = run.journalEntry();
                if (entry)
                    entryReads = m_journal->readsOfNewEntry(*entry, entryRead);
            }
            // When there are statistics to write, the journal's reads travel with them; otherwise
            // they are sent on their own before the entry is posted.
            if (run.statistics && !run.statistics->isEmpty()) {
                StatisticsDocument st;
                st.date = run.date;
                st.invoice = run.number.toInt();
                const Currency grand = doc.money("Fahdr_g_total");
                st.total = grand;
                st.convertedTotal = ConvertCurrency(s.rates, 0, run.currency, grand);
                st.bucket = statisticsBucket(run.period);
                run.statistics->write(m_company, st, entryReads);
                entryReads.clear(); // they ran
            }
            if (receivables) {
                run.postReceivables();
                LogRemoteChange(m_company, QStringLiteral("fahdr"), run.number, RemoteNew,
                                run.writes);
            }
            if (entry) {
                // The list is empty if the reads already ran with the statistics.
                m_company.readTogether(entryReads);
                m_journal->setWrites(run.writes);
                // The entry is tried under the invoice number first; if that is taken, the
                // function names the next choices, such as 1042-1 for invoice 1042.
                m_journal->postUnderFreeReference(
                    std::move(*entry), [&run](int n) {
                        return run.number + QStringLiteral("-") + QString::number(n);
                    },
                    entryRead);
            }
        }
        // Lets the caller add work of its own to the same transaction, with the number now known.
        // If it gives back a text, the whole save is undone with that text as the refusal.
        if (request.withinTransaction)
            if (const std::optional<QString> refusal = request.withinTransaction(run.number))
                throw Refused{*refusal};
        transaction.commit();
    } catch (const Refused& r) {
        return refuse(r.text);
    } catch (Fa02Line line) {
        result.line = line;
        return result;
    } catch (const ledger::JournalError& e) {
        return refuse(e.message());
    }
    // Reached only after the commit, so a number in the result belongs to a stored document.
    // backOrder stays empty when no line fell short.
    result.saved = true;
    result.number = run.number;
    result.backOrder = run.backOrder;
    return result;
}

} // namespace orvel::invoicing
