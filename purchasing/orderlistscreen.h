#pragma once

#include "forms/screenfwd.h"
#include "purchasing/orderlists.h"
#include "purchasing/purchasingentry.h"
#include "report/reportchoices.h"

#include <QList>
#include <QString>

namespace orvel::purchasing {

// The pieces the screens of the purchase-order lists share.

// "Convert to which currency" ("No conversion", "Default", then the named currencies) and
// "Print which currency" ("All", "Default", then the named ones); each entry keeps its
// currency's number, so a blank name shifts nothing. Both on their first entry.
void fillCurrencyLists(QComboBox* convert, QComboBox* printed,
                       const ledger::CompanyCurrencies& currencies);
OrderListCurrency chosenCurrency(const QComboBox* convert, const QComboBox* printed);

// What a list screen reads at its first activation: the company's currencies (their symbols
// and the two lists, on their first entry) and stores (the first one in the store box).
struct OrderListSetup {
    ledger::CompanyCurrencies currencies;
    QList<EntryStore> stores;
    void open(Connection& company, QComboBox* convert, QComboBox* printed,
              TVeltranaMaskEdit* store);
};

// The store box when it is left (unless towards a list button or Exit): a store that is no
// number, or no store of the company, is said and the box keeps the focus. True when it passes.
bool storeBoxLeft(TVeltranaMaskEdit* box, const QList<EntryStore>& stores);
// Before a run: the store is a number (blank: every store), else said, and the box focused.
bool storeAccepted(TVeltranaMaskEdit* box);
// Before a run: a reversed range is emptied, said, and its From box focused; false then.
bool orderRangeAccepted(TVeltranaMaskEdit* from, TVeltranaMaskEdit* to);
bool codeRangeAccepted(TVeltranaMaskEdit* from, TVeltranaMaskEdit* to);

} // namespace orvel::purchasing
