/*
 * Builds two maintenance screens from field lists. Each constructor hands the shared base screen
 * its table name, a data module it creates on the company connection, the field list and the print
 * option, then sets the title; the rest is the base's work.
 */
#include "receivables/codetables_frm.h"

#include "foundation/datamodules.h"

namespace orvel::receivables {

namespace {

using Opens = FieldSpec::Opens;

// Arterms_code is the key column that Tarterms_dm names, so it opens only while adding and an
// existing row keeps its key.
const QList<FieldSpec> TermFields = {
    {.name = "DBEdit1", .captionName = "Label1", .caption = "Code", .field = "Arterms_code",
     .row = 0, .width = 80, .opens = Opens::WhileAdding},
    {.name = "DBEdit2", .captionName = "Label2", .caption = "Number of days",
     .field = "Arterms_days", .row = 1, .width = 80, .opens = Opens::WhileEditing},
    {.name = "DBEdit3", .captionName = "Label3", .caption = "Description",
     .field = "Arterms_desc", .row = 2, .width = 300, .opens = Opens::WhileEditing},
};

// The territory code takes a length of 3, which the terms' code does not set.
const QList<FieldSpec> TerritoryFields = {
    {.name = "DBEdit1", .captionName = "Label1", .caption = "Territory", .field = "Arterr_code",
     .row = 0, .width = 60, .length = 3, .opens = Opens::WhileAdding},
    {.name = "DBEdit2", .captionName = "Label2", .caption = "Description",
     .field = "Arterr_desc", .row = 1, .width = 300, .opens = Opens::WhileEditing},
};

} // namespace

// Delegates, so that both ways of opening the screen share one setup.
Tarterms_frm::Tarterms_frm(QWidget* parent) : Tarterms_frm(openCompanyConnectionString(), parent) {}

Tarterms_frm::Tarterms_frm(const QString& companyConnection, QWidget* parent)
    : TMaintenanceScreenOf(QStringLiteral("arterms"),
                           std::make_unique<Tarterms_dm>(companyConnection), TermFields,
                           {.printButton = true}, parent) {
    setWindowTitle(QStringLiteral("Maintenance of client terms"));
}

Tarterr_frm::Tarterr_frm(QWidget* parent) : Tarterr_frm(openCompanyConnectionString(), parent) {}

Tarterr_frm::Tarterr_frm(const QString& companyConnection, QWidget* parent)
    : TMaintenanceScreenOf(QStringLiteral("arterr"),
                           std::make_unique<Tarterr_dm>(companyConnection), TerritoryFields,
                           {.printButton = true}, parent) {
    setWindowTitle(QStringLiteral("Maintenance of territories"));
}

} // namespace orvel::receivables
