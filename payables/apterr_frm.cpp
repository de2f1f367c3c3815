/*
 * Sets up the shared maintenance screen for territories: it passes the table name, a new
 * Tapterr_dm, the two field descriptions and the print button option to TMaintenanceScreenOf,
 * which supplies the behaviour.
 */
#include "payables/apterr_frm.h"

#include "foundation/datamodules.h"

namespace orvel::payables {

namespace {

using Opens = FieldSpec::Opens;

// Apterr_code is also the key column given to Tapterr_dm, so it must stay closed while an existing
// row is edited.
const QList<FieldSpec> Fields = {
    {.name = "DBEdit1", .captionName = "Label1", .caption = "Territory code",
     .field = "Apterr_code", .row = 0, .width = 60, .length = 3, .opens = Opens::WhileAdding},
    {.name = "DBEdit2", .captionName = "Label2", .caption = "Description",
     .field = "Apterr_desc", .row = 1, .width = 300, .length = 30, .opens = Opens::WhileEditing},
};

} // namespace

Tapterr_frm::Tapterr_frm(QWidget* parent) : Tapterr_frm(openCompanyConnectionString(), parent) {}

Tapterr_frm::Tapterr_frm(const QString& companyConnection, QWidget* parent)
    : TMaintenanceScreenOf(QStringLiteral("apterr"), std::make_unique<Tapterr_dm>(companyConnection),
                           Fields, {.printButton = true}, parent) {
    setWindowTitle(QStringLiteral("Maintenance of territories"));
    setTextTable(QStringLiteral("apterr_frm"));
}

} // namespace orvel::payables
