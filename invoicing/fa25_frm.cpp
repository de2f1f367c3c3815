/*
 * Sets up the couriers screen from its parts: one name field with a length of 40, a Tfa25_dm as
 * data module and a print button; the base class does the rest.
 */
#include "invoicing/fa25_frm.h"

#include "foundation/datamodules.h"

namespace orvel::invoicing {

namespace {

const QList<FieldSpec> Fields = {
    {.name = "DBEdit1", .captionName = "Label1", .caption = "Name", .field = "Name", .row = 0,
     .width = 360, .length = 40, .opens = FieldSpec::Opens::WhileEditing},
};

} // namespace

Tfa25_frm::Tfa25_frm(QWidget* parent) : Tfa25_frm(openCompanyConnectionString(), parent) {}

Tfa25_frm::Tfa25_frm(const QString& companyConnection, QWidget* parent)
    : TMaintenanceScreenOf(QStringLiteral("fa25"), std::make_unique<Tfa25_dm>(companyConnection),
                           Fields, {.printButton = true}, parent) {
    setWindowTitle(QStringLiteral("Maintenance of couriers"));
    resize(560, 220);
}

// The new row is opened through the Add button's own handler, so it starts as it does after a
// click.
void Tfa25_frm::activated() {
    if (dm().table().isEmpty())
        AddBtnClick();
}

} // namespace orvel::invoicing
