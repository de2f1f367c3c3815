/*
 * Runs a screen that deletes serial numbers from inventory, either one number of a product or
 * those sold up to a date. The radio group picks the method and enables the matching box. The
 * delete button checks the entry, asks for confirmation, hands the work to the purge functions and
 * turns their outcome into a message. FormActivate opens the company connection, so the list and
 * delete handlers call it first. Message texts sit in a memo on the screen and are fetched by line
 * number.
 */
#include "inventory/iv20_frm.h"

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
#include "inventory/productkey.h"
#include "inventory/serialpurge.h"
#include "picklists/pick.h"
#include "platform/messages.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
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

// Iv20Line values are positions in this text, so adding, removing or moving a line shifts the
// messages after it. The blank second line fills position 1, which puts "Delete serial number" at
// 2, as AskSerial expects. The two "Delete" lines are openings of a question that DeleteClick
// completes.
const char* const Iv20Messages = "This product does not exist.\n"
                                 "\n"
                                 "Delete serial number\n"
                                 "This serial number was not found.\n"
                                 "Delete the serial numbers sold up to\n"
                                 "This product has no serial number sold.";

} // namespace

Tiv20_frm::Tiv20_frm(QWidget* parent)
    : Tiv20_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

// The connection is set up here but opened in FormActivate. The locks are held by reference, so
// they must outlive the screen.
Tiv20_frm::Tiv20_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TfrmVeltMain(parent), m_company(companyConnection), m_locks(locks) {
    setObjectName(QStringLiteral("Tiv20_frm"));
    setWindowTitle(QStringLiteral("Purge serial numbers"));
    QVBoxLayout* page = procedurePage(this);
    QWidget* central = centralWidget();
    page->addWidget(noticeFrame(central, Labels,
                                {"This program purges serial numbers from inventory.",
                                 "Please perform a backup before proceeding."}));
    LineCode = headerEdit("LineCode", 3, 60, central);
    ItemCode = headerEdit("ItemCode", 20, 200, central);
    SerialNumber = headerEdit("SerialNumber", 40, 240, central);
    LineBtn = listButton("LineBtn", central);
    ItemBtn = listButton("ItemBtn", central);
    DateSold = withObjectName(new TDateEdit(central), "DateSold");
    DateSold->setCalendarPopup(true);
    DateSold->setMinimumWidth(140);
    RadioGroup1 = withObjectName(new TRadioGroup(central), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Purge methods"));
    RadioGroup1->setItems({QStringLiteral("By serial number"), QStringLiteral("By date sold")});
    RadioGroup1->setItemIndex(0);
    auto* grid = new QGridLayout;
    grid->addWidget(formLabel(Labels, central, "Line code"), 0, 0);
    grid->addWidget(boxRow(central, {LineCode, LineBtn}), 0, 1);
    grid->addWidget(formLabel(Labels, central, "Item code"), 1, 0);
    grid->addWidget(boxRow(central, {ItemCode, ItemBtn}), 1, 1);
    grid->addWidget(formLabel(Labels, central, "Serial number"), 2, 0);
    grid->addWidget(SerialNumber, 2, 1, Qt::AlignLeft);
    grid->addWidget(formLabel(Labels, central, "Delete up to this date sold"), 3, 0);
    grid->addWidget(DateSold, 3, 1, Qt::AlignLeft);
    grid->addWidget(RadioGroup1, 0, 2, 4, 1, Qt::AlignTop);
    grid->setColumnStretch(3, 1);
    page->addLayout(grid);
    m_bar = addProcedureBar(central, page, "Delete", "Delete");
    ProgressBar1 = m_bar.progress;
    Delete = m_bar.run;
    HelpBtn = m_bar.help;
    ExitBtn = m_bar.exit;
    Cancel = barButton(central, "Cancel", "Cancel", 13);
    m_bar.buttons->insertWidget(1, Cancel);
    IntlStrings1 = messageMemo(central, QString::fromUtf8(Iv20Messages));

    connect(ItemCode, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv20_frm::itemExit));
    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this,
            guardedHandler(this, &Tiv20_frm::methodChanged));
    connect(LineBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { listClick(LineCode); }); });
    connect(ItemBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { listClick(ItemCode); }); });
    connect(Delete, &QPushButton::clicked, this, guardedHandler(this, &Tiv20_frm::DeleteClick));
    connect(Cancel, &QPushButton::clicked, this, guardedHandler(this, &Tiv20_frm::CancelClick));
    m_bar.connectHelpAndExit(this);
    // F2 opens the list of the code box that has the focus.
    setScreenKey([this](QKeyEvent* key) {
        // F2 with a modifier, or with the focus in another box, returns false and opens no list.
        if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier ||
            (!LineCode->hasFocus() && !ItemCode->hasFocus()))
            return false;
        listClick(LineCode->hasFocus() ? LineCode : ItemCode);
        return true;
    });
    resize(640, 380);
}

Tiv20_frm::~Tiv20_frm() = default;

// The setup below is for the first activation. listClick and DeleteClick come through here too, so
// the connection is open even if one of them runs before the screen's own activation.
void Tiv20_frm::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("iv20") + MainLink.LangStr);
    InitDatePickers(this);
    m_company.open();
    RadioGroup1->setItemIndex(0);
    // The constructor already chose item 0, so setting it again may raise no change signal; the
    // direct call is what disables the date box.
    methodChanged();
    DateSold->setDate(QDate::currentDate());
    LineCode->setFocus();
}

// A line number past the end of the memo gives an empty string, the default of value().
QString Tiv20_frm::message(Iv20Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(static_cast<int>(line));
}

void Tiv20_frm::methodChanged() {
    // An index other than 1, including -1 for no choice, counts as by serial number. DeleteClick
    // uses the same test, so the enabled box matches the purge that runs.
    const bool bySerial = RadioGroup1->itemIndex() != 1;
    if (!bySerial)
        SerialNumber->clear();
    SerialNumber->setEnabled(bySerial);
    DateSold->setEnabled(!bySerial);
    ProgressBar1->setValue(0);
}

// Looks at where the focus is once a box has been left. The radio group is tested as an ancestor
// because the focus lands on a button inside it, not on the group.
bool Tiv20_frm::leavingToButton() const {
    const QWidget* to = QApplication::focusWidget();
    return to == Cancel || to == ExitBtn || to == HelpBtn || to == LineBtn || to == ItemBtn ||
           (to && RadioGroup1->isAncestorOf(to));
}

// Checks the product when the item box is left, but lets the user reach the buttons, the lists and
// the methods without an error. With no serial number typed the check waits for DeleteClick.
void Tiv20_frm::itemExit() {
    if (leavingToButton() || SerialNumber->text().isEmpty())
        return;
    if (!productExists(m_company, LineCode->text(), ItemCode->text())) {
        showError(message(Iv20Line::ProductMissing), this);
        ItemCode->setFocus();
    }
}

void Tiv20_frm::listClick(TVeltranaMaskEdit* box) {
    FormActivate();
    // The item list is preset with the padded line code followed by the item text typed so far.
    if (box == LineCode)
        pickIntoBox(box, PickKind::ProductLine, {.company = &m_company});
    else
        pickIntoBox(box, PickKind::ProductItem,
                    {.company = &m_company, .preset = padLineCode(LineCode->text()) + box->text()});
}

// Leaves the method and the date alone, so another purge of the same kind can follow.
void Tiv20_frm::clearBoxes() {
    for (TVeltranaMaskEdit* e : {LineCode, ItemCode, SerialNumber})
        e->clear();
    ProgressBar1->setValue(0);
    LineCode->setFocus();
}

void Tiv20_frm::CancelClick() {
    clearBoxes();
}

void Tiv20_frm::setBusy(bool busy) {
    m_bar.setBusy(busy);
    Cancel->setEnabled(!busy);
}

void Tiv20_frm::DeleteClick() {
    FormActivate();
    const QString line = LineCode->text(), item = ItemCode->text();
    // An item code without a line code is refused before the question is asked. Other missing
    // products come back from the purge as ProductMissing.
    if (line.trimmed().isEmpty() && !item.isEmpty()) {
        showError(message(Iv20Line::ProductMissing), this);
        return;
    }
    const bool bySerial = RadioGroup1->itemIndex() != 1;
    const QString question = bySerial ? message(Iv20Line::AskSerial) + QLatin1Char(' ') +
                                            SerialNumber->text() + QLatin1Char('?')
                                      : message(Iv20Line::AskDate) + QLatin1Char(' ') +
                                            DateSold->date().toString(DateSold->displayFormat()) +
                                            QLatin1Char('?');
    if (!askYesNo(question, this))
        return;
    setBusy(true);
    // The guard enables the buttons again on each way out, an exception included.
    auto enable = qScopeGuard([this] { setBusy(false); });
    const SerialPurgeResult result =
        bySerial
            ? purgeSerialNumber(m_company, &m_locks, MainLink.language, line, item,
                                SerialNumber->text())
            : purgeSoldSerials(m_company, &m_locks, MainLink.language, line, item, DateSold->date(),
                               [this](int done, int total) {
                                   // Qt shows a busy indicator for a range of 0 to 0, so a total
                                   // of 0 is raised to 1.
                                   ProgressBar1->setRange(0, qMax(total, 1));
                                   ProgressBar1->setValue(done);
                                   // Lets the bar repaint during the purge while clicks and keys
                                   // wait, so no second action starts in the middle.
                                   QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                               });
    switch (result.outcome) {
    case SerialPurgeOutcome::ProductMissing:
        showError(message(Iv20Line::ProductMissing), this);
        break;
    case SerialPurgeOutcome::SerialMissing:
        showError(message(Iv20Line::SerialMissing), this);
        break;
    case SerialPurgeOutcome::NoSoldSerials:
        showError(message(Iv20Line::NoSoldSerials), this);
        break;
    case SerialPurgeOutcome::Purged:
        break;
    }
    // Reached after an error message as well as after a purge. Answering no returned earlier and
    // kept the entry.
    clearBoxes();
}

} // namespace orvel::inventory
