/*
 * Runs the physical count update from a screen: it collects a store, ranges of line codes and bins
 * and an optional transaction date, and passes them to CountUpdate. Store and line codes are
 * checked when their boxes are left, and can be picked from a list by button or F2. FormActivate()
 * does the one-time setup, including opening the company connection, and the list and execute
 * handlers call it first so that they can rely on it. The run either reports who holds a lock and
 * leaves the screen open, or announces the end and closes it.
 */
#include "inventory/iv10_frm.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/formrows.h"
#include "forms/maskedit.h"
#include "forms/procedurescreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "inventory/physicalcount.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "shell/recordlockdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::inventory {

namespace {

// One message per line, in the order of Iv10Line, whose values serve as line indexes. A message
// inserted in the middle would shift the ones after it.
const char* const Iv10Messages = "The physical count update is finished.\n"
                                 "This store does not exist.\n"
                                 "No product has this line code.";

} // namespace

Tiv10_frm::Tiv10_frm(QWidget* parent)
    : Tiv10_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tiv10_frm::Tiv10_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TfrmVeltMain(parent), m_company(companyConnection), m_locks(locks) {
    setObjectName(QStringLiteral("Tiv10_frm"));
    setWindowTitle(QStringLiteral("Physical count update"));
    QVBoxLayout* page = procedurePage(this);
    QWidget* central = centralWidget();
    page->addWidget(noticeFrame(central, Labels,
                                {"This program updates the quantity on hand of all",
                                 "the items of the physical count entries.  Please",
                                 "take a backup before proceeding."}));
    auto* grid = new QGridLayout;
    store = headerEdit("store", 6, 80, central);
    StoreBtn = listButton("StoreBtn", central);
    from_line_code = headerEdit("from_line_code", 3, 60, central);
    FromLineBtn = listButton("FromLineBtn", central);
    to_line_code = headerEdit("to_line_code", 3, 60, central);
    ToLineBtn = listButton("ToLineBtn", central);
    From_bin_location = headerEdit("From_bin_location", 10, 120, central);
    To_bin_location = headerEdit("To_bin_location", 10, 120, central);
    CheckBox1o = withObjectName(new QCheckBox(QStringLiteral("Consider transactions"), central),
                                "CheckBox1o");
    dtpFromDate = withObjectName(new TDateEdit(central), "dtpFromDate");
    dtpFromDate->setCalendarPopup(true);
    // The date can be edited only while "Consider transactions" is ticked. The box starts
    // unticked, so the date starts disabled.
    dtpFromDate->setEnabled(false);
    grid->addWidget(formLabel(Labels, central, "Store"), 0, 0);
    grid->addWidget(boxRow(central, {store, StoreBtn}), 0, 1);
    grid->addWidget(formLabel(Labels, central, "From line code"), 1, 0);
    grid->addWidget(boxRow(central, {from_line_code, FromLineBtn}), 1, 1);
    grid->addWidget(formLabel(Labels, central, "To line code"), 1, 2);
    grid->addWidget(boxRow(central, {to_line_code, ToLineBtn}), 1, 3);
    grid->addWidget(formLabel(Labels, central, "From bin location"), 2, 0);
    grid->addWidget(From_bin_location, 2, 1);
    grid->addWidget(formLabel(Labels, central, "To bin location"), 2, 2);
    grid->addWidget(To_bin_location, 2, 3);
    grid->addWidget(CheckBox1o, 3, 0, 1, 2);
    grid->addWidget(formLabel(Labels, central, "From which date"), 4, 0);
    grid->addWidget(dtpFromDate, 4, 1);
    grid->setColumnStretch(4, 1);
    page->addLayout(grid);
    m_bar = addProcedureBar(central, page, "btnexecuteupdate", "Execute Update");
    ProgressBar1 = m_bar.progress;
    btnexecuteupdate = m_bar.run;
    HelpBtn = m_bar.help;
    ExitBtn = m_bar.exit;
    IntlStrings1 = messageMemo(central, QString::fromUtf8(Iv10Messages));

    connect(store, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv10_frm::storeExit));
    // The handler captures the box by value, because the loop variable is gone by the time the
    // signal arrives.
    for (TVeltranaMaskEdit* e : {from_line_code, to_line_code})
        connect(e, &TVeltranaCustomMaskEdit::exited, this,
                [this, e] { runGuarded([&] { lineCodeExit(e); }); });
    connect(StoreBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv10_frm::storeListClick));
    connect(FromLineBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { lineListClick(from_line_code); }); });
    connect(ToLineBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { lineListClick(to_line_code); }); });
    // Connected to toggled rather than clicked, so the date follows the box when code changes it
    // too.
    connect(CheckBox1o, &QCheckBox::toggled, this, &Tiv10_frm::CheckBox1oClick);
    connect(btnexecuteupdate, &QPushButton::clicked, this,
            guardedHandler(this, &Tiv10_frm::btnexecuteupdateClick));
    m_bar.connectHelpAndExit(this);
    // F2 opens the list of the box that has the focus.
    setScreenKey([this](QKeyEvent* key) {
        if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
            return false;
        if (store->hasFocus())
            storeListClick();
        else if (from_line_code->hasFocus() || to_line_code->hasFocus())
            lineListClick(from_line_code->hasFocus() ? from_line_code : to_line_code);
        else
            return false;
        return true;
    });
    resize(620, 380);
}

Tiv10_frm::~Tiv10_frm() = default;

// Only the first call does the work; later ones return at once, so handlers may call it freely
// without overwriting what the user has typed.
void Tiv10_frm::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("iv10") + MainLink.LangStr);
    m_company.open();
    // A result of 0 means there is no store to propose, and the box is left as it is.
    if (const int first = firstStoreNumber(m_company); first != 0)
        store->setText(QString::number(first));
    dtpFromDate->setDate(QDate::currentDate());
    btnexecuteupdate->setFocus();
}

// Reads the memo at the moment of the call, so the text it holds then is the one shown. If the
// memo has too few lines, value() gives an empty text instead of failing.
QString Tiv10_frm::message(Iv10Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(static_cast<int>(line));
}

// Lets the user reach a list, the help or the exit without being held back by an unfinished code.
// The execute button is not among them, so moving there still triggers the check.
bool Tiv10_frm::leavingToButton() const {
    const QWidget* to = QApplication::focusWidget();
    return to == StoreBtn || to == FromLineBtn || to == ToLineBtn || to == ExitBtn || to == HelpBtn;
}

// An empty box is accepted, since the store is optional. Text that is not a number, such as "12A",
// only brings the focus back; a number without a store also shows a message.
void Tiv10_frm::storeExit() {
    const QString text = store->text().trimmed();
    if (text.isEmpty() || leavingToButton())
        return;
    bool number = false;
    const int n = text.toInt(&number);
    if (!number) {
        store->setFocus();
        return;
    }
    if (!storeNumberExists(m_company, n)) {
        showError(message(Iv10Line::StoreNotFound), this);
        store->setFocus();
    }
}

// Serves both ends of the range, so the focus returns to the box that was passed in. An empty
// bound is accepted without a lookup.
void Tiv10_frm::lineCodeExit(TVeltranaMaskEdit* edit) {
    if (edit->text().isEmpty() || leavingToButton())
        return;
    if (!lineCodeBegun(m_company, edit->text())) {
        showError(message(Iv10Line::LineCodeNotFound), this);
        edit->setFocus();
    }
}

// An empty result means nothing was picked and leaves the box unchanged. The focus goes back to
// the box in either case, so the code is checked when the user leaves it.
void Tiv10_frm::storeListClick() {
    FormActivate();
    if (const QString chosen =
            pickCode(PickKind::Store,
                     {.company = &m_company, .preset = store->text(), .presetMeansNone = true});
        !chosen.isEmpty())
        store->setText(chosen);
    store->setFocus();
}

void Tiv10_frm::lineListClick(TVeltranaMaskEdit* edit) {
    FormActivate();
    if (const QString chosen =
            pickCode(PickKind::Product,
                     {.company = &m_company, .preset = edit->text(), .presetMeansNone = true});
        !chosen.isEmpty())
        edit->setText(chosen.left(3));
    edit->setFocus();
}

void Tiv10_frm::CheckBox1oClick() {
    dtpFromDate->setEnabled(CheckBox1o->isChecked());
}

void Tiv10_frm::btnexecuteupdateClick() {
    FormActivate();
    CountUpdateOptions o;
    bool number = false;
    o.store = store->text().trimmed().toInt(&number);
    // A blank or unreadable store is passed as 0, which names no single store.
    if (!number)
        o.store = 0;
    o.fromLine = from_line_code->text();
    o.toLine = to_line_code->text();
    o.fromBin = From_bin_location->text();
    o.toBin = To_bin_location->text();
    o.considerTransactions = CheckBox1o->isChecked();
    o.fromDate = dtpFromDate->date();
    m_bar.setBusy(true);
    // The guard releases the buttons on every way out: the normal end, the return for a held lock,
    // or an exception from the run.
    auto enable = qScopeGuard([this] { m_bar.setBusy(false); });
    ProgressBar1->setValue(0);
    CountUpdate update(m_company, m_locks, MainLink.language);
    const std::optional<LockRow> holder = update.run(o, nullptr, [this](int done, int total) {
        // Redraws on the first row, on the last and on multiples of 500, so that a long run is not
        // slowed by painting: 1200 rows give updates at 1, 500, 1000 and 1200.
        if (done == 1 || done == total || done % 500 == 0) {
            ProgressBar1->setRange(0, total);
            ProgressBar1->setValue(done);
            // Lets the bar repaint during the run. User input is held back, so a click cannot
            // start another action in the middle of the update.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    });
    // A returned row names the holder of a lock. The screen stays open with its choices, so the
    // user can try again later.
    if (holder) {
        showLockHolder(m_locks, *holder);
        return;
    }
    showInformation(message(Iv10Line::Finished), this);
    close();
}

} // namespace orvel::inventory
