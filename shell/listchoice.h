#pragma once

#include "foundation/linksection.h"
#include "shell/pickfromlist.h"

#include <QString>
#include <functional>

namespace orvel {

class Connection;

// A pick list of the session's module link, translated and shown modally without its Add/Edit
// button (`pickFromList`): `start` is put in the exchange field first and `setUp` may adjust
// the list before it shows. Returns what the list leaves in the exchange field, trimmed (the
// start itself when it was closed without a choice).
template <class List>
QString listChoice(Connection& company, const QString& start,
                   const std::function<void(List&)>& setUp = {}) {
    List list(company, ModuleLink);
    if (setUp)
        setUp(list);
    return pickFromList(nullptr, list, list.definition().translation, start, /*hideAdd=*/true);
}

} // namespace orvel
