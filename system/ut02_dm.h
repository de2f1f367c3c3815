#pragma once

#include "foundation/linksection.h"
#include "foundation/periods.h"
#include "foundation/salestaxsetup.h"
#include "platform/messagekind.h"
#include "system/rowbuffer.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class Connection;

// The pages of the company parameters screen, in their order (the order of the account
// checks). The cash page has no tab: it comes forward only to show a refused cash account.
enum class Ut02Page {
    General,
    Receivables,
    Payables,
    Invoicing,
    Inventory,
    Currencies,
    TaxRates,
    EMail,
    Cash
};

// An account field of the screen: `tag` is its group of the Save check (1 general ...
// 7 cash), which also names its page.
struct Ut02AccountField {
    enum class Role { Plain, Receipt, Disbursement };
    QString column;
    int tag = 0;
    Role role = Role::Plain;
    bool inComp = false; // a column of the company's comp row, not of ctrl
};
// Every account field checked at Save, in the screen's order.
const std::vector<Ut02AccountField>& ut02AccountFields();
Ut02Page pageOfAccountTag(int tag);

// The lines of the screen's message lists by name: IntlStrings2, and IntlStrings1 after its
// twelve month names. The screen's language table translates the lists; the data module only
// names the line, the screen shows it.
struct Ut02Line {
    enum : int {
        UnknownAccount = 0,
        ReceiptIsReceivablesControl = 1,
        DisbursementIsPayablesControl = 2,
        ChequeDiscountAccountMissing = 5,
        CurrencyInUse = 7,
        CurrencySuppliers = 8,
        CurrencyClients = 9,
        CurrencyAccounts = 10,
        PeriodNumberUsed = 11,
        RangesOverlap = 12,
        RangesTooShort = 13,
        UnknownMonthName = 15,
        CurrencyRateMissing = 16,
        SenderAddressMissing = 17,
    };
};
struct Ut02Line1 {
    enum : int { RebuildPeriods = 15 };
};

// Why an entry or Save was refused: the message (a line of the screen's message lists), its
// kind and where the screen takes the user.
struct Ut02Refusal {
    int line = -1;
    bool firstList = false; // a line of IntlStrings1 rather than IntlStrings2
    MessageKind kind = MessageKind::Information;
    Ut02Page page = Ut02Page::General;
    QString field; // the column to focus, "PeriodGrid" for the period grid
    int row = -1;  // the grid row, where there is one
};

// One row of the Periods table (period-sensitive periods).
struct MonthPeriod {
    int number = 0;    // Period_no
    QString name;      // Period_mth
    QVariant monthNum; // MonthNum
    bool operator==(const MonthPeriod&) const = default;
};

// One row of the range grid. A row added on the screen is pending until it receives a
// period number that no other row used during the visit.
struct RangeRow {
    PeriodRange range;
    bool pending = false;
    bool operator==(const RangeRow& o) const {
        return range.period == o.range.period && range.from == o.range.from &&
               range.to == o.range.to && pending == o.pending;
    }
};

// Keeps other sessions off the company parameters while one screen edits them in memory.
class ParametersLock {
public:
    virtual ~ParametersLock() = default;
    // False when another holder has it; `holder` then receives its user code.
    virtual bool acquire(QString* holder) = 0;
    virtual void release() = 0;
};
// The record lock of the company's control row (table Locks of the system database).
// `sessionHeld` tells whether a running program holds a session number (by default the
// installation's session lock is asked): a lock of a session that is no longer held is stale.
std::unique_ptr<ParametersLock> makeParametersLock(Connection& system, const TLinkSection& link,
                                                   std::function<bool(int)> sessionHeld = {});

// The data behind the company parameters screen: the control row ctrl of the open company
// and its companions (ivctrl, Fiscal_year, EMailMessages, Periods, PeriodRanges, taxrates,
// taxratesP) and the company's comp row in the system database.
//
// Everything is edited in memory under the parameters lock; Save checks, then writes only
// what the user changed in one short transaction (the company and system databases in one
// transaction where they share a server), so counters that other sessions advance
// meanwhile are never overwritten. Cancel and Close write nothing.
class Tut02_dm {
public:
    // `settingsPath` is the installation's Defaultinfo.txt; `link` the session record of the
    // screen (company, language, user, session).
    Tut02_dm(Connection& company, Connection& system, const TLinkSection& link,
             const QString& settingsPath);
    ~Tut02_dm();
    Tut02_dm(const Tut02_dm&) = delete;
    Tut02_dm& operator=(const Tut02_dm&) = delete;

    // Replaces the lock (tests, or the session's record locks).
    void setLock(std::unique_ptr<ParametersLock> lock) { m_lock = std::move(lock); }

    // Activation: takes the lock (throws orvel::Error naming the holder when another session
    // edits the parameters), reads every row, gives an empty ctrl / ivctrl / Fiscal_year
    // their new-row values in memory and writes the 13 month rows of an empty Periods table
    // at once (they stay even when the visit is cancelled).
    void open();
    bool isOpen() const { return m_open; }
    int language() const { return m_link.language; }

    // The message texts, by line (the screen's translated lists replace them).
    QStringList IntlStrings1;
    QStringList IntlStrings2;
    QString message(int line, bool firstList = false) const;

    // The rows being edited.
    RowBuffer Ctrltable;
    RowBuffer ivctrl;
    RowBuffer FiscalYear;
    RowBuffer tblEmailMessages;
    RowBuffer CompTable;
    std::vector<MonthPeriod> periods;
    std::vector<RangeRow> periodRanges;
    std::vector<TaxCode> taxRates;
    std::vector<TaxCode> taxRatesP;

    // Settings-file values shown on the general and currency pages.
    QString dateFormat;
    QString currencySymbol;
    bool usEnglish = false;
    bool alignRight = false;
    bool displayPassword = false;
    // Controls that are not bound to a column: copied into ctrl at Save.
    int arCopies = 0;
    int apCopies = 0;
    int updateType = 0;

    // The tax system and period type read at activation (they choose the tabs and grids).
    int taxSystemAtOpen() const { return m_taxSystemAtOpen; }
    int periodTypeAtOpen() const { return m_periodTypeAtOpen; }
    // The freight-tax list of the VAT and Other systems: one entry per sales tax code at
    // activation (codes added during the visit appear at the next one).
    QStringList freightDescriptions;
    std::vector<bool> freightChecks;

    // Account lookups in the chart of accounts.
    bool accountExists(const QString& accountText) const;
    QString accountDescription(const QString& accountText) const;

    // Tax codes. An account that is not in the chart is refused with UnknownAccount (an error);
    // an accepted one copies its description. A thirteenth sales code is refused silently.
    std::optional<Ut02Refusal> setTaxAccount(bool sales, int row, const QString& accountText);
    int addTaxCode(bool sales); // the new row, -1 when refused
    void removeTaxCode(bool sales, int row);

    // Period ranges. A new row starts today..today and is refused silently at 13 rows; a
    // row is deleted only above 12 rows. A pending row's number must be new to the visit
    // (refused with PeriodNumberUsed otherwise).
    int addPeriodRange(const QDate& today = QDate::currentDate());
    bool removePeriodRange(int row);
    std::optional<Ut02Refusal> setRangePeriod(int row, int period);
    // Sets a range's start. True when period 1's start changed: the screen then asks
    // (Ut02Line1::RebuildPeriods) and, on Yes, calls rebuildRanges.
    bool setRangeFrom(int row, const QDate& from);
    // Rebuilds every range as consecutive calendar months from period 1's start.
    void rebuildRanges();
    void setRangeTo(int row, const QDate& to);

    // Cash account n (1 to 10): an existing non-zero account gives its description.
    void setCashAccount(int n, const QString& accountText);

    // The lines of the currency warning for foreign currency n (1 to 4): the suppliers,
    // clients and ledger accounts using it; empty when nothing uses it.
    QStringList currencyWarningLines(int n) const;

    // The checks of Save, in order, with the copies into ctrl they include. Returns the
    // first refusal; nothing is shown or written.
    std::optional<Ut02Refusal> check();
    // Save: check (a refusal is returned for the screen to show, everything stays as edited),
    // write in one transaction, write the settings file, release the lock.
    std::optional<Ut02Refusal> save();
    // Cancel / Close: nothing is written; the lock is released.
    void cancel();

private:
    void readSettings();
    void ensureRows(bool french);
    void applyCtrlDefaults(bool french);
    void applyIvctrlDefaults(bool french);
    void loadLists();
    bool sameServer() const;
    void writeCompany();
    void writeSettings();
    void close();

    Connection& m_company;
    Connection& m_system;
    TLinkSection m_link;
    QString m_settingsPath;
    std::unique_ptr<ParametersLock> m_lock;
    bool m_open = false;
    bool m_locked = false;
    int m_taxSystemAtOpen = 0;
    int m_periodTypeAtOpen = 0;
    QSet<int> m_usedPeriods;
    std::vector<MonthPeriod> m_periodsRead;
    std::vector<RangeRow> m_rangesRead;
    std::vector<TaxCode> m_taxRatesRead;
    std::vector<TaxCode> m_taxRatesPRead;
};

// The default texts of the screen's message lists (1 English, other French).
QStringList ut02IntlStrings1(int language);
QStringList ut02IntlStrings2(int language);

// Columns of ctrl the database keeps as 0/1 small integers.
const QStringList& ctrlFlagColumns();

} // namespace orvel
