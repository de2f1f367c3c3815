#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/dataset.h"
#include "inventory/linepricing.h"
#include "inventory/stockrow.h"
#include "invoicing/documenttaxes.h"
#include "invoicing/salesstatistics.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

namespace orvel::invoicing {

// The document types of `Fahdr_doc`.
enum class DocType { Invoice = 1, Order = 2, Quote = 3, Recurring = 5 };
QString docCode(DocType type);

// The numbered message lines of the invoice entry screen that the document model answers with.
enum class Fa02Line {
    KitPriceRefused = 1,
    OfferEquivalent = 5, // + equivalent code + "?"
    UnknownProduct = 6,
    NoCoreBalance = 9,
    CreditLimit = 10,    // + line 26 + current balance
    ComponentShort = 11, // + line code + " " + item code
    NoStockRow = 14,
    SerialUnknown = 23,
    SerialTwice = 24,
    SerialOtherStore = 32,
    SerialSold = 35,
    SerialReserved = 44,
    CurrentBalance = 26,
    NumberTaken = 33,
    NumberTooLong = 34,
    NumberOutOfRange = 36,
    SerialMissing = 40,
    SerialNeverSold = 41,
    SerialOnRecurring = 42,
    CaptionTax1 = 51,
    CaptionTax2 = 52,
};
// The text of a message line in the session's language (or the language given).
QString fa02Text(Fa02Line line);
QString fa02Text(Fa02Line line, int language);

// "This product is inactive.", the answer to an inactive product (LineOutcome::inactive).
QString productInactiveText(int language = -1);

// The sort key of a document number, serial or client code: left-padded with "0" to ten
// characters; a longer text is its own key.
QString documentSortKey(const QString& key);

// The check of a typed document number (true in `taken` means refused, with its line).
// Not a whole number in the signed 32-bit range: 36; 11 characters or more: 34; the type
// already has that number in fahdr, or an invoice number is in the history fahdra: 33.
std::optional<Fa02Line> checkTypedNumber(Connection& company, DocType type, const QString& text);

// The next automatic number of a type: its counter in ctrl raised in place
// (`UPDATE ... RETURNING`). Call it inside the saving transaction, so that a failed save
// gives the number back. Throws orvel::Error when the company row is missing.
QString NextDocumentNumber(Connection& company, DocType type);
// NextDocumentNumber as a statement of Connection::readTogether: `into` gets the number (the
// statement's read throws as NextDocumentNumber does); it lives until the statement ran.
KeptRead nextDocumentNumberRead(DocType type, QString& into);
// Writes a document's header row (its columns and values): a number another session saved
// since it was checked makes the insert write no row, which throws Fa02Line::NumberTaken (with
// `how` Defer when the answer comes). The unique key decides, so two sessions saving one
// number wait for each other there and the second writes nothing.
void insertDocumentHeader(Connection& company, Writes how, const QStringList& names,
                          const QVariantList& values);

// Payments of a document (the payment dialog's proposal and check).
struct PaymentMode {
    QString name;    // Ctrl_pmt_nameN
    int account = 0; // Ctrl_pmt_accntN
};
std::array<PaymentMode, 10> readPaymentModes(Connection& company);
// The proposal: the whole grand total under every mode named as the client's payment mode,
// else under every mode posted to the receivables account. `focus` is the mode (0-based) the
// dialog puts the cursor on.
struct PaymentProposal {
    std::array<Currency, 10> amounts{};
    int focus = 0;
};
PaymentProposal proposePayments(const std::array<PaymentMode, 10>& modes, Currency grandTotal,
                                const QString& clientPaymentMode, int receivablesAccount);
// A distribution is accepted when its ten amounts add up exactly to the grand total.
bool paymentsBalance(const std::array<Currency, 10>& amounts, Currency grandTotal);

// The document model of the quote, order and invoice entry: the header row being entered
// (a dataset on `fahdr` held in Insert), the lines in the session's work table
// `fadettmp<session>` and the captured serials in `faserouttmp<session>`. It shows nothing:
// every entry point works on the current line (or the header), leaves the line posted, keeps
// the line amount, its taxes and the header totals in step, and answers with an outcome that
// names the message line the screen shows. Header totals are never summed again from the
// lines: each change moves them by its difference.
class Tfa02_dm {
public:
    struct Options {
        int session = 0;
        QString sqlFolder;
        QString companyNumber = QStringLiteral("1"); // the work tables' catalog (Vorn<n>)
        QString user;
        int language = 1;
        int department = 0; // added to every account of a line
    };
    Tfa02_dm(Connection& company, Options options);
    ~Tfa02_dm();
    Tfa02_dm(const Tfa02_dm&) = delete;
    Tfa02_dm& operator=(const Tfa02_dm&) = delete;

    // Makes and empties the work tables, reads the tax setup and opens the datasets.
    void open();
    // The department added to the accounts of the lines entered from now on.
    void setDepartment(int department) { m_options.department = department; }
    // Drops the work tables.
    void close();

    Dataset& header() { return *m_header; }
    Dataset& lines() { return *m_lines; }
    Dataset& serials() { return *m_serials; } // filtered to the current line's rows
    const TaxSetup& taxSetup() const { return m_taxes; }
    QString linesTable() const { return m_linesTable; }
    QString serialsTable() const { return m_serialsTable; }

    // ---- Header -----------------------------------------------------------------------
    // Empties the lines and starts a new header of a type (dates today, totals 0).
    void newDocument(DocType type, int store = 0);
    DocType docType() const { return m_type; }
    // The document's client and charge-to client (pricing, tax flags, freight taxes).
    void setClient(const QString& client, const QString& chargeTo = {});
    // The ship-to postal code decides the province of the Canadian taxes.
    void setShipPostalCode(const QString& postalCode);
    int province() const;
    // Fahdr_comm from the active salesrep's first rate (0 when none).
    void setSalesrep(const QString& code);
    // The due date follows the date or terms when the terms code exists.
    void setDate(const QDate& date);
    void setTerms(int terms);
    // The freight and its taxes: the freight taxes added the last time are replaced.
    void setFreight(Currency freight);
    // TaxTotal = grand total - total - freight; payments = sum of Fahdr_pmt1 .. 10.
    Currency taxTotal() const;

    // ---- Lines ------------------------------------------------------------------------
    // Appends an empty line with its defaults (and posts nothing yet).
    void newLine();
    struct LineOutcome {
        enum class Result {
            Filled,          // the product was filled in
            FoundBySerial,   // only the codes of the serial's product were written
            OfferEquivalent, // nothing on hand: ask line 5 + equivalent; then acceptEquivalent
            Refused,         // the entry was dropped: show `message` (or the inactive text)
            Comment,         // a line without a product
        };
        Result result = Result::Filled;
        std::optional<Fa02Line> message;
        bool inactive = false; // "This product is inactive."
        QString equivalent;    // OfferEquivalent: the equivalent's key
        QString serial;        // FoundBySerial: the serial found, spelt as the stock keeps it
        QStringList warnings;  // line 11 texts of short kit components, in order
    };
    // A product typed on the current line (line code + item code): own key (line code padded),
    // alternate keys, or "." + serial number in stock.
    LineOutcome enterProduct(const QString& lineCode, const QString& itemCode);
    // After OfferEquivalent: Yes switches the line to the equivalent; No keeps the product.
    LineOutcome acceptEquivalent(bool yes);
    // The line code typed on the current line with its item code: "N" (any case) makes a
    // non-stock line (quantity 1, price 0); line code + item code naming an alternate key
    // does nothing here; an unknown product is refused with line 6 and an inactive one with
    // the inactive text (the line is removed); an active product is entered as by
    // enterProduct.
    LineOutcome enterLineCode(const QString& lineCode);
    // A description on a line without a product (comment or non-stock line).
    LineOutcome enterDescription(const QString& description);
    // Line code "N": a non-stock line (quantity 1, price 0).
    void enterNonStockLine(const QString& lineCode, const QString& description, double price,
                           double unitCost);

    // Quantities, price, discount and tax flags of the current line; each recalculates it.
    QStringList setQtyOrder(double quantity); // warnings (line 11 of kit components)
    void setQtyShip(double quantity, bool typedOnKitLine = false);
    // False (line 1) when a price is typed on a kit component: it stays 0.
    bool setPrice(double price, bool typed = true);
    void setDiscount(double discount);
    // The price-list menu: the line priced at level 1 .. 9 of its product.
    void priceAtLevel(int level);
    // The nine list prices of the current line's product (the menu's captions); empty when
    // the line has no product.
    QList<double> priceListPrices();
    void setTaxFlag(int tax, bool on); // 1 .. 12
    // The ship-to client changed: every line is priced again and takes its product's tax codes
    // and flags for the new ship-to client (its sales account stays).
    void repriceLines();
    // Deletes the current line with its core line, its kit components and its serial rows.
    void deleteLine();
    // The current line's product figures in the document's store.
    std::optional<inventory::StockFigures> stockFigures();
    // The cost question of a non-stock line before it is posted: not a core line, a shipped
    // quantity, no item code, no Fadet_Elem and no cost.
    bool needsNonStockCost();
    // Line 9 applies: a negative core line whose client has no core balance for the product.
    bool coreReturnWithoutBalance();
    // The document date range: one year before the first period's start to the last
    // period's end. Nothing when the company has no periods.
    std::optional<std::pair<QDate, QDate>> documentDateRange();
    // True when the client's balance plus the grand total passes its credit limit (line 10).
    bool creditLimitPassed();

    // ---- Taxes before saving (Canadian system) ----------------------------------------
    void reconcileDocumentTaxes();
    // Tax 1, tax 2 and the grand total as Accept will save them: under the Canadian system,
    // the lines' taxes recomputed by the computation reconcileDocumentTaxes applies, plus the
    // freight taxes; under VAT, or while a line is being edited, the header's.
    struct TotalsToPost {
        Currency tax1, tax2, total;
    };
    TotalsToPost totalsToPost();

    // ---- Serials ----------------------------------------------------------------------
    // Appends empty serial rows to the current line up to |shipped| units.
    void addSerialRows();
    // A serial typed on a unit: none when accepted.
    std::optional<Fa02Line> checkSerial(const QString& serial);
    // The first serialized line whose serials are incomplete (rows are added first): the line
    // is current, `message` is line 40 when a row is empty. Nothing when complete.
    struct SerialGap {
        int line = 0;
        double units = 0;
        std::optional<Fa02Line> message;
    };
    std::optional<SerialGap> checkSerialsComplete();

    // ---- Saving -----------------------------------------------------------------------
    struct SaveOutcome {
        bool saved = false;
        std::optional<Fa02Line> refusal;
        QString number;
    };
    // Numbers the document (the typed number, or the type's counter raised in the saving
    // transaction) and writes fahdr and its fadet lines in one transaction: a refused or failed
    // save writes nothing and consumes no number.
    SaveOutcome save(const QString& typedNumber = {});

    // The trace row of a document mailed to the client (the document's client when given, as
    // for a reprint; else the client of the document entered).
    void logDocumentEmail(const QString& attachmentPath, const QString& messageText,
                          const QString& subject, const QString& client = {});

private:
    struct Product;
    struct LineReads;
    KeptRead productRead(const QString& line, const QString& item,
                         std::optional<Product>& into) const;
    std::optional<Product> findProduct(const QString& line, const QString& item) const;
    std::optional<Product> findByAlternateKey(const QString& key) const;
    // The product of codes, its stock figures in the document's store and what pricing reads
    // of it, in one round trip.
    LineReads readLine(const QString& line, const QString& item);
    LineOutcome fillFromProduct(const Product& p, bool offerEquivalent, const LineReads& reads);
    LineOutcome dropEntry(LineOutcome o);
    // The lines (Fadet_line) shipping a quantity whose product is serialized, read for all the
    // lines at once.
    QSet<int> serializedShippingLines();
    // The current line's amount, taxes and the header's totals again; `priceUnit` is its
    // product's price unit factor when already read.
    void recalculate(std::optional<double> priceUnit = std::nullopt);
    void moveHeader(const QString& column, Currency difference);
    void applyFreightTaxes();
    void resetGrandTotal();
    void editLine();
    void postLine();
    QStringList expandKit(const Product& kit);
    void addCoreLine(const Product& p, double quantity);
    // Moves work lines (with their serial rows) after the last line, in the order given.
    void moveLinesToEnd(const QList<int>& lines);
    void keepCoreInStep(const Product& p, double quantity, bool orderChanged);
    LineTaxBasis taxBasisOfCurrent() const;
    LineTaxBasis taxBasisAt(int row) const; // a shown line, without moving to it
    double priceUnitOf(const QString& line, const QString& item) const;
    Currency headerMoney(const QString& column) const;
    void setHeaderMoney(const QString& column, Currency value);
    int currentLineId() const;
    inventory::PricedLine pricedLineOfCurrent() const;
    void writePricedLine(const inventory::PricedLine& l);

    Connection& m_company;
    Options m_options;
    TaxSetup m_taxes;
    std::unique_ptr<inventory::LinePricing> m_pricing;
    std::unique_ptr<Dataset> m_header, m_lines, m_serials;
    QString m_linesTable, m_serialsTable;
    DocType m_type = DocType::Invoice;
    int m_store = 0;
    std::array<bool, 12> m_clientTaxes{};
    QString m_client;
    std::array<Currency, 12> m_freightTaxesAdded{};
    QString m_pendingEquivalent;                  // OfferEquivalent: the equivalent's key
    QString m_pendingLineCode, m_pendingItemCode; // and the product typed
    QString m_lastLineCode;
    bool m_repeatLineCode = false;
    int m_generalSalesAccount = 0;
    int m_updateType = 0; // Ctrl_UpdateType: 0 posts at the save
    QStringList m_savedLineColumns; // the work table's columns a save copies to fadet
};

// The client's trace row (document type "1") of an invoicing document mailed: the attached
// file's bytes, the body and the subject.
void traceDocumentMail(Connection& company, const QString& client, const QString& attachmentPath,
                       const QString& messageText, const QString& subject);

} // namespace orvel::invoicing
