#pragma once

#include "foundation/currency.h"
#include "foundation/taxlines.h"
#include "payables/amountwords.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <optional>
#include <vector>

class QSqlQuery;

namespace orvel {
class Connection;
}

namespace orvel::payables {

// The message lines of the cheque records (the second message list of the cheque screen).
enum class Ap09Line {
    Unbalanced = 0,
    UnknownAccount = 1,
    PayablesWithoutSupplier = 2,
    NotAnOpenItem = 8,
    AmountWithoutAccount = 9,
    InvoiceAlreadyOnCheque = 10,
    ForbiddenAccount = 11,
    UnknownSupplier = 12,
    TaxMismatch = 47,
    PurchaseRow = 48,
    OtherRow = 49,
    TaxPayment = 50,
};

// A cheque has ten distribution lines: 1 the payables control of the supplier's currency, 2 the
// bank, 3 the discount, 4 to 10 free accounts. A distribution amount is a debit when positive.
inline constexpr int ChequeDistributionLines = 10;

// The boxed date of a cheque form: two day digits, two month digits, the year's four digits.
struct ChequeDateDigits {
    std::array<QString, 8> digits; // Day1 Day2 Month1 Month2 Year1 .. Year4
};
ChequeDateDigits chequeDateDigits(const QDate& date);

// One invoice a cheque pays (apchqd): the amount applied, discount included, and the discount.
struct ChequeLine {
    QString invoice;
    QDate date;
    QDate dueDate;
    Currency amount;
    Currency discount;
    Currency payment() const { return amount - discount; }
};

// One cheque of the list (apchqh) with its lines.
struct Cheque {
    int seq = 0;
    QString supplier;
    QDate date;
    QString name, address1, address2, city, postalCode, province, country;
    QString number;
    Currency amount;
    std::array<int, ChequeDistributionLines> accounts{};
    std::array<Currency, ChequeDistributionLines> distribution{};
    QString words;
    bool taxPayment = false;
    std::vector<ChequeLine> lines;

    // The cheque amount: the sum of its lines' payments.
    Currency linesPayment() const;
    Currency linesAmount() const;
};

// The statement and values of one apchqh row and of one apchqd row, shared by the writers of
// cheques (the records and the list creation); chequeLineInto names the columns of the line's
// values, for Connection::insertRows.
QString chequeHeaderInsert();
QVariantList chequeHeaderValues(const Cheque& cheque);
const QString& chequeLineInto();
const QString& chequeLineInsert();
QVariantList chequeLineValues(int seq, const QString& supplier, const ChequeLine& line);

// The distribution recomputed from the lines: the lines' amounts on the payables line (on the
// first free line for a cheque without supplier), minus their payments on the bank, minus their
// discounts on the discount line. Amounts typed on the free lines are replaced.
void fixDistribution(Cheque& cheque);

// One bank account of the company's five (Ctrl_bank_accnt1..5) that the chart of accounts
// holds: its slot (0 to 4, which is also its currency and the index of its cheque counter
// Ctrl_ap_chqnoN), its account and description. A list of them keeps each account with its
// entry, so a position never stands for a slot.
struct ChequeBank {
    int slot = 0;
    int account = 0;
    QString description;
    int nextCheque = 0; // Ctrl_ap_chqno of the slot
};
std::vector<ChequeBank> chequeBanks(Connection& company);

// The accounts the cheque settings name: the payables control of each currency (Ctrl_ap_accnt,
// Ctrl_ap_curr2..5), the five bank accounts, the default accounts of lines 3 to 9
// (Ctrl_ap_disb_accnt2..8), and the tax system.
struct ChequeSettings {
    std::array<int, 5> payables{};
    std::array<int, 5> banks{};
    std::array<int, 7> defaults{};
    int taxSystem = 0;
    std::array<CurrencyWords, 5> words;
    static ChequeSettings read(Connection& company);
    int payablesOf(int currency) const;
    bool isBankOrPayables(int account) const;
};

// A refused save: the message line (or a text of its own when messageLine is -1), the
// distribution line (0-based) or cheque line at fault. silent: the distribution was recomputed
// and is to be looked at, nothing is said.
struct ChequeRefusal {
    int messageLine = -1;
    QString text;
    int distributionLine = -1;
    int chequeLine = -1;
    bool silent = false;
};

// One row of the invoice picker: an invoice of the supplier with its balance, or a credit on its
// own. type is "2" for a purchase row, "5" otherwise.
struct PickerRow {
    QString invoice;
    QString ref;
    QDate date;
    QDate dueDate;
    Currency amount;
    QString memo;
    QString type;
    bool credit = false; // made by a credit item: never takes other items
    bool ticked = false;
};
// The key of a line or picker row: its invoice and its amount to the cent.
QString chequeLineKey(const QString& invoice, Currency amount);

// The cheque records of the company: reading, checking and saving a cheque, its tax lines and
// the invoice picker.
class ChequeRecords {
public:
    ChequeRecords(Connection& company, int language);

    const ChequeSettings& settings() const { return m_settings; }
    void readSettings();

    // The cheques of the list by sequence number.
    QList<int> sequences();
    std::optional<Cheque> load(int seq);
    // The same inside the caller's transaction, holding the cheque's row until it ends, so no
    // other session changes or removes it meanwhile.
    std::optional<Cheque> loadHeld(int seq);
    // Several cheques read (or held) together, by sequence number; the ones not in the list
    // are left out.
    std::vector<Cheque> loadAll(const QList<int>& seqs);
    std::vector<Cheque> loadHeldAll(const QList<int>& seqs);
    // A new cheque: the next free number after the highest, the first listed bank account and
    // the default accounts, dated `today`.
    Cheque newCheque(const QDate& today);
    // The supplier's payee columns and currency, or nothing for an unknown code.
    struct Supplier {
        QString code, name, address1, address2, city, postalCode, province, country;
        int currency = 0;
        int bankAccount = 0;
    };
    std::optional<Supplier> supplier(const QString& code);
    // The supplier columns a cheque reads, and a supplier from a row that begins with them.
    static const QString& supplierColumns();
    static Supplier supplierOfRow(const QSqlQuery& row);
    // Copies the supplier's payee into the cheque.
    static void copyPayee(Cheque& cheque, const Supplier& supplier);
    // Sets the supplier of the cheque: its payables line follows the supplier's currency (0 for
    // no supplier).
    void setSupplier(Cheque& cheque, const QString& code);
    // The open item (supplier, invoice) in cap: its date and due date.
    std::optional<std::pair<QDate, QDate>> openItem(const QString& supplier,
                                                    const QString& invoice);
    bool accountExists(int account);
    bool isTaxAccount(int account);

    // The currency of the cheque's words: the supplier's, else the bank account's slot.
    int currencyOf(const Cheque& cheque);
    // Rebuilds the amount in words (cheque writer); false when the amount is too large.
    bool rebuildWords(Cheque& cheque, const NumberWords& english);

    // The save checks in order. linesChanged: the lines were changed since the cheque was read,
    // the distribution is recomputed first (for a cheque without supplier the save then stops
    // silently, the flag cleared, so the recomputed lines can be looked at).
    // asksTaxPayment is set when a free line is on a tax account.
    std::optional<ChequeRefusal> check(Cheque& cheque, bool& linesChanged, bool& asksTaxPayment,
                                       const NumberWords& english);
    // Writes the cheque and its lines in one transaction (a new sequence number when `seq` is
    // taken by another cheque of the list), after the checks passed.
    void save(Cheque& cheque, bool isNew);
    // Deletes the cheque with its lines and tax lines in one transaction; false when no cheque
    // of that number was there (another session removed it).
    bool remove(int seq);
    // Several cheques deleted as remove deletes each, in one transaction; false when not every
    // one of them was there.
    bool removeAll(const QList<int>& seqs);

    // The tax lines of a saved cheque (VAT systems): one per distribution line on a tax account
    // with an amount above 0 (or of a zero rate with no amount), and the purchase amount
    // expected of the dialog: the sum of the other lines' amounts above 0.
    TaxWork taxWork(const Cheque& cheque);
    // Replaces the cheque's tax lines (apchVAT) by the confirmed ones, in one transaction.
    void writeTaxLines(int seq, const std::vector<TaxWorkRow>& rows);
    std::vector<TaxWorkRow> taxLines(int seq);

    // The invoice picker of a supplier cheque: the supplier's open items, an invoice once with
    // its balance and each credit on its own, invoices at 0 or in credit left out; a row is
    // ticked when its key is among the cheque's lines. Written to `workTable` (car_temp of the
    // session) when it is not empty.
    std::vector<PickerRow> pickerRows(const Cheque& cheque, const QStringList& typeTexts,
                                      const QString& workTable = QString());
    // The ticks applied to the lines: a ticked row not on the cheque becomes a line, an unticked
    // row removes the line of its invoice and date.
    static void applyPicker(Cheque& cheque, const std::vector<PickerRow>& rows);

private:
    void writeCheque(const Cheque& cheque);
    std::optional<Cheque> read(int seq, const QString& hold);
    std::vector<Cheque> readAll(const QList<int>& seqs, const QString& hold);
    Connection& m_company;
    int m_language;
    ChequeSettings m_settings;
};

} // namespace orvel::payables
