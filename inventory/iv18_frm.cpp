/*
 * Takes an old and a new product code, checks them, and has the change written to the company's
 * tables. Leaving a box gives early feedback on that box, but Button1Click repeats the full check,
 * this time with the record locks, before it asks for confirmation. After the change it shows a
 * one-page record of it, then a closing dialog, and empties the boxes. FormActivate has to run
 * before any query, as it opens the company connection that the handlers share.
 */
#include "inventory/iv18_frm.h"

#include "forms/errorform.h"
#include "forms/exceptionlog.h"
#include "forms/formrows.h"
#include "forms/maskedit.h"
#include "forms/procedurescreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/yearlists.h"
#include "inventory/iv18_report.h"
#include "inventory/productcodechange.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "report/engine.h"
#include "report/listpage.h"
#include "report/preview.h"
#include "shell/modal.h"
#include "shell/recordlockdlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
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

// One message per line, in the order of Iv18Line, whose values are used as line indexes. A line
// added or moved here needs the same change in the enum.
const char* const Iv18Messages = "This product code already exists.\n"
                                 "This product does not exist.\n"
                                 "Please enter a code.\n"
                                 "Change the code of product\n"
                                 "to";

} // namespace

Tiv18_frm::Tiv18_frm(QWidget* parent)
    : Tiv18_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

// The locks are held by reference and must outlive the screen; the company connection is a member
// of the screen's own and is opened later, on activation.
Tiv18_frm::Tiv18_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TfrmVeltMain(parent), m_company(companyConnection), m_locks(locks) {
    setObjectName(QStringLiteral("Tiv18_frm"));
    setWindowTitle(QStringLiteral("Change product code"));
    QVBoxLayout* page = procedurePage(this);
    QWidget* central = centralWidget();
    page->addWidget(
        noticeFrame(central, Labels,
                    {"This program changes a product's line and item codes. All databases ",
                     "within the system are adjusted to reflect the changes, including ",
                     "statistics and purchase orders. The only exception is the Invoicing ",
                     "database, where the product codes of invoiced items remain ",
                     "unchanged. Please make a backup before proceeding."}));
    Old_line_code = headerEdit("Old_line_code", 3, 60, central);
    Old_item_code = headerEdit("Old_item_code", 20, 200, central);
    New_line_code = headerEdit("New_line_code", 3, 60, central);
    New_item_code = headerEdit("New_item_code", 20, 200, central);
    OldLineBtn = listButton("OldLineBtn", central);
    OldItemBtn = listButton("OldItemBtn", central);
    auto* oldGroup =
        withObjectName(new QGroupBox(QStringLiteral("Old product code"), central), "GroupBox1");
    auto* oldGrid = new QGridLayout(oldGroup);
    oldGrid->addWidget(formLabel(Labels, oldGroup, "Line code"), 0, 0);
    oldGrid->addWidget(boxRow(oldGroup, {Old_line_code, OldLineBtn}), 0, 1);
    oldGrid->addWidget(formLabel(Labels, oldGroup, "Item code"), 1, 0);
    oldGrid->addWidget(boxRow(oldGroup, {Old_item_code, OldItemBtn}), 1, 1);
    auto* newGroup =
        withObjectName(new QGroupBox(QStringLiteral("New product code"), central), "GroupBox2");
    auto* newGrid = new QGridLayout(newGroup);
    newGrid->addWidget(formLabel(Labels, newGroup, "Line code"), 0, 0);
    newGrid->addWidget(New_line_code, 0, 1, Qt::AlignLeft);
    newGrid->addWidget(formLabel(Labels, newGroup, "Item code"), 1, 0);
    newGrid->addWidget(New_item_code, 1, 1, Qt::AlignLeft);
    auto* groups = new QHBoxLayout;
    groups->addWidget(oldGroup);
    groups->addWidget(newGroup);
    page->addLayout(groups);
    DescCaption = namedLabel("DescCaption", "Product description: ");
    DescCaption->setParent(central);
    Description = namedLabel("Description", "");
    Description->setParent(central);
    auto* description = new QHBoxLayout;
    description->addWidget(DescCaption);
    description->addWidget(Description, 1);
    page->addLayout(description);
    // The caption stays hidden until oldItemExit has found a product to describe.
    DescCaption->hide();
    m_bar = addProcedureBar(central, page, "Button1", "Proceed");
    ProgressBar1 = m_bar.progress;
    Button1 = m_bar.run;
    HelpBtn = m_bar.help;
    ExitBtn = m_bar.exit;
    Cancel_btn = barButton(central, "Cancel_btn", "Cancel", 13);
    m_bar.buttons->insertWidget(1, Cancel_btn);
    // The texts live in a widget of the form rather than in code, and message reads them back from
    // there, so it returns whatever the memo holds at that moment.
    IntlStrings1 = messageMemo(central, QString::fromUtf8(Iv18Messages));

    connect(Old_line_code, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv18_frm::oldLineExit));
    connect(Old_item_code, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv18_frm::oldItemExit));
    // Both new boxes share one handler, which is told the box being left so that it can send the
    // focus back to it.
    for (TVeltranaMaskEdit* e : {New_line_code, New_item_code})
        connect(e, &TVeltranaCustomMaskEdit::exited, this,
                [this, e] { runGuarded([&] { newCodeExit(e); }); });
    connect(OldLineBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { listClick(Old_line_code); }); });
    connect(OldItemBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { listClick(Old_item_code); }); });
    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tiv18_frm::Button1Click));
    connect(Cancel_btn, &QPushButton::clicked, this,
            guardedHandler(this, &Tiv18_frm::Cancel_btnClick));
    m_bar.connectHelpAndExit(this);
    // F2 opens the list of the old code box that has the focus.
    setScreenKey([this](QKeyEvent* key) {
        // Returning false leaves the key to its normal handling; true reports it as used. F2 with
        // a modifier, or in one of the new code boxes, is not taken.
        if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier ||
            (!Old_line_code->hasFocus() && !Old_item_code->hasFocus()))
            return false;
        listClick(Old_line_code->hasFocus() ? Old_line_code : Old_item_code);
        return true;
    });
    resize(640, 420);
}

Tiv18_frm::~Tiv18_frm() = default;

// Everything after the test runs on the first activation alone. The button and list handlers call
// this as well, which costs nothing later and makes sure the connection is open before they query.
void Tiv18_frm::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("iv18") + MainLink.LangStr);
    m_company.open();
    // The year lists are made (empty) when missing, as the change reads them.
    const QString folder = companyFolder(MainLink.drive, ModuleLink.comp);
    ledger::readYearList(folder, ledger::YearList::Svstat, MainLink.language);
    ledger::readYearList(folder, ledger::YearList::Sastat, MainLink.language);
    clearBoxes();
}

// A line missing from the memo gives an empty string, because value() on a list returns a default
// for an index out of range.
QString Tiv18_frm::message(Iv18Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(static_cast<int>(line));
}

// Exit handlers ask this first, so that someone who is quitting, cancelling or asking for help is
// not stopped by a message. It looks at the widget that now has the focus. The old boxes also
// exempt their list buttons, since going there is a way to fill the box; the new boxes pass false
// and are still checked in that case.
bool Tiv18_frm::leavingToButton(bool oldCode) const {
    const QWidget* to = QApplication::focusWidget();
    return to == ExitBtn || to == HelpBtn || to == Cancel_btn ||
           (oldCode && (to == OldLineBtn || to == OldItemBtn));
}

void Tiv18_frm::clearBoxes() {
    for (TVeltranaMaskEdit* e : {Old_line_code, Old_item_code, New_line_code, New_item_code})
        e->clear();
    Description->clear();
    DescCaption->hide();
    ProgressBar1->setValue(0);
    Old_line_code->setFocus();
}

// Checks for a beginning, not for a whole code: typing "A" is accepted when some product has line
// "AB". The exact pair is looked up once the item code is left.
void Tiv18_frm::oldLineExit() {
    if (leavingToButton(true))
        return;
    // The typed text must match literally, so the wildcards are escaped with "!", and "!" itself
    // is doubled first, or the escapes added afterwards would be doubled too. For example "A_1"
    // becomes the pattern "A!_1%".
    const QString typed = Old_line_code->text();
    const bool begun =
        m_company
            .scalar(QStringLiteral("SELECT 1 FROM ivprod WHERE Ivprod_line_code LIKE ? ESCAPE '!'"),
                    {QString(typed).replace('!', "!!").replace('%', "!%").replace('_', "!_") +
                     QLatin1Char('%')})
            .isValid();
    if (!begun) {
        showError(message(Iv18Line::OldMissing), this);
        Old_line_code->setFocus();
    }
    // A blank box needs its own message: empty text gives the pattern "%", which matches any line
    // code and so passes the test above.
    if (typed.trimmed().isEmpty())
        showError(message(Iv18Line::EmptyCode), this);
}

// Looks up the old code as a pair and shows its description as confirmation that the right product
// was typed.
void Tiv18_frm::oldItemExit() {
    if (leavingToButton(true))
        return;
    // The new codes are left empty and no locks are passed, as this stage is interested in the old
    // product. Only the OldMissing answer is acted on; other refusals are left for Proceed, and
    // the description is shown.
    const ProductCodeChange c{Old_line_code->text(), Old_item_code->text(), {}, {}};
    const CodeChangeCheck check = checkProductCodeChange(m_company, nullptr, c);
    if (check.refusal == CodeChangeRefusal::OldMissing) {
        showError(message(Iv18Line::OldMissing), this);
        Old_item_code->setFocus();
    } else {
        DescCaption->show();
        Description->setText(check.description);
    }
    if (Old_item_code->text().isEmpty())
        showError(message(Iv18Line::EmptyCode), this);
}

// The pair can be tested only when both new boxes are filled, so leaving the first of them
// normally checks just that it is not blank. Once both are filled, changing either one repeats the
// test for an existing product.
void Tiv18_frm::newCodeExit(TVeltranaMaskEdit* box) {
    if (leavingToButton(false))
        return;
    if (!New_line_code->text().trimmed().isEmpty() && !New_item_code->text().isEmpty() &&
        productExists(m_company, New_line_code->text(), New_item_code->text())) {
        showError(message(Iv18Line::NewExists), this);
        box->setFocus();
        return;
    }
    if (box->text().trimmed().isEmpty()) {
        showError(message(Iv18Line::EmptyCode), this);
        box->setFocus();
    }
}

// The line box lists product lines. The item box lists items, starting from a preset made of the
// padded line code followed by what is typed so far, so the line code has to come first in that
// text.
void Tiv18_frm::listClick(TVeltranaMaskEdit* box) {
    FormActivate();
    if (box == Old_line_code)
        pickIntoBox(box, PickKind::ProductLine, {.company = &m_company});
    else
        pickIntoBox(
            box, PickKind::ProductItem,
            {.company = &m_company, .preset = padLineCode(Old_line_code->text()) + box->text()});
}

void Tiv18_frm::Cancel_btnClick() {
    clearBoxes();
}

// Cancel is not part of the procedure bar's own set of buttons, so it is switched separately.
void Tiv18_frm::setBusy(bool busy) {
    m_bar.setBusy(busy);
    Cancel_btn->setEnabled(!busy);
}

// Nothing is changed until the check has passed and the question is answered with yes; each
// refusal puts the focus where the correction is needed and returns.
void Tiv18_frm::Button1Click() {
    FormActivate();
    // Moves the focus to the first blank box without leaving the method; the check below decides
    // on the refusal and its message.
    for (TVeltranaMaskEdit* e : {Old_line_code, Old_item_code, New_line_code, New_item_code})
        if (e->text().trimmed().isEmpty()) {
            e->setFocus();
            break;
        }
    // The codes are copied once, so the check, the question, the change and the printed record all
    // work from the same values even though the boxes are cleared at the end.
    const ProductCodeChange c{Old_line_code->text(), Old_item_code->text(), New_line_code->text(),
                              New_item_code->text()};
    // Unlike the check on leaving the old item box, this one is given the record locks, so a
    // product or table in use can be refused here.
    const CodeChangeCheck check = checkProductCodeChange(m_company, &m_locks, c);
    switch (check.refusal) {
    case CodeChangeRefusal::OldMissing:
        showError(message(Iv18Line::OldMissing), this);
        Old_line_code->clear();
        Old_item_code->clear();
        Old_line_code->setFocus();
        return;
    case CodeChangeRefusal::NewExists:
        showError(message(Iv18Line::NewExists), this);
        New_line_code->clear();
        New_item_code->clear();
        New_line_code->setFocus();
        return;
    case CodeChangeRefusal::EmptyCode:
        showError(message(Iv18Line::EmptyCode), this);
        (New_line_code->text().trimmed().isEmpty() ? New_line_code : New_item_code)->setFocus();
        return;
    // The holder is read without a test, so a Locked refusal must come with its holder filled in.
    case CodeChangeRefusal::Locked:
        showLockHolder(m_locks, *check.holder);
        return;
    case CodeChangeRefusal::None:
        break;
    }
    // Line codes are trimmed so that their padding does not show. Line "AB", item "100" to line
    // "CD", item "200" reads: Change the code of product AB 100 to CD 200?
    const QString question = message(Iv18Line::Ask) + QLatin1Char(' ') + c.oldLine.trimmed() +
                             QLatin1Char(' ') + c.oldItem + QLatin1Char(' ') +
                             message(Iv18Line::AskTo) + QLatin1Char(' ') + c.newLine.trimmed() +
                             QLatin1Char(' ') + c.newItem + QLatin1Char('?');
    if (!askYesNo(question, this))
        return;
    setBusy(true);
    // The guard enables the buttons again on every way out, including an exception thrown by the
    // change. It is bound to the method, so they also stay disabled while the preview and the
    // closing dialog are open.
    auto enable = qScopeGuard([this] { setBusy(false); });
    changeProductCode(m_company, companyFolder(MainLink.drive, ModuleLink.comp), c,
                      [this](int done, int total) {
                          ProgressBar1->setRange(0, total);
                          ProgressBar1->setValue(done);
                          // Lets the bar repaint during the long run, but holds back mouse and
                          // keyboard input so that no second action starts in the middle of the
                          // change.
                          QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                      });
    Tiv18_qrfrm record;
    {
        // The language connection is needed just for the captions and is released at the end of
        // this block, before the preview opens.
        Connection languages(languageConnectionString(MainLink.connection));
        const QString table = QStringLiteral("iv18") + MainLink.LangStr;
        // translateReport takes the table's prefix and its language part as separate arguments, so
        // the four characters of "iv18" are cut from the table name.
        translateReport(record.report(), languages, QStringLiteral("iv18"),
                        languageTableName(table, MainLink.language, intlSetting()).mid(4));
    }
    // The description comes from the check made before the change, so it needs no new lookup under
    // the new code.
    record.prepare(ModuleLink.comp_name, ModuleLink.user, c, check.description);
    // The preview is given the address of the report, so record has to outlive it; being declared
    // earlier in the same scope, it is destroyed later.
    report::TReportPreview preview(this, &record.report(),
                                   report::ReportEngine().generate(record.report()),
                                   MainLink.language);
    execModal(preview);
    execModal(Finished_dlg());
    clearBoxes();
}

} // namespace orvel::inventory
