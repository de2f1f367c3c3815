/*
 * Builds the credit suspension screen, loads its settings and runs the job. The constructor lays
 * out the boxes, and FormActivate opens the company connection once and loads the aging column
 * titles and day limits. ProceedBtnClick passes what options() gathers from the boxes to
 * suspendClientCredit. The radio group and m_dayLimits share one index, so the limits have to be
 * loaded before options() can give the chosen one.
 */
#include "receivables/ar14_frm.h"

#include "forms/dateedit.h"
#include "forms/errorform.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/procedurescreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/agingbuckets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "picklists/pick.h"
#include "shell/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::receivables {

Tar14_frm::Tar14_frm(QWidget* parent) : Tar14_frm(openCompanyConnectionString(), parent) {}

// m_company gets its connection string here but is opened only in FormActivate. Code that reads
// from it has to call FormActivate first, as ProceedBtnClick and the m_picks callback do.
Tar14_frm::Tar14_frm(const QString& companyConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_company(companyConnection) {
    setObjectName(QStringLiteral("Tar14_frm"));
    setWindowTitle(QStringLiteral("Suspend client credit"));
    QVBoxLayout* page = procedurePage(this);
    QWidget* central = page->parentWidget();
    auto* top = new QHBoxLayout;
    auto* grid = new QGridLayout;
    DateTimePicker1 = withObjectName(new TDateEdit(central), "DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    // The picker shows a time too, but options() takes only the date, so the time has no effect on
    // the run.
    DateTimePicker1->setDisplayFormat(toQtDateTimeFormat(shortDateFormat()) +
                                      QStringLiteral(" HH:mm"));
    grid->addWidget(formLabel(Labels, central, "Enter the date for calculation"), 0, 0);
    grid->addWidget(DateTimePicker1, 0, 1, 1, 2);
    // The client range and the territory with their lists (F2 below), and the minimum.
    const ChoiceSpec clients = clientRangeChoice("Label2", "Label3", true);
    const ChoiceSpec territory = territoryChoice("Label4", 12, 110, true);
    m_clients = layOutChoice(grid, central, 1, clients, nullptr);
    m_territory = layOutChoice(grid, central, 3, territory, nullptr);
    m_minimum = layOutChoice(grid, central, 4,
                             {.kind = ChoiceKind::Code,
                              .name = "Edit4",
                              .captionName = "Label5",
                              .caption = "Minimum amount",
                              .length = 15,
                              .width = 110,
                              .buttonColumn = true},
                             nullptr);
    m_picks.add(m_clients.fromBox(), clients.pick);
    m_picks.add(m_clients.toBox(), clients.pick);
    m_picks.add(m_territory, territory.pick);
    Labels << m_clients.fromBox().label() << m_clients.toBox().label() << m_territory.label()
           << m_minimum.label();
    Edit1 = m_clients.fromBox().box(), SearchBtn1 = m_clients.fromBox().button();
    Edit2 = m_clients.toBox().box(), SearchBtn2 = m_clients.toBox().button();
    Edit3 = m_territory.box(), SearchBtn3 = m_territory.button();
    Edit4 = m_minimum.box();
    auto check = [&](const char* name, const char* text, bool on, int row) {
        auto* box = withObjectName(new QCheckBox(QString::fromUtf8(text), central), name);
        box->setChecked(on);
        grid->addWidget(box, row, 0, 1, 3);
        return box;
    };
    CheckBox1 = check("CheckBox1", "Use invoice due date", false, 5);
    CheckBox2 = check("CheckBox2", "Include subsequent transactions", false, 6);
    CheckBox3 = check("CheckBox3", "Client reactivation", true, 7);
    CheckBox4 = check("CheckBox4", "Block invoices", true, 8);
    CheckBox5 = check("CheckBox5", "Block orders", false, 9);
    grid->setColumnStretch(3, 1);
    top->addLayout(grid, 3);
    RadioGroup1 = withObjectName(new TRadioGroup(central), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Credit hold on balance over "));
    // The items stand in the order of the aging columns: item 0 is column 1 and item 4 is column
    // 5. FormActivate sets the texts by this position and options() finds the day limit by it.
    RadioGroup1->setItems({QStringLiteral("Current"), QStringLiteral("30"), QStringLiteral("60"),
                           QStringLiteral("90"), QStringLiteral("120")});
    RadioGroup1->setItemIndex(4);
    top->addWidget(RadioGroup1, 2, Qt::AlignTop);
    page->addLayout(top);
    m_bar = addProcedureBar(central, page, "ProceedBtn", "Proceed");
    ProgressBar1 = m_bar.progress;
    ProceedBtn = m_bar.run;
    HelpBtn = m_bar.help;
    ExitBtn = m_bar.exit;
    connect(ProceedBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar14_frm::ProceedBtnClick));
    m_bar.connectHelpAndExit(this);
    registerHelpKey(windowActions());
    windowActions().connect(ScreenAction::Help, [this] { showScreenHelp(objectName()); });
    // F2 in a client or territory box: its list.
    setScreenKey([this](QKeyEvent* key) { return m_picks.pickFocused(key); });
    resize(600, 420);
}

Tar14_frm::~Tar14_frm() = default;

void Tar14_frm::FormActivate() {
    // Later activations, and the call from ProceedBtnClick on an active screen, end here, so the
    // date and the column the user chose are kept.
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("ar14") + MainLink.LangStr);
    m_company.open();
    DateTimePicker1->setDateTime(QDateTime::currentDateTime());
    QSqlQuery q = m_company.exec(QStringLiteral(
        "SELECT Ctrl_ar_dname1, Ctrl_ar_dname2, Ctrl_ar_dname3, Ctrl_ar_dname4, Ctrl_ar_dname5 "
        "FROM ctrl"));
    // An item keeps the constructor's text when ctrl has no row or the column's name is blank.
    // Fields count from 0 and columns from 1, so field 0 gives the title of column 1.
    if (q.next())
        for (int i = 0; i < 5; ++i)
            if (!q.value(i).toString().trimmed().isEmpty())
                RadioGroup1->setItemText(i, agingColumnTitle(i + 1, q.value(i).toString()));
    m_dayLimits.clear();
    for (int column = 1; column <= 5; ++column)
        m_dayLimits << creditDayLimit(m_company, column);
    RadioGroup1->setItemIndex(4);
    DateTimePicker1->setFocus();
}

CreditSuspensionOptions Tar14_frm::options() const {
    CreditSuspensionOptions o;
    o.reportDate = DateTimePicker1->date();
    o.fromClient = m_clients.from().trimmed();
    o.toClient = m_clients.to().trimmed();
    o.territory = m_territory.text().trimmed();
    o.minimum = Currency::parse(m_minimum.text().trimmed()).value_or(Currency());
    // Item 2 takes the third limit, that of column 3. An index without a limit, such as -1 with no
    // item chosen or any index while m_dayLimits is still empty, gives 999.
    o.dayLimit = m_dayLimits.value(RadioGroup1->itemIndex(), 999);
    o.useDueDate = CheckBox1->isChecked();
    o.includeSubsequent = CheckBox2->isChecked();
    o.reactivate = CheckBox3->isChecked();
    o.blockInvoices = CheckBox4->isChecked();
    o.blockOrders = CheckBox5->isChecked();
    return o;
}

void Tar14_frm::ProceedBtnClick() {
    // Opens the connection and loads the day limits if the button runs before the first
    // activation.
    FormActivate();
    m_bar.setBusy(true);
    // Ends the busy state on each way out, including an exception from the job.
    auto enable = qScopeGuard([this] { m_bar.setBusy(false); });
    // The job gets no progress callback, so the bar has two states: 0 while it runs and 1 once it
    // has returned.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    suspendClientCredit(m_company, options());
    ProgressBar1->setValue(1);
    // Reached only when suspendClientCredit returns; an exception skips the notice and leaves the
    // screen open.
    execModal(Finished_dlg());
    close();
}

} // namespace orvel::receivables
