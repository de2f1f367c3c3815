#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace orvel {

// Shows a pick list modally over `owner`: translated from its screen-text table `table`
// (followed by the session's language), with `preset` in the session's exchange field
// (ModuleLink.field) and, when `hideAdd`, without its Add/Edit button (ModuleLink.detail 0
// for the call, restored afterwards). Returns the exchange field, trimmed, as the list left it.
QString pickFromList(QWidget* owner, QDialog& list, const QString& table, const QString& preset,
                     bool hideAdd);

} // namespace orvel
