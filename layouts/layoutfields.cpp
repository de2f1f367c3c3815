/*
 * Builds the numbered field lists that the label dialogs offer and converts a label to dialog
 * values and back. The number in front of a caption, not the caption itself, ties a label's text
 * to its list entry, so captions can change language while numbers must stay put.
 * labelDialogValues fills a dialog from a label; once it has been edited, labelOfDialog turns the
 * values back into a label and must get the same list, because the selected entry travels as an
 * index. No state is kept between calls: results depend on the arguments alone.
 */
#include "layouts/layoutfields.h"

#include <algorithm>

namespace orvel::layouts {

namespace {

// The number comes from the position in the initializer, starting at 1 and padded with a zero to
// two digits: the first caption becomes "01- ...", the twelfth "12- ...". Captions are decoded as
// UTF-8.
QStringList numbered(std::initializer_list<const char*> captions) {
    QStringList list;
    int n = 0;
    for (const char* caption : captions)
        list << QStringLiteral("%1- %2")
                    .arg(++n, 2, 10, QLatin1Char('0'))
                    .arg(QString::fromUtf8(caption));
    return list;
}

// Gives the part before the first hyphen, "07" for "07- Supplier Country" and "900" for an
// appended tax entry. An entry with no hyphen, or one that starts with it, gives an empty string,
// which fieldEntryOfText skips.
QString entryNumber(const QString& entry) {
    const qsizetype dash = entry.indexOf(QLatin1Char('-'));
    return dash > 0 ? entry.left(dash) : QString();
}

} // namespace

// Position is meaning here: labels store the number, so inserting, removing or reordering a
// caption would make existing labels name another field. New captions belong at the end, and the
// size given in statementLayouts has to grow with them, since readElementText takes a higher
// number for plain text.
QStringList statementFieldList() {
    return numbered({"Company name",
                     "Company address 1",
                     "Company address 2",
                     "Company city",
                     "Company province/state",
                     "Company postal/zip code",
                     "Company telephone",
                     "Client code",
                     "Client name",
                     "Client address 1",
                     "Client address 2",
                     "Client city",
                     "Client province/state",
                     "Client postal/zip code",
                     "Client territory",
                     "Statement date",
                     "Client fax",
                     "Invoice date",
                     "Invoice number",
                     "Debit",
                     "Credit",
                     "Amount",
                     "Balance",
                     "Tax 1",
                     "Tax 2",
                     "Current",
                     "31 to 60 days",
                     "61 to 90 days",
                     "Over 90 days",
                     "Total due",
                     "Interest total",
                     "Interest",
                     "Amount due",
                     "Page number",
                     "Client country"});
}

// Numbers are private to each list. "Invoice number" is 09 here but 19 in the statement list, so a
// label must be matched against the list of its own kind of document.
QStringList chequeFieldList() {
    return numbered({"Supplier code", "Supplier name", "Supplier address 1", "Supplier address 2",
                     "Supplier city", "Supplier State/Province", "Supplier Country",
                     "Supplier postal/zip code", "Invoice number", "Invoice date",
                     "Invoice due date", "Invoice amount", "Discount", "Net amount",
                     "Cheque number", "Print date", "Cheque amount", "Descriptive amount"});
}

// Text 1 to Text 10 take the numbers 33 to 42; fields after them continue from 43, so that block
// cannot be widened in place.
QStringList purchaseOrderFieldList() {
    return numbered({"Order number",
                     "Order date",
                     "Date required",
                     "Date promised",
                     "Ship to name",
                     "Ship to address 1",
                     "Ship to address 2",
                     "Ship to city",
                     "Ship to province/state",
                     "Ship to postal/zip code",
                     "Ship to telephone",
                     "Ship via",
                     "Order total",
                     "Supplier code",
                     "Supplier name",
                     "Supplier address 1",
                     "Supplier address 2",
                     "Supplier city",
                     "Supplier province/state",
                     "Supplier postal/zip code",
                     "Supplier telephone",
                     "Line code",
                     "Item code",
                     "Line description",
                     "Quantity ordered",
                     "Unit price",
                     "Company name",
                     "Company address 1",
                     "Company address 2",
                     "Company city",
                     "Company province/state",
                     "Company postal/zip code",
                     "Text 1",
                     "Text 2",
                     "Text 3",
                     "Text 4",
                     "Text 5",
                     "Text 6",
                     "Text 7",
                     "Text 8",
                     "Text 9",
                     "Text 10",
                     "Line total",
                     "Unit of measure",
                     "Page number",
                     "Supplier country",
                     "Ship to country",
                     "Discount",
                     "Ship to fax",
                     "Supplier fax ",
                     "Bin location",
                     "Anticipated delivery date",
                     "Comments"});
}

// adjustedInvoiceFields overwrites the tax entries 26, 27, 57 and 58 by position, so these must
// keep their places as well as their numbers.
QStringList invoiceFieldList() {
    return numbered({"Document number",
                     "Client code",
                     "Order number",
                     "Date",
                     "Due date",
                     "Salesrep",
                     "Client name",
                     "Client address 1",
                     "Client address 2",
                     "Client city",
                     "Client Province/State",
                     "Client postal/zip code",
                     "Client telephone",
                     "Ship to name",
                     "Ship to address 1",
                     "Ship to address 2",
                     "Ship to city",
                     "Ship to Province/State",
                     "Ship to postal/zip code",
                     "Ship to telephone",
                     "Terms",
                     "Client P.O.",
                     "Date shipped",
                     "Ship via",
                     "Sub-total",
                     "Tax 1 total",
                     "Tax 2 total",
                     "Grand total",
                     "Comments",
                     "Payment mode 1",
                     "Payment mode 2",
                     "Payment mode 3",
                     "Payment mode 4",
                     "Payment mode 5",
                     "Payment mode 6",
                     "Payment mode 7",
                     "Payment mode 8",
                     "Payment mode 9",
                     "Payment mode 10",
                     "Client fax number",
                     "Client contact",
                     "Client territory code",
                     "Client current balance",
                     "Client sales MTD",
                     "Client sales YTD",
                     "Salesrep name",
                     "Line code",
                     "Item code",
                     "Line description",
                     "Quantity ordered",
                     "Quantity shipped",
                     "Line tax 1",
                     "Line tax 2",
                     "Unit price",
                     "Line discount",
                     "Line sub-total",
                     "Line tax amount 1",
                     "Line tax amount 2",
                     "Federal tax number",
                     "Provincial tax number",
                     "Company name",
                     "Company address 1",
                     "Company address 2",
                     "Company city",
                     "Company Province/State",
                     "Company postal/zip code",
                     "Product unit measure",
                     "Recurring start date",
                     "Recurring end date",
                     "Page number",
                     "Back order quantity",
                     "Client country",
                     "Ship to country",
                     "List price",
                     "Serial number",
                     "Ship to fax",
                     "Bin location",
                     "Applies to"});
}

// Compares number and hyphen only, so "07- " followed by a caption in another language still finds
// entry 7, at index 6. The number must be written as listed: "7- Country" finds nothing. The first
// matching entry wins.
int fieldEntryOfText(const QStringList& list, const QString& text) {
    for (int i = 0; i < list.size(); ++i) {
        const QString number = entryNumber(list.at(i));
        if (!number.isEmpty() && text.startsWith(number + QLatin1Char('-')))
            return i;
    }
    return -1;
}

// Works on its own copy of the list and returns it, leaving the caller's list as it was.
// Descriptions are taken in order, and an empty description still uses up its numbers.
QStringList adjustedInvoiceFields(QStringList list, const QStringList& taxDescriptions,
                                  const QString& lineTaxCaption, const QString& totalCaption) {
    // The line entry puts the caption before the description and the total entry puts it after:
    // with "Tax" and "total" as captions, a code "GST" gives "57- Tax GST" and "26- GST total".
    const auto line = [&](const QString& number, const QString& description) {
        return number + QStringLiteral("- ") + lineTaxCaption + QLatin1Char(' ') + description;
    };
    const auto total = [&](const QString& number, const QString& description) {
        return number + QStringLiteral("- ") + description + QLatin1Char(' ') + totalCaption;
    };
    for (int i = 0; i < taxDescriptions.size(); ++i) {
        const QString d = taxDescriptions.at(i).trimmed();
        if (i < 2) {
            if (list.size() > 57 + i) {
                // Indexes are one below the entry numbers: the first code replaces indexes 56 and
                // 25 (entries 57 and 26), the second 57 and 26 (entries 58 and 27).
                list[56 + i] = line(QString::number(57 + i), d);
                list[25 + i] = total(QString::number(26 + i), d);
            }
            continue;
        }
        // Each further code takes an even number for its line tax and the next odd one for its
        // total: the third (i = 2) gets 900 and 901, the fifth (i = 4) 904 and 905.
        // readElementText accepts 900 to 919, which covers the codes up to the twelfth.
        const int n = 900 + 2 * (i - 2);
        list << line(QString::number(n), d) << total(QString::number(n + 1), d);
    }
    return list;
}

// Applied both when the dialog is filled and when it is read back, so a stored size of 0 shows as
// 8 and one of 72 as 36.
int clampedCharacterSize(int size) {
    return std::clamp(size, 8, 36);
}

LabelDialogValues labelDialogValues(const LabelProperties& label, const QStringList& list) {
    LabelDialogValues v;
    // The text goes into the free field only when it names no entry. Filling both would make
    // labelOfDialog prefer the free text over whatever entry is selected afterwards.
    v.entry = fieldEntryOfText(list, label.text);
    if (v.entry < 0)
        v.fieldText = label.text;
    v.size = clampedCharacterSize(label.size);
    v.left = label.left;
    v.top = label.top;
    v.width = label.width;
    // The dialog holds a single style, so bold wins for a label that is both bold and underlined.
    v.style = label.bold ? 1 : label.underline ? 2 : 0;
    return v;
}

LabelProperties labelOfDialog(const LabelDialogValues& values, const QStringList& list,
                              const QString& previousText) {
    LabelProperties p;
    // Free text comes first, then the selected entry; both are cut to 30 characters. The cut
    // leaves an entry's number intact because it stands at the front, so the label still finds its
    // entry later. The previous text is kept uncut.
    if (!values.fieldText.isEmpty())
        p.text = values.fieldText.left(30);
    else if (values.entry >= 0 && values.entry < list.size())
        p.text = list.at(values.entry).left(30);
    else
        p.text = previousText;
    p.size = clampedCharacterSize(values.size);
    p.left = values.left;
    p.top = values.top;
    // A negative width becomes 0, the value that lets the label size itself to its text. The
    // position is passed on as entered.
    p.width = std::max(0, values.width);
    p.bold = values.style == 1;
    p.underline = values.style == 2;
    return p;
}

// Relies on each kind being 0 or 1, so that the sum counts the stubs. Three sections with exactly
// one cheque leave two stubs: kinds 1, 0, 1 add up to 2 and pass.
int chequeSectionsRefusal(int kind1, int kind2, int kind3) {
    const int stubs = kind1 + kind2 + kind3;
    if (stubs == 2)
        return 0;
    // Fewer than two stubs means several cheques (0, 0, 1 gives 3); three stubs means no cheque at
    // all (1, 1, 1 gives 4).
    return stubs < 2 ? 3 : 4;
}

} // namespace orvel::layouts
