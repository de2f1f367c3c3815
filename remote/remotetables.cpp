/*
 * Turns a compact text catalogue into the table descriptions used for the remote copy. The first
 * call to remoteTables() runs buildTables(), which parses each entry's column text into typed
 * columns, gathers the key, expands the list of written columns and attaches the period markers;
 * the result is kept for the life of the program and shared by later callers. remoteTable() looks
 * a table up by its plain name, and a RemoteTable then gives its per-customer name and CREATE
 * TABLE statement. A mistake in the catalogue's syntax, or a written column it does not define,
 * throws Error during that first build, before a caller gets a table.
 */
#include "remote/remotetables.h"

#include "platform/error.h"

#include <QDate>
#include <QRegularExpression>

namespace orvel::remote {

namespace {

// The catalogue of each table, in the form "names type[; names type]...": names are joined
// by ", ", a numbered run is written "First1 to First9", NOT NULL marks a key column.
struct CatalogueText {
    // The plain name, without a customer number. markersOf() and remoteTable() compare it exactly,
    // case included.
    const char* table;
    // The order matters: it becomes the column order of the created table and, for the NOT NULL
    // groups, the order of the columns in the primary key.
    const char* columns;
    // Names only, in the same comma and "to" syntax but without types or semicolons. Each must
    // also appear in `columns`, or buildTables() throws.
    const char* written;
};

// The adjacent literals of an entry are joined with nothing between them, so the space that ends a
// line is part of the text. Without it a name would run into its type and the group would be
// refused; a lost comma between two names can instead merge them into one column that still
// parses. Because NOT NULL is what marks a key column, the text has no way to describe a column
// that is NOT NULL and outside the key.
const CatalogueText Catalogue[] = {
    {"cli",
     "Cli_code varchar(10) NOT NULL; Cli_name varchar(60); Cli_adr1, Cli_adr2, Cli_city, "
     "Cli_prov, Cli_country varchar(40); Cli_postal_code, Cli_tel, Cli_fax varchar(30); "
     "Cli_contact varchar(40); Cli_contact_tel varchar(30); Cli_email varchar(60); "
     "Cli_charge_to, Cli_salesrep, Cli_terr varchar(12); Cli_language varchar(1); Cli_bank, "
     "Cli_bank_manager varchar(40); Cli_bank_tel varchar(30); Cli_terms int(11); Cli_ship_via "
     "LONGTEXT; Cli_date_created, Cli_date_last_sale, Cli_date_last_pmt date; Cli_tax_fed, "
     "Cli_tax_pro, Cli_po_req bit; Cli_du_days, Cli_credit_limit, Cli_price_list int(11); "
     "Cli_discount, Cli_current_bal double; Cli_nsf_date date; Cli_last_sale, Cli_sales_mth, "
     "Cli_sales_ytd double; Cli_comments LONGTEXT; Cli_user varchar(10); Cli_stamp date; "
     "Cli_currency int(11); Cli_credit_hold, Cli_block_orders bit; Cli_accnt1 to Cli_accnt3 "
     "int(11); Cli_copies int(11); Cli_email_invoice, Cli_email_statement bit; Cli_format1 to "
     "Cli_format3 varchar(40); Cli_AvgDaysPay, Cli_AvgNumInvoices int(11); Cli_MaxCredit "
     "double; Cli_tax3 to Cli_tax12 bit; Cli_Lang int(11); Cli_DateMaxCredit date; "
     "Cli_AphaKey varchar(10); Cli_Type int(11); Cli_Cont double; Cli_Block bit; "
     "Cli_StatementFormat, Cli_PaymentMode varchar(40); Cli_Inactive bit",
     "Cli_code, Cli_name, Cli_adr1, Cli_adr2, Cli_city, Cli_prov, Cli_country, "
     "Cli_postal_code, Cli_tel, Cli_fax, Cli_contact, Cli_contact_tel, Cli_email, "
     "Cli_charge_to, Cli_salesrep, Cli_terr, Cli_ship_via, Cli_du_days, Cli_credit_limit, "
     "Cli_current_bal, Cli_last_sale, Cli_sales_mth, Cli_sales_ytd, Cli_AvgDaysPay, "
     "Cli_AvgNumInvoices, Cli_MaxCredit"},
    {"car",
     "Car_client, Car_invoice, Car_ref varchar(10) NOT NULL; Car_date date NOT NULL; Car_type "
     "varchar(1) NOT NULL; Car_seq int(11) NOT NULL; Car_du_date date; Car_amount double; "
     "Car_memo LONGTEXT; Car_slsm varchar(10); Car_pro_tax, Car_fed_tax double; Car_user "
     "varchar(10); Car_stamp date; Car_CliSort, Car_InvSort, Car_PO varchar(10); "
     "Car_InterestRecord bit",
     "Car_client, Car_invoice, Car_ref, Car_date, Car_type, Car_seq, Car_du_date, Car_amount, "
     "Car_memo, Car_slsm, Car_pro_tax, Car_fed_tax, Car_PO"},
    {"slsm",
     "Slsm_code varchar(10) NOT NULL; Slsm_nom varchar(40); Slsm_vente_cumul, Slsm_vente_mois, "
     "Slsm_dern_vente double; Slsm_taux1 to Slsm_taux5 double; Slsm_user varchar(10); "
     "Slsm_stamp date; Slsm_inactive bit",
     "Slsm_code, Slsm_nom, Slsm_vente_cumul, Slsm_vente_mois, Slsm_dern_vente, Slsm_taux1 to "
     "Slsm_taux5"},
    {"sup",
     "Sup_code varchar(10) NOT NULL; Sup_name varchar(60); Sup_adr1, Sup_adr2, Sup_city, "
     "Sup_prov, Sup_country varchar(40); Sup_postal_code, Sup_tel, Sup_fax varchar(30); "
     "Sup_contact varchar(40); Sup_contact_tel varchar(30); Sup_email varchar(60); Sup_terr "
     "varchar(12); Sup_language varchar(1); Sup_date_created, Sup_date_last_purch, "
     "Sup_date_last_pmt date; Sup_po_req bit; Sup_du_days, Sup_credit_limit int(11); "
     "Sup_pmt_discount, Sup_purch_discount, Sup_current_bal, Sup_last_purch, Sup_purch_mth, "
     "Sup_purch_ytd double; Sup_comments LONGTEXT; Sup_user varchar(10); Sup_stamp date; "
     "Sup_currency, Sup_bank_account int(11); Sup_accnt1 to Sup_accnt3 int(11); Sup_copies "
     "int(11); Sup_email_po, Sup_FTPOrder, Sup_inactive bit; Sup_POFormat varchar(40)",
     "Sup_code, Sup_name, Sup_adr1, Sup_adr2, Sup_city, Sup_prov, Sup_country, "
     "Sup_postal_code, Sup_tel, Sup_fax, Sup_contact, Sup_contact_tel, Sup_email, "
     "Sup_credit_limit, Sup_current_bal, Sup_last_purch, Sup_purch_mth, Sup_purch_ytd"},
    {"cap",
     "Cap_supplier, Cap_invoice, Cap_ref varchar(10) NOT NULL; Cap_date date NOT NULL; "
     "Cap_type varchar(1) NOT NULL; Cap_seq int(11) NOT NULL; Cap_du_date date; Cap_amount "
     "double; Cap_memo LONGTEXT; Cap_user varchar(10); Cap_stamp date; Cap_SupSort, "
     "Cap_InvSort, Cap_PO varchar(10)",
     "Cap_supplier, Cap_invoice, Cap_ref, Cap_date, Cap_type, Cap_seq, Cap_du_date, "
     "Cap_amount, Cap_memo, Cap_PO"},
    {"ivprod",
     "Ivprod_line_code varchar(3) NOT NULL; Ivprod_item_code varchar(20) NOT NULL; "
     "Ivprod_desc_1, Ivprod_desc_2 varchar(40); Ivprod_um varchar(3); Ivprod_tax1, "
     "Ivprod_tax2 bit; Ivprod_date_created date; Ivprod_sup1, Ivprod_sup2 varchar(10); "
     "Ivprod_inv_accnt, Ivprod_sales_accnt, Ivprod_cost_accnt int(11); Ivprod_alt_key1, "
     "Ivprod_alt_key2, Ivprod_equiv varchar(21); Ivprod_price1 to Ivprod_price9 double; "
     "Ivprod_vol1 to Ivprod_vol9 int(11); Ivprod_labels bit; Ivprod_date_last_price date; "
     "Ivprod_price_unit, Ivprod_std_cost, Ivprod_core_price, Ivprod_core_cost double; "
     "Ivprod_serial_no, Ivprod_lot_no, Ivprod_kit bit; Ivprod_commission_pct, Ivprod_pkg_qty, "
     "Ivprod_pkg_vol, Ivprod_pkg_wght double; Ivprod_dimension, Ivprod_pakaging_desc, "
     "Ivprod_upc varchar(40); Ivprod_image varchar(128); Ivprod_applies_to, Ivprod_prod_type "
     "varchar(30); Ivprod_critical bit; Ivprod_LongDesc LONGTEXT; Ivprod_CommentsOnI, "
     "Ivprod_CommentsOnO, Ivprod_CommentsOnQ, Ivprod_Cylinder bit; Ivprod_CylinderPrice "
     "double; Ivprod_VolumeProduct, Ivprod_GSMProduct bit; Ivprod_tax3 to Ivprod_tax12 bit; "
     "Ivprod_Line_CodeHO varchar(3); Ivprod_Item_CodeHO, Ivprod_type varchar(20); "
     "Ivprod_equiv2 to Ivprod_equiv5 varchar(21); Ivprod_fed_tax_rate varchar(16); "
     "Ivprod_gst_flex_rate, Ivprod_hst_flex_rate varchar(40); Ivprod_inactive bit",
     "Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, Ivprod_desc_2, Ivprod_um, "
     "Ivprod_sup1, Ivprod_sup2, Ivprod_equiv, Ivprod_price1 to Ivprod_price9, Ivprod_std_cost, "
     "Ivprod_upc, Ivprod_LongDesc"},
    {"ivinv",
     "Ivinv_Line_Code varchar(3) NOT NULL; Ivinv_item_code varchar(20) NOT NULL; Ivinv_store "
     "int(11) NOT NULL; Ivinv_bin varchar(10); Ivinv_class varchar(4); Ivinv_date_lst_sale, "
     "Ivinv_date_lst_rc date; Ivinv_lead_days, Ivinv_min, Ivinv_max, Ivinv_min_order, "
     "Ivinv_max_order int(11); Ivinv_on_order, Ivinv_backorder, Ivinv_defect, "
     "Ivinv_mth_start_qty, Ivinv_core, Ivinv_core_sold double; Ivinv_cost1 to Ivinv_cost5 "
     "double; Ivinv_qty1 to Ivinv_qty5 double; Ivinv_date_cost1 to Ivinv_date_cost5 date; "
     "Ivinv_on_hand, Ivinv_cli_order double; Ivinv_mth_sold, Ivinv_mth_rec, Ivinv_mth_adj, "
     "Ivinv_mth_trans, Ivinv_mth_defect, Ivinv_mth_purch, Ivinv_mth_core_sold, "
     "Ivinv_mth_core_ret, Ivinv_mth_dols_sold, Ivinv_mth_dols_cost double; Ivinv_ytd_sold, "
     "Ivinv_ytd_rec, Ivinv_ytd_adj, Ivinv_ytd_trans, Ivinv_ytd_defect, Ivinv_ytd_purch, "
     "Ivinv_ytd_core_sold, Ivinv_ytd_core_ret, Ivinv_ytd_dols_sold, Ivinv_ytd_dols_cost "
     "double; Ivinv_floor_min, Ivinv_physical1, Ivinv_physical2 double; Ivinv_qty_hist0 to "
     "Ivinv_qty_hist12 double; Ivinv_CylindersOnHand int(11); Ivinv_TempTreated bit; "
     "Ivinv_TempQty double",
     "Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_bin, Ivinv_class, Ivinv_lead_days, "
     "Ivinv_min, Ivinv_max, Ivinv_min_order, Ivinv_max_order, Ivinv_on_order, "
     "Ivinv_backorder, Ivinv_cost1 to Ivinv_cost5, Ivinv_qty1 to Ivinv_qty5, Ivinv_on_hand, "
     "Ivinv_cli_order, Ivinv_mth_sold, Ivinv_mth_dols_sold, Ivinv_mth_dols_cost, "
     "Ivinv_ytd_sold, Ivinv_ytd_dols_sold, Ivinv_ytd_dols_cost, Ivinv_qty_hist0 to "
     "Ivinv_qty_hist12"},
    {"fahdr",
     "Fahdr_doc varchar(1) NOT NULL; Fahdr_invoice varchar(10) NOT NULL; Fahdr_client "
     "varchar(10); Fahdr_order int(11); Fahdr_date, Fahdr_du_date date; Fahdr_slsm "
     "varchar(10); Fahdr_comm double; Fahdr_shp_nom, Fahdr_shp_adr1, Fahdr_shp_adr2, "
     "Fahdr_shp_city, Fahdr_shp_prov varchar(40); Fahdr_shp_cp varchar(12); "
     "Fahdr_shp_country varchar(40); Fahdr_shp_tel varchar(20); Fahdr_charge_to varchar(10); "
     "Fahdr_terms int(11); Fahdr_po varchar(20); Fahdr_date_shp date; Fahdr_ship_via "
     "varchar(40); Fahdr_total, Fahdr_tax1, Fahdr_tax2, Fahdr_g_total double; Fahdr_memo "
     "LONGTEXT; Fahdr_date_order, Fahdr_time_order, Fahdr_time_invoice date; Fahdr_status "
     "int(11); Fahdr_pmt1 to Fahdr_pmt10 double; Fahdr_pmt_received, Fahdr_tender double; "
     "Fahdr_user varchar(10); Fahdr_stamp date; Fahdr_duration int(11); Fahdr_start_date, "
     "Fahdr_end_date date; Fahdr_type int(11); Fahdr_last_invoice_date, "
     "Fahdr_next_invoice_date date; Fahdr_dys_mths_yrs, Fahdr_store int(11); Fahdr_weight "
     "double; Fahdr_OnHold, Fahdr_Updated bit; Fahdr_BONumber varchar(10); Fahdr_BatchUpdate "
     "bit; Fahdr_tax3 to Fahdr_tax12 double; Fahdr_Sort varchar(10); Fahdr_Freight double; "
     "Fahdr_Recurr bit",
     "Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_order, Fahdr_date, Fahdr_slsm, "
     "Fahdr_shp_nom, Fahdr_shp_adr1, Fahdr_shp_adr2, Fahdr_shp_city, Fahdr_shp_prov, "
     "Fahdr_shp_cp, Fahdr_shp_country, Fahdr_shp_tel, Fahdr_po, Fahdr_date_shp, "
     "Fahdr_ship_via, Fahdr_total, Fahdr_g_total, Fahdr_tax1 to Fahdr_tax12, "
     "Fahdr_date_order"},
    {"fadet",
     "Fadet_doc varchar(1) NOT NULL; Fadet_invoice varchar(10) NOT NULL; Fadet_line int(11) "
     "NOT NULL; Fadet_line_code varchar(3); Fadet_item_code varchar(20); Fadet_desc "
     "varchar(80); Fadet_kit, Fadet_core bit; Fadet_core_cost, Fadet_qty_order, Fadet_qty_ship "
     "double; Fadet_bo, Fadet_tax1_code, Fadet_tax2_code bit; Fadet_price, Fadet_discount "
     "double; Fadet_sales_accnt, Fadet_cost_accnt int(11); Fadet_cost, Fadet_total, "
     "Fadet_tax1, Fadet_tax2 double; Fadet_bin_loc varchar(6); Fadet_perc_comm, Fadet_weight, "
     "Fadet_QtyRet double; Fadet_CyQtyShipped int(11); Fadet_UserName varchar(40); "
     "Fadet_GsmNo, Fadet_AgreementNo, Fadet_Tarrif varchar(20); OnHand double; CanBeInvoiced "
     "bit; Fadet_Serial varchar(20); Fadet_IsACredit bit; Fadet_Elem varchar(10); "
     "Fadet_UserName2 to Fadet_UserName5 varchar(40); Fadet_GsmNo2 to Fadet_GsmNo5 "
     "varchar(20); Fadet_AgreementNo2 to Fadet_AgreementNo5 varchar(20); Fadet_Tarrif2 to "
     "Fadet_Tarrif5 varchar(20); Fadet_SP1 to Fadet_SP5 varchar(10); Fadet_tax3_code to "
     "Fadet_tax12_code bit; Fadet_tax3 to Fadet_tax12 double; Fadet_TariffDesc1 to "
     "Fadet_TariffDesc5 varchar(40); Fadet_OnHand, Fadet_Available double; Fadet_Sort "
     "varchar(10); Fadet_SerialNumbers LONGTEXT",
     "Fadet_doc, Fadet_invoice, Fadet_line, Fadet_line_code, Fadet_item_code, Fadet_desc, "
     "Fadet_qty_order, Fadet_qty_ship, Fadet_price, Fadet_discount, Fadet_total, Fadet_cost"},
    {"svstatm",
     "Svstatm_store int(11) NOT NULL; Svstatm_dols1 to Svstatm_dols52 double; Svstatm_cost1 "
     "to Svstatm_cost52 double; Svstatm_Qty1 to Svstatm_Qty52 double; Svstatm_date date; "
     "Svstatm_invoice int(11); Svstatm_total double",
     "Svstatm_store, Svstatm_dols1 to Svstatm_dols12, Svstatm_cost1 to Svstatm_cost12, "
     "Svstatm_Qty1 to Svstatm_Qty12"},
};

// "A1 to A9" (the number may stand inside the name: "F_tax3_code to F_tax12_code").
QStringList expandNames(const QString& text) {
    // The names come out in the order written, with each run opened in place: "Cli_tel, Cli_accnt1
    // to Cli_accnt3" gives Cli_tel, Cli_accnt1, Cli_accnt2, Cli_accnt3. Duplicates are kept.
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        // The spaces are part of the search, so a name that merely contains the letters "to", such
        // as Ivinv_store, is not taken for a run.
        const qsizetype to = item.indexOf(QLatin1String(" to "));
        if (to < 0) {
            out << item;
            continue;
        }
        // Splits a name into the text before its number, the number and the text after it. Only
        // one group of digits is allowed: a name with two separate numbers does not match, and a
        // run that uses one is refused.
        static const QRegularExpression numbered(QStringLiteral("^(\\D*?)(\\d+)(\\D*)$"));
        const auto first = numbered.match(item.left(to).trimmed());
        // The 4 is the length of " to ", so this takes what follows the separator.
        const auto last = numbered.match(item.mid(to + 4).trimmed());
        if (!first.hasMatch() || !last.hasMatch())
            throw Error(QStringLiteral("Remote catalogue: bad run %1").arg(item));
        // Both ends are included, and the text around the number comes from the first name only;
        // that of the last name is not compared with it. "Fadet_tax3_code to Fadet_tax12_code"
        // gives the numbers 3 to 12, ten names each ending in "_code". A run whose last number is
        // below its first yields nothing, and leading zeros are not kept, since the number is
        // printed afresh.
        for (int n = first.captured(2).toInt(); n <= last.captured(2).toInt(); ++n)
            out << first.captured(1) + QString::number(n) + first.captured(3);
    }
    return out;
}

// Reads one entry's column text, group by group. "Car_client, Car_invoice, Car_ref varchar(10) NOT
// NULL" becomes three Text columns of size 10, each marked as key. Text that does not fit the
// pattern throws rather than being skipped, so a mistyped type cannot silently drop columns.
std::vector<RemoteColumn> parseColumns(const QString& text) {
    std::vector<RemoteColumn> out;
    // The first group is greedy and takes all the names up to the whitespace before the type.
    // Group 2 is the type, group 3 the length inside varchar(...), and group 4 is filled only when
    // NOT NULL follows. Types are matched with their case, and int is accepted only as int(11). A
    // new type needs an alternative here, a branch below and a case in typeText().
    static const QRegularExpression typed(
        QStringLiteral("^(.*)\\s(varchar\\((\\d+)\\)|LONGTEXT|BLOB|int\\(11\\)|double|date|bit)"
                       "(\\s+NOT NULL)?$"));
    for (const QString& group : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Trimming is needed because splitting "a; b" at the semicolon leaves a space before the
        // second group, which would otherwise end up in the names.
        const auto m = typed.match(group.trimmed());
        if (!m.hasMatch())
            throw Error(QStringLiteral("Remote catalogue: bad group %1").arg(group));
        // One column object serves the whole group: type, size and key are set once, then a copy
        // is stored for each name.
        RemoteColumn c;
        const QString type = m.captured(2);
        if (type.startsWith(QLatin1String("varchar"))) {
            c.type = RemoteType::Text;
            // Only varchar sets a size; typeText() reads it for Text columns alone.
            c.size = m.captured(3).toInt();
        } else if (type == QLatin1String("LONGTEXT")) {
            c.type = RemoteType::LongText;
        } else if (type == QLatin1String("BLOB")) {
            c.type = RemoteType::Blob;
        } else if (type == QLatin1String("int(11)")) {
            c.type = RemoteType::Integer;
        } else if (type == QLatin1String("double")) {
            c.type = RemoteType::Double;
        } else if (type == QLatin1String("date")) {
            c.type = RemoteType::Date;
        } else {
            // The pattern has already limited the type to its own alternatives, so "bit" is the
            // only one that can reach this branch.
            c.type = RemoteType::Bit;
        }
        c.key = !m.captured(4).isEmpty();
        for (const QString& name : expandNames(m.captured(1))) {
            c.name = name;
            out.push_back(c);
        }
    }
    return out;
}

// Gives the markers of a table, each a marker name with the columns it concerns. The column names
// must be spelled as in the catalogue: the check in buildTables() covers the written list, not
// these.
std::vector<PeriodMarker> markersOf(const QString& table) {
    const QString eom = QStringLiteral("ar11eom");
    const QString eoy = QStringLiteral("gl14eoy");
    // The second marker lists the month column as well as the year-to-date one, so it covers
    // everything the first does. The slsm and sup entries follow the same pattern.
    if (table == QLatin1String("cli"))
        return {{eom, {QStringLiteral("Cli_sales_mth")}},
                {eoy, {QStringLiteral("Cli_sales_mth"), QStringLiteral("Cli_sales_ytd")}}};
    if (table == QLatin1String("slsm"))
        return {{eom, {QStringLiteral("Slsm_vente_mois")}},
                {eoy, {QStringLiteral("Slsm_vente_mois"), QStringLiteral("Slsm_vente_cumul")}}};
    if (table == QLatin1String("sup"))
        return {{QStringLiteral("ap11eom"), {QStringLiteral("Sup_purch_mth")}},
                {eoy, {QStringLiteral("Sup_purch_mth"), QStringLiteral("Sup_purch_ytd")}}};
    // Here the two lists do not overlap: iv12eom has only the Ivinv_mth_ columns and gl14eoy only
    // the Ivinv_ytd_ ones, unlike cli, slsm and sup, whose gl14eoy also names the month column.
    if (table == QLatin1String("ivinv")) {
        // Each ending is used twice, so "sold" gives Ivinv_mth_sold and Ivinv_ytd_sold; the eight
        // endings make eight columns per marker. An ending added here must exist in the catalogue
        // with both prefixes.
        const QStringList kinds{"sold",   "rec",   "adj",       "trans",
                                "defect", "purch", "dols_sold", "dols_cost"};
        QStringList month, year;
        for (const QString& k : kinds) {
            month << QStringLiteral("Ivinv_mth_") + k;
            year << QStringLiteral("Ivinv_ytd_") + k;
        }
        return {{QStringLiteral("iv12eom"), month}, {eoy, year}};
    }
    // One marker with 36 columns, numbers 1 to 12 of three series. The catalogue defines each
    // series up to 52, but the written list stops at 12 too, so the two ranges should be changed
    // together.
    if (table == QLatin1String("svstatm"))
        return {{eoy, expandNames(QStringLiteral("Svstatm_dols1 to Svstatm_dols12, Svstatm_cost1 "
                                                 "to Svstatm_cost12, Svstatm_Qty1 to "
                                                 "Svstatm_Qty12"))}};
    // The other tables, such as car or fahdr, have no markers; an empty list is a normal result.
    return {};
}

// Builds the tables in catalogue order. The columns must be parsed first, since both the key and
// the check of the written names read them.
std::vector<RemoteTable> buildTables() {
    std::vector<RemoteTable> out;
    for (const CatalogueText& t : Catalogue) {
        RemoteTable table;
        table.name = QString::fromLatin1(t.table);
        table.columns = parseColumns(QString::fromLatin1(t.columns));
        // The key keeps the order of the columns: for ivinv it is Ivinv_Line_Code,
        // Ivinv_item_code, Ivinv_store.
        for (const RemoteColumn& c : table.columns)
            if (c.key)
                table.key << c.name;
        table.written = expandNames(QString::fromLatin1(t.written));
        table.markers = markersOf(table.name);
        // The lookup is made only for its exception, and its result is dropped. column() ignores
        // case, so a written name that differs from the catalogue in case alone passes and keeps
        // its own spelling in `written`.
        for (const QString& w : table.written)
            (void)table.column(w); // every written column is in the catalogue
        out.push_back(std::move(table));
    }
    return out;
}

// Gives the SQL type for CREATE TABLE. The switch has no default, which lets a compiler warn when
// a new RemoteType has no case here; such a value would reach the empty return and leave the
// column without a type.
QString typeText(const RemoteColumn& c) {
    switch (c.type) {
    case RemoteType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(c.size);
    case RemoteType::LongText:
        return QStringLiteral("LONGTEXT");
    case RemoteType::Blob:
        return QStringLiteral("BLOB");
    case RemoteType::Integer:
        return QStringLiteral("INT(11)");
    case RemoteType::Double:
        return QStringLiteral("DOUBLE");
    case RemoteType::Date:
        return QStringLiteral("DATE");
    case RemoteType::Bit:
        return QStringLiteral("BIT");
    }
    return {};
}

} // namespace

// Ignores case, as MySQL does for column names. The reference points into this table's `columns`,
// so it lasts only while that list is neither changed nor destroyed. An unknown name throws, so
// callers need no check for a missing result.
const RemoteColumn& RemoteTable::column(const QString& wanted) const {
    for (const RemoteColumn& c : columns)
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return c;
    throw Error(QStringLiteral("Remote catalogue: %1 has no column %2").arg(name, wanted));
}

// Each customer has its own set of tables, told apart by this suffix: "cli" for customer 12 is
// "cli_12".
QString RemoteTable::remoteName(int customerId) const {
    return name + QLatin1Char('_') + QString::number(customerId);
}

// For slsm and customer 7 the text starts "CREATE TABLE `slsm_7` (`Slsm_code` VARCHAR(10) NOT
// NULL, `Slsm_nom` VARCHAR(40) NULL" and closes its column list with "PRIMARY KEY (`Slsm_code`)".
// There is no IF NOT EXISTS, so the server refuses it when the table is already there.
QString RemoteTable::createStatement(int customerId) const {
    QStringList parts;
    for (const RemoteColumn& c : columns)
        parts << QStringLiteral("`%1` %2 %3")
                     .arg(c.name, typeText(c),
                          c.key ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"));
    // This local list hides the member of the same name, which is why the loop reads this->key.
    // The table needs at least one key column, because an empty PRIMARY KEY () is not valid SQL;
    // every catalogue entry has one.
    QStringList key;
    for (const QString& k : this->key)
        key << QLatin1Char('`') + k + QLatin1Char('`');
    parts << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE `%1` (%2) DEFAULT CHARSET=utf8mb4 "
                          "COLLATE=utf8mb4_unicode_ci")
        .arg(remoteName(customerId), parts.join(QStringLiteral(", ")));
}

// The static is built on the first call, and C++ makes other threads wait while that happens. If
// the build throws, the static stays unset and the next call tries again. Once built, the list
// does not change, so references into it stay good until the program exits.
const std::vector<RemoteTable>& remoteTables() {
    static const std::vector<RemoteTable> tables = buildTables();
    return tables;
}

// Takes the plain name, such as "cli", not the one with the customer number. Unlike
// RemoteTable::column(), it compares case as well, and an unknown name throws.
const RemoteTable& remoteTable(const QString& name) {
    for (const RemoteTable& t : remoteTables())
        if (t.name == name)
            return t;
    throw Error(QStringLiteral("Remote catalogue: no table %1").arg(name));
}

// 30 December 1899 is day 0 of OLE Automation dates. It is a valid QDate, so isValid() does not
// tell it from an ordinary day; code that must recognise it has to compare with this value.
QDate zeroDate() {
    return QDate(1899, 12, 30);
}

} // namespace orvel::remote
