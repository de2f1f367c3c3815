/*
 * Lets the user choose which deposits to list and feeds the choice to the printed report. On
 * activation the screen loads the bank accounts into m_banks and the combo box, sets both dates to
 * today and translates the report. When the base class asks for the report, prepare() turns the
 * boxes into a selection, fetches the rows and sets the header for the same bank. The combo box
 * and m_banks have to stay in step, because the chosen bank is found by its index.
 */
#include "receivables/ar15_frm.h"

#include "receivables/clientrange.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/money.h"
#include "picklists/pick.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/reportchoices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::receivables {

Tar15_frm::Tar15_frm(QWidget* parent) : Tar15_frm(openCompanyConnectionString(), parent) {}

Tar15_frm::Tar15_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("ar15"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tar15_frm"));
    setWindowTitle(QStringLiteral("List of deposits"));
    QWidget* central = centralWidget();
    page()->setSpacing(8);
    QGridLayout* grid = choices();
    grid->setHorizontalSpacing(-1);
    Label1 = namedLabel("Label1", "From date");
    Label2 = namedLabel("Label2", "To date");
    Label3 = namedLabel("Label3", "Which bank account");
    DateEdit1 = withObjectName(new TDateEdit(central), "DateEdit1");
    DateEdit2 = withObjectName(new TDateEdit(central), "DateEdit2");
    for (QDateEdit* d : {DateEdit1, DateEdit2}) {
        d->setCalendarPopup(true);
        d->setMinimumWidth(120);
    }
    ComboBox1 = withObjectName(new QComboBox(central), "ComboBox1");
    ComboBox1->setMinimumWidth(260);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DateEdit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(DateEdit2, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(ComboBox1, 2, 1, 1, 3);
    m_clients = declare(clientRangeChoice("Label4", "Label5", true), grid, 3);
    Label4 = m_clients.fromBox().label(), Edit1 = m_clients.fromBox().box();
    SearchBtn1 = m_clients.fromBox().button();
    Label5 = m_clients.toBox().label(), Edit2 = m_clients.toBox().box();
    SearchBtn2 = m_clients.toBox().button();
    grid->setColumnStretch(3, 1);

    auto* orders = new QHBoxLayout;
    RadioGroup1 = withObjectName(new TRadioGroup(central), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Order by"));
    RadioGroup1->setItems({QStringLiteral("Deposit number"), QStringLiteral("Client"),
                           QStringLiteral("Date"), QStringLiteral("Amount")});
    RadioGroup1->setItemIndex(0);
    RadioGroup2 = accountsGroup(central, "RadioGroup2");
    orders->addWidget(RadioGroup1);
    orders->addWidget(RadioGroup2, 0, Qt::AlignTop);
    addBeforePrinterChoice(orders);
    PrintDialogBox->setText(QStringLiteral("Display print dialog box"));
    // Called after both date boxes exist, since it gets only the form and no list of pickers.
    InitDatePickers(this);
}

Tar15_frm::~Tar15_frm() = default;

void Tar15_frm::InitDateFields(const QString& format) {
    InitDatePickers(this, format);
}

void Tar15_frm::activated() {
    const QString table = code() + MainLink.LangStr;
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        ledger::CompanyCurrencies::read(connection()).signs);
    m_banks = depositBanks(connection());
    // Cleared and refilled together with m_banks, so that entry n of the box is always m_banks[n].
    ComboBox1->clear();
    for (const DepositBank& bank : m_banks)
        ComboBox1->addItem(bank.description);
    // With no bank accounts the index is -1, which chosenBank() turns into an empty entry.
    ComboBox1->setCurrentIndex(m_banks.empty() ? -1 : 0);
    DateEdit1->setDate(QDate::currentDate());
    DateEdit2->setDate(QDate::currentDate());
    Connection languages(languageConnectionString(MainLink.connection));
    m_report.translate(languages, QStringLiteral("ar15") + MainLink.LangStr);
    // A callback rather than a stored flag, so the export product is read when the report asks and
    // a later change of it counts.
    m_report.spreadsheetExport = [] {
        return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
    };
    DateEdit1->setFocus();
}

// Looks the bank up by position, so two accounts with the same description stay distinct. Without
// a valid index the result has slot 1, account 0 and no description.
DepositBank Tar15_frm::chosenBank() const {
    const int i = ComboBox1->currentIndex();
    return i >= 0 && i < int(m_banks.size()) ? m_banks[size_t(i)] : DepositBank{};
}

DepositListSelection Tar15_frm::selection() const {
    DepositListSelection s;
    s.bankAccount = chosenBank().account;
    s.from = DateEdit1->date();
    s.to = DateEdit2->date();
    s.fromClient = m_clients.from().trimmed();
    s.toClient = m_clients.to().trimmed();
    // The casts need a value of the enum: an index of -1, with nothing chosen, becomes 0, the
    // first choice.
    s.accounts = static_cast<report::AccountStatus>(qBound(0, RadioGroup2->itemIndex(), 2));
    s.order = static_cast<DepositOrder>(qBound(0, RadioGroup1->itemIndex(), 3));
    return s;
}

// Gives the same report whatever the use, and queries the deposits anew on each call.
report::Report& Tar15_frm::prepare(Use) {
    // m_rows owns the rows and the report keeps only a raw pointer. Replacing m_rows frees the
    // former rows, so setSource has to follow before the report reads anything.
    m_rows = depositListRows(connection(), selection());
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.username, chosenBank());
    return m_report.report();
}

} // namespace orvel::receivables
