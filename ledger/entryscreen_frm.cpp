#include "ledger/entryscreen_frm.h"

#include "forms/perioddialogs.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "ledger/entrygrid.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::ledger {

void connectEntryGrid(TEntryGrid& grid, Connection& company, std::function<QString()> unknownText,
                      std::function<bool()> mayPick, QWidget* owner) {
    grid.lookupAccount = [&company, unknownText](int account) {
        std::optional<AccountInfo> info = lookUpAccount(company, account);
        if (!info)
            return TEntryGrid::AccountLookup{false, unknownText()};
        if (info->inactive)
            return TEntryGrid::AccountLookup{false, msg("journalwriter.accountInactive")};
        return TEntryGrid::AccountLookup{true, info->description};
    };
    grid.pickAccount = [mayPick, owner] { return mayPick() ? orvel::pickAccount(owner) : 0; };
    grid.refuse = [owner](const QString& text) { showInformation(text, owner); };
}

int askScreenPeriod(QWidget* owner, int period, int maxPeriod) {
    Tperiod_frm dialog(MainLink.language, owner);
    dialog.setObjectName(QStringLiteral("Tperiod_frm"));
    dialog.MaxPeriod = quint8(maxPeriod);
    dialog.MaskEdit1->setText(QString::number(period));
    if (execModal(dialog) != QDialog::Accepted)
        return -1;
    return dialog.period();
}

QString screenPeriodCaption(Connection& company, const PeriodSettings& settings, int period,
                            const PeriodCaptionTexts& texts) {
    if (settings.glPeriod == 0)
        return texts.start + QStringLiteral("0") + texts.noPeriodPart + QString::number(period);
    if (period == 0)
        return texts.start + QStringLiteral("0") + texts.zeroSeparator + texts.periodZero;
    return texts.start + QString::number(period) + QStringLiteral(" : ") +
           monthNameOfPeriod(company, period);
}

void warnOutsideValidRange(const PeriodSettings& settings, const QDate& date, QWidget* owner) {
    const std::vector<PeriodRange>& ranges = settings.ranges;
    if (!ranges.empty() && (date < ranges.front().from.addYears(-1) || date > ranges.back().to))
        showInformation(msg("ledger.dateOutsideValidRange"), owner);
}

QLabel* entryLabel(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* entryButton(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(86);
    return b;
}

TLedgerEntryForm::TLedgerEntryForm(QWidget* parent) : TfrmVeltMain(parent) {
    Label1 = entryLabel(this, "Label1", "Date");
    Label2 = entryLabel(this, "Label2", "Reference");
    Label4 = entryLabel(this, "Label4", "Period");
    Label5 = entryLabel(this, "Label5", "Description of journal entry");
    Label6 = entryLabel(this, "Label6", "Totals");
    PeriodText = entryLabel(this, "PeriodText", "");
    TotalDebit = entryLabel(this, "TotalDebit", "");
    TotalCredit = entryLabel(this, "TotalCredit", "");
    for (QLabel* t : {TotalDebit, TotalCredit}) {
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setMinimumWidth(120);
        t->setFrameShape(QFrame::StyledPanel);
    }
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMaxLength(30);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setMaximumHeight(60);
    DBGrid1 = new TEntryGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ListBtn = entryToolButton(this, "ListBtn", "List of Journal Entries", "...");
    PeriodBtn = entryToolButton(this, "PeriodBtn", "Change period", "P");
    MovePeriodBtn =
        entryToolButton(this, "MovePeriodBtn", "Change period for current transaction", "T");
    HelpBtn = entryButton(this, "HelpBtn", "Help");
    ExitBtn = entryButton(this, "ExitBtn", "Exit");
    IntlStrings1 = new QPlainTextEdit(this);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->hide();
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrid1, &TEntryGrid::totalsChanged, this, [this] { showTotals(); });
}

void TLedgerEntryForm::InitDateFields(const QString& format) {
    InitDatePickers(this, format);
}

QString TLedgerEntryForm::memoLine(int line) const {
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

void TLedgerEntryForm::addEntryBody(QVBoxLayout* page) {
    page->addWidget(Label5);
    page->addWidget(DBMemo1);
    page->addWidget(DBGrid1, 1);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(Label6);
    totals->addWidget(TotalDebit);
    totals->addWidget(TotalCredit);
    page->addLayout(totals);
}

void TLedgerEntryForm::showTotals() {
    const EntryTotals t = DBGrid1->totals();
    TotalDebit->setText(t.debit.toString(2));
    TotalCredit->setText(t.credit.toString(2));
}

void TLedgerEntryForm::showPeriodControls(bool byPeriod) {
    for (QWidget* w : {static_cast<QWidget*>(PeriodBtn), static_cast<QWidget*>(MovePeriodBtn),
                       static_cast<QWidget*>(Label4), static_cast<QWidget*>(PeriodText)})
        w->setVisible(byPeriod);
}

QToolButton* entryToolButton(QWidget* parent, const char* name, const char* hint,
                             const char* text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setText(QString::fromUtf8(text));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace orvel::ledger
