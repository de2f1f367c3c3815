/*
 * Reads stored sales documents and purchase orders into the form's document structure, and maps
 * the entry numbers of a layout to the columns they print. A reader fetches the header first and
 * gives up if there is none, then adds the related records, then walks the lines and puts
 * calculated columns beside the stored ones. The catalogue tables and the readers meet only
 * through column names: an entry prints blank when no reader supplies its key, in lower case.
 * Layout readers choose the tables and the picture for a document kind, and the form joins layout,
 * catalogue and document.
 */
#include "layouts/invoiceform.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/salestaxsetup.h"
#include "platform/texts.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <array>

namespace orvel::layouts {

namespace {

// One catalogue entry in compact form. invoiceCatalogueEntry() turns it into a FormEntry and adds
// the rarer flags (core, serial list, long text) by entry number.
struct CatalogueRow {
    FormRecord record;
    const char* column;
    FormFormat format;
    bool right;
    bool lastPage;
    bool comment; // blank on a comment line
};

using R = FormRecord;
using F = FormFormat;

// Entries 1 to 94, in order.
const std::array<CatalogueRow, InvoiceCatalogueSize>& invoiceRows() {
    // The position is the entry number: the row at index 24 is entry 25, Fahdr_total. Stored
    // layouts refer to these numbers and the entry functions test some of them (52, 53, 75, 76,
    // 77, 79), so a row inserted in the middle would shift all that follow. "terms",
    // "Fadet_desc1", "list_price" and "qty_bo" are filled in by readInvoiceDocument().
    static const std::array<CatalogueRow, InvoiceCatalogueSize> rows = {{
        {R::Header, "Fahdr_invoice", F::Text, false, false, false},
        {R::Header, "Fahdr_client", F::Text, false, false, false},
        {R::Header, "Fahdr_order", F::Number, false, false, false},
        {R::Header, "Fahdr_date", F::Date, false, false, false},
        {R::Header, "Fahdr_du_date", F::Date, false, false, false},
        {R::Header, "Fahdr_slsm", F::Text, false, false, false},
        {R::Client, "Cli_name", F::Text, false, false, false},
        {R::Client, "Cli_adr1", F::Text, false, false, false},
        {R::Client, "Cli_adr2", F::Text, false, false, false},
        {R::Client, "Cli_city", F::Text, false, false, false},
        {R::Client, "Cli_prov", F::Text, false, false, false},
        {R::Client, "Cli_postal_code", F::Text, false, false, false},
        {R::Client, "Cli_tel", F::Text, false, false, false},
        {R::Header, "Fahdr_shp_nom", F::Text, false, false, false},
        {R::Header, "Fahdr_shp_adr1", F::Text, false, false, false},
        {R::Header, "Fahdr_shp_adr2", F::Text, false, false, false},
        {R::Header, "Fahdr_shp_city", F::Text, false, false, false},
        {R::Header, "Fahdr_shp_prov", F::Text, false, false, false},
        {R::Header, "Fahdr_shp_cp", F::Text, false, false, false},
        {R::Header, "Fahdr_shp_tel", F::Text, false, false, false},
        {R::Header, "terms", F::Text, false, false, false},
        {R::Header, "Fahdr_po", F::Text, false, false, false},
        {R::Header, "Fahdr_date_shp", F::Date, false, false, false},
        {R::Header, "Fahdr_ship_via", F::Text, false, false, false},
        {R::Header, "Fahdr_total", F::Money, true, true, false},
        {R::Header, "Fahdr_tax1", F::Money, true, true, false},
        {R::Header, "Fahdr_tax2", F::Money, true, true, false},
        {R::Header, "Fahdr_g_total", F::Money, true, true, false},
        {R::Header, "Fahdr_memo", F::Text, false, false, false},
        {R::Header, "Fahdr_pmt1", F::Money, true, false, false},
        {R::Header, "Fahdr_pmt2", F::Money, true, false, false},
        {R::Header, "Fahdr_pmt3", F::Money, true, false, false},
        {R::Header, "Fahdr_pmt4", F::Money, true, false, false},
        {R::Header, "Fahdr_pmt5", F::Money, true, false, false},
        {R::Header, "Fahdr_pmt6", F::Money, true, false, false},
        {R::Header, "Fahdr_pmt7", F::Money, true, false, false},
        {R::Header, "Fahdr_pmt8", F::Money, true, false, false},
        {R::Header, "Fahdr_pmt9", F::Money, true, false, false},
        {R::Header, "Fahdr_pmt10", F::Money, true, false, false},
        {R::Client, "Cli_fax", F::Text, false, false, false},
        {R::Client, "Cli_contact", F::Text, false, false, false},
        {R::Client, "Cli_terr", F::Text, false, false, false},
        {R::Client, "Cli_current_bal", F::Money, true, false, false},
        {R::Client, "Cli_sales_mth", F::Money, true, false, false},
        {R::Client, "Cli_sales_ytd", F::Money, true, false, false},
        {R::Salesrep, "Slsm_nom", F::Text, false, false, false},
        {R::Line, "Fadet_line_code", F::Text, false, false, false},
        {R::Line, "Fadet_item_code", F::Text, false, false, false},
        {R::Line, "Fadet_desc1", F::Text, false, false, false},
        {R::Line, "Fadet_qty_order", F::Quantity, true, false, true},
        {R::Line, "Fadet_qty_ship", F::Quantity, true, false, true},
        {R::Line, "Fadet_tax1_code", F::Flag, true, false, false},
        {R::Line, "Fadet_tax2_code", F::Flag, true, false, false},
        {R::Line, "Fadet_price", F::Quantity, true, false, true},
        {R::Line, "Fadet_discount", F::Number, true, false, true},
        {R::Line, "Fadet_total", F::Money, true, false, true},
        {R::Line, "Fadet_tax1", F::Money, true, false, false},
        {R::Line, "Fadet_tax2", F::Money, true, false, false},
        {R::Control, "Ctrl_fed_tax_no", F::Text, false, false, false},
        {R::Control, "Ctrl_pro_tax_no", F::Text, false, false, false},
        {R::Company, "Comp_Name", F::Text, false, false, false},
        {R::Company, "Comp_Adr1", F::Text, false, false, false},
        {R::Company, "Comp_Adr2", F::Text, false, false, false},
        {R::Company, "Comp_City", F::Text, false, false, false},
        {R::Company, "Comp_Prov", F::Text, false, false, false},
        {R::Company, "Comp_Postal_Code", F::Text, false, false, false},
        {R::Product, "Ivprod_um", F::Text, false, false, true},
        {R::Header, "Fahdr_start_date", F::Date, false, false, false},
        {R::Header, "Fahdr_end_date", F::Date, false, false, false},
        {R::Page, "", F::Text, false, false, false},
        {R::Line, "qty_bo", F::Quantity, false, false, true},
        {R::Client, "Cli_country", F::Text, false, false, false},
        {R::Header, "Fahdr_shp_country", F::Text, false, false, false},
        {R::Line, "list_price", F::ListPrice, false, false, false},
        {R::Line, "Fadet_Serial", F::Text, false, false, false},
        {R::ShipTo, "Cli_fax", F::Text, false, false, false},
        {R::Line, "Fadet_bin_loc", F::Text, false, false, true},
        {R::Product, "Ivprod_applies_to", F::Text, false, false, false},
        {R::Product, "Ivprod_LongDesc", F::Text, false, false, false},
        {R::Line, "Fadet_weight", F::Number, true, false, false},
        {R::Header, "Fahdr_weight", F::Number, true, false, false},
        {R::Header, "Fahdr_user", F::Text, false, false, false},
        {R::Header, "Fahdr_stamp", F::Date, false, false, false},
        {R::Client, "Cli_bank", F::Text, false, false, false},
        {R::Client, "Cli_bank_tel", F::Text, false, false, false},
        {R::Line, "Fadet_UserName", F::Text, false, false, false},
        {R::Line, "Fadet_GsmNo", F::Text, false, false, false},
        {R::Line, "Fadet_AgreementNo", F::Text, false, false, false},
        {R::Line, "Fadet_Tarrif", F::Text, false, false, false},
        {R::Product, "Ivprod_alt_key1", F::Text, false, false, false},
        {R::Product, "Ivprod_alt_key2", F::Text, false, false, false},
        {R::Line, "Fadet_OnHand", F::Number, false, false, false},
        {R::Line, "Fadet_Available", F::Number, false, false, false},
        {R::Header, "Fahdr_freight", F::Money, true, false, false},
    }};
    return rows;
}

// The columns of the current row, keys lower-cased; a history table's prefix ("fahdra_",
// "fadeta_") read as the current one's.
FormValues valuesOf(const QSqlQuery& q) {
    // Dropping the character at index 5 turns "fahdra_invoice" into "fahdr_invoice" and
    // "fadeta_line" into "fadet_line", so the code after this needs one set of names for current
    // and history documents.
    FormValues v;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        QString key = rec.fieldName(i).toLower();
        if (key.startsWith(QLatin1String("fahdra_")) || key.startsWith(QLatin1String("fadeta_")))
            key.remove(5, 1);
        v.insert(key, q.value(i));
    }
    return v;
}

// One row of a statement the printing of every document repeats (kept prepared).
FormValues readOne(Connection& db, const QString& sql, const QVariantList& params) {
    // Without a matching row the map stays empty, which callers take as "not found". A row that
    // was read has its keys even where the values are NULL, so it never looks empty.
    FormValues v;
    db.readPrepared(sql, params, [&](const QSqlQuery& q) { v = valuesOf(q); });
    return v;
}

// The columns the catalogue and the printing rules read of the client, product and control rows.
const QString ClientColumns = QStringLiteral(
    "Cli_code, Cli_name, Cli_adr1, Cli_adr2, Cli_city, Cli_prov, Cli_postal_code, Cli_country, "
    "Cli_tel, Cli_fax, Cli_contact, Cli_terr, Cli_current_bal, Cli_sales_mth, Cli_sales_ytd, "
    "Cli_bank, Cli_bank_tel, Cli_currency, Cli_language, Cli_email, Cli_email_invoice, "
    "Cli_format1, Cli_format2, Cli_format3");
// A product entry of the invoice catalogue needs its column here or it prints blank. The first
// description, the first price and the three CommentsOn flags are read for the rules in
// readInvoiceDocument().
const QString ProductColumns = QStringLiteral(
    "Ivprod_um, Ivprod_desc_1, Ivprod_desc_2, Ivprod_price1, Ivprod_applies_to, "
    "Ivprod_LongDesc, Ivprod_alt_key1, Ivprod_alt_key2, Ivprod_CommentsOnI, Ivprod_CommentsOnO, "
    "Ivprod_CommentsOnQ");
// Used for invoices and purchase orders alike. The four currency signs feed
// partnerCurrencySymbol(), and the two tax numbers are printed and also decide whether their
// captions appear.
const QString ControlColumns = QStringLiteral(
    "Ctrl_fed_tax_no, Ctrl_pro_tax_no, Ctrl_Decimal, Ctrl_PrInvKit, Ctrl_PrOrKit, "
    "Ctrl_PrQuotKit, Ctrl_curr1_sign, Ctrl_curr2_sign, Ctrl_curr3_sign, Ctrl_curr4_sign, "
    "Ctrl_EmailDocType");

// A missing key or a NULL gives an empty text as well, so callers need to test isEmpty() alone.
// The key must be in lower case.
QString text(const FormValues& v, const char* key) {
    return v.value(QString::fromLatin1(key)).toString().trimmed();
}

// The shipped layouts caption the document's two taxes and the company's two tax numbers
// with the Canadian federal and provincial names of either language ("GST", "PST No.", "TPS",
// "No TVP"): they print with the names of the province the document is shipped to (HST where
// its rate is harmonized, QST in Québec), as invoice entry shows them; the caption of a tax
// number the company has not entered prints blank. A caption the company changed prints as
// written, and so does every caption under another tax system.
QHash<QString, QString> invoiceTaxCaptions(Connection& company, const FormValues& header,
                                            const FormValues& control) {
    // A NULL setting converts to 0 and so counts as the system whose captions are replaced. For
    // another system the map stays empty and the form prints the layout's own texts.
    const QVariant system = company.scalar(QStringLiteral("SELECT Ctrl_TaxSystem FROM ctrl"));
    if (system.toInt() != 0)
        return {};
    // The ship-to postal code decides, not the client's address.
    const int province = ProvinceFromPostalCode(text(header, "fahdr_shp_cp"));
    bool harmonized = false;
    // Only a province inside the range has a rate column. The columns count from 1, so province 0
    // reads Ctrl_HST_Rate_1; a rate above zero means harmonized.
    if (province >= 0 && province < UnknownProvince)
        harmonized =
            company
                .scalar(QStringLiteral("SELECT Ctrl_HST_Rate_%1 FROM ctrl").arg(province + 1))
                .toDouble() > 0;
    const bool federalNumber = !text(control, "ctrl_fed_tax_no").isEmpty();
    const bool provincialNumber = !text(control, "ctrl_pro_tax_no").isEmpty();
    QHash<QString, QString> captions;
    // The keys must equal the trimmed texts of the layouts exactly, case included, since the form
    // finds them by a plain hash lookup.
    const struct {
        const char *tax1, *tax2, *number1, *number2;
        int language;
    } shipped[] = {{"GST", "PST", "GST No.", "PST No.", 1}, {"TPS", "TVP", "No TPS", "No TVP", 2}};
    // Both languages are entered because the layout's captions may be in either; each gets the
    // names of its own language.
    for (const auto& s : shipped) {
        const TaxNames names = taxNames(province, harmonized, s.language);
        captions.insert(QString::fromLatin1(s.tax1), names.tax1);
        captions.insert(QString::fromLatin1(s.tax2), names.tax2);
        // The empty text is stored on purpose: leaving the key out would make the form print the
        // layout's original caption.
        captions.insert(QString::fromLatin1(s.number1),
                        federalNumber ? msg("layouts.taxNumber", s.language).arg(names.tax1)
                                      : QString());
        captions.insert(QString::fromLatin1(s.number2),
                        provincialNumber ? msg("layouts.taxNumber", s.language).arg(names.tax2)
                                         : QString());
    }
    return captions;
}

} // namespace

// Translates an entry number into what the form must read and how it prints. A number outside both
// ranges gives no entry, and the element's own text prints instead.
std::optional<FormEntry> invoiceCatalogueEntry(int number) {
    FormEntry e;
    if (number >= 900 && number <= 919) {
        // Numbers come in pairs, the line's tax first and the document's second: 900 is
        // Fadet_tax3, 901 is Fahdr_tax3, and 919 gives 3 + 19 / 2 = 12, so Fahdr_tax12.
        const int tax = 3 + (number - 900) / 2;
        const bool line = (number - 900) % 2 == 0;
        e.record = line ? FormRecord::Line : FormRecord::Header;
        e.column = (line ? QStringLiteral("Fadet_tax%1") : QStringLiteral("Fahdr_tax%1")).arg(tax);
        e.format = FormFormat::Money;
        e.rightAligned = true;
        return e;
    }
    if (number < 1 || number > InvoiceCatalogueSize)
        return std::nullopt;
    // Entry numbers start at 1, the array at 0; the check above keeps the index in range.
    const CatalogueRow& row = invoiceRows()[std::size_t(number - 1)];
    e.record = row.record;
    e.column = QString::fromLatin1(row.column);
    e.format = row.format;
    e.rightAligned = row.right;
    e.lastPageOnly = row.lastPage;
    e.blankOnComment = row.comment;
    e.blankOnCore = number == 77; // the bin location of a core line
    // Entry 75 prints the collected serial numbers of the line and not the column named in its
    // row.
    e.serialList = number == 75;
    e.longText = number == 79;
    return e;
}

// Service invoices share the invoice catalogue with a lower upper limit; the tax entries from 900
// on still pass through.
std::optional<FormEntry> serviceCatalogueEntry(int number) {
    if (number > ServiceCatalogueSize && number < 900)
        return std::nullopt;
    std::optional<FormEntry> e = invoiceCatalogueEntry(number);
    if (!e)
        return e;
    // Clearing these flags keeps the entries where the layout puts them: nothing moves to the line
    // below, and no entry is blanked on comment or core lines.
    e->blankOnComment = e->blankOnCore = e->serialList = e->longText = false;
    if (number == 52 || number == 53)
        e->rightAligned = false;
    // Entry 76 is the ship-to client's fax on an invoice; here the same column is read from the
    // client itself.
    if (number == 76)
        e->record = FormRecord::Client;
    return e;
}

// Reads the layout of kind 4 from its base tables, number 0. Landscape and the long-description
// setting are then overridden, whatever the stored page row says.
Layout readServiceInvoiceLayout(Connection& company, const QString& companyFolder) {
    Layout layout =
        readLayout(company, invoiceLayouts(4, ServiceCatalogueSize), 0, companyFolder);
    layout.page.landscapeColumn = std::nullopt;
    layout.page.longDescriptionOnDetailLine = false;
    return layout;
}

// Takes the system connection, not the company's. The row is passed to the document readers as
// companyRow; if the code is unknown it is empty and the company entries print blank.
FormValues readCompanyRow(Connection& system, int companyCode) {
    return readOne(system, QStringLiteral("SELECT * FROM comp WHERE Comp_Code = ?"), {companyCode});
}

// Builds the whole document in memory, so printing needs no further reads. Only a missing header
// makes it fail; a missing client, salesrep or product leaves an empty record whose entries print
// blank.
std::optional<FormDocument> readInvoiceDocument(Connection& company,
                                                const DocumentSelection& selection,
                                                const FormValues& companyRow,
                                                const QString& dateFormat) {
    // The history flag is ignored for service invoices, which are read from the current tables.
    const bool history = selection.history && !selection.service;
    const QString hdr = history ? QStringLiteral("fahdra") : QStringLiteral("fahdr");
    const QString det = history ? QStringLiteral("fadeta") : QStringLiteral("fadet");
    FormDocument doc;
    // Every %1 is replaced by the table name, so the columns get the table's prefix too:
    // fahdra_doc and fahdra_invoice for history. The result has the current names again, through
    // valuesOf().
    doc.header = readOne(
        company, QStringLiteral("SELECT * FROM %1 WHERE %1_doc = ? AND %1_invoice = ?").arg(hdr),
        {selection.kind, selection.number.trimmed()});
    if (doc.header.isEmpty())
        return std::nullopt;
    doc.company = companyRow;
    doc.dateFormat = dateFormat.isEmpty() ? shortDateFormat() : dateFormat;
    doc.control = readOne(company, QStringLiteral("SELECT %1 FROM ctrl").arg(ControlColumns), {});
    const QString client = text(doc.header, "fahdr_client");
    const QString clientSql =
        QStringLiteral("SELECT %1 FROM cli WHERE Cli_code = ?").arg(ClientColumns);
    doc.client = readOne(company, clientSql, {client});
    // The ship-to client: the one chosen for shipping when the document is billed to another.
    const QString shipTo = text(doc.header, "fahdr_charge_to");
    // An empty code or the client's own, in whatever case, reuses the record already read and
    // saves a query.
    doc.shipTo = shipTo.isEmpty() || shipTo.compare(client, Qt::CaseInsensitive) == 0
                     ? doc.client
                     : readOne(company, clientSql, {shipTo});
    doc.salesrep =
        readOne(company, QStringLiteral("SELECT Slsm_code, Slsm_nom FROM slsm WHERE Slsm_code = ?"),
                {text(doc.header, "fahdr_slsm")});
    const QVariant terms = company.scalarPrepared(
        QStringLiteral("SELECT Arterms_desc FROM arterms WHERE Arterms_code = ?"),
        {doc.header.value(QStringLiteral("fahdr_terms"))});
    // The description is added under a key of its own, for entry 21. Terms that are not found
    // become an empty text.
    doc.header.insert(QStringLiteral("terms"), terms.isValid() ? terms : QVariant(QString()));
    // Only an exact 3 gives three decimals; NULL, 0 or any other setting means two.
    doc.quantityDecimals = doc.control.value(QStringLiteral("ctrl_decimal")).toInt() == 3 ? 3 : 2;
    // A client without a currency, or no client at all, converts to 0, the home currency.
    const int currency = doc.client.value(QStringLiteral("cli_currency")).toInt();
    doc.currencySymbol = partnerCurrencySymbol(doc.control, currency);
    doc.symbolAfter = currencyFormat().placement == 1;
    // Needs the header's ship-to postal code and the control row's tax numbers, so both must have
    // been read by now.
    doc.captions = invoiceTaxCaptions(company, doc.header, doc.control);

    const QString kind = selection.kind.trimmed();
    // Kinds 1, 2 and 3 each have a company setting of their own for kit lines. Other kinds have
    // none, and their kit lines print unless the selection says otherwise.
    const char* kitSetting = kind == QLatin1String("1")   ? "ctrl_prinvkit"
                             : kind == QLatin1String("2") ? "ctrl_prorkit"
                             : kind == QLatin1String("3") ? "ctrl_prquotkit"
                                                          : nullptr;
    // The order of precedence is: a service invoice prints them, then an explicit choice in the
    // selection counts, and only without one does the company setting decide.
    const bool kitsPrint =
        selection.service ||
        selection.kitLines.value_or(
            !kitSetting || storedFlag(doc.control.value(QString::fromLatin1(kitSetting))));
    // Names the product flag that lets a long description print on this kind of document. With no
    // name, for other kinds, no flag is asked for.
    const char* commentSetting = kind == QLatin1String("1")   ? "ivprod_commentsoni"
                                 : kind == QLatin1String("2") ? "ivprod_commentsono"
                                 : kind == QLatin1String("3") ? "ivprod_commentsonq"
                                                              : nullptr;
    // An empty language, "0" and "1" keep the first description; any other value asks for the
    // product's second one.
    const QString language = text(doc.client, "cli_language");
    const bool otherLanguage =
        !language.isEmpty() && language != QLatin1String("0") && language != QLatin1String("1");

    // The number comes from the header just read, trimmed, and the sort by line number fixes the
    // order in which the lines print.
    QSqlQuery& lines = company.queryPrepared(
        QStringLiteral("SELECT * FROM %1 WHERE %1_doc = ? AND %1_invoice = ? ORDER BY %1_line")
            .arg(det),
        {selection.kind, text(doc.header, "fahdr_invoice")});
    // All rows are copied and the query is finished before the loop below starts its own reads on
    // the same connection, so no result is left open while the products are looked up.
    std::vector<FormValues> rows;
    while (lines.next())
        rows.push_back(valuesOf(lines));
    lines.finish();
    for (FormValues& v : rows) {
        // The line is dropped entirely, so positions in doc.lines can differ from the stored line
        // numbers.
        if (storedFlag(v.value(QStringLiteral("fadet_kit"))) && !kitsPrint)
            continue;
        FormLine line;
        const QString lineCode = text(v, "fadet_line_code");
        const QString itemCode = text(v, "fadet_item_code");
        // A line without a product reads no product: its product entries print blank.
        if (!lineCode.isEmpty() || !itemCode.isEmpty())
            line.product = readOne(company,
                                   QStringLiteral("SELECT %1 FROM ivprod WHERE Ivprod_line_code "
                                                  "= ? AND Ivprod_item_code = ?")
                                       .arg(ProductColumns),
                                   {v.value(QStringLiteral("fadet_line_code")),
                                    v.value(QStringLiteral("fadet_item_code"))});
        const bool found = !line.product.isEmpty();
        line.core = storedFlag(v.value(QStringLiteral("fadet_core")));
        // An ordered quantity of 0, or NULL, makes a comment line, on which the quantities, price,
        // discount, total, unit and bin location print blank.
        const double ordered = v.value(QStringLiteral("fadet_qty_order")).toDouble();
        line.comment = ordered == 0;
        const QString desc = v.value(QStringLiteral("fadet_desc")).toString();
        // With no product, or with a NULL price, the list price becomes 0.0, a number, where an
        // empty value would print as nothing.
        const QVariant price1 =
            found ? line.product.value(QStringLiteral("ivprod_price1")) : QVariant(0.0);
        QString printed = desc;
        QVariant listPrice = price1.isNull() ? QVariant(0.0) : price1;
        // Lines with one of these line codes keep their stored description in every language.
        static const QStringList freeCodes{QStringLiteral("n"), QStringLiteral("N"),
                                           QStringLiteral("r"), QStringLiteral("R")};
        // The second description is used only when the line names a product in full and that
        // product exists.
        if (otherLanguage && !lineCode.isEmpty() && !itemCode.isEmpty() &&
            !freeCodes.contains(lineCode) && found) {
            // An edited description prints as typed, without its list price (a service
            // invoice's product line prints the second description whatever was typed).
            if (!selection.service && desc.trimmed() != text(line.product, "ivprod_desc_1")) {
                // Differing from the product's first description is what marks the text as edited.
                // If the product says "Bolt" and the line still says "Bolt", the second
                // description prints and the list price stays; with "Bolt, long" the typed text
                // prints and the price becomes 0.
                listPrice = 0.0;
            } else {
                printed = line.product.value(QStringLiteral("ivprod_desc_2")).toString();
            }
        }
        // This is the key entry 49 reads; the stored fadet_desc stays in the map unchanged.
        v.insert(QStringLiteral("fadet_desc1"), printed);
        if (selection.service) {
            // No list price, back order, serial numbers or long description on a service line.
            line.values = std::move(v);
            // The line keeps its defaults: no serial numbers and lineBelow false. The list price
            // and back order keys are never added, so those entries print blank.
            doc.lines.push_back(std::move(line));
            continue;
        }
        v.insert(QStringLiteral("list_price"), listPrice);
        const bool backOrdered = storedFlag(v.value(QStringLiteral("fadet_bo")));
        // With 10 ordered and 7 shipped a back-ordered line gives 3. A line without the flag, or a
        // core line, gives 0 whatever its quantities are.
        v.insert(QStringLiteral("qty_bo"),
                 backOrdered && !line.core
                     ? ordered - v.value(QStringLiteral("fadet_qty_ship")).toDouble()
                     : 0.0);
        const QString serials = v.value(QStringLiteral("fadet_serialnumbers")).toString();
        // A run of line breaks counts as one separator, so Windows line ends and blank lines give
        // no empty serial numbers.
        static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
        for (const QString& s : serials.split(lineBreaks))
            if (!s.trimmed().isEmpty())
                line.serials << s.trimmed();
        // Serial numbers alone are enough to print the line below, even for a core line. Otherwise
        // it takes a found product with a long description, a line that is not core, and the
        // product's flag for this kind where one applies.
        if (!line.serials.isEmpty())
            line.lineBelow = true;
        else
            line.lineBelow = found && !text(line.product, "ivprod_longdesc").isEmpty() &&
                             !line.core &&
                             (!commentSetting ||
                              storedFlag(line.product.value(QString::fromLatin1(commentSetting))));
        // The map is moved, so this must come after the last read of v.
        line.values = std::move(v);
        doc.lines.push_back(std::move(line));
    }
    return doc;
}

// Picks the layout tables for a document kind. A recurring document counts as kind 5 whatever its
// own kind is, and kind 5 uses the base tables even if a format number is given.
Layout readInvoiceLayout(Connection& company, const QString& kind, int formatNumber, bool recurring,
                         const QString& companyFolder) {
    const int k = recurring || kind.trimmed() == QLatin1String("5") ? 5 : kind.trimmed().toInt();
    const LayoutFamily family = invoiceLayouts(k, InvoiceCatalogueSize);
    Layout layout =
        readLayout(company, layoutTables(family, k == 5 ? 0 : formatNumber), family.catalogueSize);
    // The picture of the kind's base list, also for a named format.
    layout.picturePath = pictureOfList(pictureListPath(companyFolder, family, 0));
    return layout;
}

// NULL and a missing column count as not set, since an absent key yields an invalid variant, which
// is null as well.
bool storedFlag(const QVariant& v) {
    return !v.isNull() && (v.toBool() || v.toInt() != 0);
}

// ---- Purchase orders -------------------------------------------------------------------------

namespace {

// Like CatalogueRow, but without a last-page flag, as no purchase order entry is held back to the
// last page.
struct PurchaseOrderRow {
    FormRecord record;
    const char* column;
    FormFormat format;
    bool right;
    bool comment; // blank on a comment line
};

// Entries 1 to 56, in order.
const std::array<PurchaseOrderRow, PurchaseOrderCatalogueSize>& purchaseOrderRows() {
    // The position is again the entry number: index 12 is entry 13, Cfhdr_total. "cfdet_desc1",
    // "um", "fax", "QtyToReceive", "AltKey1" and "AltKey2" are supplied by
    // readPurchaseOrderDocument(). The Layout entries, 33 to 42, read the document's layout
    // record, which that reader leaves empty; their values are the row that
    // readPurchaseOrderLayout() hands out.
    static const std::array<PurchaseOrderRow, PurchaseOrderCatalogueSize> rows = {{
        {R::Header, "Cfhdr_order_number", F::Text, false, false},
        {R::Header, "Cfhdr_date", F::Date, false, false},
        {R::Header, "Cfhdr_date_req", F::Date, false, false},
        {R::Header, "Cfhdr_date_prom", F::Date, false, false},
        {R::Header, "Cfhdr_shp_nom", F::Text, false, false},
        {R::Header, "Cfhdr_shp_adr1", F::Text, false, false},
        {R::Header, "Cfhdr_shp_adr2", F::Text, false, false},
        {R::Header, "Cfhdr_shp_city", F::Text, false, false},
        {R::Header, "Cfhdr_shp_prov", F::Text, false, false},
        {R::Header, "Cfhdr_shp_cp", F::Text, false, false},
        {R::Header, "Cfhdr_shp_tel", F::Text, false, false},
        {R::Header, "Cfhdr_ship_via", F::Text, false, false},
        {R::Header, "Cfhdr_total", F::Money, true, false},
        {R::Header, "Cfhdr_supplier", F::Text, false, false},
        {R::Supplier, "Sup_name", F::Text, false, false},
        {R::Supplier, "Sup_adr1", F::Text, false, false},
        {R::Supplier, "Sup_adr2", F::Text, false, false},
        {R::Supplier, "Sup_city", F::Text, false, false},
        {R::Supplier, "Sup_prov", F::Text, false, false},
        {R::Supplier, "Sup_postal_code", F::Text, false, false},
        {R::Supplier, "Sup_tel", F::Text, false, false},
        {R::Line, "Cfdet_line_code", F::Text, false, false},
        {R::Line, "Cfdet_item_code", F::Text, false, false},
        {R::Line, "cfdet_desc1", F::Text, false, false},
        {R::Line, "Cfdet_qty_order", F::Number, true, true},
        {R::Line, "Cfdet_price", F::Money, true, true},
        {R::Company, "Comp_Name", F::Text, false, false},
        {R::Company, "Comp_Adr1", F::Text, false, false},
        {R::Company, "Comp_Adr2", F::Text, false, false},
        {R::Company, "Comp_City", F::Text, false, false},
        {R::Company, "Comp_Prov", F::Text, false, false},
        {R::Company, "Comp_Postal_Code", F::Text, false, false},
        {R::Layout, "Cffrm1_text1", F::Text, false, false},
        {R::Layout, "Cffrm1_text2", F::Text, false, false},
        {R::Layout, "Cffrm1_text3", F::Text, false, false},
        {R::Layout, "Cffrm1_text4", F::Text, false, false},
        {R::Layout, "Cffrm1_text5", F::Text, false, false},
        {R::Layout, "Cffrm1_text6", F::Text, false, false},
        {R::Layout, "Cffrm1_text7", F::Text, false, false},
        {R::Layout, "Cffrm1_text8", F::Text, false, false},
        {R::Layout, "Cffrm1_text9", F::Text, false, false},
        {R::Layout, "Cffrm1_text10", F::Text, false, false},
        {R::Line, "Cfdet_total", F::Money, true, true},
        {R::Line, "um", F::Text, false, true},
        {R::Page, "", F::Text, false, false},
        {R::Supplier, "Sup_country", F::Text, false, false},
        {R::Header, "Cfhdr_shp_country", F::Text, false, false},
        {R::Line, "Cfdet_discount", F::Number, true, true},
        {R::Header, "fax", F::Text, false, false},
        {R::Supplier, "Sup_fax", F::Text, false, false},
        {R::Line, "Cfdet_bin_loc", F::Text, false, false},
        {R::Line, "Cfdet_ant_del_date", F::Date, true, true},
        {R::Header, "Cfhdr_memo", F::Text, false, false},
        {R::Line, "QtyToReceive", F::Number, false, false},
        {R::Line, "AltKey1", F::Text, false, false},
        {R::Line, "AltKey2", F::Text, false, false},
    }};
    return rows;
}

} // namespace

std::optional<FormEntry> purchaseOrderCatalogueEntry(int number) {
    // There is no second range from 900 on here: such a number gives no entry and the element
    // prints its own text.
    if (number < 1 || number > PurchaseOrderCatalogueSize)
        return std::nullopt;
    const PurchaseOrderRow& row = purchaseOrderRows()[std::size_t(number - 1)];
    FormEntry e;
    e.record = row.record;
    e.column = QString::fromLatin1(row.column);
    e.format = row.format;
    e.rightAligned = row.right;
    e.blankOnComment = row.comment;
    return e; // the total prints on every page: nothing is for the last page only
}

// Works like readInvoiceDocument() with a supplier in place of the client. It differs in the rules
// for lines: none is skipped, and an edited description does not hold back the second one.
std::optional<FormDocument> readPurchaseOrderDocument(Connection& company, const QString& number,
                                                      const FormValues& companyRow,
                                                      const QString& dateFormat) {
    FormDocument doc;
    doc.header = readOne(company,
                         QStringLiteral("SELECT * FROM cfhdr WHERE Cfhdr_doc = '2' AND "
                                        "Cfhdr_order_number = ?"),
                         {number.trimmed()});
    if (doc.header.isEmpty())
        return std::nullopt;
    doc.company = companyRow;
    doc.dateFormat = dateFormat.isEmpty() ? shortDateFormat() : dateFormat;
    doc.control = readOne(company, QStringLiteral("SELECT %1 FROM ctrl").arg(ControlColumns), {});
    doc.supplier = readOne(company, QStringLiteral("SELECT * FROM sup WHERE Sup_code = ?"),
                           {doc.header.value(QStringLiteral("cfhdr_supplier"))});
    // The fax of the ship-to client; none when the ship-to is no client.
    const QVariant fax =
        company.scalarPrepared(QStringLiteral("SELECT Cli_fax FROM cli WHERE Cli_code = ?"),
                               {doc.header.value(QStringLiteral("cfhdr_shp_to"))});
    // Entry 49 reads this added key; a fax that is not found becomes an empty text.
    doc.header.insert(QStringLiteral("fax"), fax.isValid() ? fax : QVariant(QString()));
    // The symbol follows the supplier's currency; a missing supplier converts to 0, the home
    // currency.
    doc.currencySymbol = partnerCurrencySymbol(
        doc.control, doc.supplier.value(QStringLiteral("sup_currency")).toInt());
    doc.symbolAfter = currencyFormat().placement == 1;
    const QString language = text(doc.supplier, "sup_language");
    const bool otherLanguage =
        !language.isEmpty() && language != QLatin1String("0") && language != QLatin1String("1");

    // The key values come from the header as stored, not from the number passed in.
    QSqlQuery& lines = company.queryPrepared(
        QStringLiteral("SELECT * FROM cfdet WHERE Cfdet_doc = ? AND Cfdet_order_number = ? "
                       "ORDER BY Cfdet_line"),
        {doc.header.value(QStringLiteral("cfhdr_doc")),
         doc.header.value(QStringLiteral("cfhdr_order_number"))});
    // Copied first and finished, for the same reason as the invoice lines: each product lookup
    // below runs on the same connection.
    std::vector<FormValues> rows;
    while (lines.next())
        rows.push_back(valuesOf(lines));
    lines.finish();
    // No line is left out here, so the number of rows is the final size.
    doc.lines.reserve(rows.size());
    for (FormValues& v : rows) {
        FormLine line;
        const QString lineCode = text(v, "cfdet_line_code");
        const QString itemCode = text(v, "cfdet_item_code");
        if (!lineCode.isEmpty() || !itemCode.isEmpty())
            line.product = readOne(company,
                                   QStringLiteral("SELECT Ivprod_um, Ivprod_desc_2, "
                                                  "Ivprod_alt_key1, Ivprod_alt_key2 FROM ivprod "
                                                  "WHERE Ivprod_line_code = ? AND "
                                                  "Ivprod_item_code = ?"),
                                   {v.value(QStringLiteral("cfdet_line_code")),
                                    v.value(QStringLiteral("cfdet_item_code"))});
        const bool found = !line.product.isEmpty();
        static const QStringList freeCodes{QStringLiteral("n"), QStringLiteral("N"),
                                           QStringLiteral("r"), QStringLiteral("R")};
        // The typed description is not compared with the product's first one, so for such a
        // supplier the second description replaces an edited text as well.
        const bool secondDescription = otherLanguage && !lineCode.isEmpty() &&
                                       !itemCode.isEmpty() && !freeCodes.contains(lineCode) &&
                                       found;
        v.insert(QStringLiteral("cfdet_desc1"),
                 secondDescription ? line.product.value(QStringLiteral("ivprod_desc_2"))
                                   : v.value(QStringLiteral("cfdet_desc")));
        // The unit and the two alternate keys are copied from the product into the line, because
        // the catalogue reads them from the line record. Without a product they are empty texts.
        v.insert(QStringLiteral("um"),
                 found ? line.product.value(QStringLiteral("ivprod_um")) : QVariant(QString()));
        v.insert(QStringLiteral("altkey1"),
                 found ? line.product.value(QStringLiteral("ivprod_alt_key1"))
                       : QVariant(QString()));
        v.insert(QStringLiteral("altkey2"),
                 found ? line.product.value(QStringLiteral("ivprod_alt_key2"))
                       : QVariant(QString()));
        const double ordered = v.value(QStringLiteral("cfdet_qty_order")).toDouble();
        // With 10 ordered and 4 received this gives 6; with 12 received it stops at 0 and does not
        // go negative.
        v.insert(QStringLiteral("qtytoreceive"),
                 std::max(0.0, ordered - v.value(QStringLiteral("cfdet_qty_received")).toDouble()));
        // Quantity and price must both be 0, unlike on an invoice, so a priced line with no
        // quantity still prints its amounts.
        line.comment = ordered == 0 && v.value(QStringLiteral("cfdet_price")).toDouble() == 0;
        line.values = std::move(v);
        doc.lines.push_back(std::move(line));
    }
    return doc;
}

// The supplier's format selects the tables, while the picture comes from the family's base list.
// If texts is given it is overwritten with the page row of those same tables, or left empty when
// there is no row.
Layout readPurchaseOrderLayout(Connection& company, const QString& supplierFormat,
                               const QString& companyFolder, FormValues* texts) {
    const LayoutFamily family = purchaseOrderLayouts(PurchaseOrderCatalogueSize);
    // Kept in a variable so that the layout and the free texts below come from the same page
    // table.
    const LayoutTables tables = layoutTables(family, layoutNumber(company, family, supplierFormat));
    Layout layout = readLayout(company, tables, family.catalogueSize);
    layout.picturePath = pictureOfList(pictureListPath(companyFolder, family, 0));
    if (texts)
        *texts = readOne(company, QStringLiteral("SELECT * FROM %1").arg(tables.page), {});
    return layout;
}

} // namespace orvel::layouts
