/*
 * Shows the month-end window and drives its data module. The constructor creates the data module
 * and then the controls, without opening the connection. The first activation translates the
 * window, opens the connection, picks the explanation and sets today's date. Button1Click then
 * runs the month end for the chosen date, closes the connection, tells the user and closes the
 * window. Button handlers go through the guarded wrappers, so they can let exceptions out.
 */
#include "payables/ap11_frm.h"

#include "forms/dateedit.h"
#include "forms/errorform.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "shell/modal.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel::payables {

Tap11_frm::Tap11_frm(QWidget* parent) : Tap11_frm(openCompanyConnectionString(), parent) {}

Tap11_frm::Tap11_frm(const QString& companyConnection, QWidget* parent) : TfrmVeltMain(parent) {
    setObjectName(QStringLiteral("Tap11_frm"));
    setWindowTitle(QStringLiteral("End of month procedure"));
    m_dm = std::make_unique<Tap11_dm>(companyConnection);
    build();
    // Has to follow build(), which creates date_field.
    InitDatePickers(this);
}

Tap11_frm::~Tap11_frm() {
    try {
        m_dm->close();
    } catch (...) {
    }
}

void Tap11_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(16, 16, 16, 10);

    Shape1 = new QFrame(central);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::StyledPanel);
    auto* panel = new QVBoxLayout(Shape1);
    panel->setContentsMargins(18, 14, 18, 14);
    LabelMsg = namedLabel("LabelMsg", "");
    LabelMsg->setWordWrap(true);
    // Room for the longest explanation, word-wrapped.
    LabelMsg->setMinimumSize(520, 130);
    LabelMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    panel->addWidget(LabelMsg);
    page->addWidget(Shape1, 1);

    // The explanations, translated with the screen; the panel shows one of them.
    auto memo = [this](const char* name, const QString& text) {
        // The memos are hidden children of the window and sit in no layout: they only hold texts
        // for FormActivate to choose from.
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(QString::fromLatin1(name));
        m->setPlainText(text);
        m->hide();
        return m;
    };
    // Each memo line is a piece of one paragraph.
    Memo1 = memo("Memo1",
                 QStringLiteral("This program performs the end of month for the \n"
                                "Accounts payable module.  The program \n"
                                "deletes all completely paid invoices from the \n"
                                "transaction file. If you have selected to save the \n"
                                "transaction history, the transactions which are deleted are \n"
                                "transferred to the transactions history file.  Also, the \n"
                                "program increases the \n"
                                "period for the A/P module by one (1)."));
    // Starts with Memo1's text but is a control of its own, which FormActivate picks for DateMode.
    memDate = memo("memDate", Memo1->toPlainText());
    Memo3 =
        memo("Memo3", QStringLiteral("The system has reached the end of year.  Please \n"
                                     "perform the end of year procedure after having performed \n"
                                     "the end of month procedure."));

    Label1 = namedLabel("Label1", "Date of end of month");
    date_field = new TDateEdit(central);
    date_field->setObjectName(QStringLiteral("date_field"));
    date_field->setCalendarPopup(true);
    auto* date = new QHBoxLayout;
    date->addWidget(Label1);
    date->addWidget(date_field);
    date->addStretch();
    page->addLayout(date);
    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar has a single step: 0 until run() returns, then 1. It does not follow the run's
    // progress.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    page->addWidget(ProgressBar1);

    Button1 = namedButton("Button1", "Proceed with update");
    Help_btn = namedButton("Help_btn", "Help");
    Exit_btn = namedButton("Exit_btn", "Exit");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Help_btn);
    buttons->addWidget(Exit_btn);
    page->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tap11_frm::Button1Click));
    registerHelpKey(windowActions());
    windowActions().connect(ScreenAction::Help, [] { showScreenHelp(QStringLiteral("ap11_frm")); });
    // The button triggers the same Help action as the window's action map, so the handler
    // connected above is the only place that names the help page.
    connect(Help_btn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { windowActions().trigger(ScreenAction::Help); }); });
    connect(Exit_btn, &QPushButton::clicked, this, &QWidget::close);
}

void Tap11_frm::InitDateFields(const QString& format) {
    InitDatePickers(this, format);
}

void Tap11_frm::FormActivate() {
    // Later activations stop here; otherwise coming back to the window would reset the date the
    // user chose to today.
    if (!firstActivation())
        return;
    // Comes before the memo is copied into LabelMsg below, or the label would show the
    // untranslated text.
    TranslateForm(this, QStringLiteral("ap11") + MainLink.LangStr);
    m_dm->open();
    // Needed for more than the text: this call also stores the period that run() closes.
    const Ap11Notice notice = m_dm->notice();
    const QPlainTextEdit* text = notice == Ap11Notice::YearEnd    ? Memo3
                                 : notice == Ap11Notice::DateMode ? memDate
                                                                  : Memo1;
    // The lines are joined with nothing between them, so the space before each line break keeps
    // the words apart: "for the " and "Accounts" give "for the Accounts".
    LabelMsg->setText(memoLines(text->toPlainText()).join(QString()));
    date_field->setDate(QDate::currentDate());
}

void Tap11_frm::SetButtonsEnabled(bool enabled) {
    for (QPushButton* b : {Button1, Help_btn, Exit_btn})
        b->setEnabled(enabled);
}

void Tap11_frm::Button1Click() {
    SetButtonsEnabled(false);
    ProgressBar1->setValue(0);
    // The run is one transaction: after a failure nothing has changed and it may be tried again.
    struct Enable {
        Tap11_frm* form;
        // Runs on every way out of Button1Click, an exception included, so a failed run leaves the
        // buttons usable.
        ~Enable() { form->SetButtonsEnabled(true); }
    } enable{this};
    // If this throws, the steps below are skipped: the bar stays at 0 and the window stays open.
    m_dm->run(date_field->date(), MainLink.language);
    ProgressBar1->setValue(1);
    // Closed before the dialog, so the connection is not held while the user reads it.
    // closeEvent() and the destructors close again, so close() must bear being repeated.
    m_dm->close();
    execModal(Finished_dlg());
    close();
}

void Tap11_frm::closeEvent(QCloseEvent* event) {
    // Guarded because an exception must not pass through Qt's event handling; the base class still
    // gets the event afterwards.
    runGuarded([this] { m_dm->close(); });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::payables
