#include "purchasing/orderlistscreen.h"

#include "forms/maskedit.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "inventory/productkey.h"
#include "platform/messages.h"
#include "picklists/pick.h"
#include "platform/texts.h"
#include "purchasing/entrywidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace orvel::purchasing {

void addPickRow(QGridLayout* grid, int row, QList<QLabel*>& labels, const char* caption,
                TVeltranaMaskEdit*& box, const char* boxName, int length, int width,
                QToolButton*& button, const char* buttonName, const char* hint) {
    QWidget* parent = grid->parentWidget();
    box = entryEdit(boxName, length, width, parent);
    button = entryListButton(buttonName, parent);
    button->setToolTip(QString::fromUtf8(hint));
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(box);
    line->addWidget(button);
    line->addStretch();
    QLabel* label = entryLabel(labels, parent, caption);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addLayout(line, row, 1);
}

void addChoiceRow(QGridLayout* grid, int row, QList<QLabel*>& labels, const char* caption,
                  QWidget* control) {
    QLabel* label = entryLabel(labels, grid->parentWidget(), caption);
    label->setBuddy(control);
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1, Qt::AlignLeft);
}

void fillCurrencyLists(QComboBox* convert, QComboBox* printed,
                       const ledger::CompanyCurrencies& currencies) {
    convert->clear();
    for (const ledger::CurrencyChoice& c : currencies.conversionChoices(
             msg("purchasing.noConversion"), msg("purchasing.defaultCurrency")))
        convert->addItem(c.text, c.number);
    printed->clear();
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

bool pickOnF2(QKeyEvent* key, std::initializer_list<TVeltranaMaskEdit*> boxes,
              const std::function<void(TVeltranaMaskEdit*)>& pick) {
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    for (TVeltranaMaskEdit* box : boxes)
        if (box->hasFocus()) {
            pick(box);
            return true;
        }
    return false;
}

bool storeBoxLeft(TVeltranaMaskEdit* box, const QList<EntryStore>& stores) {
    const ListStore typed = listStore(box->text());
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

void pickIntoBox(QWidget* owner, Connection& company, TVeltranaMaskEdit* box, ListBox kind,
                 const TVeltranaMaskEdit* lineBox) {
    PickOptions options{.company = &company, .owner = owner, .presetMeansNone = true};
    switch (kind) {
    case ListBox::Order:
        orvel::pickIntoBox(box, PickKind::PurchaseOrder, options);
        break;
    case ListBox::Supplier:
        orvel::pickIntoBox(box, PickKind::Supplier, options);
        break;
    case ListBox::Store:
        orvel::pickIntoBox(box, PickKind::Store, options);
        break;
    case ListBox::Line:
        orvel::pickIntoBox(box, PickKind::ProductLine, options);
        break;
    case ListBox::Item:
        options.preset =
            inventory::padLineCode(lineBox ? lineBox->text().trimmed() : QString()) +
            box->text().trimmed();
        orvel::pickIntoBox(box, PickKind::ProductItem, options);
        break;
    }
}

} // namespace orvel::purchasing
