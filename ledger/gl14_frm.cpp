/*
 * Runs the year end of the open company from a screen with a single Proceed button. The
 * constructor builds the explanation, the progress bar and the buttons; the first activation
 * translates the texts and opens the company connection. A click on Proceed gathers the company,
 * folders, session and date into a YearEndPlace and hands it to YearEnd::run. The refusal that
 * comes back picks a line of IntlStrings1 and decides whether the window closes or stays open for
 * another try.
 */
#include "ledger/gl14_frm.h"

#include "forms/errorform.h"
#include "forms/exceptionlog.h"
#include "forms/procedurescreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "ledger/yearend.h"
#include "platform/messages.h"
#include "shell/modal.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace orvel::ledger {

namespace {

const char* const Gl14Explanation =
    "This procedure closes the fiscal year of the company.  It:\n"
    "- makes a backup of the company database in the backup folder;\n"
    "- keeps the year's chart of accounts, ledger lines, periods and statistics in the "
    "archives of the year;\n"
    "- carries each balance sheet account's closing balance forward as its opening balance and "
    "closes the revenue and expense accounts into the retained earnings account;\n"
    "- removes the journal entries, ledger lines and tax lines older than the year before, "
    "and the old receivable, payable and invoice history;\n"
    "- moves the periods one year on and sets the year-to-date totals of clients, salesreps, "
    "suppliers and products to zero;\n"
    "- posts the reversing entries that were waiting for the new year.\n"
    "Everyone else must be out of the system.";

// One message per line, in the order of Gl14Line, whose values are the line indexes. A line break
// inside a message, or a message added in the middle, would shift the later ones onto the wrong
// refusal.
const char* const Gl14Messages =
    "The Company record does not contain a valid Retained Earnings Account number.  Click on "
    "Ok and the program will exit.\n"
    "The year %1 is already closed: its archive tables exist.\n"
    "The company has no fiscal year or no period ranges.  Set them in the company "
    "parameters.\n"
    "The backup folder \"%1\" does not exist or cannot be written.  Choose it in the backup "
    "screen.\n"
    "Other users are working in the system.  The end of year procedure needs everyone else "
    "out of it.";

} // namespace

Tgl14_frm::Tgl14_frm(QWidget* parent) : Tgl14_frm(openCompanyConnectionString(), parent) {}

Tgl14_frm::Tgl14_frm(const QString& companyConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_company(companyConnection) {
    setObjectName(QStringLiteral("Tgl14_frm"));
    setWindowTitle(QStringLiteral("End of year procedure"));
    QVBoxLayout* page = procedurePage(this);
    QWidget* central = page->parentWidget();
    Memo1 = withObjectName(new QPlainTextEdit(central), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QString::fromUtf8(Gl14Explanation));
    Memo1->setMinimumHeight(200);
    page->addWidget(Memo1, 1);
    page->addWidget(formLabel(Labels, central, "Progress"));
    // The bar creates these widgets; the public members set below only point to the same objects.
    m_bar = addProcedureBar(central, page, "ProceedBtn", "Proceed");
    ProgressBar1 = m_bar.progress;
    ProceedBtn = m_bar.run;
    HelpBtn = m_bar.help;
    ExitBtn = m_bar.exit;
    IntlStrings1 = messageMemo(central, QString::fromUtf8(Gl14Messages));
    connect(ProceedBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl14_frm::ProceedBtnClick));
    m_bar.connectHelpAndExit(this);
    resize(620, 420);
}

Tgl14_frm::~Tgl14_frm() = default;

void Tgl14_frm::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("gl14") + MainLink.LangStr);
    m_company.open();
    ProceedBtn->setFocus();
}

// The memo is read again at each call, so a text replaced by the translation is the one shown. Its
// translated form must keep the same line order.
QString Tgl14_frm::message(Gl14Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(int(line));
}

void Tgl14_frm::ProceedBtnClick() {
    // Activation opens the company connection that YearEnd works on, so it is ensured here for a
    // click that comes first; the first-activation test makes a repeated call return at once.
    FormActivate();
    YearEndPlace place;
    place.company = ModuleLink.comp.toInt();
    place.sqlFolder = MainLink.pgmdrive + QStringLiteral("/sql");
    place.companyFolder = companyFolder(MainLink.drive, ModuleLink.comp);
    // The backup folder is read from the settings at each click, so a folder chosen after a
    // BackupFolderUnusable refusal is picked up by the next try.
    place.backupFolder =
        DefaultInfo(QDir(MainLink.pgmdrive).filePath(QString::fromLatin1(DefaultInfo::FileName)))
            .plain(QStringLiteral("backupdir"))
            .trimmed();
    place.ownSession = MainLink.session_id;
    place.today = QDate::currentDate();
    Connection system(MainLink.connection);
    YearEnd yearEnd(m_company, system, place);
    m_bar.setBusy(true);
    // Ends the busy state when the handler returns or an exception leaves it.
    auto enable = qScopeGuard([this] { m_bar.setBusy(false); });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    ProgressBar1->setValue(0);
    const YearEndRefusal refusal = yearEnd.run(m_bar.reporter());
    // The guard is there for an exception out of run. On the normal path the cursor is restored by
    // hand before a message appears, and the guard is dismissed first because a second restore
    // would undo an override cursor set elsewhere.
    cursor.dismiss();
    QApplication::restoreOverrideCursor();
    // Success and a missing retained earnings account close the window; the other refusals break
    // out of the switch, leave it open and set the progress back to 0.
    switch (refusal) {
    case YearEndRefusal::None:
        execModal(Finished_dlg());
        close();
        return;
    case YearEndRefusal::NoRetainedEarningsAccount:
        showError(message(Gl14Line::NoRetainedEarningsAccount), this);
        close();
        return;
    case YearEndRefusal::YearAlreadyArchived:
        showError(message(Gl14Line::YearAlreadyArchived).arg(yearEnd.closedYear()), this);
        break;
    case YearEndRefusal::NoPeriodRanges:
        showError(message(Gl14Line::NoPeriodRanges), this);
        break;
    case YearEndRefusal::BackupFolderUnusable:
        showError(message(Gl14Line::BackupFolderUnusable).arg(place.backupFolder), this);
        break;
    case YearEndRefusal::AnotherSessionLive:
        showError(message(Gl14Line::AnotherSessionLive), this);
        break;
    }
    ProgressBar1->setValue(0);
}

} // namespace orvel::ledger
