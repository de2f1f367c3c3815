/*
 * Runs the account statement screen: it gathers the choices, then previews, exports, prints or
 * e-mails the statements. Every route turns the boxes into a selection and options, which the data
 * module turns into reports. A preview or export is one report of all selected clients in the base
 * layout, while printing and e-mailing build one report per client in that client's own layout.
 * The rate accepted in choicesAccepted is kept in m_rate for the interest reversal, the printing
 * and the interest charge. The e-mail button works apart from those hooks and reads the rate
 * itself.
 */
#include "receivables/ar08_frm.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/mail.h"
#include "report/paperbins.h"
#include "report/printersettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::receivables {

Tar08_frm::Tar08_frm(QWidget* parent) : Tar08_frm(openCompanyConnectionString(), parent) {}

// Language 0 falls back to 1, and an empty module user to the main one. The two currency boxes
// stay empty until activated has opened the data module.
Tar08_frm::Tar08_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("ar08"), QString(), parent),
      m_dm(
          std::make_unique<Tar08_dm>(companyConnection, MainLink.language ? MainLink.language : 1,
                                     ModuleLink.user.isEmpty() ? MainLink.user : ModuleLink.user)) {
    setObjectName(QStringLiteral("Tar08_frm"));
    setWindowTitle(QStringLiteral("Account statements"));
    // Both print and EmailBtnClick hand their documents to this function; a false result stops the
    // printing of all later statements in that run.
    printDocument = [](const report::RenderedDocument& doc, report::PrintJob& job) {
        return job.print(doc);
    };
    QWidget* central = centralWidget();
    page()->setSpacing(8);
    // The print goes to the statement printer of the settings file, or asks for one.
    removePrinterChoice();

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    RadioGroup1 = accountsGroup(central, "RadioGroup1", 3);
    left->addWidget(RadioGroup1);

    auto* grid = new QGridLayout;
    m_clients = declare(clientRangeChoice("Label1", "Label2", true), grid);
    m_territory = declare(territoryChoice("Label3", 12, 60, true), grid);
    Label1 = m_clients.fromBox().label(), Edit1 = m_clients.fromBox().box();
    SearchBtn1 = m_clients.fromBox().button();
    Label2 = m_clients.toBox().label(), Edit2 = m_clients.toBox().box();
    SearchBtn2 = m_clients.toBox().button();
    Label3 = m_territory.label(), Edit3 = m_territory.box(), SearchBtn3 = m_territory.button();
    Label4 = withObjectName(new QLabel(QStringLiteral("Print date"), central), "Label4");
    DateTimePicker1 = withObjectName(new TDateEdit(central), "DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(toQtDateTimeFormat(shortDateFormat()) +
                                      QStringLiteral(" HH:mm"));
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(DateTimePicker1, 3, 1, 1, 2);
    // The explicit row 4 leaves row 3 to the print date, which is placed by hand above.
    m_minimum = declare({.kind = ChoiceKind::Code,
                         .name = "Edit4",
                         .captionName = "Label5",
                         .caption = "Minimum balance to print",
                         .length = 15,
                         .width = 110,
                         .buttonColumn = true},
                        grid, 4);
    m_rateBox = declare({.kind = ChoiceKind::Code,
                         .name = "Edit5",
                         .captionName = "Label6",
                         .caption = "Annual interest rate",
                         .length = 8,
                         .width = 60,
                         .buttonColumn = true},
                        grid);
    Label5 = m_minimum.label(), Edit4 = m_minimum.box();
    Label6 = m_rateBox.label(), Edit5 = m_rateBox.box();
    CheckBox1 = withObjectName(
        new QCheckBox(QStringLiteral("Add the interest to the receivables and the G/L"), central),
        "CheckBox1");
    // Starts disabled because the rate starts at 0; RateExit enables it once the rate is a number
    // other than 0.
    CheckBox1->setEnabled(false);
    grid->addWidget(CheckBox1, 6, 0, 1, 3);
    Label7 = withObjectName(new QLabel(QStringLiteral("Print which currency"), central), "Label7");
    ComboBox1 = withObjectName(new QComboBox(central), "ComboBox1");
    grid->addWidget(Label7, 7, 0);
    grid->addWidget(ComboBox1, 7, 1, 1, 2);
    Label8 =
        withObjectName(new QLabel(QStringLiteral("Convert to which currency"), central), "Label8");
    ComboBox2 = withObjectName(new QComboBox(central), "ComboBox2");
    grid->addWidget(Label8, 8, 0);
    grid->addWidget(ComboBox2, 8, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    left->addLayout(grid);
    RadioGroup2 = withObjectName(new TRadioGroup(central), "RadioGroup2");
    RadioGroup2->setTitle(QStringLiteral("Order by"));
    RadioGroup2->setItems({QStringLiteral("Invoice number"), QStringLiteral("Invoice date")});
    RadioGroup2->setColumns(2);
    RadioGroup2->setItemIndex(0);
    left->addWidget(RadioGroup2);
    top->addLayout(left, 3);

    GroupBox1 =
        withObjectName(new QGroupBox(QStringLiteral("For which client(s)"), central), "GroupBox1");
    auto* listLayout = new QVBoxLayout(GroupBox1);
    ListBox1 = withObjectName(new QListWidget(GroupBox1), "ListBox1");
    listLayout->addWidget(ListBox1);
    auto* listButtons = new QHBoxLayout;
    AddBtn = withObjectName(new QPushButton(QStringLiteral("Add"), GroupBox1), "AddBtn");
    RemoveBtn = withObjectName(new QPushButton(QStringLiteral("Remove"), GroupBox1), "RemoveBtn");
    listButtons->addWidget(AddBtn);
    listButtons->addWidget(RemoveBtn);
    listLayout->addLayout(listButtons);
    top->addWidget(GroupBox1, 2);
    addBeforePrinterChoice(top, 1);

    GroupBox2 = withObjectName(new QGroupBox(QStringLiteral("E-mail"), central), "GroupBox2");
    auto* mail = new QGridLayout(GroupBox2);
    Label9 = withObjectName(new QLabel(QStringLiteral("Subject"), GroupBox2), "Label9");
    Edit6 = withObjectName(new QLineEdit(GroupBox2), "Edit6");
    Edit6->setMaxLength(40);
    Label10 = withObjectName(new QLabel(QStringLiteral("Message"), GroupBox2), "Label10");
    Memo1 = withObjectName(new QPlainTextEdit(GroupBox2), "Memo1");
    Memo1->setFixedHeight(70);
    mail->addWidget(Label9, 0, 0);
    mail->addWidget(Edit6, 0, 1);
    mail->addWidget(Label10, 1, 0, Qt::AlignTop);
    mail->addWidget(Memo1, 1, 1);
    addBeforePrinterChoice(GroupBox2);

    IntlStrings1 = new QPlainTextEdit(this);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->hide();
    IntlStrings1->setPlainText(QStringLiteral(
        "Do you want to print the statements of the clients who do not receive them by "
        "e-mail?\nThe statements have been e-mailed.\nNo sender is set up for e-mail.\n\n\n"
        "No interest revenue account is set in the company settings.\nInterest charges \n"
        "Interest reversal \nThese statements could not be sent:"));

    EmailBtn = withObjectName(new QPushButton(QStringLiteral("E-mail"), central), "EmailBtn");
    EmailBtn->setMinimumWidth(86);
    addRunButton(EmailBtn);
    connect(EmailBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar08_frm::EmailBtnClick));
    connect(Edit5, &QLineEdit::editingFinished, this, guardedHandler(this, &Tar08_frm::RateExit));
    connect(CheckBox1, &QCheckBox::clicked, this,
            guardedHandler(this, &Tar08_frm::InterestCheckClick));
    connect(AddBtn, &QPushButton::clicked, this, [this] {
        runGuarded([&] {
            const QString code = pickCode(PickKind::Client, {.owner = this, .hideAdd = false});
            if (!code.trimmed().isEmpty())
                ListBox1->addItem(code.trimmed());
        });
    });
    connect(RemoveBtn, &QPushButton::clicked, this, [this] {
        // Deleting a QListWidgetItem also takes it out of its list; with no current item nothing
        // happens.
        if (QListWidgetItem* item = ListBox1->currentItem())
            delete item;
    });
}

Tar08_frm::~Tar08_frm() = default;

// Puts the screen back to its defaults from freshly read settings. The data module must be opened
// first, as the currency lists, subject and message all come from it.
void Tar08_frm::activated() {
    m_dm->open(MainLink.connection, ModuleLink.comp.toInt());
    const ledger::CompanyCurrencies& c = m_dm->currencies();
    SetCurrencyRates(c.rates);
    const QString home = msg("common.defaultCurrency");
    ComboBox1->clear();
    ComboBox1->addItem(msg("common.allCurrencies"), 0);
    // The item data is one above the choice's number because 0 means all currencies here: choice 0
    // is stored as 1, choice 2 as 3. The conversion box below stores the number unshifted, so the
    // two values can't be exchanged.
    for (const ledger::CurrencyChoice& choice : c.printedChoices(home))
        ComboBox1->addItem(choice.text, choice.number + 1);
    ComboBox2->clear();
    for (const ledger::CurrencyChoice& choice :
         c.conversionChoices(msg("common.noConversion"), home))
        ComboBox2->addItem(choice.text, choice.number);
    Edit6->setText(m_dm->mailTexts().subject);
    Memo1->setPlainText(m_dm->mailTexts().message);
    DateTimePicker1->setDateTime(QDateTime::currentDateTime());
    Edit5->SetText(QStringLiteral("0"));
    RadioGroup1->setItemIndex(0);
    RadioGroup2->setItemIndex(0);
    Edit1->setFocus();
}

// A line number past the end of the memo gives an empty text.
QString Tar08_frm::message(Ar08Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(int(line));
}

StatementSelection Tar08_frm::selection() const {
    StatementSelection s;
    // With no button chosen the index is -1, which becomes 0, the first choice.
    s.activeState = qBound(0, RadioGroup1->itemIndex(), 2);
    s.fromClient = m_clients.from().trimmed();
    s.toClient = m_clients.to().trimmed();
    s.territory = m_territory.text().trimmed();
    // An empty box is not parsed and leaves minimumBalance at its initial value.
    if (!Edit4->Text().trimmed().isEmpty())
        s.minimumBalance = Currency::parse(Edit4->Text().trimmed());
    s.printCurrency = ComboBox1->currentData().toInt();
    for (int i = 0; i < ListBox1->count(); ++i)
        s.clients << ListBox1->item(i)->text();
    return s;
}

std::optional<double> Tar08_frm::rate() {
    bool ok = false;
    const double r =
        Edit5->Text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(r)) {
        Edit5->setFocus();
        return std::nullopt;
    }
    return r;
}

// The one condition shared by reverse and charge, so that for the same rate and check box either
// both passes run or neither does.
bool Tar08_frm::postsInterest(double r) const {
    return CheckBox1->isChecked() && r != 0;
}

StatementOptions Tar08_frm::options(double r) const {
    return m_dm->options(DateTimePicker1->dateTime(), r, ComboBox2->currentData().toInt(),
                         ComboBox1->currentData().toInt(), RadioGroup2->itemIndex() == 1);
}

// Only a rate of 0 or text that is not a number disables the box; a negative rate leaves it
// enabled. The tick has to be removed as well, since a disabled check box keeps its state and
// postsInterest looks at nothing but the tick and the rate.
void Tar08_frm::RateExit() {
    bool ok = false;
    const double r =
        Edit5->Text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    CheckBox1->setEnabled(ok && r != 0);
    if (!CheckBox1->isEnabled())
        CheckBox1->setChecked(false);
}

// Connected to clicked, which setChecked does not emit, so removing the tick here does not call
// this method again.
void Tar08_frm::InterestCheckClick() {
    if (CheckBox1->isChecked() && !m_dm->hasRevenueAccount()) {
        showInformation(message(Ar08Line::NoRevenueAccount), this);
        CheckBox1->setChecked(false);
    }
}

// The clients are read anew with the Interest purpose, not taken from the statements being
// printed. The pass gets the print date without its time, whereas the statements get both.
void Tar08_frm::reverse(double r) {
    if (!postsInterest(r))
        return;
    m_dm->passes().reverse(
        statementClients(m_dm->connection(), selection(), StatementPurpose::Interest),
        DateTimePicker1->date());
}

// Uses the same selection, purpose and date as reverse, so the screen's choices must not change
// between the two calls if both are to cover the same clients.
void Tar08_frm::charge(double r) {
    if (!postsInterest(r))
        return;
    m_dm->passes().charge(
        statementClients(m_dm->connection(), selection(), StatementPurpose::Interest),
        DateTimePicker1->date(), r);
}

QString Tar08_frm::companyFolderPath() const {
    return companyFolder(MainLink.drive, ModuleLink.comp);
}

// Reads the rate from the box rather than m_rate, so it works without choicesAccepted; an
// unreadable rate counts as 0. The null client asks for the base layout, because one report can
// hold many clients with different layouts.
std::unique_ptr<Tar08_qrfrm> Tar08_frm::previewReport() {
    FormActivate();
    const double r = rate().value_or(0);
    return m_dm->makeReport(
        statementClients(m_dm->connection(), selection(), StatementPurpose::Report), options(r),
        m_dm->layoutOf(nullptr, companyFolderPath()));
}

// m_rate is set even when the entry is refused: it is then 0, which makes reverse and charge do
// nothing.
bool Tar08_frm::choicesAccepted(Use) {
    const std::optional<double> r = rate();
    m_rate = r.value_or(0);
    return r.has_value();
}

// No rows are loaded here; the step serves to reverse interest, while prepare and print read their
// clients themselves.
bool Tar08_frm::readRows(Use) {
    reverse(m_rate);
    return true;
}

// The run's result is ignored: readRows may already have reversed interest, so the charge does not
// depend on whether the run succeeded. Releasing m_statements ends the life of the report that
// prepare returned.
void Tar08_frm::afterRun(Use use, bool) {
    m_statements.reset();
    if (use == Use::Export)
        report::setExportProduct(QString());
    charge(m_rate);
}

// The returned reference points into m_statements, so it is valid until afterRun or the next call
// of prepare.
report::Report& Tar08_frm::prepare(Use) {
    m_statements = previewReport();
    return m_statements->report();
}

bool Tar08_frm::print() {
    // The statement printer and bin of the settings file when that printer is installed.
    const DocumentPrinter printer =
        printerOfRow(DefaultInfo(MainLink.pgmdrive + QStringLiteral("/") + DefaultInfo::FileName),
                     StatementsRow);
    const StatementOptions o = options(m_rate);
    // One print job for the run: chosen once (the dialog when no printer is installed),
    // every statement in it, so a PDF file holds them all.
    report::PrintJob job(this, MainLink.language, printer.printer);
    bool printed = true;
    for (const StatementClient& client :
         statementClients(m_dm->connection(), selection(), StatementPurpose::Print)) {
        std::unique_ptr<Tar08_qrfrm> form =
            m_dm->makeReport({client}, o, m_dm->layoutOf(&client, companyFolderPath()));
        // A negative index means no printer row was found to use, and the report keeps its own
        // paper bin.
        if (printer.index >= 0)
            form->report().paperBin = paperSourceOfBinName(printer.bin);
        // A client without lines is skipped and does not count as a failure. A false result from
        // printDocument ends the loop, so the remaining clients are not printed.
        if (!form->lines().empty() &&
            !printDocument(report::ReportEngine().generate(form->report()), job)) {
            printed = false;
            break;
        }
    }
    // Reached after a stopped run too, so the job is closed in either case.
    job.finish();
    return printed;
}

// Gives the path of the written file, or an empty string when the export is not completed, an
// Error is thrown or the file does not exist. EmailBtnClick takes an empty string as not sent and
// goes on with the next client.
QString Tar08_frm::writeAttachment(Tar08_qrfrm& form, const QString& folder,
                                   const QString& client) {
    const bool pdf = m_dm->emailAsPdf();
    const QString path = folder + QLatin1Char('/') + statementFileName(client, pdf);
    try {
        if (pdf) {
            report::writePdf(report::ReportEngine().generate(form.report()), path,
                             MainLink.language);
        } else {
            report::TStatusBox status(this, MainLink.language);
            report::TExportDialog1 dialog(this, &status, &form.report(), MainLink.language);
            // The dialog gets the name without its last four characters, the extension, and the
            // path actually written is asked for afterwards.
            dialog.ExportFileName = path.chopped(4);
            if (!dialog.RunExport())
                return {};
            const QString written = dialog.exportedFile();
            return QFile::exists(written) ? written : QString();
        }
    } catch (const Error&) {
        return {};
    }
    return QFile::exists(path) ? path : QString();
}

// The sender is checked before any question is asked, and a refused rate ends the run before
// anything is sent. The rate goes only into the options: neither reverse nor charge is called on
// this route. Answering no to printing the others still sends the mails.
void Tar08_frm::EmailBtnClick() {
    FormActivate();
    const QString sender = m_dm->mailTexts().sender;
    if (sender.isEmpty()) {
        showInformation(message(Ar08Line::NoSender), this);
        return;
    }
    const bool printOthers = askYesNo(message(Ar08Line::PrintOthers), this);
    const std::optional<double> r = rate();
    if (!r)
        return;
    setBusy(true);
    // Covers an exception in the loop, which would otherwise leave the screen busy.
    auto restore = qScopeGuard([&] { setBusy(false); });
    const StatementOptions o = options(*r);
    QStringList notSent;
    // One job collects the statements of all clients who get paper; unlike in print, no printer
    // from the settings file is named.
    report::PrintJob job(this, MainLink.language);
    bool printing = true;
    for (const StatementClient& client :
         statementClients(m_dm->connection(), selection(), StatementPurpose::Print)) {
        statusBar()->showMessage(client.name);
        std::unique_ptr<Tar08_qrfrm> form =
            m_dm->makeReport({client}, o, m_dm->layoutOf(&client, companyFolderPath()));
        // A client needs both an address and the e-mail flag. One whose mail fails is listed in
        // notSent and is not printed instead.
        if (!client.email.isEmpty() && client.emailStatement) {
            // A fresh folder for each attachment: a failed export never sends an older file.
            QTemporaryDir folder;
            const QString file =
                folder.isValid() ? writeAttachment(*form, folder.path(), client.code) : QString();
            if (file.isEmpty()) {
                notSent << client.code;
                continue;
            }
            report::TAFQuickMail mail;
            mail.language = MainLink.language;
            mail.FromEmail = sender;
            mail.ToEmail = {client.email};
            mail.Subject = Edit6->text();
            mail.TextToSend = Memo1->toPlainText().split(QLatin1Char('\n'));
            mail.FileNames = {file};
            mail.ShowDialog = false;
            // The trace below is written only after a successful send, so an entry stands for a
            // mail that SendMail reported as sent.
            if (!mail.SendMail()) {
                notSent << client.code;
                continue;
            }
            // The bytes must be read inside this block, because the temporary folder and its file
            // are deleted when it ends. If the file can't be opened, the trace is written with an
            // empty attachment.
            QFile f(file);
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            m_dm->writeTrace(client, Edit6->text(), Memo1->toPlainText(),
                             QFileInfo(file).fileName(), bytes);
        } else if (printOthers && printing && !form->lines().empty()) {
            // After one failed print no more are tried, but the loop continues so that the
            // remaining mails still go out.
            printing = printDocument(report::ReportEngine().generate(form->report()), job);
        }
    }
    job.finish();
    statusBar()->clearMessage();
    QString done = message(Ar08Line::MailDone);
    // The closing text is shown either way; failures are added below it as client codes, such as
    // "A1, B2".
    if (!notSent.isEmpty())
        done += QStringLiteral("\n\n") + message(Ar08Line::NotSent) + QLatin1Char('\n') +
                notSent.join(QStringLiteral(", "));
    showInformation(done, this);
    // The guard is dismissed so that it does not call setBusy again after close; the busy state is
    // ended by hand before the screen closes.
    restore.dismiss();
    setBusy(false);
    close();
}

} // namespace orvel::receivables
