#pragma once

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/tests/inventorytestdata.h"
#include "testsupport/installation.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

namespace orvel::test {

// The invoice entry's company settings of the screen tests: Canadian taxes (federal 5 %,
// provincial 10 %, no HST), numbers given by the program, no freight taxes, a line code not
// repeated on the next line. `more` adds settings of one test (", Ctrl_fa_invoice = 0", ...).
inline void useInvoiceSettings(Connection& company, const QString& more = QString()) {
    company.exec(QStringLiteral("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_fed_rate = 5, "
                                "Ctrl_pro_rate1 = 10, Ctrl_HST_Rate_5 = 0, "
                                "Ctrl_Manual_Numbering = 0, Ctrl_FreightTax1 = 0, "
                                "Ctrl_FreightTax2 = 0, Ctrl_RepeatLineCode = 0") +
                 more);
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
