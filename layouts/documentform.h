#pragma once

#include "layouts/layoutreader.h"
#include "report/reportmodel.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace orvel::layouts {

// The print form of a document designed as a layout (invoices, orders, quotes, recurring
// documents, service invoices, purchase orders): the layout's elements placed on a report of
// four bands (page header, detail line, the line below it, page footer), each catalogue field
// reading its value from the document's records. A document kind brings its catalogue (what
// each entry number reads) and a reader that fills a FormDocument; the form itself knows no
// table.

// The record a catalogue entry reads.
// Supplier: a purchase order's supplier; Layout: the layout's own page row (its free texts).
enum class FormRecord {
    Header,
    Line,
    Client,
    ShipTo,
    Salesrep,
    Company,
    Control,
    Product,
    Page,
    Supplier,
    Layout,
};

// How a value prints.
enum class FormFormat {
    Text,      // as stored
    Money,     // the document's currency symbol, negatives in parentheses
    Quantity,  // "###,###,##0.00", three decimals when the company keeps three
    ListPrice, // "###,##0.000"
    Number,    // a general number
    Date,      // the document's date format
    Flag,      // "X" when set
};

struct FormEntry {
    FormRecord record = FormRecord::Header;
    QString column; // the record's column (case does not matter)
    FormFormat format = FormFormat::Text;
    bool rightAligned = false;
    bool lastPageOnly = false;   // printed in the footer of the last page only (the totals)
    bool blankOnComment = false; // left out on a comment line
    bool blankOnCore = false;    // left out on a core line
    bool serialList = false;     // the line's serial numbers, on the line below the detail line
    bool longText = false;       // grows downwards; below the detail line unless asked on it
};

// The entry a catalogue number names (two-digit entries and VAT entries 900-919), or none: the
// element's text then prints as written.
using FormCatalogue = std::function<std::optional<FormEntry>(int number)>;

// Values of one record by column, the keys lower-cased.
using FormValues = QHash<QString, QVariant>;

struct FormLine {
    FormValues values;  // the line's columns and the calculated ones the catalogue names
    FormValues product; // empty when the line has no product
    bool comment = false;
    bool core = false;
    QStringList serials;
    bool lineBelow = false; // the line below prints (serials, or the long description)
};

// One document as its form prints it: only the lines that print, in order.
struct FormDocument {
    FormValues header, client, shipTo, salesrep, company, control;
    FormValues supplier, layout; // purchase orders: the supplier, the layout's page row
    std::vector<FormLine> lines;
    QString currencySymbol;
    bool symbolAfter = false; // the amount's symbol follows it
    int quantityDecimals = 2;
    QString dateFormat = QStringLiteral("yyyy/MM/dd");
    // Fixed texts of the layout that print as this document names them (the shipped tax
    // captions), by the text as the layout holds it, trimmed.
    QHash<QString, QString> captions;
};

// The symbol amounts print with for a partner of currency `currency` (0 home, 1 to 4 the
// currencies of ctrl, whose Ctrl_currN_sign `control` holds): the home symbol, "$" when none
// is configured.
QString partnerCurrencySymbol(const FormValues& control, int currency);

// Where a saved document is printed or mailed from.
struct DocumentOutputPlace {
    QString companyFolder; // the picture lists
    int language = 1;
    FormValues companyRow; // comp
    QString dateFormat;
    QWidget* owner = nullptr; // the screen the messages and dialogs belong to
};

// The text a value prints as.
QString formText(const FormDocument& doc, const FormEntry& entry, const QVariant& value);

class DocumentForm {
public:
    DocumentForm(const Layout& layout, const FormCatalogue& catalogue, FormDocument document,
                 const QString& reportName = QStringLiteral("DocumentForm"));
    ~DocumentForm();
    report::Report& report() { return *m_report; }
    const FormDocument& document() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<report::ListRowSource> m_rows;
    std::unique_ptr<report::Report> m_report;
};

// The detail line is 17 pixels high (at 96 an inch), the line below it 19.
inline constexpr double FormDetailHeight = 17;
inline constexpr double FormLineBelowHeight = 19;

} // namespace orvel::layouts
