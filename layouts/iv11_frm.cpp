/*
 * Builds the choices screen for product labels and turns its boxes into a printable sheet. The
 * constructor declares the boxes, keeps pointers to their widgets and places the label's elements;
 * activation then loads the price lists and makes the session's work table. The order chosen in
 * RadioGroup1 decides the captions, the pick lists and how many range boxes are in use. A run goes
 * through prepare, which takes the choices, fills the work table, reads the rows back and binds
 * them to the sheet, so activation has to come before the first run.
 */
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

} // namespace

Tiv11_frm::Tiv11_frm(QWidget* parent) : Tiv11_frm(openCompanyConnectionString(), parent) {}

// The base class is constructed first, so connection() is ready when the data module takes its
// reference to it.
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

    // The lists of the range boxes follow the order chosen: products (a line code, then item
    // codes) or suppliers; bin locations have none.
    using K = ChoiceKind;
    // The order is read when the button is pressed, not when the screen is built, so one button
    // serves products and suppliers alike. With bin locations, or for the third box under
    // suppliers, the pick does nothing.
    const auto rangeList = [this](int box) -> ChoicePick {
        return [this, box](TVeltranaCustomMaskEdit* edit, QWidget* owner, Connection& company) {
            const int order = RadioGroup1->itemIndex();
            if (order == 0)
                pickIntoBox(edit, box == 0 ? PickKind::ProductLine : PickKind::ProductItem,
                            {.company = &company, .owner = owner});
            else if (order == 2 && box < 2)
                pickIntoBox(edit, PickKind::Supplier, {.company = &company, .owner = owner});
        };
    };
    // A box with a list has its button in a column of its own; one without spans that column.
    const auto codeBox = [&](const char* name, const char* captionName, const char* caption,
                             int length, int width, ChoicePick pick = {},
                             const char* button = nullptr, const char* hint = nullptr) -> CodeBox {
        const bool list = button != nullptr;
        return declare({.kind = K::Code,
                        .name = name,
                        .captionName = captionName,
                        .caption = caption,
                        .length = length,
                        .width = width,
                        .pick = std::move(pick),
                        .button = button,
                        .hint = hint,
                        .columns = list ? 1 : 2,
                        .buttonColumn = list});
    };
    const char* const ranges = "List of products / suppliers";
    const CodeBox range1 = codeBox("VeltranaMaskEdit11", "lblRange1", "Line code", 20, 180,
                                   rangeList(0), "Search2_btn", ranges);
    const CodeBox range2 = codeBox("VeltranaMaskEdit12", "lblRange2", "From item code", 20, 180,
                                   rangeList(1), "BitBtn1", ranges);
    const CodeBox range3 = codeBox("VeltranaMaskEdit13", "lblRange3", "To item code", 20, 180,
                                   rangeList(2), "BitBtn2", ranges);
    const CodeBox store = codeBox("Store", "lblStore", "Which store", 6, 70,
                                  choiceList(PickKind::Store), "BitBtn3", "List of stores");
    const CodeBox count =
        codeBox("NumberOfLabels", "lblCount", "Number of labels per product", 4, 50);
    const ListChoice priceList = declare({.kind = K::List,
                                          .name = "PriceList",
                                          .captionName = "lblPriceList",
                                          .caption = "Which price list",
                                          .width = 160,
                                          .columns = 2});
    const CodeBox decimals = codeBox("Decimals", "lblDecimals", "Price with decimals (2-3)", 1, 30);
    // Two decimals are the starting value; the price mask changes to three only when this box
    // holds "3".
    decimals.setText(QStringLiteral("2"));
    ChoiceSpec accounts = activityChoice("lblActive", "Accounts");
    accounts.columns = 2;
    const ListChoice activity = declare(accounts);
    const Tick onlyInventory = declare({.kind = K::Tick,
                                        .name = "OnlyInventory",
                                        .caption = "Print only products with inventory",
                                        .ticked = true,
                                        .columns = 3});
    // The widget pointers have no value before these lines, and RadioGroup1Click uses several of
    // them, so nothing above may trigger it.
    lblRange1 = range1.label(), VeltranaMaskEdit11 = range1.box(), Search2_btn = range1.button();
    lblRange2 = range2.label(), VeltranaMaskEdit12 = range2.box(), BitBtn1 = range2.button();
    lblRange3 = range3.label(), VeltranaMaskEdit13 = range3.box(), BitBtn2 = range3.button();
    lblStore = store.label(), Store = store.box(), BitBtn3 = store.button();
    lblCount = count.label(), NumberOfLabels = count.box();
    lblPriceList = priceList.label(), PriceList = priceList.list();
    lblDecimals = decimals.label(), Decimals = decimals.box();
    lblActive = activity.label(), cbx_Active = activity.list();
    OnlyInventory = onlyInventory.box();
    g->addWidget(RadioGroup1, 0, 4, 4, 1, Qt::AlignTop);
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

    // Connected last, so the setItemIndex(0) above cannot run the handler while the range pointers
    // are still unset.
    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this,
            [this] { runGuarded([this] { RadioGroup1Click(); }); });
}

Tiv11_frm::~Tiv11_frm() = default;

// Brings the screen to its starting state and creates the work table that prepare fills later.
void Tiv11_frm::labelsActivated() {
    PriceList->clear();
    // The list number travels as item data because unnamed lists are left out. If list 2 has no
    // name, list 3 stands at index 1 but still carries 3.
    for (const PriceListEntry& e : m_dm->priceLists())
        PriceList->addItem(e.name, e.number);
    // A combo box selects its first item by itself when filled; -1 undoes that, so no price list
    // is chosen until the user picks one.
    PriceList->setCurrentIndex(-1);
    {
        // The signal is held back so that the handler runs once, by the direct call below, whether
        // or not the index changed.
        const QSignalBlocker quiet(RadioGroup1);
        RadioGroup1->setItemIndex(0);
    }
    RadioGroup1Click();
    m_dm->createWorkTable(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.session_id,
                          ModuleLink.comp);
    cbx_Active->setCurrentIndex(0);
    VeltranaMaskEdit11->setFocus();
}

// Adapts the range boxes to the order: captions from the memo, then which boxes show and which
// buttons work.
void Tiv11_frm::RadioGroup1Click() {
    const QStringList lines = IntlStrings1->toPlainText().split(QLatin1Char('\n'));
    // QStringList::value gives an empty string for a line that is not there, so a shortened memo
    // leaves a blank caption instead of failing.
    auto line = [&](int n) { return lines.value(n).trimmed(); };
    // No selection is -1 and is treated as item code, the same as in choice().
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
    // Only item code needs three boxes (line, from, to); the other orders use the first two as
    // from and to.
    for (QWidget* w : std::initializer_list<QWidget*>{lblRange3, VeltranaMaskEdit13, BitBtn2})
        w->setVisible(order == 0);
    // Bin locations have no list to pick from, so both buttons are disabled for that order.
    Search2_btn->setEnabled(order != 1);
    BitBtn1->setEnabled(order != 1);
    BitBtn2->setEnabled(order == 0);
}

ProductLabelChoice Tiv11_frm::choice() const {
    ProductLabelChoice c;
    // The cast relies on the radio items standing in the order of the enum: 0 item code, 1 bin
    // location, 2 supplier. The clamp keeps -1 from becoming an invalid enum value.
    c.order = ProductLabelChoice::Order(std::clamp(RadioGroup1->itemIndex(), 0, 2));
    c.box1 = VeltranaMaskEdit11->text().trimmed();
    c.box2 = VeltranaMaskEdit12->text().trimmed();
    // The third box is hidden for the other orders but keeps its text, so a leftover item code
    // must not reach the query.
    c.box3 = c.order == ProductLabelChoice::Order::ItemCode ? VeltranaMaskEdit13->text().trimmed()
                                                            : QString();
    c.store = Store->text();
    c.perProduct = NumberOfLabels->text();
    // The number comes from the item data, not from the index, and 0 stands for no list chosen.
    c.priceList = PriceList->currentIndex() >= 0 ? PriceList->currentData().toInt() : 0;
    c.decimals = Decimals->text();
    c.activity = std::max(0, cbx_Active->currentIndex());
    c.onlyWithInventory = OnlyInventory->isChecked();
    return c;
}

// The steps depend on each other: the work table is filled before its rows are read, and both use
// the same choices. The rows are kept in a member because the report returned here is used after
// this call ends. The Use argument is ignored, so each use gets the same preparation.
report::Report& Tiv11_frm::prepare(Use) {
    const ProductLabelChoice c = choice();
    m_dm->fillLabelTable(c);
    m_rows = m_dm->labelRows(c);
    m_sheet.setPriceMask(Tiv11_dm::priceMask(c.decimals));
    prepareSheet(m_sheet.sheet(), *m_rows);
    return m_sheet.report();
}

} // namespace orvel::layouts
