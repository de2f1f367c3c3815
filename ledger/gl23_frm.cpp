/*
 * Collects the choices of the transaction journal report and fills one of three report layouts
 * from them. The constructor builds the controls; settingsRead then translates the layouts, fills
 * the currency list and creates the work table, which has to be done before prepare opens that
 * table. For a run, prepare takes the choices from options(), selects the layout by sort order and
 * has transactionJournalRows supply both the rows and the account totals. Some combo indexes are
 * used directly as option values, so the order of their items is part of the logic.
 */
#include "ledger/gl23_frm.h"

#include "forms/maskedit.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvel::ledger {

// Delegates to the constructor below with the connection string of the open company.
Tgl23_frm::Tgl23_frm(QWidget* parent) : Tgl23_frm(openCompanyConnectionString(), parent) {}

Tgl23_frm::Tgl23_frm(const QString& companyConnection, QWidget* parent)
    : TLedgerReport_frm(QStringLiteral("gl23"), companyConnection,
                        Parts{false, true, false, 13, true}, parent) {
    setObjectName(QStringLiteral("Tgl23_frm"));
    setWindowTitle(QStringLiteral("Transaction journals"));
    // The order must match JournalLayout, because layout() uses the enum value as the index into
    // this array.
    m_layouts = {std::make_unique<JournalReport>(JournalReportKind::Lines),
                 std::make_unique<JournalReport>(JournalReportKind::Accounts),
                 std::make_unique<JournalReport>(JournalReportKind::Entries)};
    QWidget* c = centralWidget();
    auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, c);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto combo = [&](const char* name, const QStringList& items, int index) {
        auto* b = new QComboBox(c);
        b->setObjectName(QString::fromLatin1(name));
        b->addItems(items);
        b->setCurrentIndex(index);
        return b;
    };
    JournalLabel = label("JournalLabel", QStringLiteral("Which journal"));
    // The item index becomes TransactionJournalOptions::kind, so the items must stay in the order
    // 0 sales to 3 cash disbursements.
    JournalCombo = combo("JournalCombo",
                         {QStringLiteral("Sales"), QStringLiteral("Cash receipts"),
                          QStringLiteral("Purchases"), QStringLiteral("Cash disbursements")},
                         0);
    RefLabel1 = label("RefLabel1", QStringLiteral("From reference"));
    RefEdit1 = new QLineEdit(c);
    RefEdit1->setObjectName(QStringLiteral("RefEdit1"));
    RefEdit1->setMaxLength(30);
    RefLabel2 = label("RefLabel2", QStringLiteral("To reference"));
    RefEdit2 = new QLineEdit(c);
    RefEdit2->setObjectName(QStringLiteral("RefEdit2"));
    RefEdit2->setMaxLength(30);
    SortLabel = label("SortLabel", QStringLiteral("Sort by"));
    // options() casts the index straight to JournalSort, so the items must keep the enum's order.
    // The initial index 1 is DateReference, which prints in the entry layout.
    SortCombo = combo("SortCombo",
                      {QStringLiteral("Date"), QStringLiteral("Date/Reference"),
                       QStringLiteral("Account number"), QStringLiteral("Date/Reference/Account"),
                       QStringLiteral("Reference"), QStringLiteral("Description")},
                      1);
    PrintedLabel = label("PrintedLabel", QStringLiteral("Print which currency"));
    // This single item is a placeholder whose text settingsRead passes on as it builds the real
    // list.
    PrintedCombo = combo("PrintedCombo", {QStringLiteral("Default")}, 0);
    SubtotalCheck = new QCheckBox(QStringLiteral("Print sub-totals"), c);
    SubtotalCheck->setObjectName(QStringLiteral("SubtotalCheck"));
    QGridLayout* g = extraGrid();
    // The five pairs take rows 0 to 4, which leaves row at 5 for the check box across both
    // columns. The stretch on the empty column 2 absorbs spare width.
    int row = 0;
    for (auto [l, w] :
         std::initializer_list<std::pair<QLabel*, QWidget*>>{{JournalLabel, JournalCombo},
                                                             {RefLabel1, RefEdit1},
                                                             {RefLabel2, RefEdit2},
                                                             {SortLabel, SortCombo},
                                                             {PrintedLabel, PrintedCombo}}) {
        g->addWidget(l, row, 0);
        g->addWidget(w, row++, 1);
    }
    g->addWidget(SubtotalCheck, row, 0, 1, 2);
    g->setColumnStretch(2, 1);
    PrintDialogBox->setText(QStringLiteral("Display printer setup dialog "));
    IntlStrings1->setPlainText(QStringLiteral(
        "Transaction journals\n\n\n\nThe period number is not valid.\n\n\nCurrent year\n"
        "Account\nDescription\nDebit\nCredit\nTransaction journals"));
}

Tgl23_frm::~Tgl23_frm() = default;

void Tgl23_frm::settingsRead() {
    for (auto& l : m_layouts)
        translateReport(l->report());
    // The first item's text must be read before clear() removes it. The combo is then filled in
    // the order of m_printed, so an index in one is valid in the other.
    m_printed = m_currencies.printedChoices(PrintedCombo->itemText(0));
    PrintedCombo->clear();
    for (const CurrencyChoice& choice : m_printed)
        PrintedCombo->addItem(choice.text);
    // The name is kept so that prepare can open the same table for each run.
    m_workTable =
        JournalWorkTable::create(company(), sqlFolder(), MainLink.session_id, ModuleLink.comp);
    PrintDialogBox->setFocus();
}

TransactionJournalOptions Tgl23_frm::options() const {
    TransactionJournalOptions o;
    o.kind = JournalCombo->currentIndex();
    const int printed = PrintedCombo->currentIndex();
    // The company currency's number comes from the choice, not from its position in the list.
    // Without a selection, or before settingsRead has filled m_printed, the result is 0, the home
    // currency.
    o.printedCurrency = printed >= 0 && printed < m_printed.size() ? m_printed[printed].number : 0;
    o.conversion = conversion();
    o.periodMode = !dateMode();
    o.period = Period->Text();
    o.from = DateEdit1->date();
    o.to = DateEdit2->date();
    o.fromReference = RefEdit1->text();
    o.toReference = RefEdit2->text();
    o.fromAccount = m_accounts.from();
    o.toAccount = m_accounts.to();
    // With nothing selected the index is -1, which the clamp turns into 0, the Date sort.
    o.sort = JournalSort(qBound(0, SortCombo->currentIndex(), 5));
    return o;
}

report::Report& Tgl23_frm::prepare(Use) {
    // The spreadsheet titles of an Excel export are the screen base's.
    const bool excel = false;
    const TransactionJournalOptions o = options();
    JournalReport& r = layout(layoutOf(o.sort));
    // transactionJournalRows fills this table as it builds the rows, so take() further down must
    // come after that call.
    JournalWorkTable work(company(), m_workTable);
    r.setRows(transactionJournalRows(company(), o, currentCurrencyRates(), work));
    r.setJournalLine(JournalCombo->currentText() + QStringLiteral(" - ") +
                     PrintedCombo->currentText());
    const QString range = formatDate(o.from) + QStringLiteral(" - ") + formatDate(o.to);
    // The currency argument counts home as 1, as conversion does, while printedCurrency counts it
    // as 0, hence the + 1. Without conversion, company currency 2 is passed as 3; with conversion
    // 4, it is 4 whatever journal is printed. The period text stays empty in date mode.
    r.prepare(ModuleLink.comp_name, ModuleLink.username, messageLine(Gl23Line::Title),
              o.periodMode ? QString::number(o.period.trimmed().toInt()) : QString(), range,
              o.conversion > 0 ? o.conversion : o.printedCurrency + 1, SubtotalCheck->isChecked(),
              excel, o.sort == JournalSort::Date);
    // The block is written in the report's currency format, set just above.
    QStringList captions;
    for (int i = 0; i < 4; ++i)
        captions << messageLine(Gl23Line::SummaryCaptions + i);
    r.setSummaryBlock(accountSummaryBlock(SummaryStyle::Transaction, captions, work.take()).lines);
    return r.report();
}

} // namespace orvel::ledger
