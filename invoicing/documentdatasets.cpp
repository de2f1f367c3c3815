/*
 * Prepares the two datasets behind a document entry: a header that starts without rows and the
 * lines of a work table. Both set the table and declare column types by name, with numbered
 * columns built by a shared helper. The header also derives two amounts through its calculation
 * callback and is returned open, whereas the lines are returned without a call to open().
 */
#include "invoicing/documentdatasets.h"

#include "foundation/connection.h"

namespace orvel::invoicing {

namespace {

// Joins prefix, number and suffix without padding: "Fadet_tax", 3 and "_code" give
// Fadet_tax3_code.
QString documentColumn(const char* prefix, int n, const char* suffix = "") {
    return QStringLiteral("%1%2%3").arg(QLatin1String(prefix)).arg(n).arg(QLatin1String(suffix));
}

} // namespace

std::unique_ptr<Dataset> openDocumentHeader(Connection& company) {
    auto header = std::make_unique<Dataset>(company);
    header->setTableName(QStringLiteral("fahdr"));
    // A condition that is never true, so opening brings no existing document into the entry.
    header->setWhere(QStringLiteral("1 = 0"));
    header->setKeyFields({QStringLiteral("Fahdr_doc"), QStringLiteral("Fahdr_invoice")});
    for (const char* f :
         {"Fahdr_date", "Fahdr_du_date", "Fahdr_date_shp", "Fahdr_date_order", "Fahdr_time_order",
          "Fahdr_time_invoice", "Fahdr_stamp", "Fahdr_start_date", "Fahdr_end_date",
          "Fahdr_last_invoice_date", "Fahdr_next_invoice_date"})
        header->declareField(QString::fromLatin1(f), FieldType::Date);
    for (const char* f : {"Fahdr_OnHold", "Fahdr_Updated", "Fahdr_BatchUpdate", "Fahdr_Recurr"})
        header->declareField(QString::fromLatin1(f), FieldType::Bool);
    header->addCalculatedField(QStringLiteral("total"), FieldType::Money);
    header->addCalculatedField(QStringLiteral("TaxTotal"), FieldType::Money);
    // The callback captures nothing and works on the dataset it is handed, so it stays valid after
    // this function returns. Calculated `total` sums Fahdr_pmt1 to Fahdr_pmt10 and is distinct
    // from the column Fahdr_total. For TaxTotal, a grand total of 115.00 less a total of 100.00
    // and freight of 5.00 leaves 10.00.
    header->OnCalcFields = [](Dataset& h) {
        Currency payments;
        for (int i = 1; i <= 10; ++i)
            payments += h.field(documentColumn("Fahdr_pmt", i)).asCurrency();
        h.field(QStringLiteral("total")).setAsCurrency(payments);
        h.field(QStringLiteral("TaxTotal"))
            .setAsCurrency((h.field(QStringLiteral("Fahdr_g_total")).asCurrency() -
                            h.field(QStringLiteral("Fahdr_total")).asCurrency() -
                            h.field(QStringLiteral("Fahdr_Freight")).asCurrency())
                               .roundedToCents());
    };
    header->open();
    return header;
}

std::unique_ptr<Dataset> openDocumentLines(Connection& company, const QString& table) {
    auto lines = std::make_unique<Dataset>(company);
    lines->setTableName(table);
    lines->setOrderBy(QStringLiteral("Fadet_line"));
    for (const char* f :
         {"Fadet_kit", "Fadet_core", "Fadet_bo", "CanBeInvoiced", "Fadet_IsACredit"})
        lines->declareField(QString::fromLatin1(f), FieldType::Bool);
    for (int n = 1; n <= 12; ++n)
        lines->declareField(documentColumn("Fadet_tax", n, "_code"), FieldType::Bool);
    return lines;
}

} // namespace orvel::invoicing
