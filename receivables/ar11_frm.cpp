/*
 * Shows the end-of-month screen for receivables and starts the month end on the company's data.
 * The constructor only builds the widgets; the first activation opens the connection, notes the
 * current period and chooses the notice. Proceeding hands the chosen date and that noted period to
 * runMonthEnd, then reports completion and closes the screen. The period is read once, so it stays
 * the one the user saw when the screen opened.
 */
#include "receivables/ar11_frm.h"

#include "forms/dateedit.h"
#include "forms/errorform.h"
#include "forms/exceptionlog.h"
#include "forms/procedurescreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "receivables/monthend.h"
#include "shell/modal.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace orvel::receivables {

Tar11_frm::Tar11_frm(QWidget* parent) : Tar11_frm(openCompanyConnectionString(), parent) {}

Tar11_frm::Tar11_frm(const QString& companyConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_company(companyConnection) {
    setObjectName(QStringLiteral("Tar11_frm"));
    setWindowTitle(QStringLiteral("End of month procedure"));
    QVBoxLayout* page = procedurePage(this);
    QWidget* central = page->parentWidget();
    page->addWidget(noticeFrame(central, Labels,
                                {"This program deletes all fully paid transactions from the ",
                                 "accounts receivable file.   If you have selected to save the ",
                                 "transaction history, the transactions which are deleted are ",
                                 "transfered to the transactions history file.The program  ",
                                 "also increases the period for this module by one (1)."}));
    auto* grid = new QGridLayout;
    DateEdit1 = withObjectName(new TDateEdit(central), "DateEdit1");
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setMinimumWidth(120);
    grid->addWidget(formLabel(Labels, central, "Date of end of month"), 0, 0);
    grid->addWidget(DateEdit1, 0, 1);
    grid->setColumnStretch(2, 1);
    page->addLayout(grid);
    m_bar = addProcedureBar(central, page, "ProceedBtn", "Proceed with update");
    ProgressBar1 = m_bar.progress;
    ProceedBtn = m_bar.run;
    HelpBtn = m_bar.help;
    ExitBtn = m_bar.exit;
    IntlStrings1 = messageMemo(
        central, QStringLiteral("The system has reached the end of year.  Please \n"
                                "perform the end of year procedure after having performed \n"
                                "the end of month procedure."));
    connect(ProceedBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar11_frm::ProceedBtnClick));
    m_bar.connectHelpAndExit(this);
    registerHelpKey(windowActions());
    windowActions().connect(ScreenAction::Help, [this] { showScreenHelp(objectName()); });
    resize(560, 330);
}

Tar11_frm::~Tar11_frm() = default;

void Tar11_frm::FormActivate() {
    // Later activations stop here, so a date the user has picked and the noted period are not
    // overwritten.
    if (!firstActivation())
        return;
    // Comes before the notice is taken from IntlStrings1 further down, so any text the translation
    // puts in that memo is what the labels show.
    TranslateForm(this, QStringLiteral("ar11") + MainLink.LangStr);
    m_company.open();
    DateEdit1->setDate(QDate::currentDate());
    // With periods by date ranges the standard notice stands; with numbered periods the last
    // period asks for the year end after this month end.
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Ctrl_PeriodType, Ctrl_ar_period, Ctrl_periods FROM ctrl"));
    const bool read = q.next();
    // The period this screen closes: another workstation's month end of it refuses this one.
    if (read)
        m_period = q.value(1).toInt();
    // True only for numbered periods (type 0) in the last one, for example period 12 of 12.
    // Without a ctrl row it is false and m_period keeps its earlier value.
    m_yearEndNotice = read && q.value(0).toInt() == 0 && q.value(1).toInt() == q.value(2).toInt();
    if (m_yearEndNotice) {
        const QStringList lines = memoLines(IntlStrings1->toPlainText());
        // The built-in message has three lines; value(i) gives an empty text past the end, so the
        // last two labels are blanked and then hidden.
        for (int i = 0; i < 5; ++i)
            Labels[i]->setText(lines.value(i));
        for (int i = 3; i < 5; ++i)
            Labels[i]->hide();
    }
    DateEdit1->setFocus();
}

void Tar11_frm::ProceedBtnClick() {
    // Makes sure the connection is open and the period read even if the button is used before any
    // activation; otherwise it returns at once.
    FormActivate();
    m_bar.setBusy(true);
    // Ends the busy state however the method is left. If runMonthEnd throws, the bar stays at 0,
    // no completion message appears and the screen remains open.
    auto enable = qScopeGuard([this] { m_bar.setBusy(false); });
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    runMonthEnd(m_company, DateEdit1->date(), m_period, MainLink.language);
    ProgressBar1->setValue(1);
    execModal(Finished_dlg());
    close();
}

} // namespace orvel::receivables
