/*
 * Shows the choices for the list of orders to receive and turns them into a filled report. The
 * constructor builds one layout per item of RadioGroup1 and the boxes for the ranges, the store
 * and the currencies. choice() reads those boxes into a ToReceiveChoice, and prepare() fetches the
 * rows for it and hands them to the layout picked by the same radio item, so the sort of the rows
 * and the grouping of the page agree. activated() opens m_setup, whose stores and currency rates
 * the store check and prepare() read, so it has to run before them.
 */
#include "purchasing/cf05_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "platform/texts.h"
#include "purchasing/entrywidgets.h"
#include "purchasing/orderlistscreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace orvel::purchasing {

Tcf05_frm::Tcf05_frm(QWidget* parent) : Tcf05_frm(openCompanyConnectionString(), parent) {}

Tcf05_frm::Tcf05_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("cf05"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tcf05_frm"));
    setWindowTitle(QStringLiteral("List of orders to receive"));
    // The index serves both as ToReceiveOrder value and as radio position, so the captions given
    // to RadioGroup1 must stay in the order of the enum.
    for (int i = 0; i < 3; ++i)
        m_reports[std::size_t(i)] = std::make_unique<Tcf05_qrfrm>(ToReceiveOrder(i));
    QWidget* p = centralWidget();
    QGridLayout* g = choices();
    using K = ChoiceKind;
    const CodeRange suppliers =
        declare({.kind = K::CodeRange, .name = "FromClient", .captionName = "Label1",
                 .caption = "From supplier", .length = 10, .width = 110,
                 .pick = choiceList(PickKind::Supplier), .button = "FromClientBtn",
                 .hint = "List of suppliers", .toName = "ToClient", .toCaptionName = "Label2",
                 .toCaption = "To supplier", .toButton = "ToClientBtn"});
    const CodeRange lines =
        declare({.kind = K::CodeRange, .name = "FromLineCode", .captionName = "Label3",
                 .caption = "From line code", .length = 3, .width = 50,
                 .pick = choiceList(PickKind::ProductLine), .button = "BitBtn1",
                 .hint = "List of products", .toName = "ToLineCode", .toCaptionName = "Label4",
                 .toCaption = "To line code", .toButton = "BitBtn2"});
    // The product list starts at the line code of the item box's side.
    const ChoicePick items =
        choiceList(PickKind::ProductItem, [this](const TVeltranaCustomMaskEdit* box) {
            // The boxes are looked up when the list is asked for, not when this lambda is made.
            // The members are still unset here and get their values further down in the
            // constructor.
            const TVeltranaMaskEdit* line = box == ToItemCode ? ToLineCode : FromLineCode;
            // The line code is padded as toReceiveRows pads its line bounds, then the typed part
            // of the item code follows.
            return inventory::padLineCode(line->text().trimmed()) + box->text().trimmed();
        });
    const CodeRange itemCodes =
        declare({.kind = K::CodeRange, .name = "FromItemCode", .captionName = "Label5",
                 .caption = "From item code", .length = 20, .width = 180, .pick = items,
                 .button = "BitBtn5", .hint = "List of products", .toName = "ToItemCode",
                 .toCaptionName = "Label6", .toCaption = "To item code", .toButton = "BitBtn6"});
    const CodeRange orders =
        declare({.kind = K::CodeRange, .name = "FromOrder", .captionName = "Label7",
                 .caption = "From purchase order", .length = 10, .width = 110,
                 .pick = choiceList(PickKind::PurchaseOrder), .button = "BitBtn3",
                 .hint = "List of purchase orders", .toName = "ToOrder", .toCaptionName = "Label8",
                 .toCaption = "To purchase order", .toButton = "BitBtn4"});
    const CodeBox store = declare({.kind = K::Code, .name = "which_store", .captionName = "Label9",
                                   .caption = "Store", .length = 6, .width = 70,
                                   .pick = choiceList(PickKind::Store), .button = "SpeedButton26",
                                   .hint = "List of stores"});
    const ListChoice convert =
        declare({.kind = K::List, .name = "ComboBox1", .captionName = "Label10",
                 .caption = "Convert to which currency", .width = 160});
    const ListChoice printed =
        declare({.kind = K::List, .name = "ComboBox2", .captionName = "Label11",
                 .caption = "Print which currency", .width = 160});
    // The members take their widgets from the declared choices here. The item pick above, choice()
    // and the checks all go through them, so a new range needs its assignment as well as its
    // declaration.
    FromClient = suppliers.fromBox().box(), FromClientBtn = suppliers.fromBox().button();
    ToClient = suppliers.toBox().box(), ToClientBtn = suppliers.toBox().button();
    FromLineCode = lines.fromBox().box(), BitBtn1 = lines.fromBox().button();
    ToLineCode = lines.toBox().box(), BitBtn2 = lines.toBox().button();
    FromItemCode = itemCodes.fromBox().box(), BitBtn5 = itemCodes.fromBox().button();
    ToItemCode = itemCodes.toBox().box(), BitBtn6 = itemCodes.toBox().button();
    FromOrder = orders.fromBox().box(), BitBtn3 = orders.fromBox().button();
    ToOrder = orders.toBox().box(), BitBtn4 = orders.toBox().button();
    which_store = store.box(), SpeedButton26 = store.button();
    ComboBox1 = convert.list(), ComboBox2 = printed.list();
    // Labels holds the from and to label of the four ranges in turn, then those of the store and
    // the two currency lists.
    for (const CodeRange& range : {suppliers, lines, itemCodes, orders})
        Labels << range.fromBox().label() << range.toBox().label();
    Labels << store.label() << convert.label() << printed.label();
    RadioGroup1 = withObjectName(new TRadioGroup(p), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Print in the order of"));
    RadioGroup1->setItems({QStringLiteral("Product code"), QStringLiteral("Supplier"),
                           QStringLiteral("P.O. number")});
    // By product is the starting choice, which matches the first layout in m_reports.
    RadioGroup1->setItemIndex(0);
    g->addWidget(RadioGroup1, 0, 2, 4, 1, Qt::AlignTop);
    g->setColumnStretch(3, 1);
    PrintDialogBox->setText(QStringLiteral("Display print dialog box"));
    setSkipsExitChecks(ExitBtn);

    // The store is not checked when the box is left for a control exempted by setSkipsExitChecks,
    // here ExitBtn, so a wrong store does not hold up someone who is closing the screen.
    connect(which_store, &TVeltranaCustomMaskEdit::exited, this, [this] {
        if (!entryLeavingToSkipped())
            runGuarded([this] { which_storeExit(); });
    });
    resize(640, 520);
}

Tcf05_frm::~Tcf05_frm() = default;

// With no radio item selected the index is -1, which the clamp turns into 0, the list by product.
// choice() clamps in the same way, so the layout and the query cannot differ.
Tcf05_qrfrm& Tcf05_frm::layout() {
    return *m_reports[std::size_t(std::clamp(RadioGroup1->itemIndex(), 0, 2))];
}

report::Report& Tcf05_frm::report() {
    return layout().report();
}

// The three layouts are all translated, not just the current one, because the radio item can still
// change before printing.
void Tcf05_frm::activated() {
    for (auto& r : m_reports)
        translateReport(r->report());
    m_setup.open(connection(), ComboBox1, ComboBox2, which_store);
    FromClient->setFocus();
}

// The bounds are only trimmed here. Padding the line codes and making the order keys is left to
// toReceiveRows, and an empty bound leaves its side open there.
ToReceiveChoice Tcf05_frm::choice() const {
    ToReceiveChoice c;
    c.order = ToReceiveOrder(std::clamp(RadioGroup1->itemIndex(), 0, 2));
    c.fromSupplier = FromClient->text().trimmed();
    c.toSupplier = ToClient->text().trimmed();
    c.fromLine = FromLineCode->text().trimmed();
    c.toLine = ToLineCode->text().trimmed();
    c.fromItem = FromItemCode->text().trimmed();
    c.toItem = ToItemCode->text().trimmed();
    c.fromOrder = FromOrder->text().trimmed();
    c.toOrder = ToOrder->text().trimmed();
    c.store = listStore(which_store->text()).number;
    c.currency = chosenCurrency(ComboBox1, ComboBox2);
    return c;
}

// Checks the store box against the stores in m_setup and returns the outcome. The exit handler in
// the constructor ignores that result.
bool Tcf05_frm::which_storeExit() {
    FormActivate();
    return storeBoxLeft(which_store, m_setup.stores);
}

// The checks stop at the first one that fails, store first, so later ranges are not looked at
// until the earlier ones pass. Orders have a check of their own because toReceiveRows compares
// them by sort key and not as typed.
bool Tcf05_frm::choicesAccepted(Use) {
    return storeAccepted(which_store) && codeRangeAccepted(FromClient, ToClient) &&
           codeRangeAccepted(FromLineCode, ToLineCode) &&
           codeRangeAccepted(FromItemCode, ToItemCode) && orderRangeAccepted(FromOrder, ToOrder);
}

// The use makes no difference to the result. m_rows owns the rows and the layout only gets a plain
// pointer, so they have to stay in place while the returned report is being run. The next call
// replaces them.
report::Report& Tcf05_frm::prepare(Use) {
    const ToReceiveChoice c = choice();
    m_rows =
        toReceiveRows(connection(), c, m_setup.currencies.currencyRates(), msg("cf05.nonStock"));
    Tcf05_qrfrm& form = layout();
    form.setSource(m_rows.get());
    form.prepare(ModuleLink.comp_name, ModuleLink.username, c.currency.symbolTarget());
    return form.report();
}

} // namespace orvel::purchasing
