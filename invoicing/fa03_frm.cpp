/*
 * Builds the register screen, turns its boxes into a selection and hands the documents read to one
 * of two report forms. The constructor creates the widgets with fixed defaults; activated() then
 * translates both reports, opens the data module and fills the boxes that depend on the company
 * settings. A run goes through choicesAccepted(), readRows() and prepare(). readRows() stores the
 * selection and the documents in m_selection and m_register, and prepare() prints from these two,
 * so it needs a successful readRows() before it. Choices that only change the layout are read from
 * their check boxes in prepare().
 */
#include "invoicing/fa03_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/reportlayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel::invoicing {

namespace {

// The memo lines of the screen: the report's lines (titles, range texts, kinds, column and
// total captions) and, on lines 13 to 18, the number-range labels of each document type.
const char* const Fa03Memo =
    "Invoice/order/quote register - detailed\n"
    "Invoice/order/quote register - totals\n"
    "First\n"
    "Last\n"
    "Quotes\nFrom quote :\nTo quote :\n"
    "Orders\nFrom order :\nTo order :\n"
    "Invoices\nFrom invoice :\nTo invoice :\n"
    "From invoice\nTo invoice\nFrom order\nTo order\nFrom quote\nTo quote\n"
    "Invoice\nOrder\nQuote\n\n"
    "Total sales\nTotal orders\nTotal quotes";
constexpr int NumberLabelLine = 13;

} // namespace

Tfa03_frm::Tfa03_frm(QWidget* parent) : Tfa03_frm(openCompanyConnectionString(), parent) {}

// Both report forms are built here, before it is known which one prints: activated() translates
// the two together, and prepare() picks one by the history choice of the run.
Tfa03_frm::Tfa03_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("fa03"), QString(), parent),
      m_dm(std::make_unique<Tfa03_dm>(companyConnection)),
      m_current(std::make_unique<Tfa03_qrfrm>(false)),
      m_history(std::make_unique<Tfa03_qrfrm>(true)) {
    setObjectName(QStringLiteral("Tfa03_frm"));
    setWindowTitle(QStringLiteral("Invoice/order/quote register"));
    QWidget* central = centralWidget();
    page()->setSpacing(8);

    auto* top = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    RadioDoc = withObjectName(new TRadioGroup(central), "RadioDoc");
    RadioDoc->setTitle(QStringLiteral("Document"));
    RadioDoc->setItems(
        {QStringLiteral("Invoice"), QStringLiteral("Order"), QStringLiteral("Quote")});
    RadioDoc->setColumns(3);
    RadioDoc->setItemIndex(0);
    grid->addWidget(RadioDoc, 0, 0, 1, 4);

    using K = ChoiceKind;
    // The lists read on the register's connection; a document's list shows the documents of
    // the type chosen, the current ones also when the history is printed.
    listsReadOn(m_dm->connection());
    // Collects what the single code boxes have in common. The same description serves as the first
    // half of a range, which is why it is returned as a value and not declared here.
    const auto code = [](const char* captionName, const char* caption, const char* name, int length,
                         ChoicePick pick, const char* button) {
        return ChoiceSpec{.kind = K::Code,
                          .name = name,
                          .captionName = captionName,
                          .caption = caption,
                          .length = length,
                          .width = 120,
                          .pick = std::move(pick),
                          .button = button,
                          .buttonColumn = true};
    };
    // Works on its own copy of the first box's description: it changes the kind to a range and
    // adds the second box, so length, width and pick list apply to both ends.
    const auto range = [&](ChoiceSpec from, const char* toCaptionName, const char* toCaption,
                           const char* toName, const char* toButton) {
        from.kind = K::CodeRange;
        from.toName = toName;
        from.toCaptionName = toCaptionName;
        from.toCaption = toCaption;
        from.toButton = toButton;
        return from;
    };
    ChoiceSpec accounts = activityChoice("lblAccounts", "Accounts");
    accounts.fillColumn = true;
    m_clients = declare(accounts, grid);
    m_clientRange = declare(range(code("Label1", "From client", "FromClient", 10,
                                       choiceList(PickKind::Client), "SearchBtn1"),
                                  "Label2", "To client", "ToClient", "SearchBtn2"),
                            grid);
    // Reads RadioDoc when it is called, not when the list is declared, so the pick list follows a
    // later change of type. Index 0 gives "1" and index 2 gives "3", the same numbering as
    // docType; an index of -1 counts as 0.
    const auto documents = [this](const TVeltranaCustomMaskEdit*) {
        return QString::number(std::clamp(RadioDoc->itemIndex(), 0, 2) + 1);
    };
    m_numbers = declare(range(code("Label3", "From invoice", "FromNumber", 10,
                                   choiceList(PickKind::Document, documents), "SearchBtn3"),
                              "Label4", "To invoice", "ToNumber", "SearchBtn4"),
                        grid);
    m_store = declare(
        code("Label5", "Store", "which_store", 6, choiceList(PickKind::Store), "SearchBtn5"), grid);
    m_dates =
        declare(dateRangeChoice("From_date_IOQ", "Label6", "To_date_IOQ", "Label7", true), grid);
    m_salesrep = declare(
        code("Label8", "Salesrep", "edtRep", 10, choiceList(PickKind::Salesrep), "SearchBtn6"),
        grid);
    // The two currency lists are declared without entries, because their contents come from the
    // company settings; activated() fills them.
    const auto currencies = [](const char* captionName, const char* caption, const char* name) {
        return ChoiceSpec{.kind = K::List,
                          .name = name,
                          .captionName = captionName,
                          .caption = caption,
                          .width = -1,
                          .columns = 2,
                          .fillColumn = true};
    };
    m_printed = declare(currencies("Label9", "Print which currency", "ComboBox2"), grid);
    m_conversion = declare(currencies("Label10", "Convert to which currency", "ComboBox1"), grid);
    // These members are second names for widgets that the choice objects already hold. They can be
    // taken only after the declare() calls above, and a change made through either name shows in
    // the other.
    FromClient = m_clientRange.fromBox().box(), ToClient = m_clientRange.toBox().box();
    Label3 = m_numbers.fromBox().label(), Label4 = m_numbers.toBox().label();
    FromNumber = m_numbers.fromBox().box(), ToNumber = m_numbers.toBox().box();
    which_store = m_store.box();
    From_date_IOQ = m_dates.fromDate().edit(), To_date_IOQ = m_dates.toDate().edit();
    ComboBox1 = m_conversion.list(), ComboBox2 = m_printed.list();
    grid->setColumnStretch(3, 1);
    top->addLayout(grid, 3);

    auto* options = new QVBoxLayout;
    // The first parameter is a reference to the member pointer, so the call both creates the box
    // and stores it in the member. The boxes appear in the order of the calls.
    auto check = [&](QCheckBox*& c, const char* name, const char* text, bool checked) {
        c = withObjectName(new QCheckBox(QString::fromUtf8(text), central), name);
        c->setChecked(checked);
        options->addWidget(c);
    };
    check(chkCurrent, "chkCurrent", "Print from current", true);
    check(chkDetail, "chkDetail", "Detailed report", true);
    check(CheckBox1, "CheckBox1", "Print the report in client order", false);
    check(CheckBox2, "CheckBox2", "Print the report in salesrep order", false);
    check(chkShipTo, "chkShipTo", "Print the \"ship to\" address", false);
    check(chkSummary, "chkSummary", "Print only total lines", false);
    check(ServiceInvoice, "ServiceInvoice", "Print service invoices", true);
    // The printer choice last of the options, under its name of the screen's table.
    page()->removeWidget(PrintDialogBox);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    PrintDialogBox->setText(QStringLiteral("Display print dialog"));
    options->addWidget(PrintDialogBox);
    options->addStretch();
    top->addLayout(options, 2);
    addBeforePrinterChoice(top);

    // The hidden box is the working copy of the memo: line() and prepare() read its text, not the
    // constant, so the text it holds at that moment is what shows and prints.
    IntlStrings1 = withObjectName(new QPlainTextEdit(this), "IntlStrings1");
    IntlStrings1->hide();
    IntlStrings1->setPlainText(QString::fromUtf8(Fa03Memo));

    PrintBtn->setObjectName(QStringLiteral("Button1"));
    PreviewBtn->setObjectName(QStringLiteral("Button2"));
    ExportBtn->setObjectName(QStringLiteral("ExportButton"));
    HelpBtn->setObjectName(QStringLiteral("Help_btn"));
    ExitBtn->setObjectName(QStringLiteral("Exit_btn"));

    connect(RadioDoc, &TRadioGroup::itemIndexChanged, this,
            guardedHandler(this, &Tfa03_frm::RadioDocClick));
    // QCheckBox emits clicked for a user's action but not for setChecked(). The handlers can
    // therefore change each other's boxes without calling each other, and code that ticks one of
    // these boxes has to call the handler itself.
    connect(CheckBox1, &QCheckBox::clicked, this, guardedHandler(this, &Tfa03_frm::CheckBox1Click));
    connect(CheckBox2, &QCheckBox::clicked, this, guardedHandler(this, &Tfa03_frm::CheckBox2Click));
    connect(chkSummary, &QCheckBox::clicked, this,
            guardedHandler(this, &Tfa03_frm::chkSummaryClick));
}

Tfa03_frm::~Tfa03_frm() = default;

// A line number past the end of the memo gives an empty string, because value() returns a default
// instead of failing.
QString Tfa03_frm::line(int n) const {
    return memoLines(IntlStrings1->toPlainText()).value(n);
}

void Tfa03_frm::activated() {
    const QString table = code() + MainLink.LangStr;
    {
        // The language connection lives only in this block, so it is gone before the company data
        // is opened below.
        Connection languages(languageConnectionString(MainLink.connection));
        const QString name = languageTableName(table, MainLink.language, intlSetting());
        ledger::translateReportCaptions(m_current->report(), languages, name);
        ledger::translateReportCaptions(m_history->report(), languages, name);
    }
    m_dm->open();
    const RegisterSettings& s = m_dm->settings();
    // Rates and signs come from the company settings, so this has to stay after m_dm->open().
    SetCurrencyRates(s.currencies.rates);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        s.currencies.signs);
    // Without stores the first store is empty, and an empty box selects every store.
    which_store->SetText(s.firstStore);
    // The lists are cleared first, otherwise a second activation would add every entry again. Each
    // entry carries its currency number as item data; selection() reads that number and not the
    // position, so the order of the entries is free.
    ComboBox2->clear();
    ComboBox2->addItem(msg("fa03.allCurrencies"), -1);
    for (const ledger::CurrencyChoice& c : s.currencies.printedChoices(msg("fa03.defaultCurrency")))
        ComboBox2->addItem(c.text, c.number);
    ComboBox1->clear();
    for (const ledger::CurrencyChoice& c :
         s.currencies.conversionChoices(msg("fa03.noConversion"), msg("fa03.defaultCurrency")))
        ComboBox1->addItem(c.text, c.number);
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    InitDatePickers(this);
    // Without a valid first period the range starts on 1 January of the current year.
    From_date_IOQ->setDate(s.yearStart.isValid() ? s.yearStart
                                                 : QDate(QDate::currentDate().year(), 1, 1));
    To_date_IOQ->setDate(QDate::currentDate());
    m_clients.list()->setCurrentIndex(0);
    // Called directly because index 0 was set in the constructor before the signal was connected,
    // so the number captions have not been filled yet.
    RadioDocClick();
    FromClient->setFocus();
}

void Tfa03_frm::RadioDocClick() {
    const int type = std::clamp(RadioDoc->itemIndex(), 0, 2);
    Label3->setText(line(NumberLabelLine + 2 * type));
    Label4->setText(line(NumberLabelLine + 2 * type + 1));
}

// Client and salesrep order exclude each other, but both boxes may be empty: the register then
// runs in number order.
void Tfa03_frm::CheckBox1Click() {
    if (CheckBox1->isChecked())
        CheckBox2->setChecked(false);
}

void Tfa03_frm::CheckBox2Click() {
    if (CheckBox2->isChecked())
        CheckBox1->setChecked(false);
}

// Unticking the summary always ticks the detailed report again, whatever it was before. The
// ship-to box is only disabled and keeps its tick, so prepare() still passes it on.
void Tfa03_frm::chkSummaryClick() {
    const bool totals = chkSummary->isChecked();
    chkDetail->setChecked(!totals);
    chkDetail->setEnabled(!totals);
    chkShipTo->setEnabled(!totals);
}

RegisterSelection Tfa03_frm::selection() const {
    RegisterSelection s;
    s.docType = std::clamp(RadioDoc->itemIndex(), 0, 2) + 1;
    // The cast relies on the list having its entries in the order of the RegisterClients values 0
    // to 2; the clamp turns "no entry" (-1) into Active.
    s.clients = static_cast<RegisterClients>(std::clamp(m_clients.index(), 0, 2));
    s.fromClient = m_clientRange.from().trimmed();
    s.toClient = m_clientRange.to().trimmed();
    s.fromNumber = m_numbers.from().trimmed();
    s.toNumber = m_numbers.to().trimmed();
    s.store = m_store.text().trimmed();
    s.serviceInvoices = ServiceInvoice->isChecked();
    s.fromDate = m_dates.from();
    s.toDate = m_dates.to();
    s.salesrep = m_salesrep.text().trimmed();
    // Without an entry toInt() would give 0, which means the home currency, so that case is set to
    // -1, all currencies. The conversion below needs no such test, since 0 already means none
    // there.
    s.printCurrency = m_printed.data().isValid() ? m_printed.data().toInt() : -1;
    s.conversion = m_conversion.data().toInt();
    s.history = !chkCurrent->isChecked();
    s.order = CheckBox1->isChecked()   ? RegisterOrder::Client
              : CheckBox2->isChecked() ? RegisterOrder::Salesrep
                                       : RegisterOrder::Number;
    return s;
}

// The two ranges are tested before checkSelection(), so the refusal expected from it is the one
// for the store; that is why the focus then goes to the store box.
bool Tfa03_frm::choicesAccepted(Use) {
    // A reversed range is emptied and its first box takes the focus.
    if (clearReversedRange(FromClient, ToClient)) {
        showInformation(refusalText(RegisterRefusal::ClientsReversed), this);
        FromClient->setFocus();
        return false;
    }
    if (clearReversedRange(FromNumber, ToNumber)) {
        showInformation(refusalText(RegisterRefusal::NumbersReversed), this);
        FromNumber->setFocus();
        return false;
    }
    if (const auto refusal = checkSelection(selection())) {
        showInformation(refusalText(*refusal), this);
        which_store->setFocus();
        return false;
    }
    return true;
}

// The selection is kept together with the documents it produced, so the ranges and the conversion
// printed are those of the data, even if a box changes afterwards.
bool Tfa03_frm::readRows(Use) {
    m_selection = selection();
    m_register = m_dm->read(m_selection);
    if (m_register.documents.empty()) {
        showInformation(msg("fa03.nothingSelected"), this);
        FromClient->setFocus();
        return false;
    }
    return true;
}

report::Report& Tfa03_frm::prepare(Use) {
    const RegisterSelection& s = m_selection;
    RegisterPrint p;
    p.docType = s.docType;
    p.detailed = chkDetail->isChecked();
    p.totalsOnly = chkSummary->isChecked();
    p.shipTo = chkShipTo->isChecked();
    p.conversion = s.conversion;
    p.taxSystem = m_dm->settings().taxSystem;
    p.lines = memoLines(IntlStrings1->toPlainText());
    p.company = ModuleLink.comp_name;
    p.user = ModuleLink.username;
    p.fromClient = s.fromClient;
    p.toClient = s.toClient;
    p.fromNumber = s.fromNumber;
    p.toNumber = s.toNumber;
    p.paymentNames = m_dm->settings().paymentNames;
    Tfa03_qrfrm* form = s.history ? m_history.get() : m_current.get();
    // Only stored here and asked while the report runs: the caption band prints when the export
    // product is Excel, compared without regard to case or surrounding spaces.
    form->columnCaptions = [] {
        return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
    };
    form->load(m_register, p);
    return form->report();
}

} // namespace orvel::invoicing
