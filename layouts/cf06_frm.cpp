/*
 * Prints product labels from purchase orders or packing slips, with a separate sheet for each kind
 * but one set of choice boxes. RadioGroup1 decides the kind: orders() reads it, sheet() and
 * choice() follow it, and RadioGroup1Click fits the captions, list buttons and number element to
 * it. choicesAccepted stops a backwards range before printing or export. prepare then reads the
 * documents behind a progress window, keeps the rows in m_rows and fills the sheet of the chosen
 * kind.
 */
#include "layouts/cf06_frm.h"

#include "forms/maskedit.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "layouts/cf06progress_frm.h"
#include "layouts/labelchoices.h"
#include "picklists/pick.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace orvel::layouts {

Tcf06_frm::Tcf06_frm(QWidget* parent) : Tcf06_frm(openCompanyConnectionString(), parent) {}

Tcf06_frm::Tcf06_frm(const QString& companyConnection, QWidget* parent)
    : TLabelScreen(QStringLiteral("cf06"), companyConnection, LabelFamily::Receipts, parent),
      m_orderSheet(QStringLiteral("Tcf06_qrfrm2"), 0.39),
      m_slipSheet(QStringLiteral("Tcf06_qrfrm3"), 0.5) {
    setObjectName(QStringLiteral("Tcf06_frm"));
    setWindowTitle(QStringLiteral("Stock receipt labels"));
    QWidget* p = centralWidget();
    QGridLayout* g = choices();
    RadioGroup1 = withObjectName(new TRadioGroup(p), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Print"));
    RadioGroup1->setItems({QStringLiteral("Purchase orders"), QStringLiteral("Packing slips")});
    // Selected before the signal is connected at the end of the constructor, so the handler can't
    // run while the labels and elements it uses don't exist yet.
    RadioGroup1->setItemIndex(0);
    g->addWidget(RadioGroup1, 0, 0, 1, 2, Qt::AlignLeft);
    const CodeRange orders =
        declare({.kind = ChoiceKind::CodeRange, .name = "FromInvoice", .captionName = "Label2",
                 .caption = "From order", .length = 10, .width = 110,
                 .pick = choiceList(PickKind::PurchaseOrder), .button = "FromClientBtn",
                 .hint = "List of purchase orders", .toName = "ToInvoice",
                 .toCaptionName = "Label3", .toCaption = "To order", .toButton = "ToClientBtn"});
    Label2 = orders.fromBox().label(), FromInvoice = orders.fromBox().box(),
    FromClientBtn = orders.fromBox().button();
    Label3 = orders.toBox().label(), ToInvoice = orders.toBox().box(),
    ToClientBtn = orders.toBox().button();
    CheckBox1 = withObjectName(new QCheckBox(QStringLiteral("Print one label per product"), p),
                               "CheckBox1");
    g->addWidget(CheckBox1, 3, 0, 1, 2);
    g->setColumnStretch(2, 1);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    // This editor is never shown; it only holds the captions. RadioGroup1Click picks them by line
    // number, so lines may be reworded but not reordered.
    IntlStrings2 = withObjectName(new QPlainTextEdit(p), "IntlStrings2");
    IntlStrings2->setPlainText(
        QStringLiteral("From order\nTo order\nFrom packing slip\nTo packing slip"));
    IntlStrings2->setVisible(false);

    // The number prints through Label99 on the order sheet and through Label1 on the packing
    // slip sheet; the other elements on both.
    addLabelTexts(grpFormat, {&m_orderSheet}, {{"Label99", "Purchase order #", {4, 2}}});
    addLabelTexts(grpFormat, {&m_slipSheet}, {{"Label1", "Packing slip #", {4, 2}}});
    addLabelTexts(grpFormat, {&m_orderSheet, &m_slipSheet},
                  {{"Label10", "Product code", {4, 20}},
                   {"Label9", "Description", {4, 38}},
                   {"Label13", "U/M", {4, 56}},
                   {"Label5", "Bin location", {4, 74}},
                   {"Label7", "Price 1", {130, 2}}});
    grpFormat->addPicture(QRect(250, 20, 113, 58));
    grpFormat->setSaveHandles(false);
    // Both sheets carry the same barcode picture. The first function reads the row's upc, the
    // second its product code under the element name Label10, so renaming that element means
    // changing this too. Neither captures anything from the screen.
    for (LabelSheet* sheet : {&m_orderSheet, &m_slipSheet})
        sheet->setBarcode(
            QStringLiteral("Image1"),
            [](const report::RowSource& r) { return r.value(QStringLiteral("upc")).toString(); },
            [](const report::RowSource& r) { return r.value(QStringLiteral("Label10")); });
    // The unit of measure can be dragged but has no menu.
    grpFormat->element(QStringLiteral("Label13"))->installEventFilter(this);
    // Matches the initial choice of purchase orders, whose number prints through Label99.
    grpFormat->element(QStringLiteral("Label1"))->hide();

    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this,
            [this] { runGuarded([this] { RadioGroup1Click(); }); });
}

// Anything but index 1 counts as purchase orders, including -1 when nothing is selected.
bool Tcf06_frm::orders() const {
    return RadioGroup1->itemIndex() != 1;
}

LabelSheet& Tcf06_frm::sheet() {
    return orders() ? m_orderSheet : m_slipSheet;
}

void Tcf06_frm::labelsActivated() {
    // A kind already chosen is kept when the screen is activated again; only a missing choice
    // falls back to purchase orders.
    if (RadioGroup1->itemIndex() < 0)
        RadioGroup1->setItemIndex(0);
    // Called directly because an unchanged index gives no change signal. Running it twice does no
    // harm, as it only sets texts and visibility from the current choice.
    RadioGroup1Click();
    FromInvoice->setFocus();
}

void Tcf06_frm::RadioGroup1Click() {
    const bool o = orders();
    const QStringList lines = IntlStrings2->toPlainText().split(QLatin1Char('\n'));
    Label2->setText(lines.value(o ? 0 : 2).trimmed());
    Label3->setText(lines.value(o ? 1 : 3).trimmed());
    // The buttons open the list of purchase orders, which is of no use for packing slip numbers.
    FromClientBtn->setVisible(o);
    ToClientBtn->setVisible(o);
    grpFormat->element(QStringLiteral("Label99"))->setVisible(o);
    grpFormat->element(QStringLiteral("Label1"))->setVisible(!o);
}

// The same two boxes serve both kinds, so from and to mean nothing without source.
ReceiptLabelChoice Tcf06_frm::choice() const {
    ReceiptLabelChoice c;
    c.source = orders() ? ReceiptLabelSource::PurchaseOrders : ReceiptLabelSource::PackingSlips;
    c.from = FromInvoice->text().trimmed();
    c.to = ToInvoice->text().trimmed();
    c.onePerProduct = CheckBox1->isChecked();
    return c;
}

bool Tcf06_frm::choicesAccepted(Use use) {
    // A range typed backwards: print and export do nothing but put the cursor in the first
    // box; a preview shows the empty sheet.
    if (use != Use::Preview && receiptRangeRefused(FromInvoice->text(), ToInvoice->text())) {
        FromInvoice->setFocus();
        return false;
    }
    return true;
}

report::Report& Tcf06_frm::prepare(Use) {
    // Lives on the stack, so the window also goes away if reading the documents throws. It is
    // translated before it is shown, which keeps the untranslated texts from appearing.
    Tcf06progress_frm progress(this);
    TranslateForm(&progress, code() + MainLink.LangStr);
    progress.show();
    // The callback refers to the local progress window and must not be kept beyond this call. It
    // lets events through but holds back user input, so the user can't switch the kind between
    // choice() here and sheet() below.
    m_rows = LabelRecordRows(receiptLabels(
        connection(), choice(), [&](int done, int total) { progress.setProgress(done, total); }));
    progress.hide();
    LabelSheet& s = sheet();
    prepareSheet(s, m_rows, labelRecordCount);
    return s.report();
}

// Returning true swallows the context menu event of Label13 alone; its mouse events, and the
// events of other objects, go on to the base class.
bool Tcf06_frm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu &&
        watched == grpFormat->element(QStringLiteral("Label13")))
        return true;
    return TLabelScreen::eventFilter(watched, event);
}

} // namespace orvel::layouts
