/*
 * Guards the courier names: refusalOfSave() asks checkRow() for a verdict and turns it into a
 * message, or into an empty string after storing the trimmed name. The hooks set in the
 * constructor remember the name before an edit, which checkRow() needs to recognise a rename.
 */
#include "invoicing/fa25_dm.h"

#include "platform/texts.h"

namespace orvel::invoicing {

Tfa25_dm::Tfa25_dm(const QString& companyConnection, int language, QObject* parent)
    : TCodeTable_dm(companyConnection, QStringLiteral("ShipVias"), QStringLiteral("Name"), parent),
      m_language(language) {
    table().BeforeEdit = [this](Dataset& d) {
        m_editedName = d.field(QStringLiteral("Name")).asString();
    };
    table().BeforeInsert = [this](Dataset&) { m_editedName.clear(); };
}

Tfa25_dm::Check Tfa25_dm::checkRow() {
    const QString name = table().field(QStringLiteral("Name")).asString().trimmed();
    if (name.isEmpty())
        return Check::EmptyName;
    // The database compares names as it compares every text: "UPS" and "ups" are one courier.
    const bool renamed =
        inserting() || name.compare(m_editedName.trimmed(), Qt::CaseInsensitive) != 0;
    // The count runs for a new or renamed row only: after a change of case alone, UPS to ups, it
    // would find the row itself and refuse it.
    if (renamed &&
        connection()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM ShipVias WHERE Name = ?"), {name})
                .toInt() > 0)
        return Check::Duplicate;
    return Check::Fine;
}

QString Tfa25_dm::refusalOfSave() {
    const QString name = table().field(QStringLiteral("Name")).asString().trimmed();
    switch (checkRow()) {
    case Check::EmptyName:
        return m_language > 0 ? msg("fa25.emptyName", m_language) : msg("fa25.emptyName");
    case Check::Duplicate:
        return (m_language > 0 ? msg("fa25.duplicate", m_language) : msg("fa25.duplicate"))
            .arg(name);
    case Check::Fine:
        // The trimmed text goes into the row, so the stored name is the one that was checked.
        table().field(QStringLiteral("Name")).setValue(name);
        break;
    }
    return {};
}

} // namespace orvel::invoicing
