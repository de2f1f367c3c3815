#include "purchasing/cf05_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "platform/texts.h"
#include "purchasing/entrywidgets.h"
#include "purchasing/orderlistscreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace orvel::purchasing {

Tcf05_frm::Tcf05_frm(QWidget* parent) : Tcf05_frm(openCompanyConnectionString(), parent) {}

Tcf05_frm::Tcf05_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("cf05"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tcf05_frm"));
    setWindowTitle(QStringLiteral("List of orders to receive"));
    for (int i = 0; i < 3; ++i)
        m_reports[std::size_t(i)] = std::make_unique<Tcf05_qrfrm>(ToReceiveOrder(i));
    QWidget* p = centralWidget();
    QGridLayout* g = choices();
    addPickRow(g, 0, Labels, "From supplier", FromClient, "FromClient", 10, 110, FromClientBtn,
               "FromClientBtn", "List of suppliers");
    addPickRow(g, 1, Labels, "To supplier", ToClient, "ToClient", 10, 110, ToClientBtn,
               "ToClientBtn", "List of suppliers");
    addPickRow(g, 2, Labels, "From line code", FromLineCode, "FromLineCode", 3, 50, BitBtn1,
               "BitBtn1", "List of products");
    addPickRow(g, 3, Labels, "To line code", ToLineCode, "ToLineCode", 3, 50, BitBtn2, "BitBtn2",
               "List of products");
    addPickRow(g, 4, Labels, "From item code", FromItemCode, "FromItemCode", 20, 180, BitBtn5,
               "BitBtn5", "List of products");
    addPickRow(g, 5, Labels, "To item code", ToItemCode, "ToItemCode", 20, 180, BitBtn6, "BitBtn6",
               "List of products");
    addPickRow(g, 6, Labels, "From purchase order", FromOrder, "FromOrder", 10, 110, BitBtn3,
               "BitBtn3", "List of purchase orders");
    addPickRow(g, 7, Labels, "To purchase order", ToOrder, "ToOrder", 10, 110, BitBtn4, "BitBtn4",
               "List of purchase orders");
    addPickRow(g, 8, Labels, "Store", which_store, "which_store", 6, 70, SpeedButton26,
               "SpeedButton26", "List of stores");
    ComboBox1 = withObjectName(new QComboBox(p), "ComboBox1");
    ComboBox2 = withObjectName(new QComboBox(p), "ComboBox2");
    for (QComboBox* c : {ComboBox1, ComboBox2})
        c->setMinimumWidth(160);
    addChoiceRow(g, 9, Labels, "Convert to which currency", ComboBox1);
    addChoiceRow(g, 10, Labels, "Print which currency", ComboBox2);
    RadioGroup1 = withObjectName(new TRadioGroup(p), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Print in the order of"));
    RadioGroup1->setItems({QStringLiteral("Product code"), QStringLiteral("Supplier"),
                           QStringLiteral("P.O. number")});
    RadioGroup1->setItemIndex(0);
    g->addWidget(RadioGroup1, 0, 2, 4, 1, Qt::AlignTop);
    g->setColumnStretch(3, 1);
    PrintDialogBox->setText(QStringLiteral("Display print dialog box"));
    setSkipsExitChecks(ExitBtn);

    const std::pair<QToolButton*, TVeltranaMaskEdit*> picks[] = {
        {FromClientBtn, FromClient}, {ToClientBtn, ToClient}, {BitBtn1, FromLineCode},
        {BitBtn2, ToLineCode},       {BitBtn5, FromItemCode}, {BitBtn6, ToItemCode},
        {BitBtn3, FromOrder},        {BitBtn4, ToOrder},      {SpeedButton26, which_store}};
    for (auto [button, box] : picks)
        connect(button, &QToolButton::clicked, this,
                [this, box = box] { runGuarded([&] { pick(box); }); });
    connect(which_store, &TVeltranaCustomMaskEdit::exited, this, [this] {
        if (!entryLeavingToSkipped())
            runGuarded([this] { which_storeExit(); });
    });
    resize(640, 520);
}

Tcf05_frm::~Tcf05_frm() = default;

Tcf05_qrfrm& Tcf05_frm::layout() {
    return *m_reports[std::size_t(std::clamp(RadioGroup1->itemIndex(), 0, 2))];
}

report::Report& Tcf05_frm::report() {
    return layout().report();
}

void Tcf05_frm::activated() {
    for (auto& r : m_reports)
        translateReport(r->report());
    m_setup.open(connection(), ComboBox1, ComboBox2, which_store);
    FromClient->setFocus();
}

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

bool Tcf05_frm::which_storeExit() {
    FormActivate();
    return storeBoxLeft(which_store, m_setup.stores);
}

bool Tcf05_frm::choicesAccepted(Use) {
    return storeAccepted(which_store) && codeRangeAccepted(FromClient, ToClient) &&
           codeRangeAccepted(FromLineCode, ToLineCode) &&
           codeRangeAccepted(FromItemCode, ToItemCode) && orderRangeAccepted(FromOrder, ToOrder);
}

report::Report& Tcf05_frm::prepare(Use) {
    const ToReceiveChoice c = choice();
    m_rows =
        toReceiveRows(connection(), c, m_setup.currencies.currencyRates(), msg("cf05.nonStock"));
    Tcf05_qrfrm& form = layout();
    form.setSource(m_rows.get());
    form.prepare(ModuleLink.comp_name, ModuleLink.username, c.currency.symbolTarget());
    return form.report();
}

void Tcf05_frm::pick(TVeltranaMaskEdit* box) {
    FormActivate();
    const ListBox kind = box == FromClient || box == ToClient       ? ListBox::Supplier
                         : box == FromLineCode || box == ToLineCode ? ListBox::Line
                         : box == FromItemCode || box == ToItemCode ? ListBox::Item
                         : box == which_store                       ? ListBox::Store
                                                                    : ListBox::Order;
    pickIntoBox(this, connection(), box, kind, box == ToItemCode ? ToLineCode : FromLineCode);
}

bool Tcf05_frm::screenKey(QKeyEvent* key) {
    return pickOnF2(key,
                    {FromClient, ToClient, FromLineCode, ToLineCode, FromItemCode, ToItemCode,
                     FromOrder, ToOrder, which_store},
                    [this](TVeltranaMaskEdit* box) { pick(box); });
}

} // namespace orvel::purchasing
