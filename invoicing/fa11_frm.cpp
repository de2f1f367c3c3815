/*
 * Runs the invoicing month end from a screen with one date and a progress bar. The first
 * activation opens the company connection and remembers the current invoicing period; the button
 * hands both, with the chosen date, to runInvoicingMonthEnd. When that returns, the finished
 * notice is shown and the screen closes, whereas an exception skips both steps and leaves the
 * screen ready for another run.
 */
#include "invoicing/fa11_frm.h"

#include "forms/dateedit.h"
#include "forms/errorform.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "invoicing/monthend.h"
#include "shell/modal.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace orvel::invoicing {

Tfa11_frm::Tfa11_frm(QWidget* parent) : Tfa11_frm(openCompanyConnectionString(), parent) {}

Tfa11_frm::Tfa11_frm(const QString& companyConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_company(companyConnection) {
    setObjectName(QStringLiteral("Tfa11_frm"));
    setWindowTitle(QStringLiteral("End of month procedure"));
    QVBoxLayout* page = procedurePage(this);
    QWidget* central = page->parentWidget();
    page->addWidget(noticeFrame(central, Labels,
                                {"This program transfers the current invoices to the ",
                                 "historical invoice register.  The program  also increases ",
                                 "the period for this module by one (1)."}));
    auto* grid = new QGridLayout;
    Date_field = withObjectName(new TDateEdit(central), "Date_field");
    Date_field->setCalendarPopup(true);
    Date_field->setMinimumWidth(120);
    grid->addWidget(formLabel(Labels, central, "Transfer up to this date"), 0, 0);
    grid->addWidget(Date_field, 0, 1);
    grid->setColumnStretch(2, 1);
    page->addLayout(grid);
    m_bar = addProcedureBar(central, page, "Button1", "Proceed with update");
    ProgressBar1 = m_bar.progress;
    Button1 = m_bar.run;
    HelpBtn = m_bar.help;
    ExitBtn = m_bar.exit;
    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tfa11_frm::Button1Click));
    m_bar.connectHelpAndExit(this);
    registerHelpKey(windowActions());
    windowActions().connect(ScreenAction::Help, [this] { showScreenHelp(objectName()); });
    resize(560, 300);
}

Tfa11_frm::~Tfa11_frm() = default;

void Tfa11_frm::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("fa11") + MainLink.LangStr);
    m_company.open();
    // The period this screen closes: another workstation's month end of it refuses this one.
    m_period = m_company.scalar(QStringLiteral("SELECT COALESCE(Ctrl_fa_period, 0) FROM ctrl"))
                   .toInt();
    Date_field->setDate(QDate::currentDate());
    Date_field->setFocus();
}

void Tfa11_frm::Button1Click() {
    // Does nothing after the first activation; otherwise it makes sure the connection is open and
    // the period is set before they are used.
    FormActivate();
    m_bar.setBusy(true);
    // A failure leaves the books as they were: the screen stays open to run it again.
    auto enable = qScopeGuard([this] { m_bar.setBusy(false); });
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    runInvoicingMonthEnd(m_company, Date_field->date(), m_bar.reporter(), m_period,
                         MainLink.language);
    // The range is set again because the reporter may have changed it during the run; with 0 to 1,
    // the value 1 shows a full bar.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(1);
    // The bar is still busy while this notice is up, since the guard releases it only when the
    // method ends.
    execModal(Finished_dlg());
    close();
}

} // namespace orvel::invoicing
