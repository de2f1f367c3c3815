#pragma once

#include <QString>

class QWidget;

namespace orvel::payables {

// The master-file pick lists of the payable screens, on the open company.
enum class PickKind { Supplier, Territory };

// Shows the list modally over `owner` with `preset` as the text of its box and returns the
// code chosen (empty when nothing was chosen). Without Add/Edit buttons when `hideAdd`.
QString pickCode(QWidget* owner, PickKind kind, const QString& preset, bool hideAdd);

} // namespace orvel::payables
