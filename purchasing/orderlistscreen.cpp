/*
 * Fills and reads the currency lists of the purchase-order list screens and checks their store and
 * range boxes. OrderListSetup::open loads the company's currencies and stores, keeps them for the
 * later checks and presets the widgets; chosenCurrency then turns the selected entries back into
 * numbers through the item data stored with them. The checks share one pattern: they return true
 * silently, or show a message, put the focus back in the box and return false, so that a caller
 * can stop there.
 */
#include "purchasing/orderlistscreen.h"

#include "forms/maskedit.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "purchasing/entrywidgets.h"

#include <QComboBox>

namespace orvel::purchasing {

void fillCurrencyLists(QComboBox* convert, QComboBox* printed,
                       const ledger::CompanyCurrencies& currencies) {
    convert->clear();
    for (const ledger::CurrencyChoice& c : currencies.conversionChoices(
             msg("purchasing.noConversion"), msg("purchasing.defaultCurrency")))
        convert->addItem(c.text, c.number);
    printed->clear();
    // Added without item data: chosenCurrency reads the missing data as no printed currency, which
    // must stay distinct from an entry whose stored number is 0.
    printed->addItem(msg("purchasing.allCurrencies"));
    for (const ledger::CurrencyChoice& c :
         currencies.printedChoices(msg("purchasing.defaultCurrency")))
        printed->addItem(c.text, c.number);
    convert->setCurrentIndex(0);
    printed->setCurrentIndex(0);
}

OrderListCurrency chosenCurrency(const QComboBox* convert, const QComboBox* printed) {
    OrderListCurrency c;
    c.conversion = convert->currentData().toInt();
    if (printed->currentData().isValid())
        c.printed = printed->currentData().toInt();
    return c;
}

void OrderListSetup::open(Connection& company, QComboBox* convert, QComboBox* printed,
                          TVeltranaMaskEdit* store) {
    currencies = ledger::CompanyCurrencies::read(company);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        currencies.signs);
    fillCurrencyLists(convert, printed, currencies);
    stores = readEntryStores(company);
    if (!stores.isEmpty())
        store->SetText(QString::number(stores.first().number));
}

bool storeBoxLeft(TVeltranaMaskEdit* box, const QList<EntryStore>& stores) {
    const ListStore typed = listStore(box->text());
    // A blank box is valid but holds no number, so it passes before the stores are searched; only
    // a typed number has to be found among them.
    if (typed.valid &&
        (!typed.number || std::any_of(stores.begin(), stores.end(), [&](const EntryStore& s) {
            return s.number == *typed.number;
        })))
        return true;
    showInformation(typed.valid ? msg("purchasing.listNoSuchStore").arg(*typed.number)
                                : refusalText(OrderListRefusal::StoreNotANumber),
                    box->window());
    box->setFocus();
    return false;
}

bool storeAccepted(TVeltranaMaskEdit* box) {
    if (listStore(box->text()).valid)
        return true;
    showInformation(refusalText(OrderListRefusal::StoreNotANumber), box->window());
    box->setFocus();
    return false;
}

namespace {

bool rangeAccepted(TVeltranaMaskEdit* from, TVeltranaMaskEdit* to, bool reversed) {
    if (!reversed)
        return true;
    // `reversed` was worked out from the texts before this call, so emptying the boxes cannot
    // change the outcome. Both bounds are then open, and a second run without new typing passes.
    from->SetText(QString());
    to->SetText(QString());
    showInformation(refusalText(OrderListRefusal::RangeReversed), from->window());
    from->setFocus();
    return false;
}

} // namespace

bool orderRangeAccepted(TVeltranaMaskEdit* from, TVeltranaMaskEdit* to) {
    return rangeAccepted(from, to, orderRangeReversed(from->text(), to->text()));
}

bool codeRangeAccepted(TVeltranaMaskEdit* from, TVeltranaMaskEdit* to) {
    return rangeAccepted(from, to, codeRangeReversed(from->text(), to->text()));
}

} // namespace orvel::purchasing
