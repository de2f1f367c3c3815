/*
 * Runs the bank reconciliation window: items are tagged on the first page, amounts are typed on
 * the second, and the result is printed, exported or used to clear the tagged items. The
 * constructor only builds and connects the controls; FormActivate() opens the data module on the
 * first activation and fills them. After that, handlers pass the user's choice to the data module
 * and call refresh(), which reads the typed amounts, has the module compute the rest and writes
 * all seventeen back. Print, preview and export share steps(), which refreshes before laying out
 * the report. Update needs a noted print or export before it deletes.
 */
#include "ledger/gl12_frm.h"

#include "forms/datasetbinding.h"
#include "forms/datasetmodel.h"
#include "forms/dateedit.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/reportscreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/reportchoices.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvel::ledger {

namespace {

// The amounts of the second page: caption, whether the user types it.
struct AmountRow {
    const char* caption;
    // False makes the box read-only and leaves its exit unconnected, since the value is computed.
    bool entered;
};
// The position in this table is the index into Amounts and AmountLabels, and readAmounts(),
// showAmounts() and BalanceLabel rely on it by number. Moving a row means changing all of them: 0
// is the statement, 3 to 8 the charges, 9 to 11 the incomes and 15 the book balance.
const AmountRow AmountRows[17] = {
    {"Balance as per bank statement", true},
    {"Deposits in circulation", false},
    {"Cheques in circulation", false},
    {"Bank charges", true},
    {"Interest on line of credit", true},
    {"Interest on long term loans", true},
    {"Other charges", true},
    {"Other charges", true},
    {"Other charges", true},
    {"Interest income", true},
    {"Other income", true},
    {"Other income", true},
    {"Sub-total", false},
    {"Total items on bank statement but not in G/L", false},
    {"Adjusted bank balance", false},
    {"Balance of G/L account", false},
    {"Difference", false},
};
// Zero-based place of Concil_tag in the column list given to the grid's model; the two have to
// change together.
constexpr int TagColumn = 6;

} // namespace

Tgl12_frm::Tgl12_frm(QWidget* parent) : Tgl12_frm(openCompanyConnectionString(), parent) {}

Tgl12_frm::Tgl12_frm(const QString& companyConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_dm(std::make_unique<Tgl12_dm>(companyConnection)) {
    setObjectName(QStringLiteral("Tgl12_frm"));
    setWindowTitle(QStringLiteral("Bank reconciliation"));
    const auto [central, page] = addWindowPage(this);
    page->setSpacing(8);

    PageControl1 = withObjectName(new QTabWidget(central), "PageControl1");
    TabSheet1 = withObjectName(new QWidget, "TabSheet1");
    TabSheet2 = withObjectName(new QWidget, "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("Tag entries"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Additional amounts"));
    page->addWidget(PageControl1, 1);

    // Tag entries.
    auto* first = new QVBoxLayout(TabSheet1);
    auto* choices = new QGridLayout;
    BankLabel = namedLabel("BankLabel", "Which bank account");
    BankCombo = withObjectName(new QComboBox(TabSheet1), "BankCombo");
    BankCombo->setMinimumWidth(300);
    PeriodLabel = namedLabel("PeriodLabel", "For which period");
    Period = withObjectName(new TVeltranaMaskEdit(TabSheet1), "Period");
    Period->setMaxLength(2);
    Period->setFixedWidth(50);
    DateLabel = namedLabel("DateLabel", "For which date");
    DateEdit1 = withObjectName(new TDateEdit(QDate::currentDate(), TabSheet1), "DateEdit1");
    DateEdit1->setCalendarPopup(true);
    choices->addWidget(BankLabel, 0, 0);
    choices->addWidget(BankCombo, 0, 1, 1, 2);
    choices->addWidget(PeriodLabel, 1, 0);
    choices->addWidget(Period, 1, 1, Qt::AlignLeft);
    choices->addWidget(DateLabel, 2, 0);
    choices->addWidget(DateEdit1, 2, 1, Qt::AlignLeft);
    choices->setColumnStretch(2, 1);
    first->addLayout(choices);

    // The data set is bound while still closed; its rows come when FormActivate() opens the data
    // module.
    m_binding = new DatasetBinding(m_dm->items(), this);
    if (auto* model = qobject_cast<DatasetModel*>(m_binding->model()))
        model->setColumns({"Concil_reference", "Concil_date", "Concil_fou_cli_emp", "Concil_nom",
                           "Concil_montant", "Concil_type", "Concil_tag"});
    DBGrid1 = withObjectName(new TVeltranaDBGrid(TabSheet1), "DBGrid1");
    // Wide enough for the item columns without scrolling sideways.
    DBGrid1->setMinimumWidth(720);
    DBGrid1->SetDataSource(m_binding);
    // Cells are not edited in place: a tag changes through TagClick() or the popup menu, which
    // both go through the data module's setTag().
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    first->addWidget(DBGrid1, 1);
    PopupMenu1 = withObjectName(new QMenu(this), "PopupMenu1");
    Deposits1 = withObjectName(PopupMenu1->addAction(QStringLiteral("Deposits")), "Deposits1");
    Cheques1 = withObjectName(PopupMenu1->addAction(QStringLiteral("Cheques")), "Cheques1");
    PayrollCheques1 =
        withObjectName(PopupMenu1->addAction(QStringLiteral("Payroll cheques")), "PayrollCheques1");

    // Additional amounts.
    auto* second = new QGridLayout(TabSheet2);
    for (int i = 0; i < 17; ++i) {
        const QByteArray name = "AmountLabel" + QByteArray::number(i + 1);
        AmountLabels[std::size_t(i)] = namedLabel(name.constData(), AmountRows[i].caption);
        auto* edit = new TVeltranaMaskEdit(TabSheet2);
        edit->setObjectName(QStringLiteral("Amount%1").arg(i + 1));
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(140);
        edit->setReadOnly(!AmountRows[i].entered);
        Amounts[std::size_t(i)] = edit;
        second->addWidget(AmountLabels[std::size_t(i)], i, 0);
        second->addWidget(edit, i, 1);
        // Only typed amounts can alter the totals, so only their boxes trigger a new computation
        // when left.
        if (AmountRows[i].entered)
            connect(edit, &TVeltranaCustomMaskEdit::exited, this,
                    guardedHandler(this, &Tgl12_frm::AmountExit));
    }
    // An alias for the caption of "Balance of G/L account", not an additional label.
    BalanceLabel = AmountLabels[15];
    UpdateBtn = withObjectName(new QPushButton(QStringLiteral("Update"), TabSheet2), "UpdateBtn");
    second->addWidget(UpdateBtn, 17, 1);
    second->setColumnStretch(2, 1);
    second->setRowStretch(18, 1);

    CheckBox1 = withObjectName(new QCheckBox(QStringLiteral("Display Print Dialog box"), central),
                               "CheckBox1");
    CheckBox1->setChecked(true);
    page->addWidget(CheckBox1);
    IntlStrings1 = messageMemo(
        central,
        QStringLiteral(
            "Deposits\nCheques\nPayroll cheques\n\nThe period number is not valid.\n\n"
            "The difference is not zero. Do you want to update the reconciliation anyway?"));
    const ReportButtonRow row = addReportButtonRow(central, page);
    PrintBtn = row.print;
    PreviewBtn = row.preview;
    ExportBtn = row.exportButton;
    HelpBtn = row.help;
    ExitBtn = row.exit;
    registerReportKeys(windowActions());
    windowActions().connect(ScreenAction::Print, [this] { PrintBtnClick(); });
    windowActions().connect(ScreenAction::Preview, [this] { PreviewBtnClick(); });
    windowActions().connect(ScreenAction::Export, [this] { ExportBtnClick(); });
    windowActions().connect(ScreenAction::Help, [] { showScreenHelp(QStringLiteral("gl12_frm")); });
    windowActions().bindButton(ScreenAction::Print, PrintBtn);
    windowActions().bindButton(ScreenAction::Preview, PreviewBtn);
    windowActions().bindButton(ScreenAction::Export, ExportBtn);
    // The window starts on the first page, where the runs are not offered; PageChange() turns them
    // on for the second.
    setRunsEnabled(false);

    connect(PrintBtn, &QPushButton::clicked, this, guardedHandler(this, &Tgl12_frm::PrintBtnClick));
    connect(PreviewBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl12_frm::PreviewBtnClick));
    connect(ExportBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl12_frm::ExportBtnClick));
    connect(UpdateBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl12_frm::UpdateBtnClick));
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpBtn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { windowActions().trigger(ScreenAction::Help); }); });
    // activated is emitted for a choice by the user only, so filling the list in FormActivate()
    // does not run BankComboChange().
    connect(BankCombo, &QComboBox::activated, this,
            [this](int index) { runGuarded([&] { BankComboChange(index); }); });
    connect(Period, &TVeltranaCustomMaskEdit::exited, this,
            [this] { runGuarded([&] { PeriodExit(); }); });
    connect(DateEdit1, &QDateEdit::editingFinished, this,
            guardedHandler(this, &Tgl12_frm::DateChange));
    // Connected after both tabs were added, because adding the first tab already emits
    // currentChanged and would call PageChange() on a half-built window.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { runGuarded([&] { PageChange(index); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            guardedHandler(this, &Tgl12_frm::TagClick));
    // A single left click toggles the tag in the tag column only; in the other columns it takes a
    // double click.
    DBGrid1->OnMouseDown = [this](TVeltranaDBGrid*, Qt::MouseButton button, Qt::KeyboardModifiers,
                                  int x, int) {
        if (button == Qt::LeftButton && DBGrid1->columnAt(x) == TagColumn)
            runGuarded([&] { TagClick(); });
    };
    // For a scroll area such as the grid, the signal's position is relative to the viewport, so
    // the viewport does the mapping to the screen.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    connect(Deposits1, &QAction::triggered, this,
            [this] { runGuarded([&] { TagType(ConcilType::Deposit); }); });
    connect(Cheques1, &QAction::triggered, this,
            [this] { runGuarded([&] { TagType(ConcilType::Cheque); }); });
    connect(PayrollCheques1, &QAction::triggered, this,
            [this] { runGuarded([&] { TagType(ConcilType::PayrollCheque); }); });
}

Tgl12_frm::~Tgl12_frm() {
    // Closing may have to settle a pending edit and can therefore throw; an exception leaving a
    // destructor would end the program.
    try {
        m_dm->close();
    } catch (...) {
    }
}

void Tgl12_frm::setRunsEnabled(bool enabled) {
    for (ScreenAction a : {ScreenAction::Print, ScreenAction::Preview, ScreenAction::Export})
        windowActions().setEnabled(a, enabled);
}

// The first step prepares everything the report needs, the second hands out the report itself.
// FormActivate() is included so that a run also works before the window was ever activated; later
// calls return at once.
ListReportSteps Tgl12_frm::steps() {
    return listReportSteps(
        this, {PrintBtn, PreviewBtn, ExportBtn, UpdateBtn},
        [this] {
            FormActivate();
            prepareReport();
        },
        [this]() -> report::Report& { return m_report.report(); });
}

QString Tgl12_frm::messageLine(Gl12Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(int(line));
}

void Tgl12_frm::FormActivate() {
    // The rest is done once; a second pass would reopen the data module and put the period and
    // date back to their starting values.
    if (!firstActivation())
        return;
    const QString table = QStringLiteral("gl12") + MainLink.LangStr;
    TranslateForm(this, table);
    Connection languages(languageConnectionString(MainLink.connection));
    // mid(4) drops the four characters of "gl12" and keeps the language code: "gl12fr" gives "fr".
    // The report's translate() puts the prefix back in front of it.
    m_report.translate(languages,
                       languageTableName(table, MainLink.language, intlSetting()).mid(4));
    // Has to precede the lines below, which take the currency signs, accounts, period and date
    // that open() reads.
    m_dm->open();
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        m_dm->currencySigns());
    // Entries are added in the order of bankAccounts(), so a combo index can go straight to
    // chooseAccount(). The combo selects its first entry by itself, which matches the account
    // chosen by open().
    BankCombo->clear();
    for (const BankAccount& a : m_dm->bankAccounts())
        BankCombo->addItem(a.description);
    Period->SetText(QString::number(m_dm->period()));
    // In date mode the period plays no part in the book balance and is hidden. The date stays
    // visible in both modes because it limits the listed items.
    PeriodLabel->setVisible(!m_dm->dateMode());
    Period->setVisible(!m_dm->dateMode());
    DateEdit1->setDate(m_dm->date());
    InitDatePickers(this);
    if (const BankAccount* a = m_dm->account())
        SelectCurrencySymbol(a->currency);
    refresh();
    CheckBox1->setFocus();
}

// The order matters: the typed amounts must be in m_amounts before the data module computes from
// them, and showing comes last because it overwrites the boxes.
void Tgl12_frm::refresh() {
    readAmounts();
    m_dm->recompute(m_amounts);
    showAmounts();
}

// Takes only the typed boxes; the computed ones are never read back. A blank or unreadable text
// counts as zero, so showAmounts() then replaces it with a zero amount.
void Tgl12_frm::readAmounts() {
    auto read = [this](int i) {
        return Currency::parse(Amounts[std::size_t(i)]->Text().trimmed()).value_or(Currency());
    };
    m_amounts.statement = read(0);
    for (int i = 0; i < 6; ++i)
        m_amounts.less[std::size_t(i)] = read(3 + i);
    for (int i = 0; i < 3; ++i)
        m_amounts.plus[std::size_t(i)] = read(9 + i);
}

// The list follows the order of AmountRows. Typed boxes are rewritten too, which is how an
// interest income entered as 25 comes back as -25.
void Tgl12_frm::showAmounts() {
    const Currency shown[17] = {m_amounts.statement,   m_amounts.deposits,   m_amounts.cheques,
                                m_amounts.less[0],     m_amounts.less[1],    m_amounts.less[2],
                                m_amounts.less[3],     m_amounts.less[4],    m_amounts.less[5],
                                m_amounts.plus[0],     m_amounts.plus[1],    m_amounts.plus[2],
                                m_amounts.subTotal,    m_amounts.totalItems, m_amounts.adjusted,
                                m_amounts.bookBalance, m_amounts.difference};
    for (int i = 0; i < 17; ++i)
        Amounts[std::size_t(i)]->SetText(shown[i].toString(2));
}

// The index may be -1 when the list is empty. No account is then chosen, the currency symbol stays
// as it was and the book balance becomes zero.
void Tgl12_frm::BankComboChange(int index) {
    m_dm->chooseAccount(index);
    if (const BankAccount* a = m_dm->account())
        SelectCurrencySymbol(a->currency);
    refresh();
}

// Returns whether the period was accepted. A blank one silently puts the focus back, an invalid
// one shows a message first, and in both cases the data module keeps its previous period.
bool Tgl12_frm::PeriodExit() {
    const PeriodCheck check = checkPeriodText(Period->Text(), m_dm->periods());
    if (check == PeriodCheck::Blank) {
        Period->setFocus();
        return false;
    }
    if (check != PeriodCheck::Ok) {
        showInformation(messageLine(Gl12Line::InvalidPeriod), this);
        Period->setFocus();
        return false;
    }
    m_dm->setPeriod(Period->Text().trimmed().toInt());
    // Goes through the account change with the same account, which reads the items again and
    // recomputes with the new period.
    BankComboChange(BankCombo->currentIndex());
    return true;
}

void Tgl12_frm::DateChange() {
    // editingFinished also comes when the box is left unchanged; stopping here avoids a needless
    // reading of the items.
    if (DateEdit1->date() == m_dm->date())
        return;
    m_dm->setDate(DateEdit1->date());
    refresh();
}

void Tgl12_frm::PageChange(int page) {
    // The totals are queried from the table, so a tag still being edited must be settled before
    // refresh().
    m_dm->items().checkBrowseMode();
    refresh();
    setRunsEnabled(page == 1);
}

void Tgl12_frm::AmountExit() {
    readAmounts();
    m_dm->recompute(m_amounts);
    showAmounts();
}

// Toggles without recomputing; the totals on the second page catch up when PageChange() runs. An
// empty list has no current item to toggle.
void Tgl12_frm::TagClick() {
    if (m_dm->items().isEmpty())
        return;
    m_dm->setTag(!m_dm->items().field(QStringLiteral("Concil_tag")).asBool());
}

void Tgl12_frm::TagType(ConcilType type) {
    m_dm->tagType(type);
}

void Tgl12_frm::prepareReport() {
    // Brings in amounts typed but not yet left, so that the report and the window show the same
    // figures.
    refresh();
    ReconciliationHeader h;
    h.company = ModuleLink.comp_name;
    h.user = ModuleLink.username;
    h.period = Period->Text();
    h.bankAccount = BankCombo->currentText();
    h.date = m_dm->date();
    h.currency = m_dm->account() ? m_dm->account()->currency : 0;
    // The order follows the type numbers: the report looks up type 1 at index 0, type 2 at index 1
    // and type 3 at index 2.
    h.groupCaptions = {messageLine(Gl12Line::Deposits), messageLine(Gl12Line::Cheques),
                       messageLine(Gl12Line::PayrollCheques)};
    m_report.prepare(h, m_amounts, m_dm->itemsInCirculation());
}

// Gives the finished document without a dialog, and does not count as a print for the update.
report::RenderedDocument Tgl12_frm::render() {
    FormActivate();
    prepareReport();
    return report::ReportEngine().generate(m_report.report());
}

bool Tgl12_frm::printReconciliation() {
    const bool printed = printListReport(steps(), CheckBox1->isChecked(), MainLink.language);
    // Noted only after a completed print, since the note is what allows clearTaggedItems() to
    // delete.
    if (printed)
        m_dm->notePrinted();
    return printed;
}

void Tgl12_frm::PrintBtnClick() {
    printReconciliation();
}

// A preview is not noted as printed, so Update still asks for a print after it.
void Tgl12_frm::PreviewBtnClick() {
    previewListReport(steps(), MainLink.language);
}

void Tgl12_frm::ExportBtnClick() {
    // An export counts like a print; a cancelled one leaves both the note and the window as they
    // were.
    if (exportListReport(steps(), MainLink.language)) {
        m_dm->notePrinted();
        close();
    }
}

// Settles the tag, then recomputes, so the difference tested is the current one. A difference of
// even 0.01 asks for confirmation and a No ends here; a zero difference goes on without a
// question.
void Tgl12_frm::UpdateBtnClick() {
    m_dm->items().checkBrowseMode();
    refresh();
    if (!m_amounts.difference.isZero() && !askYesNo(messageLine(Gl12Line::DifferenceNotZero), this))
        return;
    // The tagged items go only once the reconciliation is on paper: a cancelled print
    // cancels the update.
    if (!m_dm->printed() && !printReconciliation()) {
        showInformation(msg("gl12.notUpdated"), this);
        return;
    }
    // Reached only with a noted print or export, which this call requires; otherwise it throws.
    m_dm->clearTaggedItems();
    close();
}

} // namespace orvel::ledger
