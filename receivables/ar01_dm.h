#pragma once

#include "foundation/connection.h"
#include "foundation/contacttable.h"
#include "foundation/dataset.h"
#include "foundation/editlock.h"
#include "foundation/locks.h"
#include "foundation/masterfile.h"
#include "foundation/masterrecord.h"
#include "foundation/salestaxsetup.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace orvel::receivables {

// The lines of the client file's message list (IntlStrings1, translated with the screen).
struct Ar01Line {
    enum : int {
        SalesrepEmpty = 0,
        PostalCodeEmpty = 1,
        TermsZero = 2,
        HasItems = 3,
        UnknownTerritory = 4,
        UnknownTerms = 5,
        UnknownSalesrep = 6,
        UnknownBillTo = 7,
        UnknownAccount = 8,
        EmailRequired = 10,
        UnknownClient = 11,
        EmailInvalid = 17,
    };
};

// The pages of the client file.
enum class Ar01Page { General = 0, Control = 1, Comments = 2, Contacts = 3 };

// Why a field or a save was refused: a line of the message list, or a fixed text (the
// inactive notices, the postal-code letters) already in the user's language; the page and
// the column the screen takes the user to. A refusal without line and text is silent.
struct Ar01Refusal {
    int line = -1;
    QString text;
    Ar01Page page = Ar01Page::General;
    QString field;
};

// A contact of the client (CliCon).
using ClientContact = Contact;

// The client file's data module: the client table with its lock protocol and contacts (the
// shared master-file module), the tables its lists and checks read.
class Tar01_dm : public TMasterFile_dm {
    Q_OBJECT
public:
    static constexpr const char* Option = "ar01";

    Tar01_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             int language, QObject* parent = nullptr);

    Dataset& cli() { return records(); }

    // Opens the connection, reads the settings and lists, and the client table (first client
    // current). `companyNumber` locates the company's row of comp for a new client's country.
    void open(Connection* system = nullptr, int companyNumber = 1);

    // Settings and lists read at open.
    int taxSystem() const { return m_taxSystem; }
    const QStringList& taxNames() const { return m_taxNames; } // taxrates, at most 12
    // The names of tax 1 and tax 2 in the company's province, as the invoices name them
    // (GST or HST, QST or PST); nothing when the company's province is not one of Canada's.
    const std::optional<TaxNames>& companyTaxNames() const { return m_companyTaxNames; }
    const QList<NumberedChoice>& priceLists() const { return m_priceLists; }
    const QStringList& paymentModes() const { return m_paymentModes; }
    const QStringList& shipVias() const { return m_shipVias; }
    // The named layouts: 0 invoice, 1 order, 2 quote, 3 statement.
    const QStringList& formats(int kind) const { return m_formats[kind]; }

    bool clientExists(const QString& code) { return exists(code); }
    // Moves to the client; false when it does not exist.
    bool locateClient(const QString& code) { return locate(code); }

    // A new client with the defaults of the file.
    void startInsert(const QDate& today = QDate::currentDate());
    // The code of a new client was entered: both taxes charged, the company's country and
    // province. False when a client has the code already (the screen then edits that client).
    bool newCodeEntered(const QString& code);
    // A new client copied from the current one: everything but the code, the dates of sale,
    // payment and NSF, the balance and sales; created today; no contacts.
    void copyCurrent(const QDate& today = QDate::currentDate());

    // The terms chosen: their days into Cli_du_days; false (message 5) for unknown terms.
    bool setTerms(int code);

    // The checks of a field as it is left, the same as the save's.
    std::optional<Ar01Refusal> checkSalesrep(const QString& code);
    std::optional<Ar01Refusal> checkTerritory(const QString& code);
    std::optional<Ar01Refusal> checkBillTo(const QString& code);
    std::optional<Ar01Refusal> checkSalesAccount(int n, const QString& text);

    // The checks of a save in order (codeStillTyped: an edited client's code field was typed
    // into and not left). Moves the days of the terms into the record.
    std::optional<Ar01Refusal> validate(bool codeStillTyped, const QString& country,
                                        const QString& province);

    // Validates, then writes the client, its contacts and its remote-copy row in one
    // transaction (CodeTaken: another workstation added the same code meanwhile).
    SaveOutcome save(bool codeStillTyped, const QString& country, const QString& province,
                     Ar01Refusal* refusal = nullptr);

private:
    void readSettings();
    QStringList names(const QString& table, const QString& column);
    Ar01Refusal inactiveNotice(const char* key, Ar01Page page, const QString& field) const;

    int m_language;
    int m_taxSystem = 0;
    int m_arCopies = 1;
    QStringList m_taxNames;
    std::optional<TaxNames> m_companyTaxNames;
    QList<NumberedChoice> m_priceLists;
    QStringList m_paymentModes;
    QStringList m_shipVias;
    QStringList m_formats[4];
};

} // namespace orvel::receivables
