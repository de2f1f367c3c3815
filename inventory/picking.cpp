/*
 * Opens the pick lists for stores, products, suppliers and clients and hands back the chosen code,
 * where an empty string means there is nothing to apply. The four pick functions share one
 * template, and pickIntoBox builds on two of them to fill a screen's box. Turning text typed into
 * a store box into a number is a separate step that opens no list.
 */
#include "inventory/picking.h"

#include "forms/maskedit.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/locks.h"
#include "inventory/productkey.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "shell/listchoice.h"
#include "shell/recordlockdlg.h"

namespace orvel::inventory {

namespace {

template <class List> QString pick(Connection& company, const QString& start) {
    const QString chosen = listChoice<List>(company, start);
    // A choice equal to the trimmed start counts as none, so pickIntoBox then leaves the box's
    // text untouched.
    return chosen == start.trimmed() ? QString() : chosen;
}

} // namespace

QString pickStore(Connection& company, const QString& start) {
    const QString store = pick<Tivstore_lookfrm>(company, start).trimmed();
    return store == QLatin1String("0") ? QString() : store;
}

QString pickProduct(Connection& company, const QString& start) {
    return pick<TLineCode_lookfrm>(company, start);
}

void pickIntoBox(Connection& company, TVeltranaMaskEdit* box, PickBox kind,
                 const QString& lineCode) {
    switch (kind) {
    case PickBox::Store:
        if (const QString s = pickStore(company, box->text()); !s.isEmpty())
            box->setText(s);
        break;
    case PickBox::Line:
        if (const QString chosen = pickProduct(company, box->text()); !chosen.isEmpty())
            box->setText(chosen.left(3));
        break;
    case PickBox::Item:
        // With line code "AB" and "100" typed, the list starts at "AB 100"; choosing "AB 200" puts
        // "200" into the box.
        if (const QString chosen = pickProduct(company, padLineCode(lineCode) + box->text());
            !chosen.isEmpty())
            box->setText(chosen.mid(3));
        break;
    }
    box->setFocus();
}

// A typed 0 comes back as the number 0, which callers can tell apart from the empty result of a
// blank box.
std::optional<int> typedStore(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int n = s.toInt(&ok);
    if (!ok)
        throw Error(msg("inventory.storeNotANumber").arg(s));
    return n;
}

QString pickSupplier(Connection& company, const QString& start) {
    return pick<TSupplier_lookfrm>(company, start).trimmed();
}

QString pickClient(Connection& company, const QString& start) {
    return pick<Tclient_lookfrm>(company, start).trimmed();
}

} // namespace orvel::inventory
