/*
 * Runs the month end from a screen with a single choice, the date up to which transactions are
 * purged. On first activation it opens the company and notes how many months are closed; the
 * button passes that number to MonthEnd along with the date. If the run returns a lock holder, the
 * holder is shown and the screen stays open; otherwise a closing dialog appears and the screen
 * closes.
 */
#include "inventory/iv12_frm.h"

#include "forms/dateedit.h"
#include "forms/errorform.h"
#include "forms/exceptionlog.h"
#include "forms/procedurescreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "inventory/monthend.h"
#include "shell/modal.h"
#include "shell/recordlockdlg.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace orvel::inventory {

Tiv12_frm::Tiv12_frm(QWidget* parent)
    : Tiv12_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tiv12_frm::Tiv12_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TfrmVeltMain(parent), m_company(companyConnection), m_locks(locks) {
    setObjectName(QStringLiteral("Tiv12_frm"));
    setWindowTitle(QStringLiteral("End of month procedure"));
    QVBoxLayout* page = procedurePage(this);
    QWidget* central = centralWidget();
    page->addWidget(
        noticeFrame(central, Labels,
                    {"This procedure will reset the current month ", "accumulators to zero."}));
    auto* grid = new QGridLayout;
    edtDate = withObjectName(new TDateEdit(central), "edtDate");
    edtDate->setCalendarPopup(true);
    grid->addWidget(formLabel(Labels, central, "Purge transactions up to this date"), 0, 0);
    grid->addWidget(edtDate, 0, 1);
    grid->setColumnStretch(2, 1);
    page->addLayout(grid);
    m_bar = addProcedureBar(central, page, "Button1", "Continue");
    ProgressBar1 = m_bar.progress;
    Button1 = m_bar.run;
    HelpBtn = m_bar.help;
    ExitBtn = m_bar.exit;
    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tiv12_frm::Button1Click));
    m_bar.connectHelpAndExit(this);
    resize(520, 260);
}

Tiv12_frm::~Tiv12_frm() = default;

void Tiv12_frm::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("iv12") + MainLink.LangStr);
    m_company.open();
    // Read once, not again before the run: a fresh value would hide a month end made elsewhere
    // while this screen was open.
    m_monthsClosed = MonthEnd(m_company, m_locks, MainLink.language).monthsClosed();
    edtDate->setDate(QDate::currentDate());
}

void Tiv12_frm::Button1Click() {
    // Does nothing after the first activation, but ensures that the connection is open and the
    // month number read before the run uses them.
    FormActivate();
    m_bar.setBusy(true);
    auto enable = qScopeGuard([this] { m_bar.setBusy(false); });
    // A range of 0 to 0 makes Qt show a moving busy bar, as this run is given no callback to
    // report progress.
    ProgressBar1->setRange(0, 0);
    MonthEnd monthEnd(m_company, m_locks, MainLink.language);
    std::optional<LockRow> holder;
    try {
        holder = monthEnd.run(edtDate->date(), nullptr, std::chrono::seconds(30), m_monthsClosed);
    } catch (...) {
        // Stops the busy animation before the error travels on; the guard above releases the
        // buttons.
        ProgressBar1->setRange(0, 1);
        throw;
    }
    ProgressBar1->setRange(0, 1);
    if (holder) {
        showLockHolder(m_locks, *holder);
        return;
    }
    ProgressBar1->setValue(1);
    execModal(Finished_dlg());
    close();
}

} // namespace orvel::inventory
