/*
 * Builds the two-tab Orvel Mobile screen in code and turns its buttons into calls on m_dm, showing
 * each outcome as a message or a reset of the fields. The constructor only creates and connects
 * widgets; the first FormActivate fills them from storage. Saving writes the fields and then reads
 * them back, so the screen shows what was stored. The upload runs inside its click handler, and
 * its progress callback keeps the window painted meanwhile.
 */
#include "remote/ut08_frm.h"

#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "foundation/datamodules.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvel::remote {

namespace {

// Returns the same pointer with its own type, so a widget can be created, named and assigned to
// its member in one expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The label has no parent yet; the layout it is added to hands it to a widget that owns it. Text
// is read as Latin-1, so a UTF-8 literal with accents would come out garbled.
QLabel* captionLabel(const char* name, const char* text) {
    return named(new QLabel(QString::fromLatin1(text)), name);
}

} // namespace

Tut08_frm::Tut08_frm(const QString& settingsPath, const QString& passwordFolder, QWidget* parent)
    : TfrmVeltMain(parent), m_dm(settingsPath, passwordFolder) {
    setObjectName(QStringLiteral("Tut08_frm"));
    setWindowTitle(QStringLiteral("Orvel Mobile"));
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    // Widgets are made without a parent here and get one when a tab control or layout takes them
    // in. One that is created but not added would neither show in the window nor be deleted with
    // it.
    PageControl1 = named(new QTabWidget, "PageControl1");

    // General: the server, the remote tables and the upload.
    TabSheet1 = named(new QWidget, "TabSheet1");
    auto* general = new QVBoxLayout(TabSheet1);
    auto* explanation = captionLabel("Label1", "With this option you can upload your data to "
                                               "the mobile server. You can also set your "
                                               "mobile user code and password.");
    explanation->setWordWrap(true);
    general->addWidget(explanation);
    auto* row = new QHBoxLayout;
    auto* serverBox = named(new QGroupBox(QStringLiteral("Mobile server")), "GroupBox1");
    auto* form = new QFormLayout(serverBox);
    auto edit = [](const char* name, int width) {
        auto* e = named(new QLineEdit, name);
        e->setMinimumWidth(width);
        return e;
    };
    HostEdit = edit("HostEdit", 180);
    PortEdit = edit("PortEdit", 60);
    // The validator restrains typing only. The box can still be left empty, which is why
    // SaveBtnClick has its own fallback for the port. Having the edit as parent, the validator is
    // deleted with it.
    PortEdit->setValidator(new QIntValidator(1, 65535, PortEdit));
    DatabaseEdit = edit("DatabaseEdit", 140);
    CustomerDbEdit = edit("CustomerDbEdit", 140);
    UserEdit = edit("UserEdit", 140);
    PasswordEdit = edit("PasswordEdit", 140);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    CaEdit = edit("CaEdit", 180);
    CustomerIdEdit = edit("CustomerIdEdit", 80);
    // The upper limit stays below the largest 32-bit int, 2147483647, so toInt() on a typed id
    // cannot overflow and turn into 0.
    CustomerIdEdit->setValidator(new QIntValidator(1, 999999999, CustomerIdEdit));
    form->addRow(captionLabel("Label3", "Host"), HostEdit);
    form->addRow(captionLabel("Label4", "Port"), PortEdit);
    form->addRow(captionLabel("Label5", "Mobile database"), DatabaseEdit);
    form->addRow(captionLabel("Label6", "Customer database"), CustomerDbEdit);
    form->addRow(captionLabel("Label7", "User"), UserEdit);
    form->addRow(captionLabel("Label8", "Password"), PasswordEdit);
    form->addRow(captionLabel("Label9", "Certificate authority"), CaEdit);
    form->addRow(captionLabel("Label10", "Customer id"), CustomerIdEdit);
    SaveBtn = named(new QPushButton(QStringLiteral("Save settings")), "SaveBtn");
    form->addRow(QString(), SaveBtn);
    row->addWidget(serverBox);
    auto* tablesBox = named(new QGroupBox(QStringLiteral("Remote tables")), "GroupBox2");
    auto* tablesLayout = new QVBoxLayout(tablesBox);
    // Four columns, to match the headers and the cells that fillTables writes; change them
    // together.
    Grid1 = named(new QTableWidget(0, 4), "Grid1");
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->verticalHeader()->hide();
    Grid1->horizontalHeader()->setStretchLastSection(true);
    Grid1->setMinimumWidth(430);
    tablesLayout->addWidget(Grid1);
    row->addWidget(tablesBox, 1);
    general->addLayout(row, 1);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(captionLabel("Label2", "Progress"));
    ProgressText = named(new QLabel, "ProgressText");
    ProgressText->setMinimumWidth(220);
    progressRow->addWidget(ProgressText);
    ProgressBar1 = named(new QProgressBar, "ProgressBar1");
    // A range of 0 to 1 at value 0 draws an empty bar. A range of 0 to 0 would make Qt show the
    // moving busy indicator before any upload has begun.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    progressRow->addWidget(ProgressBar1, 1);
    Button1 = named(new QPushButton(QStringLiteral("Upload Data")), "Button1");
    progressRow->addWidget(Button1);
    general->addLayout(progressRow);
    PageControl1->addTab(TabSheet1, QStringLiteral("General"));

    // Mobile Login.
    TabSheet2 = named(new QWidget, "TabSheet2");
    auto* login = new QVBoxLayout(TabSheet2);
    auto* loginForm = new QFormLayout;
    Edit3 = edit("Edit3", 180);
    Edit4 = edit("Edit4", 180);
    Edit4->setEchoMode(QLineEdit::Password);
    loginForm->addRow(captionLabel("Label12", "User Code"), Edit3);
    loginForm->addRow(captionLabel("Label13", "Password"), Edit4);
    Button2 = named(new QPushButton(QStringLiteral("Update")), "Button2");
    loginForm->addRow(QString(), Button2);
    login->addLayout(loginForm);
    login->addStretch(1);
    PageControl1->addTab(TabSheet2, QStringLiteral("Mobile Login"));
    outer->addWidget(PageControl1, 1);

    auto* bar = new QHBoxLayout;
    Help_btn = named(new QPushButton(QStringLiteral("Help")), "Help_btn");
    Exit_btn = named(new QPushButton(QStringLiteral("Exit")), "Exit_btn");
    bar->addStretch(1);
    bar->addWidget(Help_btn);
    bar->addWidget(Exit_btn);
    outer->addLayout(bar);
    setCentralWidget(central);
    resize(900, 520);

    // These handlers can throw, for instance when Button2Click meets a refused TLS check, and Qt
    // does not support exceptions passing through its signal delivery. They are therefore
    // connected through guardedHandler; a new handler that may throw belongs there too. Exit only
    // closes the window and is connected directly.
    connect(SaveBtn, &QPushButton::clicked, this, guardedHandler(this, &Tut08_frm::SaveBtnClick));
    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tut08_frm::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guardedHandler(this, &Tut08_frm::Button2Click));
    connect(Help_btn, &QPushButton::clicked, this, guardedHandler(this, &Tut08_frm::Help_btnClick));
    connect(Exit_btn, &QPushButton::clicked, this, [this] { close(); });
}

void Tut08_frm::FormActivate() {
    // Loads once, so coming back to the window does not overwrite what the user has typed but not
    // saved.
    if (!firstActivation())
        return;
    // Has to precede fillTables, which takes the customer id from the edit box that this call
    // fills.
    showServer();
    fillTables();
    Edit3->setText(m_dm.storedMobileUser());
    Edit4->clear();
    PageControl1->setCurrentWidget(TabSheet1);
}

void Tut08_frm::showServer() {
    const RemoteServer s = m_dm.server();
    HostEdit->setText(s.host);
    PortEdit->setText(QString::number(s.port));
    DatabaseEdit->setText(s.mobileDatabase);
    CustomerDbEdit->setText(s.customerDatabase);
    UserEdit->setText(s.user);
    PasswordEdit->clear(); // never shown: an empty box keeps the stored password
    // The hint appears only when a password is stored, so the user can tell an empty box that
    // keeps a password from one with nothing behind it.
    PasswordEdit->setPlaceholderText(s.password.isEmpty() ? QString() : msg("remote.passwordKept"));
    CaEdit->setText(s.caFile);
    CustomerIdEdit->setText(s.customerId > 0 ? QString::number(s.customerId) : QString());
}

// Shows the remote names for the id now in CustomerIdEdit: with 42 the table cli is listed as
// cli_42, and without an id as cli_?.
void Tut08_frm::fillTables() {
    const int id = CustomerIdEdit->text().toInt();
    Grid1->setHorizontalHeaderLabels({msg("remote.columnTable"), msg("remote.columnRemote"),
                                      msg("remote.columnCount"), msg("remote.columnKey")});
    // The rows must exist before setItem is called, as QTableWidget does not place items outside
    // its range. On a refill it deletes the item that a cell held before.
    Grid1->setRowCount(int(remoteTables().size()));
    int r = 0;
    for (const RemoteTable& t : remoteTables()) {
        const QStringList cells{t.name, id > 0 ? t.remoteName(id) : t.name + QStringLiteral("_?"),
                                QString::number(t.columns.size()),
                                t.key.join(QStringLiteral(", "))};
        for (int c = 0; c < cells.size(); ++c)
            Grid1->setItem(r, c, new QTableWidgetItem(cells[c]));
        ++r;
    }
    Grid1->resizeColumnsToContents();
}

void Tut08_frm::SaveBtnClick() {
    RemoteServer s;
    s.host = HostEdit->text();
    // An empty or unreadable port gives 0 and falls back to 3306, the usual MariaDB port; "3307"
    // is kept as typed.
    s.port = PortEdit->text().toInt() > 0 ? PortEdit->text().toInt() : 3306;
    s.mobileDatabase = DatabaseEdit->text();
    s.customerDatabase = CustomerDbEdit->text();
    s.user = UserEdit->text();
    s.caFile = CaEdit->text();
    s.customerId = CustomerIdEdit->text().toInt();
    // The password travels beside the server record, not in it, because an empty box means "keep
    // the stored one" and not "no password".
    m_dm.saveServer(s, PasswordEdit->text());
    // Reads everything back: spaces around the text disappear, a defaulted port becomes visible
    // and the typed password is cleared. The table names then follow the new customer id.
    showServer();
    fillTables();
    showInformation(msg("remote.settingsSaved"), this);
}

void Tut08_frm::Button1Click() {
    UploadResult result;
    QList<QWidget*> controls{Button1, Button2, SaveBtn, Exit_btn};
    // Button1 must not start a second upload while this one runs, and the others would change
    // settings or close the window underneath it.
    for (QWidget* w : controls)
        w->setEnabled(false);
    // Enables the buttons again however the handler ends, be it an early return or an exception
    // from the upload. It refers to the controls list, which must be declared before it so that it
    // is destroyed later.
    struct Enable {
        QList<QWidget*>& controls;
        ~Enable() {
            for (QWidget* w : controls)
                w->setEnabled(true);
        }
    } enable{controls};
    QString shownStep;
    const auto outcome = m_dm.upload(
        openCompanyConnectionString(), result, [&](const QString& step, int done, int total) {
            // The callback may come many times within one step; the label text is looked up and
            // set only when the step changes.
            if (step != shownStep) {
                shownStep = step;
                ProgressText->setText(msg(step.toStdString()));
            }
            // A total of 0 gives the range 0 to 0, Qt's busy indicator, and a negative total is
            // treated the same way. With done 30 and total 120 the bar stands at 25 percent.
            ProgressBar1->setRange(0, qMax(total, 0));
            ProgressBar1->setValue(done);
            // The upload blocks the event loop, so without this the label and bar would not
            // repaint. User input is left waiting in the queue, which keeps clicks and keys from
            // starting another handler in the middle of the upload.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    switch (outcome) {
    case Tut08_dm::UploadOutcome::NotCompanyOne:
        showWarning(msg("remote.onlyCompanyOne"), this);
        return;
    case Tut08_dm::UploadOutcome::NotConfigured:
        showWarning(msg("remote.notConfigured"), this);
        return;
    case Tut08_dm::UploadOutcome::Done:
        break;
    }
    // Done means that the upload ran to its end, not that each row arrived, so failed rows are
    // reported here in place of the success message. At most five failures are listed: with eight,
    // the first five appear under the full count. Their text is inserted by the last arg() so that
    // a "%1" within it is not taken for a placeholder.
    if (result.failed > 0) {
        showWarning(msg("remote.uploadFailedRows")
                        .arg(result.failed)
                        .arg(result.rows)
                        .arg(result.failures.mid(0, 5).join(QLatin1Char('\n'))),
                    this);
        return;
    }
    showInformation(msg("remote.uploadFinished").arg(result.rows), this);
}

void Tut08_frm::Button2Click() {
    // Read before the update, so that reset can put back the login that was valid when the button
    // was pressed.
    const QString stored = m_dm.storedMobileUser();
    auto reset = [&] {
        Edit3->setText(stored);
        Edit4->clear();
    };
    switch (m_dm.updateMobileLogin(Edit3->text(), Edit4->text())) {
    case Tut08_dm::LoginOutcome::Unchanged:
        return;
    // Incomplete input and a missing server setup leave both boxes as typed, so the user can
    // complete them and press Update again. The refusals further down, which follow an attempt to
    // reach the server, restore the stored login and clear the password.
    case Tut08_dm::LoginOutcome::Incomplete:
        showWarning(msg("remote.loginIncomplete"), this);
        return;
    case Tut08_dm::LoginOutcome::NotConfigured:
        showWarning(msg("remote.notConfigured"), this);
        return;
    case Tut08_dm::LoginOutcome::Unreachable:
        reset();
        showWarning(msg("remote.serverUnavailable"), this);
        return;
    case Tut08_dm::LoginOutcome::LoginTaken:
        reset();
        showWarning(msg("remote.loginUnavailable"), this);
        return;
    case Tut08_dm::LoginOutcome::NoCustomerRow:
        reset();
        showWarning(msg("remote.noCustomerRow"), this);
        return;
    case Tut08_dm::LoginOutcome::Saved:
        // The accepted login stays visible, while the password box is emptied; pressing Update
        // again then counts as unchanged.
        Edit4->clear();
        showInformation(msg("remote.loginSaved"), this);
        return;
    }
}

void Tut08_frm::Help_btnClick() {
    // Help is requested under the object name set in the constructor, so changing that name also
    // changes which help is asked for.
    showScreenHelp(objectName());
}

} // namespace orvel::remote
