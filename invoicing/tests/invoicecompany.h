#pragma once

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/documentposting.h"
#include "invoicing/fa020_dialogs.h"
#include "shell/modal.h"
#include "testsupport/installation.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace orvel::test {

// The invoice entry's company settings of the screen tests: Canadian taxes (federal 5 %,
// provincial 10 %, no HST), numbers given by the program, no freight taxes, a line code not
// repeated on the next line. `more` adds settings of one test (", Ctrl_fa_invoice = 0", ...).
// The amounts of these tests were worked out with the QST on the amount plus GST: the rule of
// a company set up before the provinces ended it (Ctrl_PstOnTax1 1).
inline void useInvoiceSettings(Connection& company, const QString& more = QString()) {
    company.exec(QStringLiteral("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_fed_rate = 5, "
                                "Ctrl_pro_rate1 = 10, Ctrl_HST_Rate_5 = 0, Ctrl_PstOnTax1 = 1, "
                                "Ctrl_Manual_Numbering = 0, Ctrl_FreightTax1 = 0, "
                                "Ctrl_FreightTax2 = 0, Ctrl_RepeatLineCode = 0") +
                 more);
}

// The answer to the payment dialog of Accept or F7 that takes the payment as it proposes it.
inline ScriptedDialogsGuard::Answer payAsProposed() {
    return [](QDialog& d) {
        auto& p = static_cast<invoicing::Tfa020payment_frm&>(d);
        p.Button1Click();
        return p.result();
    };
}

// Client C1, "Garage Tremblay" in Montréal, both taxes charged, 30 days, not on hold.
inline void addGarageTremblay(Connection& company, double balance, int copies, double creditLimit,
                              const QString& salesrep) {
    company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_postal_code, "
                 "Cli_current_bal, Cli_currency, Cli_tax_fed, Cli_tax_pro, Cli_du_days, "
                 "Cli_credit_hold, Cli_copies, Cli_credit_limit, Cli_salesrep) VALUES ('C1', "
                 "'Garage Tremblay', '12 rue Principale', 'Montréal', 'H2X 1Y4', ?, 0, 1, 1, 30, "
                 "0, ?, ?, ?)",
                 {balance, copies, creditLimit, salesrep});
}

// Salesrep S1 "Marie", active, without a commission rate.
inline void addSalesrepMarie(Connection& company) {
    company.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_inactive, Slsm_taux1) VALUES "
                 "('S1', 'Marie', 0, 0)");
}

// Product AB/100 at 100.00, taxed both ways at the default federal rate, with 5 on hand in
// store 1.
inline void addTaxedProduct(Connection& company) {
    addProductRow(company, "AB ", "100", false, 1, 100);
    company.exec("UPDATE ivprod SET Ivprod_tax1 = 1, Ivprod_tax2 = 1, Ivprod_fed_tax_rate = "
                 "'1-  Default', Ivprod_core_price = 0, Ivprod_price_unit = 0");
    addStockRow(company, "AB ", "100", 1);
    company.exec("UPDATE ivinv SET Ivinv_qty1 = 5, Ivinv_qty2 = 0, Ivinv_qty3 = 0, "
                 "Ivinv_qty4 = 0, Ivinv_qty5 = 0");
}

// The books of the invoice entry screen tests: the invoice settings with documents numbered from
// 1, client C1 "Garage Tremblay" (no balance, `copies` copies, no credit limit) of salesrep S1
// "Marie", and product AB/100 taxed both ways with 5 on hand.
inline void addInvoiceEntryBooks(Connection& company, int copies) {
    useInvoiceSettings(company, ", Ctrl_fa_invoice = 0, Ctrl_fa_order = 0");
    addGarageTremblay(company, 0, copies, 0, "S1");
    addSalesrepMarie(company);
    addTaxedProduct(company);
}

// The books the invoice postings are tested on, beside the company's settings: average costing,
// the stock of store 1 on inventory account 1300, client C1 "Client One" in the home currency and
// salesrep S1 "Rep", neither with sales yet.
inline void addPostingBooks(Connection& company) {
    company.exec("UPDATE ivctrl SET Ivctrl_fifo = 0");
    company.exec("UPDATE ivmag SET Ivmag_inv_account = 1300 WHERE Ivmag_store_number = 1");
    company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_currency, Cli_current_bal, "
                 "Cli_sales_mth, Cli_sales_ytd, Cli_MaxCredit) VALUES ('C1', 'Client One', 0, "
                 "0, 0, 0, 0)");
    company.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_vente_cumul, Slsm_vente_mois) "
                 "VALUES ('S1', 'Rep', 0, 0)");
}

// What a posting line of the tests is beside its product, quantity and price: the quantity
// ordered (0: the quantity shipped), the discount in percent, whether GST 5 % and PST 7 % apply.
struct LineTerms {
    double order = 0;
    double discount = 0;
    bool taxed = true;
};

// A line of product AB/<item> shipping `ship` at `price` on sales account 4000 and cost account
// 5000: its total rounded to the cent after the discount, each tax rounded on the total.
inline invoicing::PostingLine postingLine(const QString& item, double ship, double price,
                                          LineTerms terms = {}) {
    invoicing::PostingLine l;
    l.lineCode = "AB ";
    l.itemCode = item;
    l.desc = "Part " + item;
    l.qtyShip = ship;
    l.qtyOrder = terms.order == 0 ? ship : terms.order;
    l.price = price;
    l.discount = terms.discount;
    l.total = Currency::fromDouble((1 - terms.discount / 100) * price * ship).roundedToCents();
    if (terms.taxed) {
        l.taxFlags[0] = l.taxFlags[1] = true;
        l.taxes[0] = l.total.multipliedBy(0.05).roundedToCents();
        l.taxes[1] = l.total.multipliedBy(0.07).roundedToCents();
    }
    l.salesAccount = 4000;
    l.costAccount = 5000;
    return l;
}

// A document of client C1 by salesrep S1 in store 1 dated `day`, due 30 days later, with the
// lines given: total and taxes summed from the lines, no freight, nothing paid yet.
inline invoicing::PostingDocument
clientDocument(std::vector<invoicing::PostingLine> lines, const QDate& day,
               invoicing::DocType type = invoicing::DocType::Invoice) {
    invoicing::PostingDocument d;
    d.type = type;
    Currency total, tax1, tax2;
    for (const invoicing::PostingLine& l : lines) {
        total += l.total;
        tax1 += l.taxes[0];
        tax2 += l.taxes[1];
    }
    d.setValue("Fahdr_client", "C1");
    d.setValue("Fahdr_slsm", "S1");
    d.setValue("Fahdr_date", day);
    d.setValue("Fahdr_du_date", day.addDays(30));
    d.setValue("Fahdr_store", 1);
    d.setValue("Fahdr_total", QVariant::fromValue(total));
    d.setValue("Fahdr_tax1", QVariant::fromValue(tax1));
    d.setValue("Fahdr_tax2", QVariant::fromValue(tax2));
    d.setValue("Fahdr_g_total", QVariant::fromValue(total + tax1 + tax2));
    d.setValue("Fahdr_Freight", QVariant::fromValue(Currency()));
    d.setValue("Fahdr_Updated", true);
    for (int i = 1; i <= 10; ++i)
        d.setValue(QStringLiteral("Fahdr_pmt%1").arg(i), QVariant::fromValue(Currency()));
    d.lines = std::move(lines);
    return d;
}

// The whole of the document charged to the client's account (payment mode 2).
inline void chargeToAccount(invoicing::PostingDocument& d) {
    d.setValue("Fahdr_pmt2", d.value("Fahdr_g_total"));
}

// The options of a document entry's data module (`Model`: Tfa02_dm, Tfa020_dm) for session
// `session` of ADMIN, with the SQL scripts of the installation.
template <class Model>
typename Model::Options entryOptions(const Installation& installation, int session) {
    typename Model::Options o;
    o.session = session;
    o.sqlFolder = installation.programFolder() + "/sql";
    o.user = "ADMIN";
    return o;
}

// The data module on `company` with the options given, opened.
template <class Model>
std::unique_ptr<Model> openEntryModel(Connection& company, const typename Model::Options& o) {
    auto m = std::make_unique<Model>(company, o);
    m->open();
    return m;
}

// Company 1 of a fresh installation as the invoice postings see it: a company connection of its
// own, open, the record locks of one workstation, and the day the documents are dated. A fixture
// sets the company's invoicing settings and adds its clients and products.
class InvoicingCompany : public ::testing::Test {
protected:
    InvoicingCompany() { company.open(); }

    Installation installation;
    Connection company{installation.companyConnection(1)};
    Connection system{installation.systemConnection()};
    RecordLocks locks{system, [](int) { return true; }};
    const QDate day{2026, 3, 10};
};

} // namespace orvel::test
