#pragma once

#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/passwords.h"
#include "foundation/schemaupgrade.h"
#include "platform/messages.h"
#include "shell/dialogs.h"
#include "shell/mainwindow.h"
#include "shell/modal.h"
#include "testsupport/installation.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <vector>

namespace orvel::test {

// An installation with two companies (1 "Alpha Inc" with its database from the installer,
// 2 "Beta Ltd" with a database holding only its control row) and the default user ADMIN.
class ShellFixture : public ::testing::Test {
protected:
    explicit ShellFixture(int language = 1) : inst(language), system(inst.systemConnection()) {}

    void SetUp() override {
        // Emptied first so that the two companies below are the only ones, whatever the installer
        // put in.
        system.exec("DELETE FROM comp");
        system.exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (1, 'Alpha Inc')");
        system.exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (2, 'Beta Ltd')");
        Connection company1(inst.companyConnection(1));
        company1.exec("UPDATE ctrl SET Ctrl_Date_Frmt = 'dd/mm/yyyy'");
        // The database must exist before the next line can connect to it.
        Connection::createCatalog(inst.companyConnection(2));
        Connection company2(inst.companyConnection(2));
        company2.executeBatch("CREATE TABLE ctrl (Ctrl_Date_Frmt {{TEXT 10}})");
        company2.exec("INSERT INTO ctrl (Ctrl_Date_Frmt) VALUES ('mm/dd/yyyy')");
        // A company of this version: opening it has nothing to upgrade.
        stampSchemaVersion(company2, SchemaDatabase::Company, inst.programFolder() + "/sql");
    }
    // Runs before the members are destroyed, so the forms go while the installation, the guards
    // and the delays vector they may use still exist.
    void TearDown() override { destroyApplicationForms(); }

    // An empty password is stored as an empty string, not as the hash of one; any other is
    // normalised and then hashed.
    void addUser(const QString& code, const QString& password, int company = 1, int language = 1) {
        system.exec("INSERT INTO userdb (User_code, User_name, User_Password, User_detail, "
                    "User_language, User_company, User_printer) VALUES (?, ?, ?, 0, ?, ?, '')",
                    {code, code + " name",
                     password.isEmpty() ? QString() : hashPassword(normaliseUserPassword(password)),
                     language, company});
    }
    // Fills only the general ledger rights, as entries such as "gl03:"; the other modules' columns
    // keep their defaults.
    void addRights(const QString& user, int company, const QString& glsec) {
        system.exec("INSERT INTO usercomp (User_code, User_companyIdx, glsec) VALUES (?, ?, ?)",
                    {user, company, glsec});
    }
    void setSetting(const QString& section, const QString& value) {
        DefaultInfo(inst.settingsPath()).writePlain(section, value);
    }
    // Creates the forms as the program does; failed logins do not wait.
    void start() {
        createApplicationForms(inst.settingsPath());
        // Replaces the wait with a record of its length in milliseconds, so a test can check the
        // delays without sitting through them.
        LogoAppForm->LoginDelay = [this](int ms) { delays.push_back(ms); };
    }
    // A dialog answer: fill the login dialog and press a button.
    static ScriptedDialogsGuard::Answer login(const QString& user, const QString& password,
                                              int result = ResultOk) {
        // Captures by value because the answer runs later, when the caller's arguments may be
        // gone.
        return [=](QDialog& d) {
            auto* dlg = qobject_cast<TPasswordDlg*>(&d);
            EXPECT_TRUE(dlg) << d.objectName().toStdString();
            // With another dialog the check above records a failure, but the result is still
            // returned so that the test can go on to its end.
            if (dlg) {
                dlg->UserCode->setText(user);
                dlg->Password->setText(password);
            }
            return result;
        };
    }
    // Answers any dialog with the given result. If the dialog has a field named Password it is
    // overwritten, so leaving out the argument clears it.
    static ScriptedDialogsGuard::Answer press(int result, const QString& password = QString()) {
        return [=](QDialog& d) {
            if (auto* pw = d.findChild<QLineEdit*>("Password"))
                pw->setText(password);
            return result;
        };
    }
    int count(const QString& sql, const QVariantList& params = {}) {
        // A null or missing value converts to 0.
        return system.scalar(sql, params).toInt();
    }

    // Declared before system, which is built from its connection string; members are destroyed in
    // reverse, so the connection closes before the installation goes.
    Installation inst;
    Connection system;
    ScriptedMessagesGuard messages;
    ScriptedDialogsGuard dialogs;
    std::vector<int> delays;
};

} // namespace orvel::test
