/*
 * Asks for an old and a new client code and has changeClientCode carry out the change. The user
 * types the old code or picks it from the client list, and on leaving the box sees the client's
 * name as a check. ProceedBtnClick tests both codes, asks for confirmation, runs the change and
 * reports the outcome. The handlers call FormActivate first because it opens the connection they
 * read from.
 */
#include "receivables/ar17_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/procedurescreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "receivables/clientcodechange.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::receivables {

Tar17_frm::Tar17_frm(QWidget* parent) : Tar17_frm(openCompanyConnectionString(), parent) {}

Tar17_frm::Tar17_frm(const QString& companyConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_company(companyConnection) {
    setObjectName(QStringLiteral("Tar17_frm"));
    setWindowTitle(QStringLiteral("Change client code"));
    QVBoxLayout* page = procedurePage(this);
    QWidget* central = page->parentWidget();
    page->addWidget(noticeFrame(central, Labels,
                                {"This program changes a client's code.  All databases ",
                                 "within the system are adjusted to reflect the changes.",
                                 "Please make a backup before proceeding."}));
    auto* grid = new QGridLayout;
    auto codeEdit = [&](const char* name) {
        auto* e = withObjectName(new TVeltranaMaskEdit(central), name);
        e->setMaxLength(10);
        e->setFixedWidth(120);
        return e;
    };
    Edit1 = codeEdit("Edit1");
    SearchBtn1 = withObjectName(new QToolButton(central), "SearchBtn1");
    SearchBtn1->setIcon(searchIcon());
    // A click on the button leaves the focus where it is, so opening the list from the old code's
    // box does not count as leaving that box.
    SearchBtn1->setFocusPolicy(Qt::NoFocus);
    CliName = withObjectName(new QLabel(central), "CliName");
    CliName->setMinimumWidth(280);
    Edit2 = codeEdit("Edit2");
    grid->addWidget(formLabel(Labels, central, "Old client code"), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(SearchBtn1, 0, 2, Qt::AlignLeft);
    grid->addWidget(formLabel(Labels, central, "Name:"), 1, 0);
    grid->addWidget(CliName, 1, 1, 1, 3);
    grid->addWidget(formLabel(Labels, central, "New client code"), 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(formLabel(Labels, central, "Progress :"), 3, 0);
    grid->setColumnStretch(3, 1);
    page->addLayout(grid);
    m_bar = addProcedureBar(central, page, "ProceedBtn", "Proceed");
    ProgressBar1 = m_bar.progress;
    ProceedBtn = m_bar.run;
    HelpBtn = m_bar.help;
    ExitBtn = m_bar.exit;
    IntlStrings1 = withObjectName(new QPlainTextEdit(central), "IntlStrings1");
    // message() finds these texts by line number, so their order has to match Ar17Line. Lines
    // three to five are one sentence with the codes put between them, which is why their outer
    // spaces matter: C100 and C200 give "change the client code C100 to C200.  Do you wish to
    // continue?"
    IntlStrings1->setPlainText(QStringLiteral("The old client code entered does not exist.\n"
                                              "The new client code entered already exists.\n"
                                              "The system is about to change the client code \n"
                                              " to \n"
                                              ".  Do you wish to continue?\n"
                                              "Process complete.\n"
                                              "Enter the new client code."));
    IntlStrings1->hide();
    connect(Edit1, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tar17_frm::OldCodeExit));
    connect(SearchBtn1, &QToolButton::clicked, this,
            guardedHandler(this, &Tar17_frm::SearchBtn1Click));
    connect(ProceedBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar17_frm::ProceedBtnClick));
    m_bar.connectHelpAndExit(this);
    registerHelpKey(windowActions());
    windowActions().connect(ScreenAction::Help, [this] { showScreenHelp(objectName()); });
    // F2 in the old code's box: the client list.
    setScreenKey([this](QKeyEvent* key) {
        // Other keys, F2 with a modifier and F2 in the new code's box are left unhandled; the new
        // code must not exist yet, so a list would not help there.
        if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier || !Edit1->hasFocus())
            return false;
        SearchBtn1Click();
        return true;
    });
    resize(560, 330);
}

Tar17_frm::~Tar17_frm() = default;

void Tar17_frm::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("ar17") + MainLink.LangStr);
    m_company.open();
    Edit1->setFocus();
}

QString Tar17_frm::message(Ar17Line line) const {
    // A line missing from the memo gives an empty text instead of an error.
    return memoLines(IntlStrings1->toPlainText()).value(int(line));
}

void Tar17_frm::OldCodeExit() {
    FormActivate();
    CliName->setText(clientNameOf(m_company, Edit1->Text().trimmed()));
}

void Tar17_frm::SearchBtn1Click() {
    FormActivate();
    const QString code =
        pickCode(PickKind::Client, {.owner = this, .preset = Edit1->Text(), .hideAdd = false});
    // An empty code means nothing was picked, and the box and name stay as they were.
    if (!code.isEmpty()) {
        Edit1->SetText(code);
        // Setting the text does not leave the box, so the name is refreshed by a direct call.
        OldCodeExit();
    }
    Edit1->setFocus();
}

void Tar17_frm::ProceedBtnClick() {
    FormActivate();
    const QString oldCode = Edit1->Text().trimmed();
    const QString newCode = Edit2->Text().trimmed();
    // Shows the reason for a refusal, moves the focus to the box to correct and returns true;
    // Changed returns false. It serves both the check, where Changed only means that nothing
    // stands in the way, and the change itself.
    auto refused = [&](ClientCodeChange outcome) {
        switch (outcome) {
        case ClientCodeChange::Changed:
            return false;
        case ClientCodeChange::OldCodeMissing:
            showInformation(message(Ar17Line::OldCodeMissing), this);
            Edit1->setFocus();
            return true;
        case ClientCodeChange::NewCodeTaken:
            showInformation(message(Ar17Line::NewCodeTaken), this);
            break;
        case ClientCodeChange::NewCodeEmpty:
            showInformation(message(Ar17Line::NewCodeEmpty), this);
            break;
        }
        Edit2->setFocus();
        return true;
    };
    // Checked before the question, so the user is not asked to confirm a change that cannot be
    // made.
    if (refused(checkClientCodeChange(m_company, oldCode, newCode)))
        return;
    if (!askYesNo(message(Ar17Line::Confirm) + oldCode + message(Ar17Line::ConfirmTo) + newCode +
                      message(Ar17Line::ConfirmEnd),
                  this))
        return;
    // Set only after the user agrees, so a No leaves the screen as it was. The guard ends the busy
    // state on return or exception, thus after the closing notice.
    m_bar.setBusy(true);
    auto enable = qScopeGuard([this] { m_bar.setBusy(false); });
    // The screen stays open after a change, so the bar may still show the previous run.
    ProgressBar1->setValue(0);
    const ClientCodeChange outcome =
        changeClientCode(m_company, oldCode, newCode, m_bar.reporter());
    // The change gives its own outcome, which may differ from the earlier check if the client file
    // changed while the question was open.
    if (refused(outcome))
        return;
    showInformation(message(Ar17Line::Done), this);
}

} // namespace orvel::receivables
