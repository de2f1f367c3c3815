/*
 * Holds the parameters of one company while they are edited, from reading to saving. open() takes
 * the lock on the control row, reads the settings file and the tables into memory and fills in
 * what is missing; the setters change those copies only. save() runs check(), writes the tables in
 * one or two transactions, then the settings file, and ends in close(), which gives the lock back.
 * Copies kept from reading tell writeCompany() which lists changed. A refused value comes back as
 * a Ut02Refusal with its message, page and field, and the data stays open for another try.
 */
#include "system/ut02_dm.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "foundation/dialect.h"
#include "foundation/locks.h"
#include "foundation/money.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "system/ut02_periods.h"

#include <QDateTime>
#include <QSqlQuery>

namespace orvel {

namespace {

bool french(int language) {
    return language != 1;
}

// An account typed in a field: blank and "0" mean no account.
bool noAccount(const QString& text) {
    // The comparison is on text: " 0 " is no account, but "00" is not caught and would be looked
    // up as account 0.
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("0");
}

// The record lock of the company's control row, taken under the screen's command code.
class ControlRowLock final : public ParametersLock {
public:
    ControlRowLock(Connection& system, const TLinkSection& link,
                   std::function<bool(int)> sessionHeld)
        : m_locks(system, std::move(sessionHeld)), m_link(link) {}
    // Fills holder only on refusal, with the user named by the current lock. m_held records
    // success, so that release() unlocks nothing it did not lock.
    bool acquire(QString* holder) override {
        if (m_locks.LockRecord(QStringLiteral("ctrl"), m_link.comp, QStringLiteral("ut02"),
                               m_link.session_id, m_link.user)) {
            m_held = true;
            return true;
        }
        if (holder)
            *holder = m_locks.current().user;
        return false;
    }
    void release() override {
        if (!m_held)
            return;
        // Cleared before the unlock, so a failure there is not followed by a second attempt.
        m_held = false;
        m_locks.UnlockRecord(QStringLiteral("ctrl"), m_link.comp, m_link.session_id);
    }

private:
    RecordLocks m_locks;
    TLinkSection m_link;
    bool m_held = false;
};

// Keeps a database null as an empty QVariant and not as 0, so that an unset account or month
// compares as unchanged and is written back as null.
QVariant intOrNull(const QVariant& v) {
    return v.isNull() ? QVariant() : QVariant(v.toInt());
}

} // namespace

std::unique_ptr<ParametersLock> makeParametersLock(Connection& system, const TLinkSection& link,
                                                   std::function<bool(int)> sessionHeld) {
    return std::make_unique<ControlRowLock>(system, link, std::move(sessionHeld));
}

// Names the ctrl columns that open() loads as flags. The list is built at the first call and kept,
// so the reference stays valid; the freight flags come last, numbered from 1 to FreightTaxFlags.
const QStringList& ctrlFlagColumns() {
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("Ctrl_eom_gl"),
                      QStringLiteral("Ctrl_eom_ar"),
                      QStringLiteral("Ctrl_eom_ap"),
                      QStringLiteral("Ctrl_eom_fa"),
                      QStringLiteral("Ctrl_eom_pa"),
                      QStringLiteral("Ctrl_ar_histo"),
                      QStringLiteral("Ctrl_ap_histo"),
                      QStringLiteral("Ctrl_IncludeAp"),
                      QStringLiteral("Ctrl_Manual_Numbering"),
                      QStringLiteral("Ctrl_Manual_Numbering_O"),
                      QStringLiteral("Ctrl_Manual_Numbering_Q"),
                      QStringLiteral("Ctrl_DisplayPW"),
                      QStringLiteral("Ctrl_CreateContracts"),
                      QStringLiteral("Ctrl_GSM"),
                      QStringLiteral("Ctrl_PreserveSTDCost"),
                      QStringLiteral("Ctrl_SerialNumOrders"),
                      QStringLiteral("Ctrl_RepeatLineCode"),
                      QStringLiteral("Ctrl_PrInvKit"),
                      QStringLiteral("Ctrl_PrOrKit"),
                      QStringLiteral("Ctrl_PrQuotKit"),
                      QStringLiteral("Ctrl_PstOnTax1")};
        for (int n = 1; n <= FreightTaxFlags; ++n)
            c << freightTaxColumn(n);
        return c;
    }();
    return columns;
}

// Lists the account fields check() has to test. The order decides which wrong account is reported
// first, the tag which page is shown, and the role whether the account is compared with a control
// account. inComp marks a field read from CompTable instead of Ctrltable.
const std::vector<Ut02AccountField>& ut02AccountFields() {
    static const std::vector<Ut02AccountField> fields = [] {
        using Role = Ut02AccountField::Role;
        std::vector<Ut02AccountField> f;
        auto add = [&f](const QString& column, int tag, Role role = Role::Plain,
                        bool inComp = false) {
            f.push_back({column, tag, role, inComp});
        };
        // Adds numbered columns, both ends included: "Ctrl_pmt_accnt" from 1 to 10 gives
        // Ctrl_pmt_accnt1 to Ctrl_pmt_accnt10, all with the same tag and role.
        auto series = [&add](const char* base, int from, int to, int tag, Role role = Role::Plain) {
            for (int n = from; n <= to; ++n)
                add(QString::fromLatin1(base) + QString::number(n), tag, role);
        };
        // General page.
        add(QStringLiteral("Ctrl_ar_accnt"), 1);
        add(QStringLiteral("Ctrl_ap_accnt"), 1);
        add(QStringLiteral("Ctrl_general_sales_accnt"), 1);
        add(QStringLiteral("Comp_Ret_Earn_accnt"), 1, Role::Plain, true);
        // Receivables.
        series("Ctrl_sales_accnt", 1, 8, 2);
        series("Ctrl_cr_accnt", 1, 8, 2, Role::Receipt);
        add(QStringLiteral("Ctrl_InterestRevAcc"), 2);
        // Payables.
        series("Ctrl_ap_purch_accnt", 1, 8, 3);
        series("Ctrl_ap_disb_accnt", 1, 8, 3, Role::Disbursement);
        // Invoicing.
        series("Ctrl_pmt_accnt", 1, 10, 4);
        add(QStringLiteral("Ctrl_FreightAccount"), 4);
        // Currencies and banks: the bank accounts, then each currency's two control accounts.
        series("Ctrl_bank_accnt", 1, 5, 5);
        for (int n = 2; n <= 5; ++n) {
            add(QStringLiteral("Ctrl_ar_curr%1").arg(n), 5);
            add(QStringLiteral("Ctrl_ap_curr%1").arg(n), 5);
        }
        // Tax rates: the GST account, then the provincial accounts by province.
        add(QStringLiteral("Ctrl_fed_tax_accnt"), 6);
        for (const ProvinceTaxColumns& p : provinceTaxColumns())
            add(QString::fromLatin1(p.account), 6);
        // Cash.
        series("Ctrl_cash", 1, 10, 7);
        return f;
    }();
    return fields;
}

// Turns the tag of an account field into the page to show with a refusal. Tag 7, of the cash
// accounts, has no case of its own and falls under the default, as would an unknown tag.
Ut02Page pageOfAccountTag(int tag) {
    switch (tag) {
    case 1:
        return Ut02Page::General;
    case 2:
        return Ut02Page::Receivables;
    case 3:
        return Ut02Page::Payables;
    case 4:
        return Ut02Page::Invoicing;
    case 5:
        return Ut02Page::Currencies;
    case 6:
        return Ut02Page::TaxRates;
    default:
        return Ut02Page::Cash;
    }
}

QStringList ut02IntlStrings1(int language) {
    QStringList lines = french(language) ? FrenchMonths() : EnglishMonths();
    // The month names come first and the list is padded to 15 entries, which puts the rebuild text
    // at index 15 even when there are fewer names. ensureRows() reads entries 0 to 12 as the names
    // of the 13 periods.
    while (lines.size() < 15)
        lines << QString();
    lines << msg("ut02.rebuildEveryPeriodConsecutiveCalendar", language);
    return lines;
}

// A text's position is its line number in refusals and warnings, so the empty entries hold places
// and must stay. check() passes 18 for the date format and 19 for a line break in a mail setting;
// inserting a text before them would shift both.
QStringList ut02IntlStrings2(int language) {
    return {
        msg("ut02.accountDoesNotExistChart", language),
        msg("ut02.receiptAccountCannotReceivablesControl", language),
        msg("ut02.disbursementAccountCannotPayablesControl", language),
        QString(),
        QString(),
        msg("ut02.enterSecondDisbursementAccountDiscount", language),
        QString(),
        msg("ut02.followingRecordsUseCurrency", language),
        msg("ut02.suppliers", language),
        msg("ut02.clients", language),
        msg("ut02.ledgerAccounts", language),
        msg("ut02.periodNumberAlreadyUsed", language),
        msg("ut02.twoPeriodRangesShareLeast", language),
        msg("ut02.periodRangesMustCoverLeast", language),
        QString(),
        msg("ut02.periodHoldsMonthNameNot", language),
        msg("ut02.foreignCurrencyUseMustHave", language),
        msg("ut02.enterSenderSEMail", language),
        msg("ut02.dateFormatNotDayMonthYear", language),
        msg("ut02.mailSettingHoldsLineBreak", language),
        msg("ut02.mailServerChangedTypePassword", language),
    };
}

Tut02_dm::Tut02_dm(Connection& company, Connection& system, const TLinkSection& link,
                   const QString& settingsPath)
    : IntlStrings1(ut02IntlStrings1(link.language)), IntlStrings2(ut02IntlStrings2(link.language)),
      m_company(company), m_system(system), m_link(link), m_settingsPath(settingsPath),
      m_lock(makeParametersLock(system, link)) {}

Tut02_dm::~Tut02_dm() {
    // Covers an object dropped without save() or cancel(). An exception leaving a destructor would
    // end the program, so a failed unlock is swallowed.
    try {
        close();
    } catch (...) {
    }
}

QString Tut02_dm::message(int line, bool firstList) const {
    const QStringList& lines = firstList ? IntlStrings1 : IntlStrings2;
    return lines.value(line);
}

// Reads the values writeSettings() stores, each with a default for a missing key. intl and
// curralign are tested against one letter without regard to case, so "L" as written and "l" as the
// default both mean left, and any other text means right.
void Tut02_dm::readSettings() {
    DefaultInfo info(m_settingsPath);
    dateFormat = info.setting(QStringLiteral("datefmt"), QStringLiteral("dd/mm/yyyy"));
    currencySymbol = info.setting(QStringLiteral("currsmbl"), QStringLiteral("$"));
    const QString intl = info.setting(QStringLiteral("intl"), QStringLiteral("n"));
    usEnglish = intl.compare(QLatin1String("n"), Qt::CaseInsensitive) != 0;
    const QString align = info.setting(QStringLiteral("curralign"), QStringLiteral("l"));
    alignRight = align.compare(QLatin1String("l"), Qt::CaseInsensitive) != 0;
    displayPassword =
        info.plain(QStringLiteral("displaypw"), QStringLiteral("N")) != QLatin1String("N");
}

void Tut02_dm::open() {
    if (m_open)
        return;
    // The lock comes before the first read: the values loaded must not be changed by another user
    // of this screen while they are being edited.
    QString holder;
    if (!m_lock->acquire(&holder))
        throw Error(msg("ut02.companyParametersBeingChangedUser", m_link.language).arg(holder));
    m_locked = true;
    // From here on the lock is held, so a failure while loading has to give it back before the
    // error goes on; otherwise other users would stay shut out until this object is destroyed.
    try {
        readSettings();
        const bool fr = french(m_link.language);
        Ctrltable.load(m_company, QStringLiteral("ctrl"), ctrlFlagColumns(),
                       {QStringLiteral("Ctrl_payroll_start_date")});
        ivctrl.load(m_company, QStringLiteral("ivctrl"),
                    {QStringLiteral("Ivctrl_gl"), QStringLiteral("Ivctrl_auto_numbering"),
                     QStringLiteral("Ivctrl_block_orders")});
        FiscalYear.load(m_company, QStringLiteral("Fiscal_year"));
        tblEmailMessages.load(m_company, QStringLiteral("EMailMessages"));
        CompTable.load(m_system, QStringLiteral("comp"), {}, {QStringLiteral("Comp_stamp")},
                       QStringLiteral("Comp_Code"), m_link.comp.toInt());
        // Comes before loadLists(), which reads the month rows and the freight flags that this
        // step may have just created.
        ensureRows(fr);
        loadLists();
        // The date and currency formats on the screen are the company's own.
        if (!Ctrltable.text(QStringLiteral("Ctrl_Date_Frmt")).isEmpty())
            dateFormat = Ctrltable.text(QStringLiteral("Ctrl_Date_Frmt"));
        if (!Ctrltable.text(QStringLiteral("Ctrl_CurrSymbol")).isEmpty())
            currencySymbol = Ctrltable.text(QStringLiteral("Ctrl_CurrSymbol"));
        arCopies = static_cast<int>(Ctrltable.integer(QStringLiteral("Ctrl_ArCopies")));
        apCopies = static_cast<int>(Ctrltable.integer(QStringLiteral("Ctrl_ApCopies")));
        updateType = static_cast<int>(Ctrltable.integer(QStringLiteral("Ctrl_UpdateType")));
    } catch (...) {
        m_lock->release();
        m_locked = false;
        throw;
    }
    m_open = true;
}

// Fills a new control row in memory; the row reaches the database only through save(). The
// language is brought down to 1 or 2 for the texts.
void Tut02_dm::applyCtrlDefaults(bool fr) {
    const int language = fr ? 2 : 1;
    RowBuffer& c = Ctrltable;
    // The numeric columns get 0 first so that none is left null; the values set further down then
    // replace some of these zeros, so this loop has to stay ahead of them.
    for (const QString& col : c.columns()) {
        const FieldType t = c.type(col);
        if (t == FieldType::Integer || t == FieldType::Float)
            c.setValue(col, 0);
    }
    auto set = [&c](const QString& col, const QVariant& v) { c.setValue(col, v); };
    set(QStringLiteral("Ctrl_periods"), 12);
    for (const char* p : {"Ctrl_gl_period", "Ctrl_ar_period", "Ctrl_ap_period", "Ctrl_fa_period"})
        set(QString::fromLatin1(p), 1);
    set(QStringLiteral("Ctrl_ar_histo"), true);
    set(QStringLiteral("Ctrl_ap_histo"), true);
    set(QStringLiteral("Ctrl_ar_invoiceno"), 1);
    const int days[] = {30, 60, 90, 120, 999};
    const QStringList names{msg("ut02.agingCurrent", language), msg("ut02.aging30", language),
                            msg("ut02.aging60", language), msg("ut02.aging90", language),
                            msg("ut02.aging120", language)};
    // Each turn fills one number of several series. With i = 1, Ctrl_ar_days2 and Ctrl_ap_days2
    // get 60, both dname2 columns get the aging30 text, Ctrl_ap_chqno2 gets 1 and Ctrl_pl_name2
    // the price text with 2 in it.
    for (int i = 0; i < 5; ++i) {
        for (const char* side : {"ar", "ap"}) {
            set(QStringLiteral("Ctrl_%1_days%2").arg(QLatin1String(side)).arg(i + 1), days[i]);
            set(QStringLiteral("Ctrl_%1_dname%2").arg(QLatin1String(side)).arg(i + 1), names[i]);
        }
        set(QStringLiteral("Ctrl_ap_chqno%1").arg(i + 1), 1);
        set(QStringLiteral("Ctrl_pl_name%1").arg(i + 1), msg("ut02.price", language).arg(i + 1));
    }
    for (const char* counter :
         {"Ctrl_fa_invoice", "Ctrl_fa_order", "Ctrl_fa_quote", "Ctrl_fa_backorder"})
        set(QString::fromLatin1(counter), 1);
    set(QStringLiteral("Ctrl_alt_key1"), msg("ut02.altKey1", language));
    set(QStringLiteral("Ctrl_alt_key2"), msg("ut02.altKey2", language));
    const QStringList payments{QStringLiteral("Charge"), msg("ut02.cash", language),
                               QStringLiteral("Visa"),   QStringLiteral("Master card"),
                               QStringLiteral("Amex"),   msg("ut02.debitCard", language)};
    for (int i = 0; i < payments.size(); ++i)
        set(QStringLiteral("Ctrl_pmt_name%1").arg(i + 1), payments[i]);
}

// Keeps the order of applyCtrlDefaults(): zeros first, chosen values after. Price names 1 to 5 are
// in ctrl, so the numbering here goes on from 6.
void Tut02_dm::applyIvctrlDefaults(bool fr) {
    const int language = fr ? 2 : 1;
    RowBuffer& v = ivctrl;
    for (const QString& col : v.columns()) {
        const FieldType t = v.type(col);
        if (t == FieldType::Integer || t == FieldType::Float)
            v.setValue(col, 0);
    }
    v.setValue(QStringLiteral("Ivctrl_period_no"), 1);
    v.setValue(QStringLiteral("Ivctrl_fifo"), 0);
    for (int n = 6; n <= 9; ++n)
        v.setValue(QStringLiteral("Ivctrl_pl_name%1").arg(n), msg("ut02.price", language).arg(n));
    v.setValue(QStringLiteral("Ivctrl_auto_numbering"), true);
    v.setValue(QStringLiteral("Ivctrl_block_orders"), false);
    v.setValue(QStringLiteral("Ivctrl_po_number"), 1);
}

// Completes missing rows and null settings. Except for the month rows, the changes stay in memory
// until save().
void Tut02_dm::ensureRows(bool fr) {
    // The month rows of an empty Periods table are written at once: the rest of the
    // program needs them whether or not this visit is saved.
    if (m_company.scalar(QStringLiteral("SELECT COUNT(*) FROM Periods")).toInt() == 0) {
        // All 13 rows go in together: a part of them would make the count above non-zero, and the
        // rest would never be added.
        Transaction t(m_company);
        for (int n = 1; n <= 13; ++n)
            m_company.exec(QStringLiteral("INSERT INTO Periods (Period_no, Period_mth) VALUES "
                                          "(?, ?)"),
                           {n, IntlStrings1.value(n - 1)});
        t.commit();
    }
    // An existing row keeps its values and only gets a 0 for a null period type, which check()
    // reads to choose between the date ranges (1) and the month names (0).
    if (!Ctrltable.hasRow())
        applyCtrlDefaults(fr);
    else if (Ctrltable.value(QStringLiteral("Ctrl_PeriodType")).isNull())
        Ctrltable.setValue(QStringLiteral("Ctrl_PeriodType"), 0);
    if (Ctrltable.value(QStringLiteral("Ctrl_TaxSystem")).isNull())
        Ctrltable.setValue(QStringLiteral("Ctrl_TaxSystem"), 0);
    if (!ivctrl.hasRow())
        applyIvctrlDefaults(fr);
    if (FiscalYear.value(QStringLiteral("Fiscal_year")).isNull())
        FiscalYear.setValue(QStringLiteral("Fiscal_year"), QDate::currentDate().year());
    m_taxSystemAtOpen = static_cast<int>(Ctrltable.integer(QStringLiteral("Ctrl_TaxSystem")));
    m_periodTypeAtOpen = static_cast<int>(Ctrltable.integer(QStringLiteral("Ctrl_PeriodType")));
}

// Reads the lists that are edited row by row. Each is copied after reading, and writeCompany()
// compares with the copy to leave an unchanged table alone.
void Tut02_dm::loadLists() {
    periods.clear();
    QSqlQuery p = m_company.exec(
        QStringLiteral("SELECT Period_no, Period_mth, MonthNum FROM Periods ORDER BY Period_no"));
    while (p.next())
        periods.push_back({p.value(0).toInt(), p.value(1).toString(), intOrNull(p.value(2))});
    m_periodsRead = periods;

    periodRanges.clear();
    // The used numbers start from the stored ranges, so setRangePeriod() can refuse a new row that
    // repeats one of them.
    m_usedPeriods.clear();
    for (const PeriodRange& r : readPeriodRanges(m_company)) {
        periodRanges.push_back({r, false});
        m_usedPeriods.insert(r.period);
    }
    m_rangesRead = periodRanges;

    auto readTaxes = [this](const QString& table) {
        std::vector<TaxCode> codes;
        QSqlQuery q = m_company.exec(QStringLiteral("SELECT TaxRates_Account, "
                                                    "TaxRates_Description, TaxRates_Rate, "
                                                    "TaxRates_Code FROM %1")
                                         .arg(table));
        while (q.next())
            codes.push_back({intOrNull(q.value(0)), q.value(1).toString(), q.value(2).toDouble(),
                             intOrNull(q.value(3))});
        return codes;
    };
    taxRates = readTaxes(QStringLiteral("taxrates"));
    taxRatesP = readTaxes(QStringLiteral("taxratesP"));
    m_taxRatesRead = taxRates;
    m_taxRatesPRead = taxRatesP;

    freightDescriptions.clear();
    freightChecks.clear();
    // Tax code i takes flag column i + 1, so the first code reads column 1. Codes past
    // FreightTaxFlags have no column; the test on n comes first so that none is asked for, and
    // they show as unchecked.
    for (std::size_t i = 0; i < taxRates.size(); ++i) {
        freightDescriptions << taxRates[i].description;
        const int n = static_cast<int>(i) + 1;
        freightChecks.push_back(n <= FreightTaxFlags && Ctrltable.flag(freightTaxColumn(n)));
    }
}

// Text that is not a whole number, blank included, counts as no such account and is not sent to
// the database. "0" is looked up like another number, which is why check() tests noAccount()
// first.
bool Tut02_dm::accountExists(const QString& accountText) const {
    bool ok = false;
    const qint64 account = accountText.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    return m_company
               .scalar(QStringLiteral("SELECT COUNT(*) FROM glm WHERE Glm_account = ?"), {account})
               .toInt() > 0;
}

QString Tut02_dm::accountDescription(const QString& accountText) const {
    bool ok = false;
    const qint64 account = accountText.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    return m_company
        .scalar(QStringLiteral("SELECT Glm_description FROM glm WHERE Glm_account = ?"), {account})
        .toString();
}

// Stores the account with the description the chart gives it; rate and code stay as they are. The
// account has to exist, so blank is refused too, and after a refusal the row is unchanged.
std::optional<Ut02Refusal> Tut02_dm::setTaxAccount(bool sales, int row,
                                                   const QString& accountText) {
    std::vector<TaxCode>& codes = sales ? taxRates : taxRatesP;
    const Ut02Refusal refused{Ut02Line::UnknownAccount, false,     MessageKind::Error,
                              Ut02Page::TaxRates,       QString(), row};
    if (row < 0 || row >= static_cast<int>(codes.size()))
        return refused;
    if (!accountExists(accountText))
        return refused;
    codes[static_cast<size_t>(row)].account = accountText.trimmed().toLongLong();
    codes[static_cast<size_t>(row)].description = accountDescription(accountText);
    return std::nullopt;
}

// Returns the index of the new empty row, or -1 when the sales list already has MaxSalesTaxCodes.
// The other list has no limit here.
int Tut02_dm::addTaxCode(bool sales) {
    std::vector<TaxCode>& codes = sales ? taxRates : taxRatesP;
    if (sales && codes.size() >= MaxSalesTaxCodes)
        return -1;
    codes.push_back(TaxCode{});
    return static_cast<int>(codes.size()) - 1;
}

// A row outside the list is ignored. The codes after the removed one move up by one place: without
// row 1 of four, the old row 2 becomes row 1.
void Tut02_dm::removeTaxCode(bool sales, int row) {
    std::vector<TaxCode>& codes = sales ? taxRates : taxRatesP;
    if (row >= 0 && row < static_cast<int>(codes.size()))
        codes.erase(codes.begin() + row);
}

int Tut02_dm::addPeriodRange(const QDate& today) {
    if (periodRanges.size() >= MaxPeriodRanges)
        return -1;
    // The row starts pending, with number 0 and today as both dates. Until setRangePeriod() gives
    // it a number, check() leaves it out and writeCompany() does not store it.
    periodRanges.push_back({{0, today, today}, true});
    return static_cast<int>(periodRanges.size()) - 1;
}

bool Tut02_dm::removePeriodRange(int row) {
    if (row < 0 || row >= static_cast<int>(periodRanges.size()))
        return false;
    // A pending row may go at once, as it was never stored; a numbered one only while the list is
    // longer than MinPeriodRanges.
    if (!periodRanges[static_cast<size_t>(row)].pending && periodRanges.size() <= MinPeriodRanges)
        return false;
    periodRanges.erase(periodRanges.begin() + row);
    return true;
}

// A pending row becomes an ordinary one with its first accepted number and is then checked and
// saved with the others. A refusal returns before the row is touched, so it stays pending.
std::optional<Ut02Refusal> Tut02_dm::setRangePeriod(int row, int period) {
    if (row < 0 || row >= static_cast<int>(periodRanges.size()))
        return Ut02Refusal{Ut02Line::PeriodNumberUsed,   false,
                           MessageKind::Information,     Ut02Page::General,
                           QStringLiteral("PeriodGrid"), row};
    RangeRow& r = periodRanges[static_cast<size_t>(row)];
    if (r.pending) {
        // A number once used in this visit stays used, even when its row was deleted.
        if (m_usedPeriods.contains(period))
            return Ut02Refusal{Ut02Line::PeriodNumberUsed,   false,
                               MessageKind::Information,     Ut02Page::General,
                               QStringLiteral("PeriodGrid"), row};
        m_usedPeriods.insert(period);
        r.pending = false;
    }
    r.range.period = period;
    return std::nullopt;
}

// The date is stored even when the result is false for a row of the list. True says only that the
// row is period 1 and the date is valid.
bool Tut02_dm::setRangeFrom(int row, const QDate& from) {
    if (row < 0 || row >= static_cast<int>(periodRanges.size()))
        return false;
    periodRanges[static_cast<size_t>(row)].range.from = from;
    return periodRanges[static_cast<size_t>(row)].range.period == 1 && from.isValid();
}

void Tut02_dm::rebuildRanges() {
    if (periodRanges.empty())
        return;
    // The rebuild runs through every row in order from the first, whichever row changed.
    std::vector<PeriodRange> ranges;
    for (const RangeRow& r : periodRanges)
        ranges.push_back(r.range);
    // The ranges are passed on without their pending marks, starting from the first row's date,
    // and written back by position, so each row keeps its mark.
    ranges = consecutiveMonthRanges(ranges, periodRanges.front().range.from);
    for (std::size_t i = 0; i < ranges.size(); ++i)
        periodRanges[i].range = ranges[i];
}

void Tut02_dm::setRangeTo(int row, const QDate& to) {
    if (row >= 0 && row < static_cast<int>(periodRanges.size()))
        periodRanges[static_cast<size_t>(row)].range.to = to;
}

void Tut02_dm::setCashAccount(int n, const QString& accountText) {
    // The text is stored even for an unknown account, which check() refuses at save. The
    // description is replaced only when the account is found, so clearing the account leaves the
    // old description.
    Ctrltable.setText(QStringLiteral("Ctrl_cash%1").arg(n), accountText);
    if (!noAccount(accountText) && accountExists(accountText))
        Ctrltable.setValue(QStringLiteral("Ctrl_desc%1").arg(n), accountDescription(accountText));
}

// Returns the lines of a warning, or none when currency n is not in use. With two suppliers and
// nothing else the result has five lines: the opening message, an empty line, the suppliers
// heading and the two names.
QStringList Tut02_dm::currencyWarningLines(int n) const {
    auto names = [this, n](const char* sql) {
        QStringList out;
        QSqlQuery q = m_company.exec(QString::fromLatin1(sql), {n});
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    const QStringList suppliers = names("SELECT Sup_Name FROM sup WHERE Sup_currency = ?");
    const QStringList clients = names("SELECT Cli_Name FROM Cli WHERE Cli_currency = ?");
    const QStringList accounts = names("SELECT Glm_Description FROM Glm WHERE Glm_currency = ?");
    if (suppliers.isEmpty() && clients.isEmpty() && accounts.isEmpty())
        return {};
    QStringList lines{message(Ut02Line::CurrencyInUse)};
    const std::pair<int, const QStringList*> groups[] = {{Ut02Line::CurrencySuppliers, &suppliers},
                                                         {Ut02Line::CurrencyClients, &clients},
                                                         {Ut02Line::CurrencyAccounts, &accounts}};
    for (const auto& [line, list] : groups) {
        if (list->isEmpty())
            continue;
        lines << QString() << message(line);
        lines << *list;
    }
    return lines;
}

// Returns the first refusal found, or nothing when the data may be written. It is more than a
// test: steps 4 to 6 put unbound values, month numbers and freight flags into what writeCompany()
// writes, so it has to run before each write. Values set before a later refusal are set again at
// the next try.
std::optional<Ut02Refusal> Tut02_dm::check() {
    RowBuffer& c = Ctrltable;
    // 0. What goes to the settings file: one line per value, so no text can add keys.
    if (!isShortDateFormat(dateFormat))
        return Ut02Refusal{18, false, MessageKind::Error, Ut02Page::General,
                           QStringLiteral("cbxDateFormat")};
    for (const char* column : {"Sender", "Host", "SenderAddress"}) {
        const QString text = tblEmailMessages.text(QLatin1String(column));
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
            return Ut02Refusal{19, false, MessageKind::Error, Ut02Page::EMail,
                               QLatin1String(column)};
    }
    // 1. The discount account of cheques.
    if (noAccount(c.text(QStringLiteral("Ctrl_ap_disb_accnt2"))))
        return Ut02Refusal{Ut02Line::ChequeDiscountAccountMissing, false, MessageKind::Information,
                           Ut02Page::Payables, QStringLiteral("Ctrl_ap_disb_accnt2")};
    // 2. Date-sensitive periods: no day twice, a whole year covered.
    if (c.integer(QStringLiteral("Ctrl_PeriodType")) == 1) {
        // Pending rows have no number and are not stored, so they must not count towards the
        // covered year.
        std::vector<PeriodRange> ranges;
        for (const RangeRow& r : periodRanges)
            if (!r.pending)
                ranges.push_back(r.range);
        if (const auto line = periodRangesRefusal(ranges))
            return Ut02Refusal{*line, false, MessageKind::Information, Ut02Page::General,
                               QStringLiteral("PeriodGrid")};
    }
    // 3. Account fields, visible or not, in the screen's order.
    const QString arControl = c.text(QStringLiteral("Ctrl_ar_accnt")).trimmed();
    const QString apControl = c.text(QStringLiteral("Ctrl_ap_accnt")).trimmed();
    // With the existing account 1100 in both Ctrl_ar_accnt and Ctrl_cr_accnt3, and the fields
    // between them in order, the loop stops at Ctrl_cr_accnt3 with the receivables refusal.
    // Ctrl_ar_accnt itself passes, because its role is Plain.
    for (const Ut02AccountField& f : ut02AccountFields()) {
        const RowBuffer& row = f.inComp ? CompTable : Ctrltable;
        if (f.inComp && !row.hasRow())
            continue;
        const QString text = row.text(f.column).trimmed();
        // "No account" never equals a control account: blank receipt and disbursement
        // lines are simply unused.
        if (f.role == Ut02AccountField::Role::Receipt && !noAccount(text) && text == arControl)
            return Ut02Refusal{Ut02Line::ReceiptIsReceivablesControl, false, MessageKind::Error,
                               Ut02Page::Receivables, f.column};
        if (f.role == Ut02AccountField::Role::Disbursement && !noAccount(text) && text == apControl)
            return Ut02Refusal{Ut02Line::DisbursementIsPayablesControl, false, MessageKind::Error,
                               Ut02Page::Payables, f.column};
        if (!noAccount(text) && !accountExists(text))
            return Ut02Refusal{Ut02Line::UnknownAccount, false, MessageKind::Error,
                               pageOfAccountTag(f.tag), f.column};
    }
    // A foreign currency in use converts amounts: a rate of 0 (or less) would turn them
    // into nothing.
    for (int n = 1; n <= 4; ++n) {
        if (c.text(QStringLiteral("Ctrl_curr%1_name").arg(n)).trimmed().isEmpty())
            continue;
        // Written as not greater than 0, which also refuses a rate that is not a number.
        if (!(c.number(QStringLiteral("Ctrl_curr%1_rate").arg(n)) > 0))
            return Ut02Refusal{Ut02Line::CurrencyRateMissing, false, MessageKind::Error,
                               Ut02Page::Currencies, QStringLiteral("Ctrl_curr%1_rate").arg(n)};
    }
    // 4. Controls that are not bound to a column.
    c.setValue(QStringLiteral("Ctrl_ArCopies"), arCopies);
    c.setValue(QStringLiteral("Ctrl_ApCopies"), apCopies);
    c.setValue(QStringLiteral("Ctrl_UpdateType"), updateType);
    c.setValue(QStringLiteral("Ctrl_ar_histo"), true);
    c.setValue(QStringLiteral("Ctrl_ap_histo"), true);
    // 5. Period-sensitive periods: the month of each name.
    if (c.integer(QStringLiteral("Ctrl_PeriodType")) == 0) {
        for (std::size_t i = 0; i < periods.size(); ++i) {
            const int month = monthNumberOfName(periods[i].name);
            if (month == 0) {
                // The row's unsaved change is dropped, as leaving a refused grid row does.
                for (const MonthPeriod& read : m_periodsRead)
                    if (read.number == periods[i].number)
                        periods[i].name = read.name;
                return Ut02Refusal{Ut02Line::UnknownMonthName,   false,
                                   MessageKind::Information,     Ut02Page::General,
                                   QStringLiteral("PeriodGrid"), static_cast<int>(i)};
            }
            // A stored null is replaced here, so the list then differs from m_periodsRead and
            // writeCompany() updates the rows even when no name was edited.
            periods[i].monthNum = month;
        }
    }
    // 6. Freight flags of the tax codes listed at activation; the other flags keep theirs.
    if (c.integer(QStringLiteral("Ctrl_TaxSystem")) > 0)
        for (std::size_t i = 0; i < freightChecks.size() && i < FreightTaxFlags; ++i)
            c.setValue(freightTaxColumn(static_cast<int>(i) + 1),
                       static_cast<bool>(freightChecks[i]));
    return std::nullopt;
}

// Decides in save() whether the comp row can be written through the company connection in the same
// transaction.
bool Tut02_dm::sameServer() const {
    return m_company.dialect().sharesTransaction(m_company.parsed(), m_system.parsed());
}

// Has to run inside the caller's transaction: changed ranges and tax codes are deleted and
// inserted again, and a failure in between would lose their rows.
void Tut02_dm::writeCompany() {
    Ctrltable.write(m_company);
    ivctrl.write(m_company);
    tblEmailMessages.write(m_company);
    FiscalYear.write(m_company);
    // The month rows are updated in place because none is added or removed here; ranges and tax
    // codes can be, so those tables are emptied and written again.
    if (periods != m_periodsRead) {
        for (const MonthPeriod& p : periods)
            m_company.exec(QStringLiteral("UPDATE Periods SET Period_mth = ?, MonthNum = ? "
                                          "WHERE Period_no = ?"),
                           {p.name, p.monthNum, p.number});
    }
    if (periodRanges != m_rangesRead) {
        m_company.exec(QStringLiteral("DELETE FROM PeriodRanges"));
        for (const RangeRow& r : periodRanges)
            if (!r.pending)
                m_company.exec(QStringLiteral("INSERT INTO PeriodRanges (Period, FromDate, "
                                              "ToDate) VALUES (?, ?, ?)"),
                               {r.range.period, r.range.from, r.range.to});
    }
    // Tax codes are numbered by their order: the table is written again, in order, when
    // anything in it changed.
    const std::pair<const char*, std::pair<std::vector<TaxCode>*, std::vector<TaxCode>*>> tables[] =
        {{"taxrates", {&taxRates, &m_taxRatesRead}}, {"taxratesP", {&taxRatesP, &m_taxRatesPRead}}};
    for (const auto& [table, lists] : tables) {
        if (*lists.first == *lists.second)
            continue;
        m_company.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        for (const TaxCode& t : *lists.first)
            m_company.exec(QStringLiteral("INSERT INTO %1 (TaxRates_Account, "
                                          "TaxRates_Description, TaxRates_Rate, TaxRates_Code) "
                                          "VALUES (?, ?, ?, ?)")
                               .arg(QLatin1String(table)),
                           {t.account, t.description, t.rate, t.code});
    }
}

// Writes under the keys and in the forms readSettings() expects: setting() goes with
// writeSetting() and plain() with writePlain(). The mail values are copied out of the
// EMailMessages row.
void Tut02_dm::writeSettings() {
    DefaultInfo info(m_settingsPath);
    info.writeSetting(QStringLiteral("datefmt"), dateFormat);
    info.writeSetting(QStringLiteral("currsmbl"), currencySymbol);
    info.writeSetting(QStringLiteral("intl"),
                      usEnglish ? QStringLiteral("y") : QStringLiteral("n"));
    info.writeSetting(QStringLiteral("curralign"),
                      alignRight ? QStringLiteral("R") : QStringLiteral("L"));
    info.writePlain(QStringLiteral("displaypw"),
                    displayPassword ? QStringLiteral("Y") : QStringLiteral("N"));
    // The sender settings of e-mailed documents; no password is kept here.
    info.writeSetting(QStringLiteral("emailuser"), tblEmailMessages.text(QStringLiteral("Sender")));
    info.writeSetting(QStringLiteral("emailhost"), tblEmailMessages.text(QStringLiteral("Host")));
    info.writeSetting(QStringLiteral("emailreturn"),
                      tblEmailMessages.text(QStringLiteral("SenderAddress")));
}

// Returns a refusal with everything still open and locked, so the user can correct the value and
// save again. Database errors leave as exceptions, also without closing.
std::optional<Ut02Refusal> Tut02_dm::save() {
    if (!m_open)
        throw Error(QStringLiteral("The company parameters are not open."));
    if (auto refusal = check())
        return refusal;
    // The company's date format is the one shown; its symbol keeps two characters.
    Ctrltable.setValue(QStringLiteral("Ctrl_Date_Frmt"), dateFormat);
    // The cut applies to the control row only: "US$" is stored there as "US", while the settings
    // file gets all three characters.
    Ctrltable.setValue(QStringLiteral("Ctrl_CurrSymbol"), currencySymbol.left(2));
    if (sameServer()) {
        // One server, one transaction: the comp row is reached in the system schema.
        Transaction t(m_company);
        writeCompany();
        if (CompTable.hasRow())
            CompTable.write(m_company, m_company.dialect().tableInCatalog(m_system.catalog(),
                                                                          QStringLiteral("comp")));
        t.commit();
    } else {
        // Two files: the system row is written first and committed last, so a failure of
        // the company database leaves both untouched.
        Transaction system(m_system);
        if (CompTable.hasRow())
            CompTable.write(m_system);
        Transaction company(m_company);
        writeCompany();
        company.commit();
        system.commit();
    }
    // Only after the commit do the buffers and the copies count as saved; after a failed write
    // they still differ, so the next save() writes them again.
    for (RowBuffer* row : {&Ctrltable, &ivctrl, &tblEmailMessages, &FiscalYear, &CompTable})
        row->markSaved();
    m_periodsRead = periods;
    m_rangesRead = periodRanges;
    m_taxRatesRead = taxRates;
    m_taxRatesPRead = taxRatesP;
    // The settings file cannot be part of a transaction, so it is written last, when the database
    // has accepted the data.
    writeSettings();
    if (!dateFormat.isEmpty())
        setShortDateFormat(dateFormat);
    if (!currencySymbol.isEmpty())
        currencyFormat().symbol = currencySymbol;
    close();
    return std::nullopt;
}

// Writes nothing. The edited values stay in memory, but the next open() loads everything anew.
void Tut02_dm::cancel() {
    close();
}

void Tut02_dm::close() {
    m_open = false;
    // The mark is cleared before release(), so a second call, such as the destructor's after
    // save(), does not unlock again.
    if (m_locked) {
        m_locked = false;
        m_lock->release();
    }
}

} // namespace orvel
