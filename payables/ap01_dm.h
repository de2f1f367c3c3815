#pragma once

#include "foundation/masterfile.h"
#include "foundation/masterrecord.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

namespace orvel::payables {

// The lines of the supplier file's message list (IntlStrings1, translated with the screen).
struct Ap01Line {
    enum : int {
        UnknownAccount = 0,
        HasItems = 2,
        EmailRequired = 4,
        UnknownSupplier = 5,
    };
};

// The pages of the supplier file.
enum class Ap01Page { General = 0, Comments = 1, Contacts = 2 };

// Why a field or a save was refused: a line of the message list, or a fixed text already in
// the user's language; the page and the column the screen takes the user to.
struct Ap01Refusal {
    int line = -1;
    QString text;
    Ap01Page page = Ap01Page::General;
    QString field;
};

// The countries of the supplier file: Canada first, the United States second (each with its
// list of provinces or states), then the others.
const QStringList& supplierCountries();
inline constexpr int CanadaEntry = 0;
inline constexpr int UnitedStatesEntry = 1;

// The supplier file's data module: the supplier table with its lock protocol and contacts
// (the shared master-file module: a save writes only the columns the screen changed, never
// the balances and purchase totals the postings keep), the lists and checks of the screen.
class Tap01_dm : public TMasterFile_dm {
    Q_OBJECT
public:
    static constexpr const char* Option = "ap01";

    Tap01_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             int language, QObject* parent = nullptr);

    Dataset& sup() { return records(); }

    // Opens the connection, reads the lists and the supplier table (first supplier current).
    // `companyNumber` locates the company's row of comp for a new supplier's address.
    void open(Connection* system = nullptr, int companyNumber = 1);

    // The company bank accounts 1 to 5 that are set and exist in the ledger: their
    // descriptions and account numbers.
    const QList<NumberedChoice>& banks() const { return m_banks; }
    // The named purchase-order layouts (cffrm), in table order.
    const QStringList& poFormats() const { return m_poFormats; }

    bool supplierExists(const QString& code) { return exists(code); }
    // Moves to the supplier; false when it does not exist.
    bool locateSupplier(const QString& code) { return locate(code); }

    // A new supplier with the defaults of the file.
    void startInsert(const QDate& today = QDate::currentDate());
    // The code of a new supplier was entered: the company's country and province. False when
    // a supplier has the code already (the screen then edits that supplier).
    bool newCodeEntered(const QString& code);
    // A new supplier copied from the current one as stored: everything but the code, the
    // dates of purchase and payment, the balance and purchase totals; created today; the bank
    // list on its first entry; no contacts.
    void copyCurrent(const QDate& today = QDate::currentDate());

    // The check of a purchase account box as it is left (n 1 to 3, the text typed).
    std::optional<Ap01Refusal> checkAccount(int n, const QString& text);
    // The checks of a save in order (codeStillTyped: an edited supplier's code box was typed
    // into and not left).
    std::optional<Ap01Refusal> validate(bool codeStillTyped);
    // Validates, then writes the supplier, its contacts and its remote-copy row in one
    // transaction (CodeTaken: another workstation added the same code meanwhile).
    SaveOutcome save(bool codeStillTyped, Ap01Refusal* refusal = nullptr);

private:
    void readSettings();

    int m_language;
    int m_apCopies = 1;
    QList<NumberedChoice> m_banks;
    QStringList m_poFormats;
};

} // namespace orvel::payables
