/*
 * Opens the menu entries of table apps and hooks the rules for titles and for the protected entry
 * into the dataset, so that a post or delete breaking them stops with Abort, whichever caller
 * starts it. The rules are static functions, which lets a screen test them first and explain a
 * refusal.
 */
#include "system/mtools_dm.h"

#include "platform/error.h"

#include <QRegularExpression>

namespace orvel {

Tmtools_dm::Tmtools_dm(const QString& systemConnection)
    : m_connection(systemConnection), m_apps(std::make_unique<Dataset>(m_connection)) {
    m_apps->setTableName(QStringLiteral("apps"));
    // apps has no key of its own: a row is found by everything it held when it was read.
    m_apps->setKeyFields({"Application_name", "Application_name_fr", "Application_pgm",
                          "Application_about", "Application_about_fr", "Application_security",
                          "Application_type", "Application_directory"});
    m_apps->declareField(QStringLiteral("Application_type"), FieldType::Bool);
    m_apps->OnNewRecord = [](Dataset& d) { d.setValue(QStringLiteral("Application_type"), false); };
    m_apps->BeforePost = [](Dataset& d) {
        if (!titleAccepted(d.field(QStringLiteral("Application_name")).asString()))
            throw Abort();
    };
    m_apps->BeforeDelete = [](Dataset& d) {
        if (!deletable(d.field(QStringLiteral("Application_pgm")).asString()))
            throw Abort();
    };
}

void Tmtools_dm::open() {
    m_apps->open();
}

bool Tmtools_dm::titleAccepted(const QString& title) {
    return !title.isEmpty() && !title.at(0).isSpace();
}

// Blanks around the name and its case are ignored: " MTools " is protected just as "mtools" is.
bool Tmtools_dm::deletable(const QString& program) {
    return program.trimmed().compare(QLatin1String("mtools"), Qt::CaseInsensitive) != 0;
}

// Judged without outer blanks: "calc_2" passes, while "calc.exe" fails on the dot and "2calc" on
// its first digit. An empty name fails too.
bool Tmtools_dm::programAccepted(const QString& program) {
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return valid.match(program.trimmed()).hasMatch();
}

} // namespace orvel
