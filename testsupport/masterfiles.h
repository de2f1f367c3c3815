#pragma once

#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "testsupport/installation.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace orvel::test {

// The session's shared data module on company 1 of an installation, for the remote-copy
// queue (company 1 with remote copy on queues), put back as it was afterwards.
class CompanyModule {
public:
    explicit CompanyModule(const Installation& installation) {
        module.setSystemConnection(installation.systemConnection());
        module.openCompany("1");
        m_previous = Co_DataModule;
        Co_DataModule = &module;
    }
    ~CompanyModule() { Co_DataModule = m_previous; }
    CompanyModule(const CompanyModule&) = delete;
    CompanyModule& operator=(const CompanyModule&) = delete;
    Connection& company() { return module.Database1; }

    TCo_DataModule module;

private:
    TCo_DataModule* m_previous = nullptr;
};

// The rows of the remote-copy queue of the session's system database, as "table action key",
// sorted.
inline QStringList queuedRemoteChanges(CompanyModule& shared) {
    QSqlQuery q = shared.module.Database2.exec("SELECT TableName, Action, keyvalue FROM RemoteUpd");
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1 %2 %3")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    out.sort();
    return out;
}

// Company 1 of a fresh installation with the session's data module (for the remote-copy
// queue), and the record locks of two workstations, each on its own system connection: the
// members a master file's tests build their two screens' data modules on.
struct TwoWorkstations {
    Installation installation;
    CompanyModule shared{installation};
    TCo_DataModule& module = shared.module;
    Connection system{installation.systemConnection()};
    Connection otherSystem{installation.systemConnection()};
    RecordLocks locks1{system, [](int) { return true; }};
    RecordLocks locks2{otherSystem, [](int) { return true; }};
    Connection& company() { return module.Database1; }
};

// The address of a company (its comp row, made when the installation has none yet): a new
// client starts with its country and province.
inline void setCompanyAddress(Connection& system, int company, const QString& country,
                              const QString& province) {
    const QSqlQuery q =
        system.exec("UPDATE comp SET Comp_Country = ?, Comp_Prov = ? WHERE Comp_Code = ?",
                    {country, province, company});
    if (q.numRowsAffected() == 0)
        system.exec(
            "INSERT INTO comp (Comp_Code, Comp_Name, Comp_Country, Comp_Prov) VALUES (?, ?, ?, ?)",
            {company, QStringLiteral("Company %1").arg(company), country, province});
}

// Every captioned control of a screen has its row in the screen's three language tables.
inline void expectTranslations(QWidget& screen, const QString& code, Connection& languages) {
    for (const QString lang : {"en", "fr", "enu"}) {
        SCOPED_TRACE((code + lang).toStdString());
        QSet<QString> rows;
        QSqlQuery q = languages.exec(
            QString("SELECT ControlName FROM %1 WHERE FormName = ?").arg(code + lang),
            {screen.objectName()});
        while (q.next())
            rows.insert(q.value(0).toString());
        EXPECT_TRUE(rows.contains(screen.objectName()));
        for (QWidget* w : screen.findChildren<QWidget*>()) {
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w))
                text = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                text = b->toolTip().isEmpty() ? b->text() : b->toolTip();
            if (text.isEmpty() || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
                continue;
            EXPECT_TRUE(rows.contains(w->objectName())) << w->objectName().toStdString();
        }
    }
}

} // namespace orvel::test
