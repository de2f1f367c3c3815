#pragma once

#include <QString>

class QWidget;

namespace orvel::receivables {

// The master-file pick lists of the receivable screens, on the open company.
enum class PickKind { Client, Salesrep, Terms, Territory };

// Shows the list modally over `owner` with `preset` as the text of its box and returns the
// code chosen (empty, or "0" for terms, when nothing was chosen). Without Add/Edit buttons
// when `hideAdd` (ModuleLink.detail 0 meanwhile).
QString pickCode(QWidget* owner, PickKind kind, const QString& preset, bool hideAdd);

} // namespace orvel::receivables
