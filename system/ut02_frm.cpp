/*
 * Puts the company parameters on screen and carries the user's edits to a data module, which holds
 * the rows in memory until a save. The constructors build empty controls; the first activation
 * translates them, opens the data module and copies its values in, with a shared filling flag so
 * that this copying does not count as editing. Afterwards bound edits write through one binding
 * object, while check boxes, combos, memos and grids write through their own handlers. Saving and
 * cancelling go through a hidden navigator, whose post runs the checks and whose click closes the
 * window. A refused save is raised as an abort and remembered, so the save handler can show the
 * right page and field. Mail settings can be tried from here before they are saved.
 */
#include "system/ut02_frm.h"

#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "system/rowbinding.h"
#include "system/ut02_periods.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvel {

// Turns the screen's or settings file's text into a ready SMTP sender. Each text except the
// password is trimmed. An empty reply address falls back to the user name, so mail has a sender
// address whenever a user was given. The host may carry its port after a colon.
std::unique_ptr<report::SmtpMailSender> smtpSenderFor(const QString& server, const QString& user,
                                                      const QString& replyAddress,
                                                      const QString& password) {
    report::SmtpSettings settings;
    settings.host = server.trimmed();
    // The last colon separates host and port, and it must not be the first character, since that
    // would leave no host. "mail:2525" gives host "mail" and port 2525. A suffix that is not a
    // number from 1 to 65535 is not taken as a port: "mail:70000" stays whole as the host and the
    // port keeps the default of the settings type.
    const int colon = static_cast<int>(settings.host.lastIndexOf(QLatin1Char(':')));
    if (colon > 0) {
        bool ok = false;
        const int port = settings.host.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            settings.port = port;
            settings.host.truncate(colon);
        }
    }
    // The port chooses the encryption, so this must follow the parsing above. Port 465 expects TLS
    // from the first byte; other ports, the default included, start in plain text and upgrade with
    // STARTTLS.
    settings.security = settings.port == 465 ? report::SmtpSettings::Security::Tls
                                             : report::SmtpSettings::Security::StartTls;
    settings.user = user.trimmed();
    settings.senderAddress =
        replyAddress.trimmed().isEmpty() ? settings.user : replyAddress.trimmed();
    return std::make_unique<report::SmtpMailSender>(std::move(settings), password);
}

// Rebuilds the program-wide mail sender from the saved settings file and the stored password. It
// runs after a save and after a test mail, so the file must already hold the values wanted. A
// sender of another kind is left in place: replacing it would silently switch the program to SMTP.
void installSmtpSender(const QString& settingsPath, const report::SmtpPasswordStore& passwords) {
    if (!dynamic_cast<report::SmtpMailSender*>(&report::MailSender::instance()))
        return;
    const DefaultInfo info(settingsPath);
    const QString host = info.setting(QStringLiteral("emailhost"));
    // The password is looked up by the host text exactly as the settings file gives it, before the
    // sender splits off a port. The store therefore has to be filled under that same text, port
    // included.
    report::MailSender::install(smtpSenderFor(host, info.setting(QStringLiteral("emailuser")),
                                              info.setting(QStringLiteral("emailreturn")),
                                              passwords.load(host)));
}

namespace {

constexpr int AccountWidth = 90;

// An invalid date becomes an empty cell rather than a formatted nonsense value. An empty format
// falls back to the program's short date format, which covers a date format the user has cleared
// on the general page.
QString dateText(const QDate& d, const QString& format) {
    return d.isValid() ? formatDate(d, format.isEmpty() ? shortDateFormat() : format) : QString();
}

// The ledger account pick list: the accounts of the chart, by number.
std::optional<int> accountPickList(Connection& company, int language, QWidget* parent) {
    // Runs modally and hands back the chosen number, or nothing when the user cancels. Callers
    // treat "nothing" differently, so it must stay distinct from account 0. The dialog lives on
    // the stack and owns its table and buttons, which go with it on return.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AccountPickList"));
    dialog.setWindowTitle(msg("ut02.listAccounts", language));
    auto* table = new QTableWidget(&dialog);
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels(
        {msg("ut02.account", language), QStringLiteral("Description")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // The chart is read afresh each time the list opens and loaded whole before the dialog
    // appears, so accounts added since the last use are included.
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Glm_account, Glm_description FROM glm ORDER BY Glm_account"));
    while (q.next()) {
        const int r = table->rowCount();
        table->insertRow(r);
        table->setItem(r, 0, new QTableWidgetItem(q.value(0).toString()));
        table->setItem(r, 1, new QTableWidgetItem(q.value(1).toString()));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click on a row counts as choosing it and pressing OK, because the first press of
    // the double click has already made it the current row.
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    auto* l = new QVBoxLayout(&dialog);
    l->addWidget(table);
    l->addWidget(buttons);
    dialog.resize(460, 420);
    // OK can be pressed with no current row, for example on an empty chart. That case is reported
    // as no choice, which also keeps the item lookup below from using row -1.
    if (dialog.exec() != QDialog::Accepted || table->currentRow() < 0)
        return std::nullopt;
    return table->item(table->currentRow(), 0)->text().toInt();
}

} // namespace

// Suggestions for the editable currency symbol box, which accepts other text too. The list is
// split once, on first use, and the same object is returned from then on, so callers may keep the
// reference. The text is read as UTF-8 because several symbols lie outside ASCII. The comma is the
// separator and so cannot itself be an entry.
const QStringList& currencySymbolList() {
    static const QStringList list =
        QString::fromUtf8("$,€,£,¥,¢,L,Fr,Kz,Br,Nu,Bs,KM,P,R$,Ks,kn,Kc,kr,Nf,D,Q,G,"
                          "Ft,Rp,Sh,Ls,Lt,Ar,MK,RM,UM,MT,C$,K,S/,zl,T,Db,din,Le,Sh,"
                          "Rs,T$,m,Vt,Bs,ZK")
            .split(QLatin1Char(','));
    return list;
}

// A read-only list with an OK button, reused for each currency warning: the caller replaces the
// text and then runs it modally. It only informs, as accepting it has no effect on the edited
// value. Its controls have object names because the screen passes it to the translation step
// together with itself.
TfrmCurrency::TfrmCurrency(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("frmCurrency"));
    setWindowTitle(QStringLiteral("Warning"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    memList = new QPlainTextEdit(this);
    memList->setObjectName(QStringLiteral("memList"));
    memList->setReadOnly(true);
    memList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(memList);
    l->addWidget(btnOK, 0, Qt::AlignCenter);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(420, 320);
}

namespace {
// Turns a missing session data module into an error that can be shown, instead of a null
// dereference. It is called while the arguments of the delegated constructor are evaluated, so a
// failure leaves no half-built screen behind.
TCo_DataModule& sessionData() {
    if (!Co_DataModule)
        throw Error(QStringLiteral("The session's data module does not exist."));
    return *Co_DataModule;
}
} // namespace

// The form used inside the running program: it takes both databases and the session record from
// the globals and looks for the settings file in the program folder. The work is done by the other
// constructor, which takes these as arguments and so can run without a global session.
Tut02_frm::Tut02_frm(QWidget* parent)
    : Tut02_frm(sessionData().Database1, sessionData().Database2, ModuleLink,
                QDir(ModuleLink.pgmdrive).filePath(QString::fromLatin1(DefaultInfo::FileName)),
                parent) {}

// Builds the whole window without reading the parameters; that waits for the first activation. The
// order matters: the binding must exist before the edits attach to it, and the pages before the
// build methods lay out their contents. The link record is copied, whereas the two connections are
// used by reference and must outlive the screen.
Tut02_frm::Tut02_frm(Connection& company, Connection& system, const TLinkSection& link,
                     const QString& settingsPath, QWidget* parent)
    : TfrmVeltMain(parent), m_dm(std::make_unique<Tut02_dm>(company, system, link, settingsPath)),
      m_link(link), m_settingsPath(settingsPath) {
    setObjectName(QStringLiteral("ut02_frm"));
    setWindowTitle(QStringLiteral("Company parameters"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    DataSource1 = new RowBufferBinding(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->language = link.language;
    // The five rows share one binding, so an edit names just its column and the binding finds the
    // row. The pointers refer to members of the data module, so they stay valid for as long as it
    // lives.
    for (RowBuffer* row : {&m_dm->Ctrltable, &m_dm->ivctrl, &m_dm->CompTable, &m_dm->FiscalYear,
                           &m_dm->tblEmailMessages})
        DataSource1->addRow(row);
    // These three hooks are how the binding reaches the screen's logic. A changed column can
    // trigger follow-up work, a post runs the save and its refusal handling, and a cancel drops
    // the edit in the data module.
    DataSource1->OnFieldChange = [this](const QString& column) { fieldChanged(column); };
    DataSource1->OnPost = [this] { postClick(); };
    DataSource1->OnCancel = [this] { m_dm->cancel(); };
    // The navigator stays hidden and serves as the single route for ending a visit. The Save and
    // Cancel buttons press its buttons in code, so the binding gets to handle the edits before the
    // hooks run.
    DBNavigator1 = new TDBNavigator(central);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->SetDataSource(DataSource1);
    DBNavigator1->hide();
    // A successful post or a cancel ends the visit.
    DBNavigator1->OnClick = [this](TDBNavigator*, TDBNavigator::TNavigateBtn button) {
        // The click hook is expected after the post or cancel has gone through. A refused save
        // throws from the post, so it does not get here and the window stays open.
        if (button == TDBNavigator::nbPost || button == TDBNavigator::nbCancel)
            closeScreen();
    };
    // Kept in a replaceable function so that another picker can stand in for the dialog. The
    // handlers test it for being empty before they call it. The connection is captured by
    // reference, the language by value.
    pickAccount = [&company, language = link.language](QWidget* parent) {
        return accountPickList(company, language, parent);
    };

    lblHeader = label(QStringLiteral("lblHeader"),
                      link.pgmName.isEmpty() ? QStringLiteral("Company parameters") : link.pgmName);
    lblHeader->setStyleSheet(QStringLiteral(
        "QLabel { font-size: 15pt; font-weight: bold; padding: 6px; color: white; "
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #27496d, stop:1 #5c88b8); }"));
    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Adds a page and returns its empty content widget, which the build methods later fill. The
    // tab widget takes ownership of it. The object name identifies the page whatever its
    // translated caption says.
    auto addPage = [this](const char* name, const QString& caption) {
        auto* content = new QWidget;
        content->setObjectName(QString::fromLatin1(name));
        PageControl1->addTab(content, caption);
        return content;
    };
    tsGeneral = addPage("tsGeneral", QStringLiteral("General"));
    tsReceivables = addPage("tsReceivables", QStringLiteral("Receivables"));
    tsPayables = addPage("tsPayables", QStringLiteral("Payables"));
    tsInvoicing = addPage("tsInvoicing", QStringLiteral("Invoicing"));
    tsInventory = addPage("tsInventory", QStringLiteral("Inventory"));
    tsCurrencies = addPage("tsCurrencies", QStringLiteral("Currencies and banks"));
    tsTaxRates = addPage("tsTaxRates", QStringLiteral("Tax rates"));
    tsEMail = addPage("tsEMail", QStringLiteral("E-mail"));
    tsCash = addPage("tsCash", QStringLiteral("Cash"));
    // The cash page has no tab: it comes forward only to show a refused cash account.
    PageControl1->setTabVisible(PageControl1->count() - 1, false);

    // Two hidden editors carry the message lists through translation, one message per line. They
    // start with the data module's own texts, and after translation their lines are copied back to
    // it. Messages are looked up by line position, so a translation must keep the number and order
    // of lines.
    IntlStrings1 = new QPlainTextEdit(central);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->setPlainText(m_dm->IntlStrings1.join(QLatin1Char('\n')));
    IntlStrings1->hide();
    IntlStrings2 = new QPlainTextEdit(central);
    IntlStrings2->setObjectName(QStringLiteral("IntlStrings2"));
    IntlStrings2->setPlainText(m_dm->IntlStrings2.join(QLatin1Char('\n')));
    IntlStrings2->hide();

    auto button = [central](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(100);
        return b;
    };
    btnSave = button("btnSave", QStringLiteral("Save"));
    btnCancel = button("btnCancel", QStringLiteral("Cancel"));
    btnHelp = button("btnHelp", QStringLiteral("Help"));
    btnQuit = button("btnQuit", QStringLiteral("Quit"));
    // Save needs no guard here, since it catches exceptions itself and reports them. Help is run
    // through the guard so that an exception does not escape into Qt's event loop.
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnHelp, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnHelpClick(); }); });
    // The settings are always being edited: F7 saves, F8 cancels.
    registerMaintenanceKeys(windowActions());
    windowActions().connect(ScreenAction::Help, [this] { btnHelpClick(); });
    windowActions().connect(ScreenAction::Save, [this] { btnSaveClick(); });
    windowActions().connect(ScreenAction::Cancel, [this] { btnCancelClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &Tut02_frm::btnCancelClick);
    connect(btnQuit, &QPushButton::clicked, this, &Tut02_frm::btnQuitClick);

    // Each method fills one page and needs both that page and the binding created above. Calling
    // them also registers the account columns that the F2 key handling looks up later.
    buildGeneral();
    buildReceivables();
    buildPayables();
    buildInvoicing();
    buildInventory();
    buildCurrencies();
    buildTaxRates();
    buildEMail();
    buildCash();

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    for (QPushButton* b : {btnSave, btnCancel, btnHelp, btnQuit})
        footer->addWidget(b);
    auto* main = new QVBoxLayout(central);
    main->setContentsMargins(0, 0, 0, 6);
    main->addWidget(lblHeader);
    main->addWidget(PageControl1, 1);
    main->addLayout(footer);
    // Wide enough for the nine page tabs in French when the cash page shows its own.
    resize(960, 640);

    // Created once with the screen as its parent, and before the first activation, because the
    // translation there covers it as well.
    frmCurrency = new TfrmCurrency(this);
}

// Members such as the data module are destroyed before the base class deletes the child controls.
// A control that writes on its way out would then reach rows that no longer exist, so the binding
// is silenced first.
Tut02_frm::~Tut02_frm() {
    // The controls outlive the data module (they go with the window): nothing may reach the
    // rows any more.
    DataSource1->OnFieldChange = nullptr;
    DataSource1->OnPost = nullptr;
    DataSource1->OnCancel = nullptr;
    DataSource1->setActive(false);
}

// The label has no parent yet, so the caller must put it into a layout that belongs to a widget,
// which then takes ownership. The object name matters: labels are later found by it when their
// text depends on the tax system.
QLabel* Tut02_frm::label(const QString& name, const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

// Creates an edit tied to a column; the binding works out which row holds it. The object name is
// the column name too, and the key filter, the pick buttons and the cash page depend on that. A
// maxLength of 0 or less keeps the control's own limit. The edit has no parent until it enters a
// layout.
TVeltranaDBEdit* Tut02_frm::dbEdit(const QString& column, int maxLength) {
    auto* e = new TVeltranaDBEdit;
    e->setObjectName(column);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    e->SetDataSource(DataSource1);
    e->SetDataField(column);
    return e;
}

// Combines an account edit with its "..." button and returns the box that holds both. Registering
// the column here and installing the event filter are what give the edit its F2 key, so an account
// edit made with dbEdit alone would not have it.
QWidget* Tut02_frm::accountField(const QString& column) {
    auto* box = new QWidget;
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    TVeltranaDBEdit* e = dbEdit(column, 10);
    e->setFixedWidth(AccountWidth);
    e->installEventFilter(this);
    auto* pick = new QPushButton(QStringLiteral("..."));
    // The name "btn" plus the column is relied on elsewhere: when a field is hidden for the chosen
    // tax system, its button is found by this name and hidden with it.
    pick->setObjectName(QStringLiteral("btn") + column);
    pick->setFixedWidth(26);
    // Without focus the button leaves the cursor in the edit when clicked. Text typed there may
    // then still be waiting to be written, which is why setField writes the pending edits first.
    pick->setFocusPolicy(Qt::NoFocus);
    pick->setToolTip(QStringLiteral("List of accounts"));
    connect(pick, &QPushButton::clicked, this, [this, column] { pickButtonClick(column); });
    l->addWidget(e);
    l->addWidget(pick);
    l->addStretch();
    m_accountColumns << column;
    return box;
}

// For yes/no columns of the ctrl row only, as the handler writes there directly. The column
// doubles as the object name, and fillControls uses that match to load the box without further
// registration. Ticks set during filling or before the data module is open are not written.
QCheckBox* Tut02_frm::bindCheck(const QString& column, const QString& caption) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(column);
    connect(c, &QCheckBox::toggled, this, [this, column](bool on) {
        if (!m_filling && m_dm->isOpen())
            m_dm->Ctrltable.setValue(column, on);
    });
    return c;
}

// Lays out accounts and general settings on the left and the period grid on the right. The grid
// gets its columns and rows later, since they depend on the period type that is known only once
// the data module is open.
void Tut02_frm::buildGeneral() {
    auto* grid = new QGridLayout;
    // The lambda takes the row counter by reference and advances it after placing the field, so
    // captions and fields stay on the same line and later additions continue from there.
    int r = 0;
    auto row = [&](const char* name, const QString& caption, QWidget* w) {
        grid->addWidget(label(QString::fromLatin1(name), caption), r, 0);
        grid->addWidget(w, r++, 1);
    };
    row("lblArAccnt", QStringLiteral("Receivables control account"),
        accountField(QStringLiteral("Ctrl_ar_accnt")));
    row("lblApAccnt", QStringLiteral("Payables control account"),
        accountField(QStringLiteral("Ctrl_ap_accnt")));
    row("lblGeneralSales", QStringLiteral("General sales account"),
        accountField(QStringLiteral("Ctrl_general_sales_accnt")));
    // This account belongs to the company's comp row and the next one to ivctrl, not to ctrl. They
    // are made in the same way because the binding finds the row from the column name.
    QWidget* retained = accountField(QStringLiteral("Comp_Ret_Earn_accnt"));
    row("lblRetEarn", QStringLiteral("Retained earnings account"), retained);
    row("lblInvAccnt", QStringLiteral("Inventory account"),
        accountField(QStringLiteral("Ivctrl_inv_accnt")));
    cbxDateFormat = new QComboBox;
    cbxDateFormat->setObjectName(QStringLiteral("cbxDateFormat"));
    cbxDateFormat->setEditable(true);
    cbxDateFormat->addItems(
        {QStringLiteral("yyyy/mm/dd"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("mm/dd/yyyy")});
    // The box is editable, so this runs on each keystroke and half-typed formats reach the data
    // module too. The period grid uses the current value the next time it is filled or a typed
    // date is read.
    connect(cbxDateFormat, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!m_filling)
            m_dm->dateFormat = t.trimmed();
    });
    row("lblDateFormat", QStringLiteral("Date format"), cbxDateFormat);
    edtFiscalYear = dbEdit(QStringLiteral("Fiscal_year"), 4);
    edtFiscalYear->setFixedWidth(AccountWidth);
    row("lblFiscalYear", QStringLiteral("Fiscal Year"), edtFiscalYear);
    chkDisplayPW = new QCheckBox(QStringLiteral("Display password dialog"));
    chkDisplayPW->setObjectName(QStringLiteral("chkDisplayPW"));
    connect(chkDisplayPW, &QCheckBox::toggled, this,
            [this](bool on) { m_dm->displayPassword = on; });
    chkUSEnglish = new QCheckBox(QStringLiteral("U.S. English"));
    chkUSEnglish->setObjectName(QStringLiteral("chkUSEnglish"));
    connect(chkUSEnglish, &QCheckBox::toggled, this, [this](bool on) { m_dm->usEnglish = on; });
    grid->addWidget(chkDisplayPW, r++, 0, 1, 2);
    grid->addWidget(chkUSEnglish, r++, 0, 1, 2);
    rgpTaxSystem = new TRadioGroup;
    rgpTaxSystem->setObjectName(QStringLiteral("rgpTaxSystem"));
    rgpTaxSystem->setTitle(QStringLiteral("Tax system"));
    rgpTaxSystem->setColumns(3);
    rgpTaxSystem->setItems(
        {QStringLiteral("Canadian"), QStringLiteral("VAT"), QStringLiteral("Other")});
    // The index is the stored value: 0 Canadian, 1 VAT, 2 Other. A negative index means no choice
    // and is not written. The tax tabs do not follow the change, because they use the value read
    // at activation.
    connect(rgpTaxSystem, &TRadioGroup::itemIndexChanged, this, [this](int i) {
        if (i >= 0 && !m_filling && m_dm->isOpen())
            m_dm->Ctrltable.setValue(QStringLiteral("Ctrl_TaxSystem"), i);
    });
    grid->addWidget(rgpTaxSystem, r++, 0, 1, 2);
    grid->setRowStretch(r, 1);

    grdPeriods = new QTableWidget;
    grdPeriods->setObjectName(QStringLiteral("grdPeriods"));
    grdPeriods->verticalHeader()->hide();
    grdPeriods->horizontalHeader()->setStretchLastSection(true);
    connect(grdPeriods, &QTableWidget::cellChanged, this, &Tut02_frm::periodCellChanged);
    auto* addRange = new QPushButton(QStringLiteral("Add a period"));
    addRange->setObjectName(QStringLiteral("btnAddPeriod"));
    auto* removeRange = new QPushButton(QStringLiteral("Delete the period"));
    removeRange->setObjectName(QStringLiteral("btnDeletePeriod"));
    // Ranges exist only for period type 1. The test is made at the click because the type is
    // unknown when the button is built. The grid is refilled just when the data module accepted
    // the new row; a refusal changes nothing on screen.
    connect(addRange, &QPushButton::clicked, this, [this] {
        if (m_dm->periodTypeAtOpen() == 1 && m_dm->addPeriodRange() >= 0)
            fillPeriodGrid();
    });
    // The data module decides whether the selected row may go. The grid is rebuilt only after a
    // removal, so that grid row numbers keep matching the indexes of the range list.
    connect(removeRange, &QPushButton::clicked, this, [this] {
        if (m_dm->periodTypeAtOpen() == 1 && m_dm->removePeriodRange(grdPeriods->currentRow()))
            fillPeriodGrid();
    });
    auto* right = new QVBoxLayout;
    right->addWidget(grdPeriods, 1);
    auto* rangeButtons = new QHBoxLayout;
    rangeButtons->addWidget(addRange);
    rangeButtons->addWidget(removeRange);
    right->addLayout(rangeButtons);
    auto* page = new QHBoxLayout(tsGeneral);
    page->addLayout(grid, 3);
    page->addLayout(right, 2);
}

// Serves both ledgers: side goes into the column names as it is, and its capitalised form into the
// object names. For "ar" and n = 2 this gives the columns Ctrl_ar_days2 and Ctrl_ar_dname2 and the
// label lblArAging2. The binding needs the columns spelled exactly so, hence only "ar" and "ap"
// are valid.
QGroupBox* Tut02_frm::agingGroup(const QString& side) {
    // side is "ar" or "ap": the five day limits and headings of that ledger's aging.
    const QString name = side == QLatin1String("ar") ? QStringLiteral("Ar") : QStringLiteral("Ap");
    auto* aging = new QGroupBox(QStringLiteral("Aging periods"));
    aging->setObjectName(QStringLiteral("grp%1Aging").arg(name));
    auto* ag = new QGridLayout(aging);
    for (int n = 1; n <= 5; ++n) {
        ag->addWidget(
            label(QStringLiteral("lbl%1Aging%2").arg(name).arg(n), QStringLiteral("%1-").arg(n)), n,
            0);
        auto* days = dbEdit(QStringLiteral("Ctrl_%1_days%2").arg(side).arg(n), 4);
        days->setFixedWidth(60);
        ag->addWidget(days, n, 1);
        ag->addWidget(dbEdit(QStringLiteral("Ctrl_%1_dname%2").arg(side).arg(n), 12), n, 2);
    }
    ag->setRowStretch(6, 1);
    return aging;
}

// Puts the aging group beside the sales and receipt accounts, with the interest account below
// them. The aging group spans the two account groups in height.
void Tut02_frm::buildReceivables() {
    QGroupBox* aging = agingGroup(QStringLiteral("ar"));
    auto* sales = new QGroupBox(QStringLiteral("Sales accounts"));
    sales->setObjectName(QStringLiteral("grpSalesAccounts"));
    auto* sg = new QGridLayout(sales);
    auto* receipts = new QGroupBox(QStringLiteral("Receipt accounts"));
    receipts->setObjectName(QStringLiteral("grpReceiptAccounts"));
    auto* rg = new QGridLayout(receipts);
    for (int n = 1; n <= 8; ++n) {
        // Eight accounts fill two columns of four, going down first. For n = 6, (6 - 1) % 4 gives
        // row 1 and (6 - 1) / 4 gives column 1, the second place in the right-hand column.
        sg->addWidget(accountField(QStringLiteral("Ctrl_sales_accnt%1").arg(n)), (n - 1) % 4,
                      (n - 1) / 4);
        rg->addWidget(accountField(QStringLiteral("Ctrl_cr_accnt%1").arg(n)), (n - 1) % 4,
                      (n - 1) / 4);
    }
    auto* interest = new QHBoxLayout;
    interest->addWidget(
        label(QStringLiteral("lblInterestRevAcc"), QStringLiteral("Interest revenue account")));
    interest->addWidget(accountField(QStringLiteral("Ctrl_InterestRevAcc")));
    auto* page = new QGridLayout(tsReceivables);
    page->addWidget(aging, 0, 0, 2, 1);
    page->addWidget(sales, 0, 1);
    page->addWidget(receipts, 1, 1);
    page->addLayout(interest, 2, 1);
    page->setRowStretch(3, 1);
}

// Mirrors the receivables page for the other ledger and adds the last cheque numbers. Those are
// plain number edits, not account fields, so they get no pick button and no F2 key.
void Tut02_frm::buildPayables() {
    QGroupBox* aging = agingGroup(QStringLiteral("ap"));
    auto* cheques = new QGroupBox(QStringLiteral("Cheque numbers"));
    cheques->setObjectName(QStringLiteral("grpCheques"));
    auto* cg = new QGridLayout(cheques);
    cg->addWidget(label(QStringLiteral("lblChqBank"), QStringLiteral("Bank account")), 0, 0);
    cg->addWidget(label(QStringLiteral("lblChqLast"), QStringLiteral("Last cheque number")), 0, 1);
    for (int n = 1; n <= 5; ++n) {
        cg->addWidget(label(QStringLiteral("lblChq%1").arg(n), QString::number(n)), n, 0);
        auto* e = dbEdit(QStringLiteral("Ctrl_ap_chqno%1").arg(n), 9);
        e->setFixedWidth(AccountWidth);
        cg->addWidget(e, n, 1);
    }
    auto* purchases = new QGroupBox(QStringLiteral("Purchase accounts"));
    purchases->setObjectName(QStringLiteral("grpPurchaseAccounts"));
    auto* pg = new QGridLayout(purchases);
    auto* disb = new QGroupBox(QStringLiteral("Disbursement accounts"));
    disb->setObjectName(QStringLiteral("grpDisbAccounts"));
    auto* dg = new QGridLayout(disb);
    for (int n = 1; n <= 8; ++n) {
        // Uses the same down-then-across placement as the sales accounts: numbers 1 to 4 in the
        // left column and 5 to 8 in the right.
        pg->addWidget(accountField(QStringLiteral("Ctrl_ap_purch_accnt%1").arg(n)), (n - 1) % 4,
                      (n - 1) / 4);
        dg->addWidget(accountField(QStringLiteral("Ctrl_ap_disb_accnt%1").arg(n)), (n - 1) % 4,
                      (n - 1) / 4);
    }
    auto* page = new QGridLayout(tsPayables);
    page->addWidget(aging, 0, 0);
    page->addWidget(cheques, 1, 0);
    page->addWidget(purchases, 0, 1);
    page->addWidget(disb, 1, 1);
    page->setRowStretch(2, 1);
}

// Collects print options, numbering, freight and payment modes. Both forms of freight tax choice
// are built here, two check boxes and a list, and fillControls shows the one that fits the tax
// system.
void Tut02_frm::buildInvoicing() {
    auto* options = new QVBoxLayout;
    options->addWidget(
        bindCheck(QStringLiteral("Ctrl_RepeatLineCode"), QStringLiteral("Repeat line code")));
    options->addWidget(bindCheck(QStringLiteral("Ctrl_PrInvKit"),
                                 QStringLiteral("Print kit details on invoices")));
    options->addWidget(
        bindCheck(QStringLiteral("Ctrl_PrOrKit"), QStringLiteral("Print kit details on orders")));
    options->addWidget(
        bindCheck(QStringLiteral("Ctrl_PrQuotKit"), QStringLiteral("Print kit details on quotes")));
    options->addWidget(bindCheck(QStringLiteral("Ctrl_Manual_Numbering"),
                                 QStringLiteral("Manual numbering of invoices")));
    options->addWidget(bindCheck(QStringLiteral("Ctrl_Manual_Numbering_O"),
                                 QStringLiteral("Manual numbering of orders")));
    options->addWidget(bindCheck(QStringLiteral("Ctrl_Manual_Numbering_Q"),
                                 QStringLiteral("Manual numbering of quotes")));
    auto* numbers = new QGridLayout;
    int r = 0;
    auto row = [&](const char* name, const QString& caption, QWidget* w) {
        numbers->addWidget(label(QString::fromLatin1(name), caption), r, 0);
        numbers->addWidget(w, r++, 1);
    };
    auto* decimals = dbEdit(QStringLiteral("Ctrl_Decimal"), 1);
    decimals->setFixedWidth(40);
    row("lblDecimal", QStringLiteral("Number of decimals for quantity and price"), decimals);
    // The first entry spells out std::pair because the brace-only entries after it have no type of
    // their own and take it from the first. The columns hold the last number used, up to nine
    // digits.
    for (const auto& [column, caption] : {std::pair{"Ctrl_fa_invoice", "Last invoice number"},
                                          {"Ctrl_fa_order", "Last order number"},
                                          {"Ctrl_fa_quote", "Last quote number"},
                                          {"Ctrl_fa_backorder", "Last back order number"}}) {
        // The same column names both the edit and, with "lbl" in front, its caption. The temporary
        // byte array lasts until the call returns, and the row lambda copies the name into a
        // QString, so no dangling pointer remains.
        auto* e = dbEdit(QString::fromLatin1(column), 9);
        e->setFixedWidth(AccountWidth);
        row(QByteArray("lbl").append(column).constData(), QString::fromLatin1(caption), e);
    }
    // The copies are kept in a plain field of the data module rather than a bound column. The
    // handler needs no filling test: loading the value merely stores the same number again, as
    // long as it lies within 0 to 99.
    speArCopies = new QSpinBox;
    speArCopies->setObjectName(QStringLiteral("speArCopies"));
    speArCopies->setRange(0, 99);
    speArCopies->setFixedWidth(70);
    connect(speArCopies, &QSpinBox::valueChanged, this, [this](int v) { m_dm->arCopies = v; });
    row("lblArCopies", QStringLiteral("Default number of invoice copies"), speArCopies);
    row("lblFreightAccount", QStringLiteral("Freight revenue account"),
        accountField(QStringLiteral("Ctrl_FreightAccount")));
    options->addLayout(numbers);

    grpFreight = new QGroupBox(QStringLiteral("Freight taxes"));
    grpFreight->setObjectName(QStringLiteral("grpFreight"));
    auto* fl = new QVBoxLayout(grpFreight);
    fl->addWidget(bindCheck(QStringLiteral("Ctrl_FreightTax1"), QStringLiteral("GST applicable")));
    fl->addWidget(bindCheck(QStringLiteral("Ctrl_FreightTax2"), QStringLiteral("PST applicable")));
    lbTaxes = new QListWidget;
    lbTaxes->setObjectName(QStringLiteral("lbTaxes"));
    // The list position is the index into the data module's freight flags, so the list must keep
    // the order of the freight descriptions. The range test covers an item that is not in the
    // list, for which row() gives -1.
    connect(lbTaxes, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int i = lbTaxes->row(item);
        if (!m_filling && i >= 0 && i < static_cast<int>(m_dm->freightChecks.size()))
            m_dm->freightChecks[static_cast<size_t>(i)] = item->checkState() == Qt::Checked;
    });
    fl->addWidget(lbTaxes);
    options->addWidget(grpFreight);
    options->addStretch();

    auto* payments = new QGroupBox(QStringLiteral("Payment modes"));
    payments->setObjectName(QStringLiteral("grpPayments"));
    auto* pg = new QGridLayout(payments);
    // Each of the ten payment modes is a name and an account sharing one number, for example
    // Ctrl_pmt_name3 with Ctrl_pmt_accnt3. The two are bound separately, so nothing here forces
    // them to be filled together.
    for (int n = 1; n <= 10; ++n) {
        pg->addWidget(label(QStringLiteral("lblPmt%1").arg(n), QStringLiteral("%1-").arg(n)), n, 0);
        pg->addWidget(dbEdit(QStringLiteral("Ctrl_pmt_name%1").arg(n), 15), n, 1);
        pg->addWidget(accountField(QStringLiteral("Ctrl_pmt_accnt%1").arg(n)), n, 2);
    }
    auto* page = new QHBoxLayout(tsInvoicing);
    page->addLayout(options, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(payments);
    right->addStretch();
    page->addLayout(right, 1);
}

// Shows nine price list names as one run although they come from two rows. The stock valuation
// method, purchase order numbering and copies stand beside them.
void Tut02_frm::buildInventory() {
    auto* grid = new QGridLayout;
    for (int n = 1; n <= 9; ++n) {
        grid->addWidget(
            label(QStringLiteral("lblPriceList%1").arg(n), QStringLiteral("Price list %1").arg(n)),
            n - 1, 0);
        // The first five names are columns of ctrl, the last four of ivctrl. List 5 is therefore
        // Ctrl_pl_name5 and list 6 is Ivctrl_pl_name6; the numbering goes on instead of starting
        // again at 1.
        grid->addWidget(n <= 5 ? dbEdit(QStringLiteral("Ctrl_pl_name%1").arg(n), 15)
                               : dbEdit(QStringLiteral("Ivctrl_pl_name%1").arg(n), 15),
                        n - 1, 1);
    }
    rgpInventory = new TRadioGroup;
    rgpInventory->setObjectName(QStringLiteral("rgpInventory"));
    rgpInventory->setTitle(QStringLiteral("Inventory system"));
    rgpInventory->setItems(
        {QStringLiteral("Average cost"), QStringLiteral("FIFO"), QStringLiteral("LIFO")});
    // Despite the column's name, it stores a choice of three: 0 average cost, 1 FIFO, 2 LIFO. The
    // order of the items above is therefore part of the stored data and must not be changed for
    // display reasons.
    connect(rgpInventory, &TRadioGroup::itemIndexChanged, this, [this](int i) {
        if (i >= 0 && !m_filling && m_dm->isOpen())
            m_dm->ivctrl.setValue(QStringLiteral("Ivctrl_fifo"), i);
    });
    auto* right = new QGridLayout;
    right->addWidget(rgpInventory, 0, 0, 1, 2);
    right->addWidget(
        label(QStringLiteral("lblPoNumber"), QStringLiteral("Last purchase order number")), 1, 0);
    auto* po = dbEdit(QStringLiteral("Ivctrl_po_number"), 9);
    po->setFixedWidth(AccountWidth);
    right->addWidget(po, 1, 1);
    speApCopies = new QSpinBox;
    speApCopies->setObjectName(QStringLiteral("speApCopies"));
    speApCopies->setRange(0, 99);
    speApCopies->setFixedWidth(70);
    connect(speApCopies, &QSpinBox::valueChanged, this, [this](int v) { m_dm->apCopies = v; });
    right->addWidget(label(QStringLiteral("lblApCopies"),
                           QStringLiteral("Default number of purchase order copies")),
                     2, 0);
    right->addWidget(speApCopies, 2, 1);
    right->addWidget(bindCheck(QStringLiteral("Ctrl_PreserveSTDCost"),
                               QStringLiteral("Preserve standard cost upon reception")),
                     3, 0, 1, 2);
    right->setRowStretch(4, 1);
    grid->setRowStretch(9, 1);
    auto* page = new QHBoxLayout(tsInventory);
    page->addLayout(grid, 1);
    page->addLayout(right, 1);
}

// The upper part describes the home currency and the bank accounts, the lower part up to four
// foreign currencies. Symbol and alignment are settings held in fields of the data module, while
// the other entries are bound columns.
void Tut02_frm::buildCurrencies() {
    auto* home = new QGridLayout;
    cbxCurrSymbol = new QComboBox;
    cbxCurrSymbol->setObjectName(QStringLiteral("cbxCurrSymbol"));
    cbxCurrSymbol->setEditable(true);
    cbxCurrSymbol->addItems(currencySymbolList());
    // Typed symbols are accepted as well as listed ones. Surrounding blanks are dropped before the
    // value is kept, so the data module may hold a shorter text than the box shows.
    connect(cbxCurrSymbol, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!m_filling)
            m_dm->currencySymbol = t.trimmed();
    });
    cbxAlignment = new QComboBox;
    cbxAlignment->setObjectName(QStringLiteral("cbxAlignment"));
    cbxAlignment->addItems({QStringLiteral("Left"), QStringLiteral("Right")});
    // Index 1 means right-aligned, so the item order above carries meaning. Translating the two
    // texts does no harm, because only the index is read.
    connect(cbxAlignment, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling)
            m_dm->alignRight = i == 1;
    });
    int r = 0;
    auto row = [&](const char* name, const QString& caption, QWidget* w) {
        home->addWidget(label(QString::fromLatin1(name), caption), r, 0);
        home->addWidget(w, r++, 1);
    };
    row("lblCurrSymbol", QStringLiteral("Currency symbol"), cbxCurrSymbol);
    row("lblAlignment", QStringLiteral("Currency alignment"), cbxAlignment);
    row("lblDollars1", QStringLiteral("Currency description"),
        dbEdit(QStringLiteral("Ctrl_dollars1"), 20));
    row("lblCents1", QStringLiteral("Fraction description"),
        dbEdit(QStringLiteral("Ctrl_cents1"), 20));
    row("lblBank1", QStringLiteral("Bank account"),
        accountField(QStringLiteral("Ctrl_bank_accnt1")));
    for (int n = 2; n <= 5; ++n)
        row(QByteArray("lblBank").append(QByteArray::number(n)).constData(),
            QStringLiteral("Bank account # %1").arg(n),
            accountField(QStringLiteral("Ctrl_bank_accnt%1").arg(n)));
    home->setRowStretch(r, 1);
    home->setColumnStretch(2, 1);
    cbxCurrSymbol->setFixedWidth(90);
    cbxAlignment->setMinimumWidth(140);

    auto* foreign = new QGroupBox(QStringLiteral("Foreign currencies"));
    foreign->setObjectName(QStringLiteral("grpForeign"));
    auto* fg = new QGridLayout(foreign);
    const char* headings[][2] = {{"lblFcName", "Name"},
                                 {"lblFcSign", "Symbol"},
                                 {"lblFcRate", "Rate"},
                                 {"lblFcAr", "Receivables account"},
                                 {"lblFcAp", "Payables account"},
                                 {"lblFcDollars", "Currency description"},
                                 {"lblFcCents", "Fraction description"}};
    for (int i = 0; i < 7; ++i)
        fg->addWidget(
            label(QString::fromLatin1(headings[i][0]), QString::fromLatin1(headings[i][1])), 0,
            i + 1);
    // Two numberings meet here. Name, symbol and rate use the foreign currency's own number, while
    // accounts and descriptions use that number plus one, because 1 stands for the home currency
    // there. Foreign currency 2 thus has Ctrl_curr2_name and Ctrl_curr2_rate, but Ctrl_ar_curr3,
    // Ctrl_ap_curr3, Ctrl_dollars3 and Ctrl_cents3.
    for (int n = 1; n <= 4; ++n) {
        fg->addWidget(label(QStringLiteral("lblFc%1").arg(n), QStringLiteral("%1-").arg(n)), n, 0);
        auto* name = dbEdit(QStringLiteral("Ctrl_curr%1_name").arg(n), 30);
        fg->addWidget(name, n, 1);
        auto* sign = dbEdit(QStringLiteral("Ctrl_curr%1_sign").arg(n), 2);
        sign->setFixedWidth(40);
        fg->addWidget(sign, n, 2);
        auto* rate = dbEdit(QStringLiteral("Ctrl_curr%1_rate").arg(n), 12);
        rate->setFixedWidth(70);
        fg->addWidget(rate, n, 3);
        fg->addWidget(accountField(QStringLiteral("Ctrl_ar_curr%1").arg(n + 1)), n, 4);
        fg->addWidget(accountField(QStringLiteral("Ctrl_ap_curr%1").arg(n + 1)), n, 5);
        fg->addWidget(dbEdit(QStringLiteral("Ctrl_dollars%1").arg(n + 1), 20), n, 6);
        fg->addWidget(dbEdit(QStringLiteral("Ctrl_cents%1").arg(n + 1), 20), n, 7);
    }
    auto* page = new QVBoxLayout(tsCurrencies);
    page->addLayout(home);
    page->addWidget(foreign);
    page->addStretch();
}

// Makes an empty four-column grid; fillTaxGrid supplies the rows. The column positions are fixed
// knowledge shared with the fill and change handlers: 0 account, 1 description, 2 rate, 3 code.
// The handler remembers which grid it serves and whether that grid edits the sales or the purchase
// codes.
QTableWidget* Tut02_frm::taxGrid(const QString& name, bool sales) {
    auto* grid = new QTableWidget;
    grid->setObjectName(name);
    grid->setColumnCount(4);
    grid->setHorizontalHeaderLabels({QStringLiteral("Account"), QStringLiteral("Description"),
                                     QStringLiteral("Rate %"), QStringLiteral("Code")});
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->verticalHeader()->hide();
    connect(grid, &QTableWidget::cellChanged, this,
            [this, grid, sales](int row, int column) { taxCellChanged(grid, sales, row, column); });
    return grid;
}

// Builds the tabs for the three tax systems at once, since the system in use is not known yet;
// fillControls then hides those that do not apply. Its tests go by tab position, so the order of
// the addTab calls here must stay as it is.
void Tut02_frm::buildTaxRates() {
    pcTaxes = new QTabWidget;
    pcTaxes->setObjectName(QStringLiteral("pcTaxes"));
    auto* canada = new QWidget;
    canada->setObjectName(QStringLiteral("tsCanada"));
    auto* cg = new QGridLayout(canada);
    cg->addWidget(label(QStringLiteral("lblFedTaxNo"), QStringLiteral("Federal tax number")), 0, 0);
    cg->addWidget(dbEdit(QStringLiteral("Ctrl_fed_tax_no"), 20), 0, 1);
    cg->addWidget(label(QStringLiteral("lblProTaxNo"), QStringLiteral("Provincial tax number")), 0,
                  2);
    cg->addWidget(dbEdit(QStringLiteral("Ctrl_pro_tax_no"), 20), 0, 3);
    cg->addWidget(label(QStringLiteral("lblFedRate"), QStringLiteral("GST rate")), 1, 0);
    auto* fedRate = dbEdit(QStringLiteral("Ctrl_fed_rate"), 8);
    fedRate->setFixedWidth(70);
    cg->addWidget(fedRate, 1, 1);
    cg->addWidget(label(QStringLiteral("lblFedAccnt"), QStringLiteral("GST account")), 1, 2);
    cg->addWidget(accountField(QStringLiteral("Ctrl_fed_tax_accnt")), 1, 3);
    const char* headings[][2] = {{"lblProvince", "Province"},
                                 {"lblHstRate", "HST Rate"},
                                 {"lblPstRate", "PST Rate"},
                                 {"lblGlAccount", "GL Account"}};
    for (int i = 0; i < 4; ++i)
        cg->addWidget(
            label(QString::fromLatin1(headings[i][0]), QString::fromLatin1(headings[i][1])), 2, i);
    int r = 3;
    int number = 1;
    // One line per province, with column names supplied by the shared table, so the page follows
    // that table's contents and order. Rows begin at 3, below the tax numbers, the GST line and
    // the headings. The counter only numbers the captions.
    for (const ProvinceTaxColumns& p : provinceTaxColumns()) {
        cg->addWidget(
            label(QStringLiteral("lblProvince%1").arg(number++), QString::fromLatin1(p.caption)), r,
            0);
        auto* hst = dbEdit(QString::fromLatin1(p.hstRate), 8);
        hst->setFixedWidth(70);
        auto* pst = dbEdit(QString::fromLatin1(p.pstRate), 8);
        pst->setFixedWidth(70);
        cg->addWidget(hst, r, 1);
        cg->addWidget(pst, r, 2);
        cg->addWidget(accountField(QString::fromLatin1(p.account)), r++, 3);
    }
    // Québec and Prince Edward Island: their PST on the amount alone, or on the amount plus
    // tax 1 as before those provinces ended it.
    cg->addWidget(bindCheck(QStringLiteral("Ctrl_PstOnTax1"),
                            QStringLiteral("Charge the QST and the PST of Prince Edward Island on "
                                           "the amount plus the GST")),
                  r++, 0, 1, 4);
    cg->setRowStretch(r, 1);
    pcTaxes->addTab(canada, QStringLiteral("Canada"));
    // There are two grids for each side, one per tax system, but they edit the same list: both
    // sales grids show taxRates and both purchase grids taxRatesP. The flag passed here chooses
    // the list and must match the one given to the tab lambda below.
    grdSalesVat = taxGrid(QStringLiteral("grdSalesVat"), true);
    grdSalesOther = taxGrid(QStringLiteral("grdSalesOther"), true);
    grdPurchVat = taxGrid(QStringLiteral("grdPurchVat"), false);
    grdPurchOther = taxGrid(QStringLiteral("grdPurchOther"), false);
    // Wraps a grid in its own page with an add button. The grid is refilled only if the data
    // module gave a row number; a negative result means the code was refused, and the grid stays
    // as it was.
    auto tab = [this](QTableWidget* grid, const char* name, const QString& caption, bool sales) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(w);
        l->addWidget(grid);
        auto* add = new QPushButton(QStringLiteral("Add a tax"));
        add->setObjectName(QStringLiteral("btnAdd") + grid->objectName());
        connect(add, &QPushButton::clicked, this, [this, grid, sales] {
            if (m_dm->addTaxCode(sales) >= 0)
                fillTaxGrid(grid, sales);
        });
        l->addWidget(add, 0, Qt::AlignLeft);
        pcTaxes->addTab(w, caption);
    };
    // These calls fix the tab positions: VAT sales 1, other sales 2, VAT purchases 3, other
    // purchases 4, with Canada already at 0.
    tab(grdSalesVat, "tsVatSales", QStringLiteral("VAT on sales"), true);
    tab(grdSalesOther, "tsOtherSales", QStringLiteral("Other sales"), true);
    tab(grdPurchVat, "tsVatPurchases", QStringLiteral("VAT on purchases"), false);
    tab(grdPurchOther, "tsOtherPurchases", QStringLiteral("Other purchases"), false);
    auto* page = new QVBoxLayout(tsTaxRates);
    page->addWidget(pcTaxes);
}

// Holds the mail account, the document format and four pairs of subject and message. Subjects are
// bound edits; messages are multi-line editors that the binding does not serve, so they are loaded
// and stored by hand.
void Tut02_frm::buildEMail() {
    auto* top = new QGridLayout;
    top->addWidget(label(QStringLiteral("lblSender"), QStringLiteral("Sent by")), 0, 0);
    top->addWidget(dbEdit(QStringLiteral("Sender"), 40), 0, 1);
    // Mail leaves by SMTP: the server and its password are settings of their own (the
    // password only in the user's private file, never in the database or settings file).
    top->addWidget(label(QStringLiteral("lblHost"), QStringLiteral("Server")), 1, 0);
    top->addWidget(dbEdit(QStringLiteral("Host"), 40), 1, 1);
    // Deliberately a control without a data field, so the typed password does not enter any edited
    // row. It stays in the control until a save hands it to the password store or a test mail uses
    // it directly.
    edtSmtpPassword = new TVeltranaMaskEdit;
    edtSmtpPassword->setObjectName(QStringLiteral("edtSmtpPassword"));
    edtSmtpPassword->setEchoMode(QLineEdit::Password);
    edtSmtpPassword->setMaxLength(128);
    top->addWidget(label(QStringLiteral("lblSmtpPassword"), QStringLiteral("Server password")), 2,
                   0);
    top->addWidget(edtSmtpPassword, 2, 1);
    // The sender address is not shown, yet its edit stays bound to the column, and the test mail
    // takes its reply address from that column. It keeps its own grid line below the format
    // choice.
    QLabel* replyLabel =
        label(QStringLiteral("lblSenderAddress"), QStringLiteral("Sender address"));
    auto* reply = dbEdit(QStringLiteral("SenderAddress"), 40);
    top->addWidget(replyLabel, 4, 0);
    top->addWidget(reply, 4, 1);
    replyLabel->hide();
    reply->hide();
    btnTestEmail = new QPushButton(QStringLiteral("Test e-mail"));
    btnTestEmail->setObjectName(QStringLiteral("btnTestEmail"));
    connect(btnTestEmail, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnTestEmailClick(); }); });
    btnTestEmail->setMinimumWidth(130);
    top->addWidget(btnTestEmail, 0, 2);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);
    auto* format = new QComboBox;
    format->setObjectName(QStringLiteral("Ctrl_EmailDocType"));
    format->addItems({QStringLiteral("MS Word"), QStringLiteral("Adobe Acrobat Reader")});
    // Stores the position, 0 for the first format and 1 for the second. This combo carries the
    // column name as its object name, which is how fillControls finds it again without a member.
    connect(format, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling && m_dm->isOpen())
            m_dm->Ctrltable.setValue(QStringLiteral("Ctrl_EmailDocType"), i);
    });
    top->addWidget(label(QStringLiteral("lblEmailFormat"), QStringLiteral("Format")), 3, 0);
    top->addWidget(format, 3, 1);
    auto* texts = new QTabWidget;
    texts->setObjectName(QStringLiteral("pcEmailTexts"));
    const char* kinds[][3] = {{"AR", "tsEmailStatements", "Statements"},
                              {"FA", "tsEmailInvoices", "Invoices"},
                              {"PO", "tsEmailPurchaseOrders", "Purchase orders"},
                              {"QO", "tsEmailQuotes", "Quotes"}};
    // The short prefix ties a tab to its columns: "FA" leads to FASubject and FAMemo. The same
    // four prefixes are listed again in fillControls, so a new kind of mail has to be added in
    // both places.
    for (const auto& k : kinds) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(k[1]));
        auto* l = new QGridLayout(w);
        const QString prefix = QString::fromLatin1(k[0]);
        l->addWidget(label(QStringLiteral("lbl") + prefix + QStringLiteral("Subject"),
                           QStringLiteral("Subject")),
                     0, 0);
        l->addWidget(dbEdit(prefix + QStringLiteral("Subject"), 40), 0, 1);
        l->addWidget(label(QStringLiteral("lbl") + prefix + QStringLiteral("Memo"),
                           QStringLiteral("Message")),
                     1, 0, Qt::AlignTop);
        auto* memo = new QPlainTextEdit;
        memo->setObjectName(prefix + QStringLiteral("Memo"));
        // Runs on each change of the text and keeps the whole message in the row, so a save needs
        // no extra step to collect it. The filling test keeps the first load from being recorded
        // as an edit.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, prefix] {
            if (!m_filling && m_dm->isOpen())
                m_dm->tblEmailMessages.setValue(prefix + QStringLiteral("Memo"),
                                                memo->toPlainText());
        });
        l->addWidget(memo, 1, 1);
        texts->addTab(w, QString::fromLatin1(k[2]));
    }
    auto* page = new QVBoxLayout(tsEMail);
    page->addLayout(top);
    page->addWidget(texts, 1);
}

// Ten cash accounts, each with a description the user may also type. The descriptions have two
// triggers, leaving the account edit and a change of its column, and both go through
// setCashAccount.
void Tut02_frm::buildCash() {
    auto* grid = new QGridLayout(tsCash);
    grid->addWidget(label(QStringLiteral("lblCashAccount"), QStringLiteral("Account #")), 0, 1);
    grid->addWidget(label(QStringLiteral("lblCashDescription"), QStringLiteral("Description")), 0,
                    2);
    for (int n = 1; n <= 10; ++n) {
        grid->addWidget(label(QStringLiteral("lblCash%1").arg(n), QStringLiteral("Cash %1").arg(n)),
                        n, 0);
        const QString column = QStringLiteral("Ctrl_cash%1").arg(n);
        // The returned box contains the edit and the button. The edit can be looked up by column
        // just below because dbEdit named it so; another object name would make that lookup return
        // null.
        QWidget* field = accountField(column);
        // Leaving a cash account that names an account fills its description from the chart
        // (setting one does too: fieldChanged).
        connect(field->findChild<TVeltranaDBEdit*>(column), &TVeltranaCustomMaskEdit::exited, this,
                [this, n, column] {
                    if (!m_filling && m_dm->isOpen()) {
                        const QString description = QStringLiteral("Ctrl_desc%1").arg(n);
                        // The old description is kept for comparison, and the binding is refreshed
                        // only if the lookup altered it. Merely passing through the field thus
                        // does not reload the other edits.
                        const QVariant before = m_dm->Ctrltable.value(description);
                        m_dm->setCashAccount(n, m_dm->Ctrltable.text(column));
                        if (m_dm->Ctrltable.value(description) != before)
                            DataSource1->refresh();
                    }
                });
        grid->addWidget(field, n, 1);
        grid->addWidget(dbEdit(QStringLiteral("Ctrl_desc%1").arg(n), 30), n, 2);
    }
    grid->setRowStretch(11, 1);
    grid->setColumnStretch(2, 1);
}

// Searches the window for the edit bound to a column, ignoring case, and returns null when there
// is none, as for "PeriodGrid" or a value shown in another kind of control. Most callers must test
// for null. Hidden edits are found too, so those who want to focus the result also test its
// visibility.
TVeltranaDBEdit* Tut02_frm::editOf(const QString& column) const {
    for (TVeltranaDBEdit* e : findChildren<TVeltranaDBEdit*>())
        if (e->DataField().compare(column, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

// Sets a column from code as if it had been typed. What the edits still hold is written first,
// because the refresh at the end reloads them from the rows and would otherwise discard it.
void Tut02_frm::setField(const QString& column, const QString& text) {
    DataSource1->updateRecord();
    DataSource1->setText(column, text);
    DataSource1->refresh();
}

// Called by the binding when a column changes. Two kinds of column need more work: a cash account
// fetches its description, and a foreign currency's name may bring up the usage warning. Others
// pass through untouched.
void Tut02_frm::fieldChanged(const QString& column) {
    if (m_filling || !m_dm->isOpen())
        return;
    // The patterns are compiled once and anchored at both ends, so only the exact columns match.
    // "Ctrl_cash7" yields 7 as the cash account number and "Ctrl_curr2_name" yields currency 2,
    // while "Ctrl_curr2_rate" matches neither.
    static const QRegularExpression cash(QStringLiteral("^Ctrl_cash(\\d+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression currency(QStringLiteral("^Ctrl_curr([1-4])_name$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const auto m = cash.match(column); m.hasMatch()) {
        m_dm->setCashAccount(m.captured(1).toInt(), m_dm->Ctrltable.text(column));
        DataSource1->refresh(); // the edit writing the account keeps its own text
    } else if (const auto m = currency.match(column); m.hasMatch()) {
        currencyNameChanged(m.captured(1).toInt());
    }
}

// Maps the page named in a refusal to its widget. The widget is used rather than a number, so
// callers can ask the tab control for its position. The final return serves a value outside the
// enumeration.
QWidget* Tut02_frm::pageOf(Ut02Page page) const {
    switch (page) {
    case Ut02Page::General:
        return tsGeneral;
    case Ut02Page::Receivables:
        return tsReceivables;
    case Ut02Page::Payables:
        return tsPayables;
    case Ut02Page::Invoicing:
        return tsInvoicing;
    case Ut02Page::Inventory:
        return tsInventory;
    case Ut02Page::Currencies:
        return tsCurrencies;
    case Ut02Page::TaxRates:
        return tsTaxRates;
    case Ut02Page::EMail:
        return tsEMail;
    case Ut02Page::Cash:
        return tsCash;
    }
    return tsGeneral;
}

// Does its work on the first activation only, since the window is activated again whenever it
// regains focus and reloading would wipe out edits. Texts come before data: the messages must be
// translated before open(), and the controls are filled last. If open() throws because another
// session holds the lock, filling is skipped and the handlers keep ignoring input.
void Tut02_frm::FormActivate() {
    if (!firstActivation())
        return;
    // The session's own language string wins when it is set; otherwise language 2 selects French
    // and other values English. This gives table names such as "ut02fr" or "ut02en".
    const QString table = QStringLiteral("ut02") +
                          (m_link.LangStr.isEmpty() ? (m_link.language == 2 ? QStringLiteral("fr")
                                                                            : QStringLiteral("en"))
                                                    : m_link.LangStr);
    try {
        TranslateForm(this, table);
        TranslateForm(frmCurrency, table);
    } catch (const Error&) {
        // Without its language table the screen keeps the texts it was made with.
    }
    // The caption of the menu item or icon that launched the screen.
    if (!m_link.pgmName.isEmpty()) {
        // Set after the translation, which may itself replace the title and header. Done earlier,
        // the menu caption could be lost.
        setWindowTitle(m_link.pgmName);
        lblHeader->setText(m_link.pgmName);
    }
    // The help page and site as they are when the screen first activates.
    try {
        m_helpPages = LoadHelpPages(QStringLiteral("ut02_frm"));
    } catch (const Error&) {
        m_helpPages = HelpPages(); // no help table: the general pages
    }
    m_helpSite = DefaultInfo(m_settingsPath).plain(msg("common.helpsite1", m_link.language));
    // The translated message lists replace the data module's texts.
    m_dm->IntlStrings1 = IntlStrings1->toPlainText().split(QLatin1Char('\n'));
    m_dm->IntlStrings2 = IntlStrings2->toPlainText().split(QLatin1Char('\n'));
    m_dm->open();
    fillControls();
}

// Copies the opened rows and settings into the controls that are not bound edits, then adapts the
// pages to the tax system. The flag is raised before check boxes, combos and memos are set,
// because their change signals would otherwise write the loaded values back as user edits.
// Requires an open data module.
void Tut02_frm::fillControls() {
    m_filling = true;
    // Activating the binding lets the bound edits show their rows. This happens with the flag
    // already raised, so fieldChanged ignores any change reported meanwhile and no currency
    // warning pops up during loading.
    DataSource1->setActive(true);
    const RowBuffer& c = m_dm->Ctrltable;
    const RowBuffer& m = m_dm->tblEmailMessages;
    // Boxes are matched to columns by object name. Those that are not ctrl columns, such as the
    // password and U.S. English boxes, fail the test and are set separately below.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (c.hasColumn(box->objectName()))
            box->setChecked(c.flag(box->objectName()));
    // A company made before the setting keeps the PST on tax 1: empty reads as ticked.
    if (const QString onTax1 = QStringLiteral("Ctrl_PstOnTax1"); c.hasColumn(onTax1))
        findChild<QCheckBox*>(onTax1)->setChecked(c.value(onTax1).isNull() || c.flag(onTax1));
    chkDisplayPW->setChecked(m_dm->displayPassword);
    chkUSEnglish->setChecked(m_dm->usEnglish);
    cbxDateFormat->setCurrentText(m_dm->dateFormat);
    cbxCurrSymbol->setCurrentText(m_dm->currencySymbol);
    cbxAlignment->setCurrentIndex(m_dm->alignRight ? 1 : 0);
    speArCopies->setValue(m_dm->arCopies);
    speApCopies->setValue(m_dm->apCopies);
    // The value from activation is used for the rest of this method, so the radio group, tabs and
    // freight controls agree with each other.
    const int taxSystem = m_dm->taxSystemAtOpen();
    rgpTaxSystem->setItemIndex(taxSystem);
    rgpInventory->setItemIndex(
        static_cast<int>(m_dm->ivctrl.integer(QStringLiteral("Ivctrl_fifo"))));
    // Zero selects the first format and any other stored value the second, so an unexpected number
    // still gives a valid choice.
    if (auto* format = findChild<QComboBox*>(QStringLiteral("Ctrl_EmailDocType")))
        format->setCurrentIndex(c.integer(QStringLiteral("Ctrl_EmailDocType")) == 0 ? 0 : 1);
    for (const char* prefix : {"AR", "FA", "PO", "QO"}) {
        const QString memo = QString::fromLatin1(prefix) + QStringLiteral("Memo");
        if (auto* edit = findChild<QPlainTextEdit*>(memo))
            edit->setPlainText(m.text(memo));
    }
    // Tabs follow the tax system read at activation.
    pcTaxes->setTabVisible(0, taxSystem == 0);
    pcTaxes->setTabVisible(1, taxSystem == 1);
    pcTaxes->setTabVisible(3, taxSystem == 1);
    pcTaxes->setTabVisible(2, taxSystem == 2);
    pcTaxes->setTabVisible(4, taxSystem == 2);
    if (m_dm->taxSystemAtOpen() != 0) {
        // Outside the Canadian system the Canada tab's first fields name taxes 1 and 2.
        findChild<QLabel*>(QStringLiteral("lblFedTaxNo"))
            ->setText(msg("ut02.tax1Number", m_dm->language()));
        findChild<QLabel*>(QStringLiteral("lblProTaxNo"))
            ->setText(msg("ut02.tax2Number", m_dm->language()));
        findChild<QLabel*>(QStringLiteral("lblFedAccnt"))
            ->setText(msg("ut02.tax1Account", m_dm->language()));
        findChild<QLabel*>(QStringLiteral("lblFedRate"))
            ->setText(msg("ut02.tax1Rate", m_dm->language()));
        // The numbers count provinces from 1, while the table is indexed from 0, so 2 refers to
        // entry 1. The table must therefore keep at least ten entries, in the same order. For each
        // listed one the PST rate and the account are hidden along with the account's button; the
        // HST rate stays.
        for (int row : {2, 6, 7, 8, 9, 10}) {
            const ProvinceTaxColumns& p = provinceTaxColumns()[static_cast<size_t>(row - 1)];
            for (const char* column : {p.pstRate, p.account}) {
                editOf(QString::fromLatin1(column))->hide();
                if (auto* pick = findChild<QPushButton*>(QStringLiteral("btn") +
                                                         QString::fromLatin1(column)))
                    pick->hide();
            }
        }
    }
    // Both sales grids are loaded from the one sales list, as are both purchase grids from theirs,
    // although at most one of each is visible. The hidden ones need no separate treatment.
    for (QTableWidget* grid : {grdSalesVat, grdSalesOther})
        fillTaxGrid(grid, true);
    for (QTableWidget* grid : {grdPurchVat, grdPurchOther})
        fillTaxGrid(grid, false);
    // The freight list of the VAT and Other systems covers the two Canadian boxes.
    lbTaxes->clear();
    for (int i = 0; i < m_dm->freightDescriptions.size(); ++i) {
        auto* item = new QListWidgetItem(m_dm->freightDescriptions[i], lbTaxes);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_dm->freightChecks[static_cast<size_t>(i)] ? Qt::Checked
                                                                        : Qt::Unchecked);
    }
    lbTaxes->setVisible(taxSystem > 0);
    findChild<QCheckBox*>(QStringLiteral("Ctrl_FreightTax1"))->setVisible(taxSystem == 0);
    findChild<QCheckBox*>(QStringLiteral("Ctrl_FreightTax2"))->setVisible(taxSystem == 0);
    // Lowered before the period grid is filled, because that method raises and lowers the flag
    // itself and is also called on its own.
    m_filling = false;
    fillPeriodGrid();
}

// Rebuilds the grid from the data module in one of two shapes: number, start and end for ranges
// (period type 1), or number and month name otherwise. It is also the way to undo a rejected
// entry, since it replaces whatever the cells say. The flag keeps periodCellChanged from taking
// the new items for edits.
void Tut02_frm::fillPeriodGrid() {
    m_filling = true;
    // clear() removes the headings together with the cells, which is why both branches set their
    // headings again each time.
    grdPeriods->clear();
    const bool ranges = m_dm->periodTypeAtOpen() == 1;
    if (ranges) {
        grdPeriods->setColumnCount(3);
        grdPeriods->setHorizontalHeaderLabels({msg("ut02.per", m_dm->language()),
                                               msg("ut02.fromDate", m_dm->language()),
                                               msg("ut02.date", m_dm->language())});
        grdPeriods->setRowCount(static_cast<int>(m_dm->periodRanges.size()));
        for (int r = 0; r < grdPeriods->rowCount(); ++r) {
            const RangeRow& row = m_dm->periodRanges[static_cast<size_t>(r)];
            // A new range without a number shows an empty cell instead of 0, so the user sees that
            // it still has to be entered. A row that is not pending shows its number whatever it
            // is.
            grdPeriods->setItem(r, 0,
                                new QTableWidgetItem(row.pending && row.range.period == 0
                                                         ? QString()
                                                         : QString::number(row.range.period)));
            grdPeriods->setItem(r, 1,
                                new QTableWidgetItem(dateText(row.range.from, m_dm->dateFormat)));
            grdPeriods->setItem(r, 2,
                                new QTableWidgetItem(dateText(row.range.to, m_dm->dateFormat)));
        }
    } else {
        grdPeriods->setColumnCount(2);
        grdPeriods->setHorizontalHeaderLabels(
            {msg("ut02.per", m_dm->language()), msg("ut02.month", m_dm->language())});
        grdPeriods->setRowCount(static_cast<int>(m_dm->periods.size()));
        for (int r = 0; r < grdPeriods->rowCount(); ++r) {
            const MonthPeriod& p = m_dm->periods[static_cast<size_t>(r)];
            auto* number = new QTableWidgetItem(QString::number(p.number));
            // Month numbers are fixed here and only the name can be edited, so the change handler
            // has to deal with column 1 alone in this shape.
            number->setFlags(number->flags() & ~Qt::ItemIsEditable);
            grdPeriods->setItem(r, 0, number);
            grdPeriods->setItem(r, 1, new QTableWidgetItem(p.name));
        }
    }
    grdPeriods->resizeColumnToContents(0);
    m_filling = false;
}

// Takes over a cell the user edited. In month mode the trimmed name is stored and nothing else
// happens. In range mode the entry is parsed and offered to the data module, and the grid is then
// refilled whatever the outcome, so a refused or unreadable entry gives way to the value actually
// held.
void Tut02_frm::periodCellChanged(int row, int column) {
    if (m_filling || !m_dm->isOpen())
        return;
    const QString text = grdPeriods->item(row, column)->text().trimmed();
    if (m_dm->periodTypeAtOpen() != 1) {
        if (column == 1 && row < static_cast<int>(m_dm->periods.size()))
            m_dm->periods[static_cast<size_t>(row)].name = text;
        return;
    }
    if (column == 0) {
        bool ok = false;
        const int period = text.toInt(&ok);
        // Text that is not a whole number is dropped without a message, and the refill below
        // brings the former number back. A number already used is refused by the data module, with
        // a message.
        if (ok) {
            if (const auto refusal = m_dm->setRangePeriod(row, period))
                showRefusal(*refusal);
        }
    } else {
        try {
            const QDate date = parseDate(text, m_dm->dateFormat, m_dm->language());
            if (column == 1) {
                // The order of the two conditions matters. setRangeFrom stores the new start first
                // and returns true only when period 1's start changed; only then is the question
                // asked. Answering No therefore keeps the new start and leaves the other ranges
                // alone, whereas Yes recomputes them all.
                if (m_dm->setRangeFrom(row, date) &&
                    MessageService::instance().show(MessageKind::Question, QString(),
                                                    m_dm->message(Ut02Line1::RebuildPeriods, true),
                                                    QMessageBox::Yes | QMessageBox::No,
                                                    QMessageBox::NoButton,
                                                    this) == QMessageBox::Yes)
                    m_dm->rebuildRanges();
            } else
                m_dm->setRangeTo(row, date);
        } catch (const Error& e) {
            showError(e.message(), this);
        }
    }
    fillPeriodGrid();
}

// Shows one tax list in one grid, row for row, so a grid row is also the index into the list. The
// description cannot be edited because it comes from the chart of accounts along with the account.
void Tut02_frm::fillTaxGrid(QTableWidget* grid, bool sales) {
    m_filling = true;
    const std::vector<TaxCode>& codes = sales ? m_dm->taxRates : m_dm->taxRatesP;
    grid->setRowCount(static_cast<int>(codes.size()));
    for (int r = 0; r < grid->rowCount(); ++r) {
        const TaxCode& t = codes[static_cast<size_t>(r)];
        grid->setItem(r, 0, new QTableWidgetItem(t.account.toString()));
        auto* description = new QTableWidgetItem(t.description);
        description->setFlags(description->flags() & ~Qt::ItemIsEditable);
        grid->setItem(r, 1, description);
        grid->setItem(r, 2, new QTableWidgetItem(QString::number(t.rate, 'g', 10)));
        grid->setItem(r, 3, new QTableWidgetItem(t.code.toString()));
    }
    m_filling = false;
}

// Applies one edited tax cell and then refills the grid. The refill is needed even on success,
// since accepting an account also changes the description in the next cell.
void Tut02_frm::taxCellChanged(QTableWidget* grid, bool sales, int row, int column) {
    if (m_filling || !m_dm->isOpen())
        return;
    std::vector<TaxCode>& codes = sales ? m_dm->taxRates : m_dm->taxRatesP;
    if (row < 0 || row >= static_cast<int>(codes.size()))
        return;
    const QString text = grid->item(row, column)->text().trimmed();
    TaxCode& t = codes[static_cast<size_t>(row)];
    bool ok = true;
    if (column == 0) {
        // Accounts go through the data module because they must exist in the chart and bring their
        // description with them. Writing the field directly would skip both.
        if (const auto refusal = m_dm->setTaxAccount(sales, row, text))
            showRefusal(*refusal);
    } else if (column == 2) {
        // An empty cell means a rate of 0. Text that is not a number leaves the former rate in
        // place and leads to the message below; "7,5" is such a case, as a decimal point is
        // expected.
        const double rate = text.isEmpty() ? 0 : text.toDouble(&ok);
        if (ok)
            t.rate = rate;
    } else if (column == 3) {
        t.code = text.isEmpty() ? QVariant() : QVariant(text.toInt(&ok));
    }
    if (!ok)
        showError(msg("rowbuffer.notNumber", m_dm->language()).arg(text), this);
    fillTaxGrid(grid, sales);
}

// Behind the "..." button and the F2 key of the cash accounts. Closing the list without a choice
// changes nothing, unlike accountF2. The focus returns to the edit, so the user can go on from
// there.
void Tut02_frm::pickButtonClick(const QString& column) {
    TVeltranaDBEdit* e = editOf(column);
    if (!e || !pickAccount || !m_dm->isOpen())
        return;
    const auto chosen = pickAccount(this);
    if (!chosen)
        return; // closed without a choice: the account stays
    setField(column, QString::number(*chosen));
    e->setFocus();
}

// The F2 variant for accounts other than cash: closing the list without a choice sets the account
// to 0, which gives the user a way to clear it. It must not be merged with pickButtonClick, which
// keeps the old account in that case.
void Tut02_frm::accountF2(const QString& column) {
    if (!editOf(column) || !pickAccount || !m_dm->isOpen())
        return;
    const auto chosen = pickAccount(this);
    setField(column, QString::number(chosen.value_or(0)));
}

// Shows who uses a foreign currency when its name is altered. A name equal to the one that was
// read is not reported as changed, so typing the original back brings no warning. The new name is
// kept either way; this only informs.
void Tut02_frm::currencyNameChanged(int n) {
    const QString column = QStringLiteral("Ctrl_curr%1_name").arg(n);
    if (!m_dm->isOpen() || !m_dm->Ctrltable.isChanged(column))
        return;
    const QStringList lines = m_dm->currencyWarningLines(n);
    if (lines.isEmpty())
        return;
    frmCurrency->memList->setPlainText(lines.join(QLatin1Char('\n')));
    frmCurrency->exec();
}

// Returns true only when the post went through. An Abort has two sources, told apart by m_refusal:
// unset, an edit rejected its own text; set, the data module's check refused the save. In the
// second case the page and field named by the refusal are brought forward.
bool Tut02_frm::btnSaveClick() {
    if (!m_dm->isOpen())
        return false;
    // A refusal left over from an earlier attempt would make an edit's own Abort look like a
    // refused check and send the user to the wrong page.
    m_refusal.reset();
    try {
        // The navigator's post writes what the edits hold, runs the checks and the save
        // sequence, then its click closes the screen.
        DBNavigator1->BtnClick(TDBNavigator::nbPost);
    } catch (const Abort&) {
        if (!m_refusal)
            return false; // an edit refused its text and has said so
        QWidget* page = pageOf(m_refusal->page);
        const int index = PageControl1->indexOf(page);
        // The cash page shows its tab only while it holds a refused account.
        if (!PageControl1->isTabVisible(index))
            PageControl1->setTabVisible(index, true);
        PageControl1->setCurrentIndex(index);
        // The grid is not a bound edit and so has a name of its own in the refusal. It is refilled
        // before taking the focus, so the user sees the ranges as the data module holds them.
        // Other fields are focused only if they exist and are visible.
        if (m_refusal->field == QLatin1String("PeriodGrid")) {
            fillPeriodGrid();
            grdPeriods->setFocus();
        } else if (TVeltranaDBEdit* e = editOf(m_refusal->field); e && e->isVisible()) {
            e->setFocus();
        }
        return false;
    } catch (...) {
        // Other failures, such as a database error, are reported here and not passed on. The
        // result is false, and the window is not closed by this method.
        handleException(std::current_exception());
        return false;
    }
    return true;
}

// Used for entries refused at once as well as for a refused save. The refusal holds only a line
// number and a list choice, so the text appears in the language of the lists now in the data
// module.
void Tut02_frm::showRefusal(const Ut02Refusal& refusal) {
    MessageService::instance().show(refusal.kind, QString(),
                                    m_dm->message(refusal.line, refusal.firstList), QMessageBox::Ok,
                                    QMessageBox::NoButton, this);
}

// The binding's post hook and the actual save. A refusal is shown, remembered for btnSaveClick and
// turned into an Abort, which stops the navigator before its click closes the window. Password and
// mail sender are dealt with only after the save succeeded, so a refused save leaves both as they
// were.
void Tut02_frm::postClick() {
    // Read before save(), which ends the edit in the data module, so the password handling below
    // does not depend on the rows still being loaded.
    const QString host = m_dm->tblEmailMessages.text(QStringLiteral("Host"));
    if (auto refusal = m_dm->save()) {
        showRefusal(*refusal);
        m_refusal = refusal;
        throw Abort();
    }
    // The password typed for the mail server goes to the user's private file only, bound to
    // that server: another server never receives it.
    if (!edtSmtpPassword->Text().isEmpty()) {
        // The typed text is removed from the control as soon as it is stored. An empty control
        // means "leave the stored password alone", so there is no way to erase one from here.
        smtpPasswords.save(edtSmtpPassword->Text(), host);
        edtSmtpPassword->SetText(QString());
    } else if (!smtpPasswords.server().isEmpty() && smtpPasswords.load(host).isEmpty()) {
        showInformation(m_dm->message(20), this);
    }
    // Comes last because it reads the settings file written by the save and the password stored
    // just above. Run earlier, it would install the former values.
    installSmtpSender(m_settingsPath, smtpPasswords);
}

// With an open data module the navigator's cancel drops the edit and its click closes the window.
// If activation failed there is nothing to cancel, and the window is closed directly.
void Tut02_frm::btnCancelClick() {
    if (m_dm->isOpen())
        DBNavigator1->BtnClick(TDBNavigator::nbCancel);
    else
        closeScreen();
}

// Quitting is the same as cancelling: unsaved changes are dropped without a question.
void Tut02_frm::btnQuitClick() {
    btnCancelClick();
}

// The common end for save and cancel. The data module is cancelled only if it is still open, so
// the lock is not left behind. The binding is switched off before close(), and the close event
// then finds nothing more to do.
void Tut02_frm::closeScreen() {
    if (m_dm->isOpen())
        m_dm->cancel();
    DataSource1->setActive(false);
    close();
}

void Tut02_frm::closeEvent(QCloseEvent* event) {
    // Closing the window any way ends the visit without writing anything.
    if (m_dm->isOpen()) {
        m_dm->cancel();
        DataSource1->setActive(false);
    }
    TfrmVeltMain::closeEvent(event);
}

// Key events arrive already accepted, so the event is ignored first; only then does isAccepted()
// show whether FormKeyDown used the key. Keys it leaves alone go on to the base class.
void Tut02_frm::keyPressEvent(QKeyEvent* event) {
    // A key sent to the window itself while a control has the focus (the key preview sees
    // only the focused control's keys).
    event->ignore();
    FormKeyDown(event);
    if (!event->isAccepted())
        TfrmVeltMain::keyPressEvent(event);
}

// Language 2 opens the French page and other languages the English one. The page names and site
// were fixed at the first activation; the settings file's folder is passed along to build the
// address.
void Tut02_frm::btnHelpClick() {
    ShowInHelpBrowser(helpPageAddress(m_helpSite,
                                      m_link.language == 2 ? m_helpPages.fr : m_helpPages.en,
                                      QFileInfo(m_settingsPath).absolutePath(), m_link.language));
}

// Sends a trial message from the sender to itself, with the statement subject and text as they
// stand on the screen, saved or not. Returns false when nothing was sent. Global state is altered
// on the way, both the mail sender and the window flag, so whatever way the sending ends must pass
// through the restore step.
bool Tut02_frm::btnTestEmailClick() {
    if (!m_dm->isOpen())
        return false;
    // Text still sitting in the focused edit is written to the row first; otherwise the test would
    // use the previous server or sender.
    DataSource1->updateRecord();
    const RowBuffer& m = m_dm->tblEmailMessages;
    const QString sender = m.text(QStringLiteral("Sender")).trimmed();
    if (sender.isEmpty()) {
        showInformation(m_dm->message(Ut02Line::SenderAddressMissing), this);
        if (TVeltranaDBEdit* e = editOf(QStringLiteral("Sender")); e && e->isVisible())
            e->setFocus();
        return false;
    }
    // The real sender takes the settings shown (the test is of them); another one (the
    // desktop's mail program, a test's recorder) is used as it is.
    const bool smtp = dynamic_cast<report::SmtpMailSender*>(&report::MailSender::instance());
    if (smtp)
        report::MailSender::install(smtpSenderFor(
            m.text(QStringLiteral("Host")), sender, m.text(QStringLiteral("SenderAddress")),
            edtSmtpPassword->Text().isEmpty() ? smtpPasswords.load(m.text(QStringLiteral("Host")))
                                              : edtSmtpPassword->Text()));
    report::TAFQuickMail mail;
    mail.language = m_link.language;
    mail.ShowDialog = false;
    mail.FromEmail = sender;
    mail.ToEmail = {sender};
    mail.Subject = m.text(QStringLiteral("ARSubject"));
    mail.TextToSend = memoLines(m.text(QStringLiteral("ARMemo")));
    // The mail program's windows must be able to come over the screen while it sends.
    const bool onTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    const bool shown = isVisible();
    auto stayOnTop = [this, shown](bool on) {
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown)
            show();
    };
    if (onTop)
        stayOnTop(false);
    // Puts back the window flag and, if SMTP was in use, the sender built from the saved settings.
    // Without the latter, unsaved trial settings would remain in use for the whole program.
    auto restore = [&] {
        if (onTop)
            stayOnTop(true);
        // The program keeps sending with the saved settings, not the ones just tried.
        if (smtp)
            installSmtpSender(m_settingsPath, smtpPasswords);
    };
    bool sent = false;
    try {
        sent = mail.SendMail();
    } catch (...) {
        // The exception is passed on after restoring, so the guard around the button can report
        // it.
        restore();
        throw;
    }
    restore();
    return sent;
}

// Adds F2 to the account edits and a double click to the retained earnings account. The watched
// control's object name is its column, which is why no map from control to column is needed.
// Returning true consumes the event, so the edit does not handle it as well; the rest goes to the
// base class.
bool Tut02_frm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        const QString column = watched->objectName();
        if (m_accountColumns.contains(column)) {
            // A cash account behaves like its pick button; the others take 0 without a choice.
            if (column.startsWith(QLatin1String("Ctrl_cash")))
                pickButtonClick(column);
            else
                accountF2(column);
            return true;
        }
    }
    // Only this one account opens the list on a double click, with the same effect as F2: leaving
    // the list without a choice sets it to 0.
    if (event->type() == QEvent::MouseButtonDblClick &&
        watched->objectName() == QLatin1String("Comp_Ret_Earn_accnt")) {
        accountF2(QStringLiteral("Comp_Ret_Earn_accnt"));
        return true;
    }
    return TfrmVeltMain::eventFilter(watched, event);
}

} // namespace orvel
