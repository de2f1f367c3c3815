/*
 * Builds and runs the choices area of a ledger report screen, with one set of fields shown or
 * hidden according to the Parts flags and the company's period type. The constructor creates every
 * field once. activated() then reads the company's periods, currencies and year list, fills the
 * fields and decides which are visible. The checks and getters turn what the user chose into
 * values for a report, and they rely on the lists and period settings loaded by activated(), so it
 * has to run before them.
 */
#include "ledger/ledgerreport_frm.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "foundation/money.h"
#include "foundation/yearlists.h"
#include "ledger/accountbox.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/reportlayout.h"
#include "shell/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::ledger {

TLedgerReport_frm::TLedgerReport_frm(const QString& code, const QString& companyConnection,
                                     Parts parts, QWidget* parent)
    : TReportScreen(code, companyConnection, parent), m_parts(parts) {
    QWidget* central = centralWidget();
    auto* grid = choices();
    page()->setSpacing(8);
    m_top = grid;
    // Row 0 is left to the screen's own first choice (topGrid()).
    int row = 1;
    auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, central);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    takeAccountRange(declare(accountRangeChoice(), grid, row));
    row += 2;
    // The range fields are laid out on every screen and merely hidden where there is no account
    // range, so the rows below keep their numbers. The casts give the braced list the single
    // element type that the loop needs.
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(SearchBtn1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(Edit2), static_cast<QWidget*>(SearchBtn2)})
        w->setVisible(parts.accountRange);

    PeriodLabel = label("PeriodLabel", QStringLiteral("For which period"));
    Period = new TVeltranaMaskEdit(central);
    Period->setObjectName(QStringLiteral("Period"));
    Period->setMaxLength(2);
    Period->setFixedWidth(50);
    PeriodHint = label("PeriodHint", QString());
    grid->addWidget(PeriodLabel, row, 0);
    grid->addWidget(Period, row, 1);
    grid->addWidget(PeriodHint, row, 2, 1, 2);
    ++row;
    DateLabel1 = label("DateLabel1", parts.singleDate ? QStringLiteral("Up to which date")
                                                      : QStringLiteral("From date"));
    DateEdit1 = new TDateEdit(QDate::currentDate(), central);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setCalendarPopup(true);
    grid->addWidget(DateLabel1, row, 0);
    grid->addWidget(DateEdit1, row, 1);
    ++row;
    DateLabel2 = label("DateLabel2", QStringLiteral("To date"));
    DateEdit2 = new TDateEdit(QDate::currentDate(), central);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    DateEdit2->setCalendarPopup(true);
    grid->addWidget(DateLabel2, row, 0);
    grid->addWidget(DateEdit2, row, 1);
    ++row;
    ConvertLabel = label("ConvertLabel", QStringLiteral("Convert to which currency"));
    ConvertCombo = new QComboBox(central);
    ConvertCombo->setObjectName(QStringLiteral("ConvertCombo"));
    ConvertCombo->addItems({QStringLiteral("No conversion"), QStringLiteral("Default")});
    grid->addWidget(ConvertLabel, row, 0);
    grid->addWidget(ConvertCombo, row, 1, 1, 2);
    ++row;
    YearLabel = label("YearLabel", QStringLiteral("For which year"));
    YearCombo = new QComboBox(central);
    YearCombo->setObjectName(QStringLiteral("YearCombo"));
    grid->addWidget(YearLabel, row, 0);
    grid->addWidget(YearCombo, row, 1, 1, 2);
    grid->setColumnStretch(3, 1);

    RadioGroup1 = accountsGroup(central, "RadioGroup1", 3);
    RadioGroup1->setVisible(parts.accounts);
    addBeforePrinterChoice(RadioGroup1);
    // Left empty here and placed after the accounts group, as a grid for further choices.
    m_extra = new QGridLayout;
    addBeforePrinterChoice(m_extra);
    IntlStrings1 = messageMemo(central);
    connect(Period, &QLineEdit::editingFinished, this, [this] {
        runGuarded([this] {
            // Leaving for Exit or Help is not checked.
            QWidget* next = QApplication::focusWidget();
            if (next == ExitBtn || next == HelpBtn)
                return;
            // A refused period sends the focus back to the field, so the user has to correct it or
            // leave through Exit or Help.
            if (!PeriodExit())
                Period->setFocus();
        });
    });
}

TLedgerReport_frm::~TLedgerReport_frm() = default;

QString TLedgerReport_frm::messageLine(int line) const {
    // A line number beyond the end of the memo gives an empty string rather than an error.
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

QString TLedgerReport_frm::sqlFolder() const {
    return MainLink.pgmdrive + QStringLiteral("/sql");
}

void TLedgerReport_frm::activated() {
    const LedgerPeriods settings = LedgerPeriods::read(company());
    m_periodType = settings.periodType;
    m_glPeriod = settings.glPeriod;
    m_periods = settings.periods;
    Period->SetText(QString::number(m_glPeriod));
    m_currencies = CompanyCurrencies::read(company());
    SetCurrencyRates(m_currencies.rates);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        m_currencies.signs);
    // The captions are taken from the combo itself, so a text changed since construction is kept;
    // the English words serve only when an item is missing or the first is blank. This has to come
    // before the clear() below, which would lose them.
    m_conversions = m_currencies.conversionChoices(
        ConvertCombo->itemText(0).isEmpty() ? QStringLiteral("No conversion")
                                            : ConvertCombo->itemText(0),
        ConvertCombo->count() > 1 ? ConvertCombo->itemText(1) : QStringLiteral("Default"));
    ConvertCombo->clear();
    // Items go in the order of m_conversions because conversion() uses the combo's index as an
    // index into that list.
    for (const CurrencyChoice& choice : m_conversions)
        ConvertCombo->addItem(choice.text);
    m_years = readYearList(companyFolder(MainLink.drive, ModuleLink.comp), YearList::Glm,
                           MainLink.language);
    YearCombo->clear();
    YearCombo->addItems(yearChoices(messageLine(currentYearLine()), m_years));
    // Period type 0 shows the period and type 1 the dates. alwaysDates adds the dates to a type 0
    // screen, so both appear, while periodOnly shows the period whatever the type and hides the
    // dates and the year.
    const bool periods = m_periodType == 0 || m_parts.periodOnly;
    for (QWidget* w : {static_cast<QWidget*>(PeriodLabel), static_cast<QWidget*>(Period),
                       static_cast<QWidget*>(PeriodHint)})
        w->setVisible(periods);
    const bool dates = (!periods || m_parts.alwaysDates) && !m_parts.periodOnly;
    YearLabel->setVisible(!m_parts.periodOnly);
    YearCombo->setVisible(!m_parts.periodOnly);
    for (QWidget* w : {static_cast<QWidget*>(DateLabel1), static_cast<QWidget*>(DateEdit1)})
        w->setVisible(dates);
    DateLabel2->setVisible(dates && !m_parts.singleDate);
    DateEdit2->setVisible(dates && !m_parts.singleDate);
    const YearSpan span = readYearSpan(company(), ReportYear{});
    // A range starts at the first day of the current year's span. A single date keeps the day set
    // in the constructor, as does the end date, and an invalid span leaves the start date alone
    // too.
    if (!m_parts.singleDate && span.first.isValid())
        DateEdit1->setDate(span.first);
    // Called once the lists, visibility and default dates are set, so what it changes is not
    // overwritten by the steps above.
    settingsRead();
    if (m_parts.accountRange)
        Edit1->setFocus();
}

ChartSelection TLedgerReport_frm::selection() const {
    ChartSelection s;
    // With no button chosen the index is -1, which the bound turns into 0, so the cast gets a
    // value from 0 to 2.
    s.accounts = static_cast<ChartAccounts>(qBound(0, RadioGroup1->itemIndex(), 2));
    if (m_parts.accountRange) {
        s.fromAccount = m_accounts.from();
        s.toAccount = m_accounts.to();
    }
    return s;
}

ReportYear TLedgerReport_frm::year() const {
    const int index = YearCombo->currentIndex();
    ReportYear y;
    // Index 0 is the current year and leaves `archived` unset. The others count back from the end
    // of m_years: with three years, index 1 gives m_years[2] and index 3 gives m_years[0]. The
    // combo's order from yearChoices() must match this.
    if (index > 0 && index <= m_years.size())
        y.archived = m_years[m_years.size() - index];
    return y;
}

int TLedgerReport_frm::conversion() const {
    const int index = ConvertCombo->currentIndex();
    // No selection, or an index outside the list, gives 0.
    return index >= 0 && index < m_conversions.size() ? m_conversions[index].number : 0;
}

bool TLedgerReport_frm::PeriodExit() {
    const PeriodCheck check = checkPeriodText(Period->Text(), m_parts.highestPeriod);
    // checkPeriodText knows only the screen's highest period, so the company's own count is tested
    // here. With 12 periods, a 13 that passed the first check is refused; numbers above 13 that it
    // accepted are not held to the company's count.
    if (check == PeriodCheck::Ok && Period->Text().trimmed().toInt() <= 13 &&
        Period->Text().trimmed().toInt() > m_periods) {
        showInformation(messageLine(periodMessageLine()), this);
        return false;
    }
    // Any other failed check returns false without a message from this method.
    if (check == PeriodCheck::OutOfRange)
        showInformation(messageLine(periodMessageLine()), this);
    return check == PeriodCheck::Ok;
}

bool TLedgerReport_frm::datesAccepted() {
    // Where the dates play no part they are accepted unread, without a query for the year's span.
    if (m_parts.periodOnly || (!dateMode() && !m_parts.alwaysDates))
        return true;
    // The span is that of the year chosen in the combo, so dates valid in the current year can be
    // refused once an archived year is selected.
    const YearSpan span = readYearSpan(company(), year());
    // A single date is passed as both ends of the range, because DateEdit2 is hidden then and may
    // hold an unrelated day.
    const QDate to = m_parts.singleDate ? DateEdit1->date() : DateEdit2->date();
    const DateCheck check = checkReportDates(span, DateEdit1->date(), to);
    if (check == DateCheck::Ok)
        return true;
    showInformation(dateCheckMessage(check, m_parts.singleDate), this);
    return false;
}

QString TLedgerReport_frm::rangeText() const {
    // Outside date mode only the period is given, even on an alwaysDates screen that shows dates
    // as well. The fields are taken as they stand, so PeriodExit() and datesAccepted() have to be
    // run separately.
    if (!dateMode())
        return PeriodLabel->text() + QStringLiteral(" : ") + Period->Text().trimmed();
    // Dates in the company's format, whatever the workstation's locale.
    const QString from = formatDate(DateEdit1->date());
    if (m_parts.singleDate)
        return DateLabel1->text() + QStringLiteral(" : ") + from;
    return DateLabel1->text() + QStringLiteral(" : ") + from + QStringLiteral("  -  ") +
           DateLabel2->text() + QStringLiteral(" : ") + formatDate(DateEdit2->date());
}

} // namespace orvel::ledger
