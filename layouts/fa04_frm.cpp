/*
 * Runs the screen that prints shipping labels for a range of invoices or orders. The constructor
 * builds the input boxes and describes two label sheets, one with the address alone and one that
 * adds product details and a barcode. The radio group steers the pick list, the captions and the
 * kind of document read. When labels are wanted, prepare() picks the sheet from the texts marked
 * as printed, reads the matching records and fills that sheet's report.
 */
#include "layouts/fa04_frm.h"

#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "layouts/labelchoices.h"
#include "picklists/pick.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace orvel::layouts {

Tfa04_frm::Tfa04_frm(QWidget* parent) : Tfa04_frm(openCompanyConnectionString(), parent) {}

Tfa04_frm::Tfa04_frm(const QString& companyConnection, QWidget* parent)
    : TLabelScreen(QStringLiteral("fa04"), companyConnection, LabelFamily::Shipping, parent),
      m_addressSheet(QStringLiteral("Tfa04_qrfrm"), 0),
      m_lineSheet(QStringLiteral("Tfa04_qrfrm2"), 0) {
    setObjectName(QStringLiteral("Tfa04_frm"));
    setWindowTitle(QStringLiteral("Shipping labels"));
    QWidget* p = centralWidget();
    QGridLayout* g = choices();
    RadioGroup1 = withObjectName(new TRadioGroup(p), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Print"));
    RadioGroup1->setItems({QStringLiteral("Invoice label"), QStringLiteral("Order label")});
    RadioGroup1->setItemIndex(0);
    g->addWidget(RadioGroup1, 0, 0, 1, 2, Qt::AlignLeft);
    using K = ChoiceKind;
    // The documents' list: the invoices, or the orders.
    const ChoicePick documents =
        choiceList(PickKind::Document, [this](const TVeltranaCustomMaskEdit*) {
            return invoices() ? QStringLiteral("1") : QStringLiteral("2");
        });
    const CodeRange range =
        declare({.kind = K::CodeRange, .name = "FromInvoice", .captionName = "Label2",
                 .caption = "From invoice", .length = 10, .width = 110, .pick = documents,
                 .button = "FromInvoiceBtn", .hint = "List of invoices/orders/quotes",
                 .toName = "ToInvoice", .toCaptionName = "Label3", .toCaption = "To invoice",
                 .toButton = "ToInvoiceBtn"});
    const CodeBox perProduct =
        declare({.kind = K::Code, .name = "VeltranaMaskEdit1", .captionName = "Label4",
                 .caption = "Enter number of labels per product", .length = 4, .width = 50});
    const CodeBox perDocument =
        declare({.kind = K::Code, .name = "VeltranaMaskEdit2", .captionName = "Label6",
                 .caption = "Number of labels per invoice", .length = 4, .width = 50});
    // RadioGroup1Click(), choice() and labelsActivated() work through these members, so they must
    // be set before any of those run.
    Label2 = range.fromBox().label(), FromInvoice = range.fromBox().box(),
    FromInvoiceBtn = range.fromBox().button();
    Label3 = range.toBox().label(), ToInvoice = range.toBox().box(),
    ToInvoiceBtn = range.toBox().button();
    Label4 = perProduct.label(), VeltranaMaskEdit1 = perProduct.box();
    Label6 = perDocument.label(), VeltranaMaskEdit2 = perDocument.box();
    g->setColumnStretch(2, 1);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    PrintDialogBox->setText(QStringLiteral("Display Print Dialog box"));
    IntlStrings1->setPlainText(QStringLiteral("Number of labels per invoice\nNumber of labels per "
                                              "order\nPrint this item\nDo not print this item"));
    setItemTextLines(2, 3);
    // Never shown: it only stores the range captions, which RadioGroup1Click() picks by line
    // position.
    IntlStrings2 = withObjectName(new QPlainTextEdit(p), "IntlStrings2");
    IntlStrings2->setPlainText(QStringLiteral("From invoice\nTo invoice\nFrom order\nTo order"));
    IntlStrings2->setVisible(false);

    addLabelTexts(grpFormat, {&m_addressSheet, &m_lineSheet},
                  {{"Label99", "Invoice #", {4, 2}},
                   {"Label15", "Client name", {4, 20}},
                   {"Label16", "Address 1", {4, 38}},
                   {"Label24", "Address 2", {4, 56}},
                   {"Label30", "City", {4, 74}},
                   {"Label98", "Province", {130, 2}},
                   {"Label31", "Postal code", {130, 20}},
                   {"Label1", "Country", {130, 38}},
                   {"Label32", "P.O #", {130, 56}}});
    // These texts exist on the line sheet only. The first three are the ones addressSheet() looks
    // at, by these names; "Average cost" is not among them, so leaving just that one printed does
    // not select the line sheet.
    addLabelTexts(grpFormat, {&m_lineSheet},
                  {{"Label10", "Product #", {130, 74}},
                   {"Label9", "Description 1", {256, 2}},
                   {"Label13", "List price", {256, 18}},
                   {"Label5", "Average cost", {256, 34}}});
    grpFormat->addPicture(QRect(256, 50, 113, 44));
    // The callbacks read the columns "upc" and "Label10" of the row they are given, so the line
    // label records have to deliver both names.
    m_lineSheet.setBarcode(
        QStringLiteral("Image1"),
        [](const report::RowSource& r) { return r.value(QStringLiteral("upc")).toString(); },
        [](const report::RowSource& r) { return r.value(QStringLiteral("Label10")); });

    // Connected after the first setItemIndex(0), so building the screen does not run the handler;
    // labelsActivated() calls it for the first captions.
    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this,
            [this] { runGuarded([this] { RadioGroup1Click(); }); });
}

// Any index other than 1 counts as invoices, so a group without a selection does too.
bool Tfa04_frm::invoices() const {
    return RadioGroup1->itemIndex() != 1;
}

bool Tfa04_frm::addressSheet() const {
    auto printed = [this](const char* name) {
        return grpFormat->isPrinted(grpFormat->element(QLatin1String(name)));
    };
    return shippingUsesAddressSheet(printed("Label10"), printed("Label9"), printed("Label13"));
}

// Both counts go back to 1 here, and the captions are brought in line with the radio group.
void Tfa04_frm::labelsActivated() {
    VeltranaMaskEdit1->SetText(QStringLiteral("1"));
    VeltranaMaskEdit2->SetText(QStringLiteral("1"));
    RadioGroup1Click();
    FromInvoice->setFocus();
}

void Tfa04_frm::RadioGroup1Click() {
    const bool i = invoices();
    const QStringList ranges = IntlStrings2->toPlainText().split(QLatin1Char('\n'));
    Label2->setText(ranges.value(i ? 0 : 2).trimmed());
    Label3->setText(ranges.value(i ? 1 : 3).trimmed());
    const QStringList lines = IntlStrings1->toPlainText().split(QLatin1Char('\n'));
    Label6->setText(lines.value(i ? 0 : 1).trimmed());
}

// The range and the counts are handed over as typed, still as text.
ShippingLabelChoice Tfa04_frm::choice() const {
    ShippingLabelChoice c;
    c.documents = invoices() ? ShippingDocuments::Invoices : ShippingDocuments::Orders;
    c.from = FromInvoice->text();
    c.to = ToInvoice->text();
    c.perProduct = VeltranaMaskEdit1->text();
    c.perDocument = VeltranaMaskEdit2->text();
    return c;
}

report::Report& Tfa04_frm::prepare(Use) {
    // Asked once and kept, so that the records read and the sheet they are put on cannot disagree.
    const bool address = addressSheet();
    // The records are stored in a member because the returned report belongs to this screen and is
    // used after this method ends.
    m_rows = LabelRecordRows(address ? shippingAddressLabels(connection(), choice())
                                     : shippingLineLabels(connection(), choice()));
    LabelSheet& s = address ? m_addressSheet : m_lineSheet;
    prepareSheet(s, m_rows, labelRecordCount);
    return s.report();
}

} // namespace orvel::layouts
