#include "layouts/fa04_frm.h"

#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "layouts/labelchoices.h"
#include "picklists/pick.h"

#include <QGridLayout>
#include <QKeyEvent>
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
    const CodeRow from = addCodeRow(g, 1, "Label2", "From invoice", "FromInvoice", 10, 110,
                                    "FromInvoiceBtn", "List of invoices/orders/quotes");
    const CodeRow to = addCodeRow(g, 2, "Label3", "To invoice", "ToInvoice", 10, 110,
                                  "ToInvoiceBtn", "List of invoices/orders/quotes");
    const CodeRow perProduct = addCodeRow(g, 3, "Label4", "Enter number of labels per product",
                                          "VeltranaMaskEdit1", 4, 50);
    const CodeRow perDocument =
        addCodeRow(g, 4, "Label6", "Number of labels per invoice", "VeltranaMaskEdit2", 4, 50);
    Label2 = from.label, FromInvoice = from.box, FromInvoiceBtn = from.button;
    Label3 = to.label, ToInvoice = to.box, ToInvoiceBtn = to.button;
    Label4 = perProduct.label, VeltranaMaskEdit1 = perProduct.box;
    Label6 = perDocument.label, VeltranaMaskEdit2 = perDocument.box;
    g->setColumnStretch(2, 1);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    PrintDialogBox->setText(QStringLiteral("Display Print Dialog box"));
    IntlStrings1->setPlainText(QStringLiteral("Number of labels per invoice\nNumber of labels per "
                                              "order\nPrint this item\nDo not print this item"));
    setItemTextLines(2, 3);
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
    addLabelTexts(grpFormat, {&m_lineSheet},
                  {{"Label10", "Product #", {130, 74}},
                   {"Label9", "Description 1", {256, 2}},
                   {"Label13", "List price", {256, 18}},
                   {"Label5", "Average cost", {256, 34}}});
    grpFormat->addPicture(QRect(256, 50, 113, 44));
    m_lineSheet.setBarcode(
        QStringLiteral("Image1"),
        [](const report::RowSource& r) { return r.value(QStringLiteral("upc")).toString(); },
        [](const report::RowSource& r) { return r.value(QStringLiteral("Label10")); });

    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this,
            [this] { runGuarded([this] { RadioGroup1Click(); }); });
    for (auto [button, box] :
         {std::pair{FromInvoiceBtn, FromInvoice}, std::pair{ToInvoiceBtn, ToInvoice}})
        connect(button, &QToolButton::clicked, this, [this, box = box] {
            runGuarded([&] {
                FormActivate();
                pickIntoBox(
                    box, PickKind::Document,
                    {&connection(), this, invoices() ? QStringLiteral("1") : QStringLiteral("2")});
            });
        });
}

bool Tfa04_frm::invoices() const {
    return RadioGroup1->itemIndex() != 1;
}

bool Tfa04_frm::addressSheet() const {
    auto printed = [this](const char* name) {
        return grpFormat->isPrinted(grpFormat->element(QLatin1String(name)));
    };
    return shippingUsesAddressSheet(printed("Label10"), printed("Label9"), printed("Label13"));
}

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
    const bool address = addressSheet();
    m_rows = LabelRecordRows(address ? shippingAddressLabels(connection(), choice())
                                     : shippingLineLabels(connection(), choice()));
    LabelSheet& s = address ? m_addressSheet : m_lineSheet;
    prepareSheet(s, m_rows, labelRecordCount);
    return s.report();
}

bool Tfa04_frm::screenKey(QKeyEvent* key) {
    return listButtonOnF2(key, {{FromInvoice, FromInvoiceBtn}, {ToInvoice, ToInvoiceBtn}});
}

} // namespace orvel::layouts
