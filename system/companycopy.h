#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace orvel {

class Connection;

// What a new company takes from another company: the source company and the boxes of the
// copy dialog. Parameters ("ctrl" with its periods, fiscal year, tax rates, tax codes and
// e-mail messages; "ivctrl"), periods, terms, stores and the label tables and formats always
// come from the source company.
struct CompanyCopyChoice {
    int source = 0;
    bool accounts = true;
    bool financialStatements = true;
    bool budgets = true;
    bool clients = true;
    bool salesreps = true;
    bool suppliers = true;
    bool products = true;
    bool specialPrices = true;
    bool statementFormat = true;
    bool chequeFormat = true;
    bool invoiceFormat = true;
    bool orderFormat = true;
    bool quoteFormat = true;
    bool serviceFormat = true;
    bool purchaseOrderFormat = true;
};

// Where the copy finds the default data of unticked keys and the company folders of the
// layout picture lists.
struct CompanyCopyPlace {
    QString programFolder; // holds sql/ and DefaultData/
    QString dataFolder;    // the installation's data folder; company n's folder is data<n>
    int language = 1;      // language of the default data
};

// The copy keys in the order they are processed (32).
const QStringList& companyCopyKeys();
// Whether a key is processed as ticked under the choice ("always" keys are).
bool copyKeyTicked(const CompanyCopyChoice& choice, const QString& key);

using CompanyCopyProgress = std::function<void(int done, int total, const QString& key)>;

// Fills the new company `target` (its database just made, its tables empty) key by key from
// the source company: a ticked key copies its tables (or its layout formats, keeping their
// registry numbers) and resets what they carry of the source's running figures; an unticked
// key loads the default data of its tables or leaves them empty. Everything runs in one
// transaction of `company` (a connection to the new company): a failure leaves its tables as
// they were and throws orvel::Error. The layout picture lists are copied between the company
// folders after the commit (a file already there is kept). On SQLite the source file is
// attached to `company`, so no transaction may be open on it.
void copyCompanyData(Connection& company, int target, const CompanyCopyChoice& choice,
                     const CompanyCopyPlace& place, const CompanyCopyProgress& progress = {});

// Turns the rows of `table` just copied whole from company `source` into a fresh start: the
// chart's balances and budgets, the document counters of ctrl, the balances and totals of
// clients, salesreps and suppliers are cleared; after the products ("ivprod") the stock rows
// of the source are copied with their quantities, costs and history cleared. Other tables
// (compared without regard to case) are left alone. The UPDATE binds its values; `source`
// must be reachable from `company` (see copyCompanyData).
void ResetCopiedBalances(Connection& company, int source, const QString& table);

} // namespace orvel
