#include "layouts/iv11_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "picklists/pick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace orvel::layouts {

namespace {

// Lines of the screen's memo after the menu texts: the range captions of each order.
enum Line {
    LineCode = 2,
    FromItem,
    ToItem,
    FromBin,
    ToBin,
    FromSupplier,
    ToSupplier,
};

QToolButton* searchButton(const char* name, const char* hint, QWidget* parent) {
    auto* b = withObjectName(new QToolButton(parent), name);
    b->setToolTip(QString::fromUtf8(hint));
    b->setIcon(searchIcon());
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

TVeltranaMaskEdit* codeBox(const char* name, int length, int width, QWidget* parent) {
    auto* box = withObjectName(new TVeltranaMaskEdit(parent), name);
    box->setMaxLength(length);
    box->setFixedWidth(width);
    return box;
}

} // namespace

Tiv11_frm::Tiv11_frm(QWidget* parent) : Tiv11_frm(openCompanyConnectionString(), parent) {}

Tiv11_frm::Tiv11_frm(const QString& companyConnection, QWidget* parent)
    : TLabelScreen(QStringLiteral("iv11"), companyConnection, LabelFamily::Inventory, parent),
      m_dm(std::make_unique<Tiv11_dm>(connection())) {
    setObjectName(QStringLiteral("Tiv11_frm"));
    setWindowTitle(QStringLiteral("Inventory labels"));
    QWidget* p = centralWidget();
    QGridLayout* g = choices();

    RadioGroup1 = withObjectName(new TRadioGroup(p), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Print in the order of"));
    RadioGroup1->setItems(
        {QStringLiteral("Item code"), QStringLiteral("Bin location"), QStringLiteral("Supplier")});
    RadioGroup1->setItemIndex(0);
    g->addWidget(RadioGroup1, 0, 4, 4, 1, Qt::AlignTop);

    lblRange1 = namedLabel("lblRange1", "Line code");
    lblRange2 = namedLabel("lblRange2", "From item code");
    lblRange3 = namedLabel("lblRange3", "To item code");
    lblStore = namedLabel("lblStore", "Which store");
    VeltranaMaskEdit11 = codeBox("VeltranaMaskEdit11", 20, 180, p);
    VeltranaMaskEdit12 = codeBox("VeltranaMaskEdit12", 20, 180, p);
    VeltranaMaskEdit13 = codeBox("VeltranaMaskEdit13", 20, 180, p);
    Store = codeBox("Store", 6, 70, p);
    Search2_btn = searchButton("Search2_btn", "List of products / suppliers", p);
    BitBtn1 = searchButton("BitBtn1", "List of products / suppliers", p);
    BitBtn2 = searchButton("BitBtn2", "List of products / suppliers", p);
    BitBtn3 = searchButton("BitBtn3", "List of stores", p);
    const std::tuple<QLabel*, TVeltranaMaskEdit*, QToolButton*> rows[] = {
        {lblRange1, VeltranaMaskEdit11, Search2_btn},
        {lblRange2, VeltranaMaskEdit12, BitBtn1},
        {lblRange3, VeltranaMaskEdit13, BitBtn2},
        {lblStore, Store, BitBtn3}};
    int row = 0;
    for (const auto& [label, box, button] : rows) {
        label->setBuddy(box);
        g->addWidget(label, row, 0);
        g->addWidget(box, row, 1);
        g->addWidget(button, row, 2, Qt::AlignLeft);
        ++row;
    }
    lblCount = namedLabel("lblCount", "Number of labels per product");
    NumberOfLabels = codeBox("NumberOfLabels", 4, 50, p);
    lblPriceList = namedLabel("lblPriceList", "Which price list");
    PriceList = withObjectName(new QComboBox(p), "PriceList");
    PriceList->setMinimumWidth(160);
    lblDecimals = namedLabel("lblDecimals", "Price with decimals (2-3)");
    Decimals = codeBox("Decimals", 1, 30, p);
    Decimals->setText(QStringLiteral("2"));
    lblActive = namedLabel("lblActive", "Accounts");
    cbx_Active = withObjectName(new QComboBox(p), "cbx_Active");
    cbx_Active->addItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    OnlyInventory = withObjectName(
        new QCheckBox(QStringLiteral("Print only products with inventory"), p), "OnlyInventory");
    OnlyInventory->setChecked(true);
    const std::pair<QLabel*, QWidget*> more[] = {{lblCount, NumberOfLabels},
                                                 {lblPriceList, PriceList},
                                                 {lblDecimals, Decimals},
                                                 {lblActive, cbx_Active}};
    for (const auto& [label, control] : more) {
        label->setBuddy(control);
        g->addWidget(label, row, 0);
        g->addWidget(control, row, 1, 1, 2, Qt::AlignLeft);
        ++row;
    }
    g->addWidget(OnlyInventory, row, 1, 1, 3);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);

    IntlStrings1->setPlainText(QStringLiteral(
        "Print this item\nDo not print this item\nLine code\nFrom item code\nTo item code\n"
        "From bin location\nTo bin location\nFrom supplier\nTo supplier"));

    // The label: the elements at their designed places, the barcode below them.
    grpFormat->addText(QStringLiteral("Label1"), QStringLiteral("Product code"), {6, 4});
    grpFormat->addText(QStringLiteral("Label2"), QStringLiteral("English description"), {6, 18});
    grpFormat->addText(QStringLiteral("Label3"), QStringLiteral("French description"), {6, 32});
    grpFormat->addText(QStringLiteral("Label4"), QStringLiteral("Unit of measure"), {6, 46});
    grpFormat->addText(QStringLiteral("Label5"), QStringLiteral("Price "), {6, 60});
    grpFormat->addText(QStringLiteral("Label6"), QStringLiteral("Bin location code"), {6, 74});
    grpFormat->addPicture(QRect(150, 4, 113, 58));

    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this,
            [this] { runGuarded([this] { RadioGroup1Click(); }); });
    connect(Search2_btn, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv11_frm::Search2_btnClick));
    connect(BitBtn1, &QToolButton::clicked, this, guardedHandler(this, &Tiv11_frm::BitBtn1Click));
    connect(BitBtn2, &QToolButton::clicked, this, guardedHandler(this, &Tiv11_frm::BitBtn2Click));
    connect(BitBtn3, &QToolButton::clicked, this, guardedHandler(this, &Tiv11_frm::BitBtn3Click));
}

Tiv11_frm::~Tiv11_frm() = default;

void Tiv11_frm::labelsActivated() {
    PriceList->clear();
    for (const PriceListEntry& e : m_dm->priceLists())
        PriceList->addItem(e.name, e.number);
    PriceList->setCurrentIndex(-1);
    {
        const QSignalBlocker quiet(RadioGroup1);
        RadioGroup1->setItemIndex(0);
    }
    RadioGroup1Click();
    m_dm->createWorkTable(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.session_id,
                          ModuleLink.comp);
    cbx_Active->setCurrentIndex(0);
    VeltranaMaskEdit11->setFocus();
}

void Tiv11_frm::RadioGroup1Click() {
    const QStringList lines = IntlStrings1->toPlainText().split(QLatin1Char('\n'));
    auto line = [&](int n) { return lines.value(n).trimmed(); };
    const int order = std::max(0, RadioGroup1->itemIndex());
    switch (order) {
    case 0:
        lblRange1->setText(line(LineCode));
        lblRange2->setText(line(FromItem));
        lblRange3->setText(line(ToItem));
        break;
    case 1:
        lblRange1->setText(line(FromBin));
        lblRange2->setText(line(ToBin));
        break;
    default:
        lblRange1->setText(line(FromSupplier));
        lblRange2->setText(line(ToSupplier));
        break;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lblRange3, VeltranaMaskEdit13, BitBtn2})
        w->setVisible(order == 0);
    Search2_btn->setEnabled(order != 1);
    BitBtn1->setEnabled(order != 1);
    BitBtn2->setEnabled(order == 0);
}

ProductLabelChoice Tiv11_frm::choice() const {
    ProductLabelChoice c;
    c.order = ProductLabelChoice::Order(std::clamp(RadioGroup1->itemIndex(), 0, 2));
    c.box1 = VeltranaMaskEdit11->text().trimmed();
    c.box2 = VeltranaMaskEdit12->text().trimmed();
    c.box3 = c.order == ProductLabelChoice::Order::ItemCode ? VeltranaMaskEdit13->text().trimmed()
                                                            : QString();
    c.store = Store->text();
    c.perProduct = NumberOfLabels->text();
    c.priceList = PriceList->currentIndex() >= 0 ? PriceList->currentData().toInt() : 0;
    c.decimals = Decimals->text();
    c.activity = std::max(0, cbx_Active->currentIndex());
    c.onlyWithInventory = OnlyInventory->isChecked();
    return c;
}

report::Report& Tiv11_frm::prepare(Use) {
    const ProductLabelChoice c = choice();
    m_dm->fillLabelTable(c);
    m_rows = m_dm->labelRows(c);
    m_sheet.setPriceMask(Tiv11_dm::priceMask(c.decimals));
    prepareSheet(m_sheet.sheet(), *m_rows);
    return m_sheet.report();
}

void Tiv11_frm::pickRange(int box) {
    FormActivate();
    TVeltranaMaskEdit* boxes[] = {VeltranaMaskEdit11, VeltranaMaskEdit12, VeltranaMaskEdit13};
    TVeltranaMaskEdit* target = boxes[box];
    switch (RadioGroup1->itemIndex()) {
    case 0:
        pickIntoBox(target, box == 0 ? PickKind::ProductLine : PickKind::ProductItem,
                    {.company = &connection(), .owner = this});
        break;
    case 2:
        if (box < 2)
            pickIntoBox(target, PickKind::Supplier, {.company = &connection(), .owner = this});
        break;
    default: // bin locations have no list
        break;
    }
}

void Tiv11_frm::Search2_btnClick() {
    pickRange(0);
}

void Tiv11_frm::BitBtn1Click() {
    pickRange(1);
}

void Tiv11_frm::BitBtn2Click() {
    pickRange(2);
}

void Tiv11_frm::BitBtn3Click() {
    FormActivate();
    pickIntoBox(Store, PickKind::Store, {.company = &connection(), .owner = this});
}

bool Tiv11_frm::screenKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    if (VeltranaMaskEdit11->hasFocus())
        Search2_btnClick();
    else if (VeltranaMaskEdit12->hasFocus())
        BitBtn1Click();
    else if (VeltranaMaskEdit13->hasFocus())
        BitBtn2Click();
    else if (Store->hasFocus())
        BitBtn3Click();
    else
        return false;
    return true;
}

} // namespace orvel::layouts
