#pragma once

#include <QString>
#include <QStringList>

namespace orvel::layouts {

// The "Field type" lists of the label dialogs in English: each entry is the catalogue number
// as printers read it, "- " and a caption ("12- Invoice amount"). The screens' language tables
// give the other languages.
QStringList statementFieldList();     // 35 entries
QStringList chequeFieldList();        // 18
QStringList purchaseOrderFieldList(); // 53
QStringList invoiceFieldList();       // 78

// The entry of `list` that a label's text names: the text begins with the entry's number as
// listed ("07", "900") followed by "-". -1 when it names none ("12 Main St", "99- x").
int fieldEntryOfText(const QStringList& list, const QString& text);

// The invoice list under a tax system other than the Canadian one: the first code's
// descriptions in entries 57 (line tax) and 26 (total), the second's in 58 and 27, and two
// entries appended for each further code (900 and 901 for the third, 902 and 903 ...).
QStringList adjustedInvoiceFields(QStringList list, const QStringList& taxDescriptions,
                                  const QString& lineTaxCaption, const QString& totalCaption);

// What the label dialog shows and gives back.
struct LabelProperties {
    QString text;
    int left = 0;
    int top = 0;
    int width = 0; // 0: the label sizes itself to its text
    int size = 10;
    bool bold = false;
    bool underline = false;
};
struct LabelDialogValues {
    int entry = -1; // the selected "Field type" entry, -1 for none
    QString fieldText;
    int left = 0, top = 0, width = 0;
    int size = 10; // within 8 to 36
    int style = 0; // 0 normal, 1 bold, 2 underline
};
// The dialog filled from a label: a text naming an entry selects it and leaves "Field text"
// empty; any other text goes into "Field text".
LabelDialogValues labelDialogValues(const LabelProperties& label, const QStringList& list);
// The label as the dialog leaves it: "Field text" when it is not empty, otherwise the selected
// entry, otherwise the text it had (a label never loses its text to an empty dialog).
LabelProperties labelOfDialog(const LabelDialogValues& values, const QStringList& list,
                              const QString& previousText);
int clampedCharacterSize(int size); // 8 to 36

// The check of the cheque page dialog on the section kinds (0 cheque, 1 stub): 0 when exactly
// one section is the cheque, 3 when more are, 4 when none is (the designer's message lines).
int chequeSectionsRefusal(int kind1, int kind2, int kind3);

} // namespace orvel::layouts
