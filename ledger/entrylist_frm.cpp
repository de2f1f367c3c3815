/*
 * Lists journal entries in a modal dialog and hands back the key of the chosen one. The buttons
 * only set or drop m_filter and then call reread, which fetches m_rows through readEntryList and
 * rebuilds the grid from them. Grid row n shows m_rows[n], and choose relies on that to find the
 * key. The result goes out in two ways, as chosen() and as a mark in the shared ModuleLink.field.
 * The derived classes supply the table, translate the form and make the first read.
 */
#include "ledger/entrylist_frm.h"

#include "forms/dateedit.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/dates.h"
#include "foundation/linksection.h"
#include "ledger/entryscreen_frm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvel::ledger {

// Builds the widgets but reads no rows. A derived constructor must call reread itself, or the list
// opens empty.
TEntryList_lookfrm::TEntryList_lookfrm(Connection& company, QString headerTable, bool withJournal,
                                       QWidget* parent)
    : QDialog(parent), m_company(company), m_table(std::move(headerTable)) {
    setWindowTitle(QStringLiteral("List of Journal Entries"));
    setModal(true);
    auto* page = new QVBoxLayout(this);
    DBGrid1 = new QTableWidget(0, 4, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Reference"),
                                        QStringLiteral("Debit"), QStringLiteral("Credit")});
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setMinimumSize(520, 300);
    page->addWidget(DBGrid1);

    FilterPanel = new QGroupBox(this);
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));
    auto* grid = new QGridLayout(FilterPanel);
    Label1 = entryLabel(FilterPanel, "Label1", "From Date");
    Label2 = entryLabel(FilterPanel, "Label2", "To Date");
    Label3 = entryLabel(FilterPanel, "Label3", "Reference contains");
    Label4 = entryLabel(FilterPanel, "Label4", "Amount");
    Label5 = entryLabel(FilterPanel, "Label5", "Which Journal");
    FromDate = new TDateEdit(FilterPanel);
    FromDate->setObjectName(QStringLiteral("FromDate"));
    FromDate->setCalendarPopup(true);
    ToDate = new TDateEdit(FilterPanel);
    ToDate->setObjectName(QStringLiteral("ToDate"));
    ToDate->setCalendarPopup(true);
    RefEdit = new QLineEdit(FilterPanel);
    RefEdit->setObjectName(QStringLiteral("RefEdit"));
    RefEdit->setMaxLength(30);
    AmountEdit = new QLineEdit(FilterPanel);
    AmountEdit->setObjectName(QStringLiteral("AmountEdit"));
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(FromDate, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(ToDate, 0, 3);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(RefEdit, 1, 1);
    grid->addWidget(Label4, 1, 2);
    grid->addWidget(AmountEdit, 1, 3);
    // JournalCombo stays null without a journal choice, and OkBtnClick tests for that. Label5 is
    // made either way and merely hidden, so its pointer holds in both cases.
    if (withJournal) {
        JournalCombo = new QComboBox(FilterPanel);
        JournalCombo->setObjectName(QStringLiteral("JournalCombo"));
        // The order matters: OkBtnClick sends the index plus 1 as the journal kind, so Sales is 1,
        // Deposits 2, Purchases 3 and Payments 4. A new entry in the middle would shift the kinds
        // after it.
        JournalCombo->addItems({QStringLiteral("Sales"), QStringLiteral("Deposits"),
                                QStringLiteral("Purchases"), QStringLiteral("Payments")});
        grid->addWidget(Label5, 2, 0);
        grid->addWidget(JournalCombo, 2, 1);
    } else {
        Label5->hide();
    }
    OkBtn = new QPushButton(QStringLiteral("Ok"), FilterPanel);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), FilterPanel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    grid->addWidget(OkBtn, 3, 2);
    grid->addWidget(CancelBtn, 3, 3);
    FilterPanel->hide();
    page->addWidget(FilterPanel);

    auto* buttons = new QHBoxLayout;
    FilterBtn = new QPushButton(QStringLiteral("Filter"), this);
    FilterBtn->setObjectName(QStringLiteral("FilterBtn"));
    RefreshBtn = new QPushButton(QStringLiteral("Refresh"), this);
    RefreshBtn->setObjectName(QStringLiteral("RefreshBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(FilterBtn);
    buttons->addWidget(RefreshBtn);
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    page->addLayout(buttons);

    connect(FilterBtn, &QPushButton::clicked, this, &TEntryList_lookfrm::FilterBtnClick);
    connect(OkBtn, &QPushButton::clicked, this, &TEntryList_lookfrm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TEntryList_lookfrm::CancelFilterBtnClick);
    connect(RefreshBtn, &QPushButton::clicked, this, &TEntryList_lookfrm::RefreshBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TEntryList_lookfrm::CloseBtnClick);
    // The clicked cell is not passed on, as the double click has already made its row the current
    // one, which choose reads.
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    InitDatePickers(this);
}

// The grid is emptied and refilled in the order of m_rows. Sorting or hiding rows in the grid
// alone would break the match of row numbers that choose needs.
void TEntryList_lookfrm::reread() {
    m_rows = readEntryList(m_company, m_table, m_filter);
    DBGrid1->setRowCount(0);
    for (const EntryListRow& r : m_rows) {
        const int row = DBGrid1->rowCount();
        DBGrid1->insertRow(row);
        const QStringList cells{r.key.date.toString(toQtDateTimeFormat(shortDateFormat())),
                                r.key.reference, r.debit.toString(2), r.credit.toString(2)};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGrid1->setItem(row, c, item);
        }
    }
    if (!m_rows.empty())
        DBGrid1->selectRow(0);
    // Taking the first and last row as the date limits relies on readEntryList returning the
    // entries by ascending date. Under a filter the dates stay as the user set them, and an empty
    // list leaves them alone too.
    if (!m_filter && !m_rows.empty()) {
        FromDate->setDate(m_rows.front().key.date);
        ToDate->setDate(m_rows.back().key.date);
    }
}

// Returns false for a row outside the list and leaves the selection as it was.
bool TEntryList_lookfrm::selectRow(int row) {
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    DBGrid1->selectRow(row);
    // Sets the current cell besides the selection, because choose goes by the current row.
    DBGrid1->setCurrentCell(row, 0);
    return true;
}

void TEntryList_lookfrm::FilterBtnClick() {
    FilterPanel->show();
    RefEdit->setFocus();
}

// Collects the panel into a new filter, replacing the former one whole. The panel stays open, so
// the user can adjust the values and press Ok again.
void TEntryList_lookfrm::OkBtnClick() {
    EntryListFilter f;
    f.from = FromDate->date();
    f.to = ToDate->date();
    f.referenceContains = RefEdit->text();
    f.amount = AmountEdit->text();
    // On a list without the combo, journalKind keeps its default. With it, Purchases at index 2
    // gives 3, and an index of -1 gives 0.
    if (JournalCombo)
        f.journalKind = JournalCombo->currentIndex() + 1; // 0: no choice keeps nothing
    m_filter = f;
    reread();
}

// Drops the filter and lists everything again. The reference and amount texts are not cleared, so
// they are still there when the panel is next shown; the dates are set anew by reread if there are
// rows.
void TEntryList_lookfrm::CancelFilterBtnClick() {
    m_filter.reset();
    FilterPanel->hide();
    reread();
}

// Refresh removes the filter as well, so the full list comes back; unlike Cancel, it leaves the
// panel as it is.
void TEntryList_lookfrm::RefreshBtnClick() {
    m_filter.reset();
    reread();
}

// Clears both forms of the result, so neither chosen() nor the "Y" of an earlier choice in the
// shared ModuleLink remains.
void TEntryList_lookfrm::CloseBtnClick() {
    m_chosen.reset();
    ModuleLink.field.clear();
    reject();
}

void TEntryList_lookfrm::choose() {
    const int row = DBGrid1->currentRow();
    // An empty grid has current row -1; the dialog then stays open with nothing chosen.
    if (row < 0 || row >= int(m_rows.size()))
        return;
    // The key is copied, so it does not depend on m_rows afterwards.
    m_chosen = m_rows[size_t(row)].key;
    ModuleLink.field = QStringLiteral("Y");
    accept();
}

void TEntryList_lookfrm::keyPressEvent(QKeyEvent* event) {
    // Enter chooses only while the grid has the focus. In the filter fields it goes to QDialog,
    // which may press the default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && DBGrid1->hasFocus()) {
        choose();
        return;
    }
    QDialog::keyPressEvent(event);
}

TTj_lookfrm::TTj_lookfrm(Connection& company, QWidget* parent)
    : TEntryList_lookfrm(company, QStringLiteral("tjlh"), true, parent) {
    setObjectName(QStringLiteral("TTj_lookfrm"));
    TranslateForm(this, QStringLiteral("gl22") + MainLink.LangStr);
    // The first read happens in the constructor, so rows() is filled before the dialog is shown.
    reread();
}

// Passes false for the journal choice, so JournalCombo is null here and the filter carries no kind
// picked by the user.
TGj_lookfrm::TGj_lookfrm(Connection& company, const QString& headerTable, QWidget* parent)
    : TEntryList_lookfrm(company, headerTable, false, parent) {
    setObjectName(QStringLiteral("TGj_lookfrm"));
    TranslateForm(this, QStringLiteral("gl03") + MainLink.LangStr);
    reread();
}

} // namespace orvel::ledger
