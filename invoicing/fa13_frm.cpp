/*
 * Collects the choices of a commissions run and hands its base class a filled report. The
 * constructor makes the controls and four report layouts without rows; activated() then translates
 * the layouts, creates the session's work table and fills the currency list and the dates. For a
 * run, choicesAccepted() turns down reversed code ranges, and prepare() takes a
 * CommissionSelection from the controls and either loads the invoice lines directly or goes
 * through the work table. prepare() relies on the table name and the currency rates that
 * activated() leaves behind, so activation has to come first.
 */
#include "invoicing/fa13_frm.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "picklists/pick.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/reportlayout.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace orvel::invoicing {

namespace {

// The screen's memo: lines 13 and 14 are the descriptions the reports print.
const char* const Fa13Memo = "\n\n\n\n\n\n\n\n\n\n\n\n\n"
                             "No line code\n"
                             "Charge";

} // namespace

Tfa13_frm::Tfa13_frm(QWidget* parent) : Tfa13_frm(openCompanyConnectionString(), parent) {}

// The body queries nothing itself, so ComboBox1 has no items and m_workTable no name until
// activated() has run.
Tfa13_frm::Tfa13_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("fa13"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tfa13_frm"));
    setWindowTitle(QStringLiteral("Commissions report"));
    // The array index is the CommissionOrder number, by which report(order) finds its report; a
    // new order needs a larger array and a higher limit here.
    for (int k = 0; k < 4; ++k)
        m_reports[std::size_t(k)] = std::make_unique<Tfa13_report>(CommissionOrder(k));
    QWidget* central = centralWidget();
    page()->setSpacing(8);
    QGridLayout* grid = choices();
    grid->setHorizontalSpacing(-1);
    Label1 = withObjectName(new QLabel(QStringLiteral("Accounts"), central), "Label1");
    cbx_Active = withObjectName(new QComboBox(central), "cbx_Active");
    cbx_Active->addItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    cbx_Active->setMinimumWidth(140);
    Label1->setBuddy(cbx_Active);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cbx_Active, 0, 1, 1, 2, Qt::AlignLeft);
    // The product list starts at the line code.
    const auto items = [this](const TVeltranaCustomMaskEdit* box) {
        // Line is still unset when this lambda is made. It is read at the call, so a list opened
        // later starts at the line code typed by then, followed by the item text.
        return inventory::padLineCode(Line->Text().trimmed()) + box->Text();
    };
    // Despite their names, FromClient and ToClient hold salesrep codes; the client range is in
    // Fromcli and Tocli.
    const CodeRange salesreps =
        declare({.kind = ChoiceKind::CodeRange, .name = "FromClient", .captionName = "Label2",
                 .caption = "From salesrep", .length = 10, .width = 120,
                 .pick = choiceList(PickKind::Salesrep), .button = "FromClientBtn",
                 .hint = "List of salesmen", .toName = "ToClient", .toCaptionName = "Label3",
                 .toCaption = "To salesrep", .toButton = "ToClientBtn", .columns = 2}, grid);
    const CodeBox line = declare({.kind = ChoiceKind::Code, .name = "Line", .captionName = "Label4",
                                  .caption = "Line code", .length = 3, .width = 50,
                                  .pick = choiceList(PickKind::ProductLine), .button = "BitBtn1",
                                  .hint = "List of products", .columns = 2}, grid);
    const CodeRange itemCodes =
        declare({.kind = ChoiceKind::CodeRange, .name = "From_item", .captionName = "Label5",
                 .caption = "From item code", .length = 20, .width = 200,
                 .pick = choiceList(PickKind::ProductItem, items), .button = "BitBtn2",
                 .hint = "List of products", .toName = "To_item", .toCaptionName = "Label6",
                 .toCaption = "To item code", .toButton = "BitBtn3", .columns = 2}, grid);
    const CodeRange clients =
        declare({.kind = ChoiceKind::CodeRange, .name = "Fromcli", .captionName = "Label7",
                 .caption = "From client", .length = 10, .width = 120,
                 .pick = choiceList(PickKind::Client), .button = "BitBtn4",
                 .hint = "List of clients", .toName = "Tocli", .toCaptionName = "Label8",
                 .toCaption = "To client", .toButton = "BitBtn5", .columns = 2}, grid);
    // The public members are set from the boxes that declare() returned; the other methods reach
    // the controls through these pointers.
    Label2 = salesreps.fromBox().label(), FromClient = salesreps.fromBox().box(),
    FromClientBtn = salesreps.fromBox().button();
    Label3 = salesreps.toBox().label(), ToClient = salesreps.toBox().box(),
    ToClientBtn = salesreps.toBox().button();
    Label4 = line.label(), Line = line.box(), BitBtn1 = line.button();
    Label5 = itemCodes.fromBox().label(), From_item = itemCodes.fromBox().box(),
    BitBtn2 = itemCodes.fromBox().button();
    Label6 = itemCodes.toBox().label(), To_item = itemCodes.toBox().box(),
    BitBtn3 = itemCodes.toBox().button();
    Label7 = clients.fromBox().label(), Fromcli = clients.fromBox().box(),
    BitBtn4 = clients.fromBox().button();
    Label8 = clients.toBox().label(), Tocli = clients.toBox().box(),
    BitBtn5 = clients.toBox().button();
    // Takes the label and edit pointers by reference, so it sets the members themselves. Its rows
    // 8 and 9, and row 10 of the currency, are fixed numbers: the accounts take row 0 and seven
    // boxes are declared in between, so another box there means renumbering these.
    const auto dateRow = [&](QLabel*& label, const char* labelName, const char* text,
                             QDateEdit*& edit, const char* name, int row) {
        label = withObjectName(new QLabel(QString::fromUtf8(text), central), labelName);
        edit = withObjectName(new TDateEdit(central), name);
        edit->setCalendarPopup(true);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1, 1, 2, Qt::AlignLeft);
    };
    dateRow(Label9, "Label9", "From date", FromDate, "FromDate", 8);
    dateRow(Label10, "Label10", "To date", ToDate, "ToDate", 9);
    Label11 =
        withObjectName(new QLabel(QStringLiteral("Convert to which currency"), central), "Label11");
    ComboBox1 = withObjectName(new QComboBox(central), "ComboBox1");
    ComboBox1->setMinimumWidth(180);
    Label11->setBuddy(ComboBox1);
    grid->addWidget(Label11, 10, 0);
    grid->addWidget(ComboBox1, 10, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(3, 1);

    auto* radios = new QHBoxLayout;
    RadioGroup3 = withObjectName(new TRadioGroup(central), "RadioGroup3");
    RadioGroup3->setTitle(QStringLiteral("Print from"));
    // selection() takes index 1 for the history, so the order of these two items matters.
    RadioGroup3->setItems({QStringLiteral("Current"), QStringLiteral("History")});
    RadioGroup3->setItemIndex(0);
    RadioGroup2 = withObjectName(new TRadioGroup(central), "RadioGroup2");
    RadioGroup2->setTitle(QStringLiteral("Print order"));
    // The items must stay in the order of CommissionOrder, since selection() casts the chosen
    // index to it: "Item code" at index 2 becomes CommissionOrder::ItemCode.
    RadioGroup2->setItems({QStringLiteral("Salesrep only"), QStringLiteral("Client"),
                           QStringLiteral("Item code"), QStringLiteral("Invoice")});
    RadioGroup2->setColumns(2);
    RadioGroup2->setItemIndex(0);
    radios->addWidget(RadioGroup3);
    radios->addWidget(RadioGroup2, 1);
    addBeforePrinterChoice(radios);

    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    PrintDialogBox->setText(QStringLiteral("Display print dialog"));
    PrintBtn->setObjectName(QStringLiteral("Button1"));
    PreviewBtn->setObjectName(QStringLiteral("Button2"));
    ExportBtn->setObjectName(QStringLiteral("ExportButton"));
    HelpBtn->setObjectName(QStringLiteral("Help_btn"));
    ExitBtn->setObjectName(QStringLiteral("Exit_btn"));

    // Thirteen line breaks come first, so the two texts stand at index 13 and 14, counted from 0.
    // prepare() reads the control again for a run, so a text replaced in it reaches the reports.
    IntlStrings1 = messageMemo(this, QString::fromUtf8(Fa13Memo));

    resize(600, 600);
}

Tfa13_frm::~Tfa13_frm() = default;

void Tfa13_frm::activated() {
    const QString table = code() + MainLink.LangStr;
    {
        // The enclosing block ends this connection before the work table is made. With an empty
        // MainLink.connection the company's own connection string is used instead.
        Connection languages(languageConnectionString(
            MainLink.connection.isEmpty() ? connection().connectionString() : MainLink.connection));
        const QString name = languageTableName(table, MainLink.language, intlSetting());
        for (const auto& r : m_reports)
            ledger::translateReportCaptions(r->report(), languages, name);
    }
    // The name carries the session number, so two sessions fill different tables. It is kept for
    // prepare(), which refills the table without creating it again.
    m_workTable = createCommissionTable(connection(), ModuleLink.pgmdrive + QStringLiteral("/sql"),
                                        ModuleLink.session_id, ModuleLink.comp);
    m_settings = CommissionSettings::read(connection());
    // prepare() fetches the rates through currentCurrencyRates(), so they must be set before the
    // first run.
    SetCurrencyRates(m_settings.currencies.rates);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        m_settings.currencies.signs);
    // Emptied first, so that a second activation does not list the currencies twice.
    ComboBox1->clear();
    // An unnamed currency is left out; the ones after it keep their own numbers.
    for (const ledger::CurrencyChoice& c : m_settings.currencies.conversionChoices(
             msg("fa13.noConversion"), msg("fa13.defaultCurrency")))
        ComboBox1->addItem(c.text, c.number);
    ComboBox1->setCurrentIndex(0);
    InitDatePickers(this);
    // Without a valid start of the first period the range begins on 1 January of the current year.
    FromDate->setDate(m_settings.yearStart.isValid() ? m_settings.yearStart
                                                     : QDate(QDate::currentDate().year(), 1, 1));
    ToDate->setDate(QDate::currentDate());
    cbx_Active->setCurrentIndex(0);
    FromClient->setFocus();
}

// Reads the controls as they stand. Codes are trimmed, so a box of blanks counts as no bound.
CommissionSelection Tfa13_frm::selection() const {
    CommissionSelection s;
    // A combo box without a current item gives -1, which qBound turns into 0, Active; the cast
    // thus stays within the three values.
    s.accounts = static_cast<CommissionAccounts>(qBound(0, cbx_Active->currentIndex(), 2));
    s.fromSalesrep = FromClient->Text().trimmed();
    s.toSalesrep = ToClient->Text().trimmed();
    s.line = Line->Text().trimmed();
    s.fromItem = From_item->Text().trimmed();
    s.toItem = To_item->Text().trimmed();
    s.fromClient = Fromcli->Text().trimmed();
    s.toClient = Tocli->Text().trimmed();
    s.fromDate = FromDate->date();
    s.toDate = ToDate->date();
    s.history = RadioGroup3->itemIndex() == 1;
    s.order = static_cast<CommissionOrder>(qBound(0, RadioGroup2->itemIndex(), 3));
    // The number comes from the item's data, not its position, because unnamed currencies are
    // missing from the list. If currency 1 has no name and currency 2 has one, the list runs 0, 1,
    // 3, and the item at index 2 gives conversion 3. An empty list gives 0.
    s.conversion = ComboBox1->currentData().isValid() ? ComboBox1->currentData().toInt() : 0;
    return s;
}

bool Tfa13_frm::choicesAccepted(Use) {
    // Runs in parallel with keys: the same index must mean the same range in both.
    const std::pair<TVeltranaMaskEdit*, TVeltranaMaskEdit*> ranges[] = {
        {FromClient, ToClient}, {From_item, To_item}, {Fromcli, Tocli}};
    const char* const keys[] = {"fa13.salesrepsReversed", "fa13.itemsReversed",
                                "fa13.clientsReversed"};
    // Stops at the first reversed range, so one message is shown at a time; a second one is found
    // on the next attempt.
    for (int k = 0; k < 3; ++k)
        if (clearReversedRange(ranges[k].first, ranges[k].second)) {
            showInformation(msg(keys[k]), this);
            ranges[k].first->setFocus();
            return false;
        }
    return true;
}

// The returned report belongs to m_reports and is loaded again by the next run of the same order.
report::Report& Tfa13_frm::prepare(Use) {
    const CommissionSelection s = selection();
    CommissionPrint p;
    p.company = ModuleLink.comp_name;
    p.user = ModuleLink.username;
    p.fromDate = s.fromDate;
    p.toDate = s.toDate;
    p.periodCaption = QString(); // as translated
    p.conversion = s.conversion;
    p.salesCaption = msg("fa13.grossSales");
    p.lines = memoLines(IntlStrings1->toPlainText());
    Tfa13_report& r = report(s.order);
    const CurrencyRates& rates = currentCurrencyRates();
    // This order prints single lines, which the work table does not hold, so the table is bypassed
    // and keeps its earlier rows. The accounts choice goes to load(), since commissionLines() does
    // not apply it.
    if (s.order == CommissionOrder::Invoice) {
        r.load(commissionLines(connection(), s, rates, CommentLines::DropWithoutQuantityAndTotal),
               s.accounts, p);
        return r.report();
    }
    try {
        // Rows are built whatever the salesrep's status; the accounts choice is applied when they
        // are read back. The last argument asks for client rows in the client order; the salesrep
        // and item orders both use product rows, which the salesrep report adds up.
        buildCommissionRows(connection(), m_workTable,
                            commissionLines(connection(), s, rates, CommentLines::DropWithoutTotal),
                            s.order == CommissionOrder::Client);
    } catch (const std::exception& e) {
        // A failure to read the lines and a failure to write the rows give the same message with
        // the cause in it. The throw skips the load, so rows of an earlier build are not printed
        // as this run's.
        throw Error(msg("fa13.buildFailed").arg(QString::fromUtf8(e.what())));
    }
    // Read after the build has finished, and sorted by salesrep as load() needs.
    r.load(commissionReportRows(connection(), m_workTable, s.accounts), p);
    return r.report();
}

} // namespace orvel::invoicing
