#pragma once

#include "foundation/linksection.h"
#include "shell/modal.h"

#include <QString>
#include <functional>

namespace orvel {

class Connection;

// A pick list of the session's module link shown modally without its Add/Edit buttons (the
// link's detail flag is 0 for the call and restored afterwards): `start` is put in the
// exchange field first, `setUp` may adjust the list before it shows; returns what the list
// leaves in the exchange field (`start` itself when it was closed without a choice).
template <class List>
QString listChoice(Connection& company, const QString& start,
                   const std::function<void(List&)>& setUp = {}) {
    const int detail = ModuleLink.detail;
    ModuleLink.detail = 0;
    ModuleLink.field = start;
    struct Restore {
        int detail;
        ~Restore() { ModuleLink.detail = detail; }
    } restore{detail};
    List list(company, ModuleLink);
    if (setUp)
        setUp(list);
    execModal(list);
    return ModuleLink.field;
}

} // namespace orvel
