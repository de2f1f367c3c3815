/*
 * Builds the criteria screen that prints invoice, order and quote lines, or allocates stock to
 * back orders and lists them. The constructor lays out the boxes and wires their events;
 * activated() then loads the stores, currencies and translated texts, so it has to run before a
 * report is prepared. For a run, lineSelection() turns the widgets into a selection, and prepare()
 * queries rows for it and gives them to one of the two report objects. m_rows owns the rows of the
 * latest run, while the report holds a plain pointer to them.
 */
#include "invoicing/fa06_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "inventory/productkey.h"
#include "inventory/stockrow.h"
#include "picklists/pick.h"
#include "picklists/pick.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/exportdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::invoicing {

namespace {

const char* const Fa06Messages =
    "invoice\norder\nquote\nrecurring doc\n"
    "The stock on hand will now be allocated to the open orders, oldest order first.\n"
    "From \nTo \nAll\nDefault\nNo conversion\n\n\n\n\n\n\n\n\n"
    "This store does not exist.";

} // namespace

Tfa06_frm::Tfa06_frm(QWidget* parent) : Tfa06_frm(openCompanyConnectionString(), parent) {}

Tfa06_frm::Tfa06_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("fa06"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tfa06_frm"));
    setWindowTitle(QStringLiteral("List of invoices/orders/quotes"));
    QWidget* central = centralWidget();
    page()->setSpacing(8);

    auto* columns = new QHBoxLayout;
    auto* grid = new QGridLayout;
    // The product list starts at the line code of the item box's side; the document lists
    // show the current documents of the printed type.
    const auto items = [this](const TVeltranaCustomMaskEdit* box) {
        // Reads members that are assigned further down in this constructor, so the lambda may run
        // only once the boxes exist. The line code is padded before the item code is appended, so
        // the item part starts at the same position whatever length was typed.
        const TVeltranaMaskEdit* line = box == ToItemCode ? ToLineCode : FromLineCode;
        return inventory::padLineCode(line->Text().trimmed()) + box->Text();
    };
    // Back orders need their own case: lineSelection() clamps the fourth choice to the third, so
    // its kind would be 3, the quotes, instead of 2, the orders.
    const auto documents = [this](const TVeltranaCustomMaskEdit*) {
        return QString::number(backOrders() ? 2 : lineSelection().kind);
    };
    // One declaration yields both ends of a range, which are fetched below through fromBox() and
    // toBox().
    const CodeRange clients =
        declare({.kind = ChoiceKind::CodeRange, .name = "FromClient", .captionName = "Label1",
                 .caption = "From client", .length = 10, .width = 120,
                 .pick = choiceList(PickKind::Client), .button = "SpeedButton1",
                 .hint = "List of clients", .toName = "ToClient", .toCaptionName = "Label2",
                 .toCaption = "To client", .toButton = "SpeedButton2", .columns = 2}, grid);
    const CodeRange lines =
        declare({.kind = ChoiceKind::CodeRange, .name = "FromLineCode", .captionName = "Label3",
                 .caption = "From line code", .length = 3, .width = 50,
                 .pick = choiceList(PickKind::ProductLine), .button = "SpeedButton3",
                 .hint = "List of products", .toName = "ToLineCode", .toCaptionName = "Label4",
                 .toCaption = "To line code", .toButton = "SpeedButton4", .columns = 2}, grid);
    const CodeRange itemCodes =
        declare({.kind = ChoiceKind::CodeRange, .name = "FromItemCode", .captionName = "Label5",
                 .caption = "From item code", .length = 20, .width = 200,
                 .pick = choiceList(PickKind::ProductItem, items), .button = "SpeedButton5",
                 .hint = "List of products", .toName = "ToItemCode", .toCaptionName = "Label6",
                 .toCaption = "To item code", .toButton = "SpeedButton6", .columns = 2}, grid);
    const CodeRange orders =
        declare({.kind = ChoiceKind::CodeRange, .name = "FromOrder", .captionName = "Label7",
                 .caption = "From invoice", .length = 10, .width = 120,
                 .pick = choiceList(PickKind::Document, documents), .button = "SpeedButton7",
                 .hint = "List of invoices/orders/quotes", .toName = "ToOrder",
                 .toCaptionName = "Label8", .toCaption = "To invoice", .toButton = "SpeedButton8",
                 .columns = 2}, grid);
    const CodeBox store =
        declare({.kind = ChoiceKind::Code, .name = "which_store", .captionName = "Label9",
                 .caption = "Store", .length = 4, .width = 60, .pick = choiceList(PickKind::Store),
                 .button = "SpeedButton9", .hint = "List of stores", .columns = 2}, grid);
    // The named members are shortcuts to the widgets that the declarations made. The rest of the
    // class reads the boxes through them, so each one has to be set before an event handler or a
    // list button can run.
    Label1 = clients.fromBox().label(), FromClient = clients.fromBox().box(),
    SpeedButton1 = clients.fromBox().button();
    Label2 = clients.toBox().label(), ToClient = clients.toBox().box(),
    SpeedButton2 = clients.toBox().button();
    Label3 = lines.fromBox().label(), FromLineCode = lines.fromBox().box(),
    SpeedButton3 = lines.fromBox().button();
    Label4 = lines.toBox().label(), ToLineCode = lines.toBox().box(),
    SpeedButton4 = lines.toBox().button();
    Label5 = itemCodes.fromBox().label(), FromItemCode = itemCodes.fromBox().box(),
    SpeedButton5 = itemCodes.fromBox().button();
    Label6 = itemCodes.toBox().label(), ToItemCode = itemCodes.toBox().box(),
    SpeedButton6 = itemCodes.toBox().button();
    Label7 = orders.fromBox().label(), FromOrder = orders.fromBox().box(),
    SpeedButton7 = orders.fromBox().button();
    Label8 = orders.toBox().label(), ToOrder = orders.toBox().box(),
    SpeedButton8 = orders.toBox().button();
    Label9 = store.label(), which_store = store.box(), SpeedButton9 = store.button();
    // Makes a caption and its combo box on the given grid row, stores the combo in the member
    // passed by reference and returns the caption.
    auto comboLine = [&](const char* name, const char* text, QComboBox*& combo,
                         const char* comboName, int row) {
        auto* l = withObjectName(new QLabel(QString::fromUtf8(text), central), name);
        combo = withObjectName(new QComboBox(central), comboName);
        combo->setMinimumWidth(180);
        l->setBuddy(combo);
        grid->addWidget(l, row, 0);
        grid->addWidget(combo, row, 1, 1, 2, Qt::AlignLeft);
        return l;
    };
    // The rows are fixed numbers: four ranges of two boxes and the store box come first, nine in
    // all, which fill rows 0 to 8. Another box declared above means moving these two down.
    Label10 = comboLine("Label10", "Print which currency", ComboBox1, "ComboBox1", 9);
    Label11 = comboLine("Label11", "Convert to which currency", ComboBox2, "ComboBox2", 10);
    grid->setColumnStretch(3, 1);
    columns->addLayout(grid, 1);

    auto* right = new QVBoxLayout;
    cbx_Active = accountsGroup(central, "cbx_Active");
    right->addWidget(cbx_Active);
    Print_sort = withObjectName(new TRadioGroup(central), "Print_sort");
    Print_sort->setTitle(QStringLiteral("Print"));
    Print_sort->setItems({QStringLiteral("Invoice"), QStringLiteral("Order"),
                          QStringLiteral("Quote"), QStringLiteral("Backorders to be delivered")});
    // Set before the signal is connected, so Print_sortClick() does not run while IntlStrings1,
    // from which it takes its texts, is still unset.
    Print_sort->setItemIndex(0);
    right->addWidget(Print_sort);
    // The printer choice under the report choices, under its name of the screen's table.
    page()->removeWidget(PrintDialogBox);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    PrintDialogBox->setText(QStringLiteral("Display print dialog"));
    // Taking the check box out of the page layout did not delete it; here it gets its new place.
    right->addWidget(PrintDialogBox);
    right->addStretch();
    columns->addLayout(right);
    addBeforePrinterChoice(columns);

    IntlStrings1 = messageMemo(this, QString::fromUtf8(Fa06Messages));

    connect(Print_sort, &TRadioGroup::itemIndexChanged, this,
            [this] { runGuarded([this] { Print_sortClick(); }); });
    // A move to the Exit button skips the check, so a wrong store number cannot keep the user from
    // leaving the screen.
    connect(which_store, &TVeltranaCustomMaskEdit::exited, this, [this] {
        if (QApplication::focusWidget() != ExitBtn)
            runGuarded([this] { which_storeExit(); });
    });
    // Both reports ask this at print time, not now, so a product chosen later in the export dialog
    // counts. Case and outer blanks are ignored: " Excel " matches.
    for (auto* r : {&LineReport.spreadsheetExport, &BackOrderReport.spreadsheetExport})
        *r = [] { return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL"); };
}

Tfa06_frm::~Tfa06_frm() = default;

// A line number beyond the end of the memo gives an empty text, not an error.
QString Tfa06_frm::message(Fa06Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(int(line));
}

// Reloads what depends on the company and the language. The language connection is local and is
// needed just for the two report translations.
void Tfa06_frm::activated() {
    const QString table = code() + MainLink.LangStr;
    Connection languages(languageConnectionString(MainLink.connection));
    const QString texts = languageTableName(table, MainLink.language, intlSetting());
    LineReport.translate(languages, texts);
    BackOrderReport.translate(languages, texts);
    m_stores.clear();
    QSqlQuery q = connection().exec(
        QStringLiteral("SELECT Ivmag_store_number FROM ivmag ORDER BY Ivmag_store_number"));
    while (q.next())
        m_stores << q.value(0).toInt();
    // The query sorts by number, so the box starts with the lowest store; with no store on file it
    // keeps its text.
    if (!m_stores.isEmpty())
        which_store->SetText(QString::number(m_stores.first()));
    m_currencies = ledger::CompanyCurrencies::read(connection());
    ComboBox1->clear();
    // The number stored with each entry is what the selection reads back, not its position. The -1
    // here makes lineSelection() leave printCurrency unset, which stands for no currency filter.
    ComboBox1->addItem(message(Fa06Line::All), -1);
    for (const ledger::CurrencyChoice& c : m_currencies.printedChoices(message(Fa06Line::Default)))
        ComboBox1->addItem(c.text, c.number);
    // The numbers in this list go to the report unchanged as its symbol choice, unlike those of
    // the first list, which prepare() raises by one.
    ComboBox2->clear();
    for (const ledger::CurrencyChoice& c : m_currencies.conversionChoices(
             message(Fa06Line::NoConversion), message(Fa06Line::Default)))
        ComboBox2->addItem(c.text, c.number);
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    SetCurrencyRates(m_currencies.rates);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        m_currencies.signs);
    cbx_Active->setItemIndex(0);
    // Called directly because the choice itself may not have changed, in which case no signal
    // would set the two range captions.
    Print_sortClick();
    FromClient->setFocus();
}

// Names the number range after the chosen documents: choice 0 gives "From invoice" and "To
// invoice", choice 3 gives "From order" and "To order". The clamp turns -1, no choice, into 0.
void Tfa06_frm::Print_sortClick() {
    // The fourth choice ranges over order numbers.
    const int kind = std::clamp(Print_sort->itemIndex(), 0, 3);
    const QString name = message(kind == 3 ? Fa06Line::Order : static_cast<Fa06Line>(kind));
    Label7->setText(message(Fa06Line::From) + name);
    Label8->setText(message(Fa06Line::To) + name);
}

bool Tfa06_frm::backOrders() const {
    return Print_sort->itemIndex() == 3;
}

std::optional<int> Tfa06_frm::store() const {
    return inventory::typedStore(which_store->Text());
}

// An empty box is accepted. Otherwise the text must be a number found in m_stores, which is read
// on activation, so a store added since then is unknown until the next one. With stores 1 and 2,
// "3" gets the unknown-store message and "A1" the not-a-number message.
bool Tfa06_frm::which_storeExit() {
    const QString s = which_store->Text().trimmed();
    bool ok = false;
    const int n = s.toInt(&ok);
    if (s.isEmpty() || (ok && m_stores.contains(n)))
        return true;
    showInformation(ok ? message(Fa06Line::UnknownStore) : msg("inventory.storeNotANumber").arg(s),
                    this);
    which_store->setFocus();
    return false;
}

// Gathers the choices without checking them. The bounds make a missing choice (-1) the first one,
// and the codes lose their outer blanks.
LineListSelection Tfa06_frm::lineSelection() const {
    LineListSelection s;
    s.accounts = qBound(0, cbx_Active->itemIndex(), 2);
    // Choices 0, 1 and 2 become kinds 1, 2 and 3. The back-order choice, 3, also ends up as kind
    // 3, so callers must test backOrders() first.
    s.kind = qBound(0, Print_sort->itemIndex(), 2) + 1;
    s.fromClient = FromClient->Text().trimmed();
    s.toClient = ToClient->Text().trimmed();
    s.fromLine = FromLineCode->Text().trimmed();
    s.toLine = ToLineCode->Text().trimmed();
    s.fromItem = FromItemCode->Text().trimmed();
    s.toItem = ToItemCode->Text().trimmed();
    s.fromNumber = FromOrder->Text().trimmed();
    s.toNumber = ToOrder->Text().trimmed();
    s.store = store();
    // An empty list has no current data, which counts as -1 like the "All" entry.
    const int printed = ComboBox1->currentData().isValid() ? ComboBox1->currentData().toInt() : -1;
    if (printed >= 0)
        s.printCurrency = printed;
    return s;
}

// Reuses the trimmed codes of lineSelection() and drops the kind, accounts and currency. The
// values are matched by position, with the number range ahead of the clients, so their order must
// follow the structure.
BackOrderSelection Tfa06_frm::backOrderSelection() const {
    const LineListSelection l = lineSelection();
    return {l.fromNumber, l.toNumber, l.fromClient, l.toClient, l.fromLine,
            l.toLine,     l.fromItem, l.toItem,     l.store};
}

bool Tfa06_frm::choicesAccepted(Use) {
    return rangesAccepted({{FromClient, ToClient},
                           {FromLineCode, ToLineCode},
                           {FromItemCode, ToItemCode},
                           {FromOrder, ToOrder}});
}

// Ignores its argument, so a preview of the back orders allocates stock just as a print does. The
// returned report belongs to this screen and stays usable while the screen lives.
report::Report& Tfa06_frm::prepare(Use) {
    if (backOrders()) {
        const BackOrderSelection s = backOrderSelection();
        // Shown before the wait cursor is set, so the user answers it with the normal cursor.
        showInformation(message(Fa06Line::Allocation), this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Puts the cursor back on return and also when a query throws.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        // The allocation has to come first, since the list holds the order lines that it marks.
        lastAllocation = allocateBackOrders(connection(), s);
        m_rows = backOrderRows(backOrderLines(connection()));
        // Assigning m_rows has freed the rows of the run before, so the report must get the new
        // pointer before it is used again.
        BackOrderReport.setSource(m_rows.get());
        BackOrderReport.prepare(ModuleLink.comp_name, ModuleLink.username);
        return BackOrderReport.report();
    }
    const LineListSelection s = lineSelection();
    // Uses the rates read in activated(), not fresh ones.
    m_rows = documentLineRows(documentLines(connection(), s, m_currencies.currencyRates()));
    LineReport.setSource(m_rows.get());
    // The amounts take the symbol of the printed currency, else that of the conversion list.
    const int currency = s.printCurrency ? *s.printCurrency + 1 : ComboBox2->currentData().toInt();
    LineReport.prepare(ModuleLink.comp_name, ModuleLink.username,
                       message(static_cast<Fa06Line>(s.kind - 1)), currency);
    return LineReport.report();
}

} // namespace orvel::invoicing
