/*
 * Builds the tax return screen, loads the company's set-up when it is activated and turns the
 * user's choices into one prepared report. The constructor creates the controls for every case;
 * activated() then reads the tax system and period type and shows the ones that apply. For a run,
 * readRows() computes the figures through prepareWorksheet() or prepareVat() and leaves the
 * report's address in m_prepared, which prepare() dereferences, so readRows() must have returned
 * true first. afterRun() then writes the worksheet choices back. Several lists of boxes, captions
 * and values are matched by position only, so their orders must change together.
 */
#include "ledger/gl16_frm.h"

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
#include "foundation/money.h"
#include "foundation/rowcolumns.h"
#include "ledger/accountbox.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/reportlayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::ledger {

namespace {

// The box starts on today's date, so one the user never touches still gives a valid date to the
// run.
QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* d = new TDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    return d;
}

// Two characters are enough, because the period checks below never pass a limit above 13.
TVeltranaMaskEdit* periodBox(QWidget* parent, const char* name) {
    auto* e = new TVeltranaMaskEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(2);
    e->setFixedWidth(50);
    return e;
}

// Blank, non-numeric and overflowing text all give 0, which the callers treat as "no account" or
// "no period". " 2310 " gives 2310, while "23a" gives 0, not 23.
int boxNumber(const TVeltranaMaskEdit* box) {
    return box->Text().trimmed().toInt(); // 0 when not a number
}

QString shortDate(const QDate& d) {
    return formatDate(d);
}

} // namespace

Tgl16_frm::Tgl16_frm(QWidget* parent) : Tgl16_frm(openCompanyConnectionString(), parent) {}

// Creates the controls of both pages and of both period modes, because which of them apply is
// known only after activated() has read the ctrl table. The settings and the real currency list
// are also filled in there, not here.
Tgl16_frm::Tgl16_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("gl16"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tgl16_frm"));
    setWindowTitle(QStringLiteral("GST/HST and QST report"));
    QWidget* central = centralWidget();
    page()->setSpacing(8);
    auto label = [](QWidget* parent, const char* name, const QString& text) {
        return withObjectName(new QLabel(text, parent), name);
    };

    PageControl1 = withObjectName(new QTabWidget(central), "PageControl1");
    // With the tab bar hidden the user cannot change page; activated() alone decides which one is
    // shown.
    PageControl1->tabBar()->hide();
    addBeforePrinterChoice(PageControl1, 1);

    // Page "General": the worksheet's accounts, periods or dates and currency.
    TabSheet1 = withObjectName(new QWidget, "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("General"));
    auto* general = new QVBoxLayout(TabSheet1);
    auto* accounts = new QGridLayout;
    accounts->setHorizontalSpacing(12);
    general->addLayout(accounts);
    // The worksheet's accounts, each with the chart of accounts as its list.
    const auto account = [&](const char* captionName, const char* caption, const char* name,
                             const char* button) -> CodeBox {
        return declare({.kind = ChoiceKind::Code,
                        .name = name,
                        .captionName = captionName,
                        .caption = caption,
                        .length = 15,
                        .width = 110,
                        .pick = accountList(),
                        .button = button,
                        .hint = "List of accounts",
                        .buttonColumn = true},
                       accounts);
    };
    // Braced initialisers are evaluated from left to right, so the boxes are declared to the grid
    // in this order. The same order must be kept in the assignments below and in accountBoxes().
    const CodeBox boxes[] = {
        account("Label1", "GST/HST collectible account", "gst_in", "Search_btn"),
        account("Label2", "QST collectible account", "qst_in", "BitBtn1"),
        account("Label3", "Input tax credits account GST/HST", "Gst_out", "BitBtn2"),
        account("Label4", "Input tax credits account QST", "Qst_out", "BitBtn3"),
        account("Label5", "GST/HST paid in instalments account", "Gst_Paid", "BitBtn4")};
    Label1 = boxes[0].label(), gst_in = boxes[0].box(), Search_btn = boxes[0].button();
    Label2 = boxes[1].label(), qst_in = boxes[1].box(), BitBtn1 = boxes[1].button();
    Label3 = boxes[2].label(), Gst_out = boxes[2].box(), BitBtn2 = boxes[2].button();
    Label4 = boxes[3].label(), Qst_out = boxes[3].box(), BitBtn3 = boxes[3].button();
    Label5 = boxes[4].label(), Gst_Paid = boxes[4].box(), BitBtn4 = boxes[4].button();
    accounts->setColumnStretch(3, 1);

    auto* periods = new QGridLayout;
    lblGstPeriod = label(TabSheet1, "lblGstPeriod", QStringLiteral("For which period GST/HST"));
    lblGstFrom = label(TabSheet1, "lblGstFrom", QStringLiteral("From"));
    Gst_from_period = periodBox(TabSheet1, "Gst_from_period");
    lblGstTo = label(TabSheet1, "lblGstTo", QStringLiteral("To"));
    Gst_To_Period = periodBox(TabSheet1, "Gst_To_Period");
    lblQstPeriod = label(TabSheet1, "lblQstPeriod", QStringLiteral("For which period QST"));
    lblQstFrom = label(TabSheet1, "lblQstFrom", QStringLiteral("From"));
    Qst_from_period = periodBox(TabSheet1, "Qst_from_period");
    lblQstTo = label(TabSheet1, "lblQstTo", QStringLiteral("To"));
    Qst_To_Period = periodBox(TabSheet1, "Qst_To_Period");
    int column = 0;
    // The casts give every element the type QWidget*; a braced list mixing labels and edit boxes
    // has no common type to deduce and would not compile.
    for (QWidget* w : {static_cast<QWidget*>(lblGstPeriod), static_cast<QWidget*>(lblGstFrom),
                       static_cast<QWidget*>(Gst_from_period), static_cast<QWidget*>(lblGstTo),
                       static_cast<QWidget*>(Gst_To_Period)})
        periods->addWidget(w, 0, column++);
    column = 0;
    for (QWidget* w : {static_cast<QWidget*>(lblQstPeriod), static_cast<QWidget*>(lblQstFrom),
                       static_cast<QWidget*>(Qst_from_period), static_cast<QWidget*>(lblQstTo),
                       static_cast<QWidget*>(Qst_To_Period)})
        periods->addWidget(w, 1, column++);
    // The widgets fill columns 0 to 4, so column 5 takes the spare width and keeps them together
    // on the left.
    periods->setColumnStretch(5, 1);
    general->addLayout(periods);

    // The date boxes share one parent panel, so a single setVisible() shows or hides them all. The
    // period boxes sit directly on the page and are switched one by one in activated().
    pnlDateSensitive = withObjectName(new QWidget(TabSheet1), "pnlDateSensitive");
    auto* dates = new QGridLayout(pnlDateSensitive);
    dates->setContentsMargins(0, 0, 0, 0);
    lblDateFrom = label(pnlDateSensitive, "lblDateFrom", QStringLiteral("From"));
    lblDateTo = label(pnlDateSensitive, "lblDateTo", QStringLiteral("To"));
    lblDateGst = label(pnlDateSensitive, "lblDateGst", QStringLiteral("GST/HST"));
    lblDateQst = label(pnlDateSensitive, "lblDateQst", QStringLiteral("QST"));
    dtpFromDateGST = dateEdit(pnlDateSensitive, "dtpFromDateGST");
    dtpToDateGST = dateEdit(pnlDateSensitive, "dtpToDateGST");
    dtpFromDateQST = dateEdit(pnlDateSensitive, "dtpFromDateQST");
    dtpToDateQST = dateEdit(pnlDateSensitive, "dtpToDateQST");
    dates->addWidget(lblDateFrom, 0, 1);
    dates->addWidget(lblDateTo, 0, 2);
    dates->addWidget(lblDateGst, 1, 0);
    dates->addWidget(dtpFromDateGST, 1, 1);
    dates->addWidget(dtpToDateGST, 1, 2);
    dates->addWidget(lblDateQst, 2, 0);
    dates->addWidget(dtpFromDateQST, 2, 1);
    dates->addWidget(dtpToDateQST, 2, 2);
    dates->setColumnStretch(3, 1);
    general->addWidget(pnlDateSensitive);

    auto* currency = new QGridLayout;
    lblConvert = label(TabSheet1, "lblConvert", QStringLiteral("Convert to which currency"));
    ComboBox1 = withObjectName(new QComboBox(TabSheet1), "ComboBox1");
    // These two entries are more than placeholders: activated() takes their texts as the captions
    // of the first choices before it rebuilds the list, so both must exist and stay in this order.
    ComboBox1->addItems({QStringLiteral("No conversion"), QStringLiteral("Default")});
    currency->addWidget(lblConvert, 0, 0);
    currency->addWidget(ComboBox1, 0, 1);
    currency->setColumnStretch(2, 1);
    general->addLayout(currency);
    general->addStretch();

    // Page "VAT": the dates and the detail level of the VAT reports.
    TabSheet2 = withObjectName(new QWidget, "TabSheet2");
    PageControl1->addTab(TabSheet2, QStringLiteral("VAT"));
    auto* vat = new QGridLayout(TabSheet2);
    lblFromDateVAT = label(TabSheet2, "lblFromDateVAT", QStringLiteral("From date"));
    lblToDateVAT = label(TabSheet2, "lblToDateVAT", QStringLiteral("To date"));
    edtFromDateVAT = dateEdit(TabSheet2, "edtFromDateVAT");
    edtToDateVAT = dateEdit(TabSheet2, "edtToDateVAT");
    rgpDetLevel = withObjectName(new TRadioGroup(TabSheet2), "rgpDetLevel");
    rgpDetLevel->setTitle(QStringLiteral("Detail level"));
    // The position carries the meaning: prepareVat() takes item 1 as the detailed report, and
    // anything else gives the summary.
    rgpDetLevel->setItems({QStringLiteral("Summary"), QStringLiteral("Detailed")});
    rgpDetLevel->setColumns(2);
    rgpDetLevel->setItemIndex(0);
    vat->addWidget(lblFromDateVAT, 0, 0);
    vat->addWidget(edtFromDateVAT, 0, 1);
    vat->addWidget(lblToDateVAT, 1, 0);
    vat->addWidget(edtToDateVAT, 1, 1);
    vat->addWidget(rgpDetLevel, 2, 0, 1, 2);
    vat->setColumnStretch(2, 1);
    vat->setRowStretch(3, 1);

    // The line numbers must agree with the values of Gl16Line, counted from 0: "This account
    // number does not exist." is the tenth line and so UnknownAccount = 9. A line inserted in the
    // middle would shift every message after it.
    IntlStrings1 = messageMemo(
        central,
        QStringLiteral("Invoice (Sales)\nCr Note (Sales)\nInvoice (Purchases)\nCr Note "
                       "(Purchases)\nSummary tax report\nTax amount\nTax on Sales:\nTax on "
                       "Purchases:\nTotal Tax Due:\nThis account number does not exist.\nFrom "
                       "GST/HST date\nTo GST/HST date\nFrom QST date\nTo QST date"));

    // The inherited buttons get object names of this screen, so a lookup by object name has to use
    // these and not the names of the members.
    PrintBtn->setObjectName(QStringLiteral("Button1"));
    PreviewBtn->setObjectName(QStringLiteral("Button2"));
    ExportBtn->setObjectName(QStringLiteral("ExportButton"));
    HelpBtn->setObjectName(QStringLiteral("Help_btn"));
    ExitBtn->setObjectName(QStringLiteral("Exit_btn"));

    // Leaving a box for Exit or Help is not checked.
    auto leaving = [this] {
        // When editingFinished comes from a loss of focus, focusWidget() already gives the widget
        // that receives the focus. When it comes from the Enter key the focus is still in the box,
        // which is neither Exit nor Help, so the box is checked.
        QWidget* next = QApplication::focusWidget();
        return next != ExitBtn && next != HelpBtn;
    };
    for (int i = 0; i < 5; ++i) {
        // The handlers outlive the constructor, so they copy the index and the local lambda
        // instead of referring to them.
        connect(accountBoxes()[i], &QLineEdit::editingFinished, this, [this, i, leaving] {
            runGuarded([this, i, leaving] {
                // leaving() is tested first, so that accountExit(), which may query the chart and
                // show a message, does not run at all on the way to Exit or Help.
                if (leaving() && !accountExit(i))
                    accountBoxes()[i]->setFocus();
            });
        });
    }
    for (TVeltranaMaskEdit* box : {Gst_from_period, Gst_To_Period, Qst_from_period, Qst_To_Period})
        connect(box, &QLineEdit::editingFinished, this, [this, box, leaving] {
            runGuarded([this, box, leaving] {
                if (leaving() && !periodExit(box))
                    box->setFocus();
            });
        });
}

Tgl16_frm::~Tgl16_frm() = default;

// The memo is read again at each call, so a text changed after construction is picked up. A memo
// with too few lines gives an empty string, not a failure.
QString Tgl16_frm::messageLine(Gl16Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(static_cast<int>(line));
}

// The position in this list is a contract: the constructor's handlers pass it to accountExit(),
// and activated() pairs it with the stored account numbers. gst_in is 0 and Gst_Paid is 4.
QList<TVeltranaMaskEdit*> Tgl16_frm::accountBoxes() const {
    return {gst_in, qst_in, Gst_out, Qst_out, Gst_Paid};
}

// The ctrl row is read first, because the tax system and period type found there decide the page,
// the visible boxes and the focus set further down.
void Tgl16_frm::activated() {
    if (!ModuleLink.pgmName.isEmpty())
        setWindowTitle(ModuleLink.pgmName);
    QSqlQuery c = connection().exec(
        QStringLiteral("SELECT Ctrl_TaxSystem, Ctrl_PeriodType, Ctrl_periods, Ctrl_fed_tax_no, "
                       "Ctrl_pro_tax_no FROM ctrl ORDER BY Ctrl_record_no"));
    // Only the row with the lowest record number counts. Without a row the members keep their
    // values, which at first means tax system 0, returns by period and 12 periods.
    if (c.next()) {
        // The members are filled from column 0 onwards, so their order must follow the column
        // order of the SELECT.
        readColumns(c, 0, m_taxSystem, m_periodType, m_periods, m_federalNumber,
                    m_provincialNumber);
    }
    Connection languages(languageConnectionString(MainLink.connection));
    const QString table = languageTableName(code() + MainLink.LangStr,
                                            MainLink.language, intlSetting());
    for (report::Report* r : {&m_worksheet.report(), &m_vat.report(), &m_vatDetail.report()})
        translateReportCaptions(*r, languages, table);

    PageControl1->setCurrentWidget(TabSheet1);
    if (m_taxSystem == 1 || m_taxSystem == 2) {
        setWindowTitle(msg("gl16.vatCaption"));
        edtFromDateVAT->setDate(QDate::currentDate());
        edtToDateVAT->setDate(QDate::currentDate());
        // removeTab() takes the page out without deleting it, so its boxes can still be filled
        // below. On a later activation indexOf() gives -1 and nothing is removed.
        PageControl1->removeTab(PageControl1->indexOf(TabSheet1));
        TabSheet1->hide();
        PageControl1->setCurrentWidget(TabSheet2);
        rgpDetLevel->setVisible(m_taxSystem == 1);
        // This comes after the translation of the report captions, so the memo's wording is what
        // stays on the summary for tax system 2.
        if (m_taxSystem == 2)
            m_vat.showTaxOnly(
                {messageLine(Gl16Line::TaxOnlyTitle), messageLine(Gl16Line::TaxOnlyColumn),
                 messageLine(Gl16Line::TaxOnlySales), messageLine(Gl16Line::TaxOnlyPurchases),
                 messageLine(Gl16Line::TaxOnlyDue)});
    }

    const TaxReturnSettings s = TaxReturnSettings::read(connection());
    const int values[] = {s.accounts.gstCollectible,
                          s.accounts.qstCollectible,
                          s.accounts.gstCredits,
                          s.accounts.qstRefunds,
                          s.accounts.gstInstalments,
                          s.gstFrom,
                          s.gstTo,
                          s.qstFrom,
                          s.qstTo};
    // The nine boxes follow the order of values[]: five accounts, then four periods. Index 5, for
    // example, is s.gstFrom and lands in Gst_from_period. A different order here would put a
    // number in the wrong box, and the next run would save it there.
    const QList<TVeltranaMaskEdit*> edits =
        accountBoxes() +
        QList<TVeltranaMaskEdit*>{Gst_from_period, Gst_To_Period, Qst_from_period, Qst_To_Period};
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->SetText(QString::number(values[i]));

    m_currencies = CompanyCurrencies::read(connection());
    SetCurrencyRates(m_currencies.rates);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        m_currencies.signs);
    // The two captions must be read before clear() empties the list. The boxes are then filled in
    // the order of m_conversions, which lets conversion() use the current index as an index into
    // that list.
    m_conversions = m_currencies.conversionChoices(ComboBox1->itemText(0), ComboBox1->itemText(1));
    ComboBox1->clear();
    for (const CurrencyChoice& choice : m_conversions)
        ComboBox1->addItem(choice.text);
    ComboBox1->setCurrentIndex(0);

    const bool byPeriod = m_periodType == 0;
    for (QWidget* w : {static_cast<QWidget*>(lblGstPeriod), static_cast<QWidget*>(lblGstFrom),
                       static_cast<QWidget*>(Gst_from_period), static_cast<QWidget*>(lblGstTo),
                       static_cast<QWidget*>(Gst_To_Period), static_cast<QWidget*>(lblQstPeriod),
                       static_cast<QWidget*>(lblQstFrom), static_cast<QWidget*>(Qst_from_period),
                       static_cast<QWidget*>(lblQstTo), static_cast<QWidget*>(Qst_To_Period)})
        w->setVisible(byPeriod);
    pnlDateSensitive->setVisible(!byPeriod);
    // Each activation puts the dates back to today, as there is no stored value to restore.
    for (QDateEdit* d : {dtpFromDateGST, dtpToDateGST, dtpFromDateQST, dtpToDateQST})
        d->setDate(QDate::currentDate());
    // For the other tax systems gst_in is on the page that was taken out, so it is not given the
    // focus.
    if (m_taxSystem == 0)
        gst_in->setFocus();
}

TaxReturnSettings Tgl16_frm::settings() const {
    TaxReturnSettings s;
    // The order is that of the fields of TaxReturnAccounts. All five are plain ints, so the
    // compiler would not notice two accounts swapped.
    s.accounts = {boxNumber(gst_in), boxNumber(qst_in), boxNumber(Gst_out), boxNumber(Qst_out),
                  boxNumber(Gst_Paid)};
    s.gstFrom = boxNumber(Gst_from_period);
    s.gstTo = boxNumber(Gst_To_Period);
    s.qstFrom = boxNumber(Qst_from_period);
    s.qstTo = boxNumber(Qst_To_Period);
    return s;
}

int Tgl16_frm::conversion() const {
    const int index = ComboBox1->currentIndex();
    // A list without a selection has index -1 and falls back to 0, the amounts as stored. The
    // number comes from the choice itself, because a position in the list need not equal the
    // currency number.
    return index >= 0 && index < m_conversions.size() ? m_conversions[index].number : 0;
}

// Index 7, say, finds no box and is accepted. Account 0 is accepted before the chart is queried,
// so a tax the company does not use can be left blank; any other number must be in the chart.
bool Tgl16_frm::accountExit(int index) {
    FormActivate();
    const TVeltranaMaskEdit* box = accountBoxes().value(index);
    if (!box)
        return true;
    const int account = boxNumber(box);
    if (account == 0 || chartHasAccount(connection(), account))
        return true;
    showError(messageLine(Gl16Line::UnknownAccount), this);
    return false;
}

bool Tgl16_frm::periodExit(TVeltranaMaskEdit* box) {
    FormActivate();
    // The limit is the company's number of periods but at most 13: 12 periods give 12, and a ctrl
    // value of 15 gives 13.
    const PeriodCheck check = checkPeriodText(box->Text(), std::min(m_periods, 13));
    // A blank box is refused without a message; the caller just puts the focus back.
    if (check == PeriodCheck::Blank)
        return false;
    if (check != PeriodCheck::Ok) {
        showInformation(msg("gl16.invalidPeriod"), this);
        return false;
    }
    return true;
}

// On a refusal the function returns before it touches m_sheet or the report, so both still hold
// the last successful run. The pointer it returns is to a member, so the caller does not own it.
report::Report* Tgl16_frm::prepareWorksheet() {
    const WorksheetCurrency currency{conversion(), currentCurrencyRates()};
    Tgl16_qrfrm::Run run;
    run.company = ModuleLink.comp_name;
    run.federalNumber = m_federalNumber;
    run.provincialNumber = m_provincialNumber;
    // The number that converted the figures is also the one that selects the currency shown on the
    // report; two different values would label the amounts wrongly.
    run.conversion = conversion();
    if (dateMode()) {
        const TaxReturnDates dates{dtpFromDateGST->date(), dtpToDateGST->date(),
                                   dtpFromDateQST->date(), dtpToDateQST->date()};
        m_sheet = worksheetByDate(connection(), settings().accounts, dates, currency);
        // The order From GST/HST, To GST/HST, From QST, To QST is that of the report's columns
        // Period1 to Period4, and the captions below follow it too.
        run.periods = {shortDate(dates.gstFrom), shortDate(dates.gstTo), shortDate(dates.qstFrom),
                       shortDate(dates.qstTo)};
        run.dateCaptions = {messageLine(Gl16Line::FromGstDate), messageLine(Gl16Line::ToGstDate),
                            messageLine(Gl16Line::FromQstDate), messageLine(Gl16Line::ToQstDate)};
    } else {
        // Periods the boxes would refuse when left are refused here too (Print may be
        // clicked straight from a box).
        for (TVeltranaMaskEdit* box :
             {Gst_from_period, Gst_To_Period, Qst_from_period, Qst_To_Period})
            if (checkPeriodText(box->Text(), std::min(m_periods, 13)) != PeriodCheck::Ok) {
                // The first refused box gets the focus and ends the run. Unlike on leaving a box,
                // a blank one also brings the message here, since the user has asked for a report.
                showInformation(msg("gl16.invalidPeriod"), this);
                box->setFocus();
                return nullptr;
            }
        const std::optional<TaxWorksheet> sheet =
            worksheetByPeriod(connection(), settings(), currency);
        // No worksheet comes back when the GST/HST "From" period is 0, so the focus goes to that
        // box.
        if (!sheet) {
            showInformation(msg("gl16.noGstFromPeriod"), this);
            Gst_from_period->setFocus();
            return nullptr;
        }
        m_sheet = *sheet;
        // The report shows the periods as typed, apart from outer spaces: "03" prints as 03,
        // although it is computed as period 3.
        for (const TVeltranaMaskEdit* box :
             {Gst_from_period, Gst_To_Period, Qst_from_period, Qst_To_Period})
            run.periods << box->Text().trimmed();
    }
    run.sheet = m_sheet;
    m_worksheet.prepare(run);
    return &m_worksheet.report();
}

report::Report& Tgl16_frm::prepareVat() {
    const QDate from = edtFromDateVAT->date(), to = edtToDateVAT->date();
    const VatRun run{ModuleLink.comp_name, shortDate(from), shortDate(to)};
    // The tax system is tested as well as the radio group, because the group is only hidden for
    // tax system 2 and its setting must not count there.
    if (m_taxSystem == 1 && rgpDetLevel->itemIndex() == 1) {
        // The detailed report picks these captions by position: sales invoice, sales credit note,
        // purchase invoice, purchase credit note.
        m_vatDetail.prepare(
            run, vatDetail(connection(), from, to),
            {messageLine(Gl16Line::SalesInvoice), messageLine(Gl16Line::SalesCreditNote),
             messageLine(Gl16Line::PurchaseInvoice), messageLine(Gl16Line::PurchaseCreditNote)});
        return m_vatDetail.report();
    }
    m_vat.prepare(run, vatSummary(connection(), from, to));
    return m_vat.report();
}

bool Tgl16_frm::readRows(Use) {
    // A refused worksheet leaves m_prepared null and returns false, and prepare() must not be
    // called after that. The VAT branch returns a reference and so cannot refuse.
    m_prepared = m_taxSystem == 0 ? prepareWorksheet() : &prepareVat();
    return m_prepared != nullptr;
}

void Tgl16_frm::afterRun(Use use, bool done) {
    // A cancelled printer dialog keeps the saved choices as they were.
    if (done || use == Use::Export)
        saveSettings();
}

void Tgl16_frm::saveSettings() {
    // A VAT run uses none of the worksheet's choices, so it leaves the settings row untouched.
    if (m_taxSystem == 0)
        settings().save(connection());
}

} // namespace orvel::ledger
