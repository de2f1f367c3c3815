#pragma once

#include "purchasing/orderlists.h"
#include "purchasing/purchasingentry.h"
#include "report/reportchoices.h"

#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>

class QComboBox;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QToolButton;
class QWidget;

namespace orvel {
class Connection;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::purchasing {

// The pieces the screens of the purchase-order lists share.

// A row of the choices: its caption (Label1, Label2 ... in creation order), the box and its
// list button with its hint.
void addPickRow(QGridLayout* grid, int row, QList<QLabel*>& labels, const char* caption,
                TVeltranaMaskEdit*& box, const char* boxName, int length, int width,
                QToolButton*& button, const char* buttonName, const char* hint);
// A row of a caption and a control.
void addChoiceRow(QGridLayout* grid, int row, QList<QLabel*>& labels, const char* caption,
                  QWidget* control);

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

// F2 on one of `boxes`: its list (`pick`); true when the key was that.
bool pickOnF2(QKeyEvent* key, std::initializer_list<TVeltranaMaskEdit*> boxes,
              const std::function<void(TVeltranaMaskEdit*)>& pick);

// The store box when it is left (unless towards a list button or Exit): a store that is no
// number, or no store of the company, is said and the box keeps the focus. True when it passes.
bool storeBoxLeft(TVeltranaMaskEdit* box, const QList<EntryStore>& stores);
// Before a run: the store is a number (blank: every store), else said, and the box focused.
bool storeAccepted(TVeltranaMaskEdit* box);
// Before a run: a reversed range is emptied, said, and its From box focused; false then.
bool orderRangeAccepted(TVeltranaMaskEdit* from, TVeltranaMaskEdit* to);
bool codeRangeAccepted(TVeltranaMaskEdit* from, TVeltranaMaskEdit* to);

// The lists of the boxes: the choice goes into the box, which gets the focus.
enum class ListBox { Order, Supplier, Store, Line, Item };
// `lineBox` is the line-code box of the item box's side (its code starts the product list).
void pickIntoBox(QWidget* owner, Connection& company, TVeltranaMaskEdit* box, ListBox kind,
                 const TVeltranaMaskEdit* lineBox = nullptr);

} // namespace orvel::purchasing
