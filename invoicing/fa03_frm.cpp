#include "invoicing/fa03_frm.h"

#include "forms/dateedit.h"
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
#include "picklists/picklists.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/reportlayout.h"
#include "shell/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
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

    int row = 1;
    auto label = [&](QLabel*& l, const char* name, const char* text) {
        l = withObjectName(new QLabel(QString::fromUtf8(text), central), name);
        grid->addWidget(l, row, 0);
    };
    // A code box with its label and its list button, on a row of its own.
    auto codeRow = [&](QLabel*& l, const char* labelName, const char* text, TVeltranaMaskEdit*& e,
                       const char* name, int maxLength, QToolButton*& b, const char* button) {
        label(l, labelName, text);
        e = withObjectName(new TVeltranaMaskEdit(central), name);
        e->setMaxLength(maxLength);
        e->setFixedWidth(120);
        grid->addWidget(e, row, 1);
        b = withObjectName(new QToolButton(central), button);
        b->setIcon(searchIcon());
        b->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(b, row++, 2, Qt::AlignLeft);
    };
    auto dateRow = [&](QLabel*& l, const char* labelName, const char* text, QDateEdit*& e,
                       const char* name) {
        label(l, labelName, text);
        e = withObjectName(new TDateEdit(central), name);
        e->setCalendarPopup(true);
        grid->addWidget(e, row++, 1);
    };
    label(lblAccounts, "lblAccounts", "Accounts");
    cbx_Active = withObjectName(new QComboBox(central), "cbx_Active");
    cbx_Active->addItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    grid->addWidget(cbx_Active, row++, 1);
    codeRow(Label1, "Label1", "From client", FromClient, "FromClient", 10, SearchBtn1,
            "SearchBtn1");
    codeRow(Label2, "Label2", "To client", ToClient, "ToClient", 10, SearchBtn2, "SearchBtn2");
    codeRow(Label3, "Label3", "From invoice", FromNumber, "FromNumber", 10, SearchBtn3,
            "SearchBtn3");
    codeRow(Label4, "Label4", "To invoice", ToNumber, "ToNumber", 10, SearchBtn4, "SearchBtn4");
    codeRow(Label5, "Label5", "Store", which_store, "which_store", 6, SearchBtn5, "SearchBtn5");
    dateRow(Label6, "Label6", "From date", From_date_IOQ, "From_date_IOQ");
    dateRow(Label7, "Label7", "To date", To_date_IOQ, "To_date_IOQ");
    codeRow(Label8, "Label8", "Salesrep", edtRep, "edtRep", 10, SearchBtn6, "SearchBtn6");
    label(Label9, "Label9", "Print which currency");
    ComboBox2 = withObjectName(new QComboBox(central), "ComboBox2");
    grid->addWidget(ComboBox2, row++, 1, 1, 2);
    label(Label10, "Label10", "Convert to which currency");
    ComboBox1 = withObjectName(new QComboBox(central), "ComboBox1");
    grid->addWidget(ComboBox1, row++, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    top->addLayout(grid, 3);

    auto* options = new QVBoxLayout;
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
    connect(CheckBox1, &QCheckBox::clicked, this, guardedHandler(this, &Tfa03_frm::CheckBox1Click));
    connect(CheckBox2, &QCheckBox::clicked, this, guardedHandler(this, &Tfa03_frm::CheckBox2Click));
    connect(chkSummary, &QCheckBox::clicked, this,
            guardedHandler(this, &Tfa03_frm::chkSummaryClick));
    const QList<std::tuple<QToolButton*, TVeltranaMaskEdit*, Pick>> picks{
        {SearchBtn1, FromClient, Pick::Client},   {SearchBtn2, ToClient, Pick::Client},
        {SearchBtn3, FromNumber, Pick::Document}, {SearchBtn4, ToNumber, Pick::Document},
        {SearchBtn5, which_store, Pick::Store},   {SearchBtn6, edtRep, Pick::Salesrep}};
    for (const auto& [button, edit, kind] : picks)
        connect(button, &QToolButton::clicked, this,
                [this, edit = edit, kind = kind] { runGuarded([&] { pick(edit, kind); }); });
}

Tfa03_frm::~Tfa03_frm() = default;

QString Tfa03_frm::line(int n) const {
    return memoLines(IntlStrings1->toPlainText()).value(n);
}

void Tfa03_frm::activated() {
    const QString table = code() + MainLink.LangStr;
    {
        Connection languages(languageConnectionString(MainLink.connection));
        const QString name = languageTableName(table, MainLink.language, intlSetting());
        ledger::translateReportCaptions(m_current->report(), languages, name);
        ledger::translateReportCaptions(m_history->report(), languages, name);
    }
    m_dm->open();
    const RegisterSettings& s = m_dm->settings();
    SetCurrencyRates(s.currencies.rates);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        s.currencies.signs);
    which_store->SetText(s.firstStore);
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
    From_date_IOQ->setDate(s.yearStart.isValid() ? s.yearStart
                                                 : QDate(QDate::currentDate().year(), 1, 1));
    To_date_IOQ->setDate(QDate::currentDate());
    cbx_Active->setCurrentIndex(0);
    RadioDocClick();
    FromClient->setFocus();
}

void Tfa03_frm::RadioDocClick() {
    const int type = std::clamp(RadioDoc->itemIndex(), 0, 2);
    Label3->setText(line(NumberLabelLine + 2 * type));
    Label4->setText(line(NumberLabelLine + 2 * type + 1));
}

void Tfa03_frm::CheckBox1Click() {
    if (CheckBox1->isChecked())
        CheckBox2->setChecked(false);
}

void Tfa03_frm::CheckBox2Click() {
    if (CheckBox2->isChecked())
        CheckBox1->setChecked(false);
}

void Tfa03_frm::chkSummaryClick() {
    const bool totals = chkSummary->isChecked();
    chkDetail->setChecked(!totals);
    chkDetail->setEnabled(!totals);
    chkShipTo->setEnabled(!totals);
}

RegisterSelection Tfa03_frm::selection() const {
    RegisterSelection s;
    s.docType = std::clamp(RadioDoc->itemIndex(), 0, 2) + 1;
    s.clients = static_cast<RegisterClients>(std::clamp(cbx_Active->currentIndex(), 0, 2));
    s.fromClient = FromClient->Text().trimmed();
    s.toClient = ToClient->Text().trimmed();
    s.fromNumber = FromNumber->Text().trimmed();
    s.toNumber = ToNumber->Text().trimmed();
    s.store = which_store->Text().trimmed();
    s.serviceInvoices = ServiceInvoice->isChecked();
    s.fromDate = From_date_IOQ->date();
    s.toDate = To_date_IOQ->date();
    s.salesrep = edtRep->Text().trimmed();
    s.printCurrency = ComboBox2->currentData().isValid() ? ComboBox2->currentData().toInt() : -1;
    s.conversion = ComboBox1->currentData().toInt();
    s.history = !chkCurrent->isChecked();
    s.order = CheckBox1->isChecked()   ? RegisterOrder::Client
              : CheckBox2->isChecked() ? RegisterOrder::Salesrep
                                       : RegisterOrder::Number;
    return s;
}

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
    form->columnCaptions = [] {
        return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
    };
    form->load(m_register, p);
    return form->report();
}

void Tfa03_frm::pick(TVeltranaMaskEdit* box, Pick kind) {
    FormActivate();
    Connection& company = m_dm->connection();
    const int detail = ModuleLink.detail;
    ModuleLink.detail = 0;
    const auto restore = qScopeGuard([&] { ModuleLink.detail = detail; });
    ModuleLink.field = box->Text().trimmed();
    std::unique_ptr<TPickList> list;
    switch (kind) {
    case Pick::Client:
        list = std::make_unique<Tclient_lookfrm>(company);
        break;
    case Pick::Document: {
        // The current documents of the chosen type, also when the history is printed.
        ModuleLink.field = QString::number(std::clamp(RadioDoc->itemIndex(), 0, 2) + 1);
        auto documents = std::make_unique<TFaDoc_lookfrm>(company);
        documents->FromCurrent = true;
        list = std::move(documents);
        break;
    }
    case Pick::Store:
        list = std::make_unique<Tivstore_lookfrm>(company);
        break;
    case Pick::Salesrep:
        list = std::make_unique<TSalesMan_lookfrm>(company);
        break;
    }
    const QString before = ModuleLink.field;
    execModal(*list);
    const QString chosen = ModuleLink.field.trimmed();
    // An empty return, or "0" from the store list, leaves the box as it was.
    const bool none = chosen.isEmpty() || chosen == before ||
                      (kind == Pick::Store && chosen == QLatin1String("0"));
    if (!none)
        box->SetText(chosen);
    box->setFocus();
}

bool Tfa03_frm::screenKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2)
        return false;
    QWidget* focus = focusWidget();
    const QList<std::pair<TVeltranaMaskEdit*, Pick>> boxes{
        {FromClient, Pick::Client}, {ToClient, Pick::Client},   {FromNumber, Pick::Document},
        {ToNumber, Pick::Document}, {which_store, Pick::Store}, {edtRep, Pick::Salesrep}};
    for (const auto& [box, kind] : boxes)
        if (focus == box) {
            pick(box, kind);
            return true;
        }
    return false;
}

} // namespace orvel::invoicing
