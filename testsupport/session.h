#pragma once

#include "forms/dbcontrols.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/sessionlock.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"
#include "testsupport/installation.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::test {

// A session number no test program holds: the own session of the tests that do not hold one.
inline constexpr int OwnSession = 50;

// The logged-in session of a screen test: user ADMIN ("Administrator") in company 1 of an
// installation, in the language given (1 English, 2 French). Both session records (MainLink,
// ModuleLink) point at it; the international setting is off, translations are read afresh and
// the program's texts are the built-in ones. Everything is put back when the object goes.
//
// Held (the default for a fresh installation): the shared data module `Co_DataModule` is
// opened on the installation and a real session row is held, so record locks and the launcher
// behave as in the program. Not held: the session number is OwnSession and the shared data
// module is left as it was.
class Session {
public:
    enum class Hold { Yes, No };

    Session(const Installation& installation, int language, Hold hold = Hold::Yes)
        : m_main(MainLink), m_module(ModuleLink), m_previous(Co_DataModule), m_intl(intlSetting()) {
        TLinkSection link;
        link.user = "ADMIN";
        link.username = "Administrator";
        link.comp = "1";
        link.comp_name = "Demo Company";
        link.language = language;
        link.LangStr = language == 2 ? "fr" : "en";
        link.pgmdrive = installation.programFolder();
        link.drive = installation.dataFolder();
        link.connection = installation.systemConnection();
        link.session_id = OwnSession;
        if (hold == Hold::Yes) {
            m_system = std::make_unique<Connection>(installation.systemConnection());
            m_co = std::make_unique<TCo_DataModule>();
            m_co->setSystemConnection(installation.systemConnection());
            m_co->Database2.open();
            Co_DataModule = m_co.get();
            m_hold = SessionHold::acquire(*m_system);
            link.session_id = m_hold->sessionId();
        }
        MainLink = link;
        ModuleLink = link;
        setIntlSetting(QString());
        resetProgramTexts();
        clearTranslationCache();
    }
    ~Session() {
        Co_DataModule = m_previous;
        MainLink = m_main;
        ModuleLink = m_module;
        setIntlSetting(m_intl);
        resetProgramTexts();
        clearTranslationCache();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TCo_DataModule& dataModule() { return *m_co; }
    int sessionId() const { return MainLink.session_id; }

private:
    TLinkSection m_main, m_module;
    TCo_DataModule* m_previous;
    QString m_intl;
    std::unique_ptr<Connection> m_system;
    std::unique_ptr<TCo_DataModule> m_co;
    std::unique_ptr<SessionHold> m_hold;
};

// A screen test on a fresh installation of its own, with the session, the company and system
// connections and scripted messages and dialogs (no test ever waits on a window).
class SessionTest : public ::testing::Test {
protected:
    // The installation's default data are English unless `dataLanguage` says otherwise.
    explicit SessionTest(int language = 1, int dataLanguage = 1)
        : installation(dataLanguage), system(installation.systemConnection()),
          company(installation.companyConnection(1)), session(installation, language) {}

    QVariant value(const QString& sql, const QVariantList& params = {}) {
        return company.scalar(sql, params);
    }
    int lockCount() { return system.scalar("SELECT COUNT(*) FROM Locks").toInt(); }

    Installation installation;
    Connection system;
    Connection company;
    Session session;
    ScriptedMessagesGuard messages;
    ScriptedDialogsGuard dialogs;
};

// Types a text over an edit's content and leaves the edit, as a user does.
inline void type(TVeltranaDBEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    edit->UpdateRecord();
}

// Lets the events a screen posted to itself (commands, closes) run.
inline void processPosted() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Every captioned control of a form (a label, a button by its hint or text, a group box) has
// its row in the language tables <code>en, <code>fr and <code>enu, and so has the form itself.
// Controls of other windows (dialogs made by the form) and of the navigator are left out.
inline void expectCaptionsTranslated(Connection& languages, QWidget* form, const QString& code) {
    for (const QString lang : {"en", "fr", "enu"}) {
        SCOPED_TRACE((form->objectName() + " " + lang).toStdString());
        QSet<QString> rows;
        QSqlQuery q = languages.exec(
            QString("SELECT ControlName FROM %1 WHERE FormName = ?").arg(code + lang),
            {form->objectName()});
        while (q.next())
            rows.insert(q.value(0).toString());
        EXPECT_TRUE(rows.contains(form->objectName()));
        for (QWidget* w : form->findChildren<QWidget*>()) {
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w))
                text = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                text = b->toolTip().isEmpty() ? b->text() : b->toolTip();
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                text = g->title();
            if (text.isEmpty() || w->objectName().isEmpty() || w->objectName().startsWith("qt_") ||
                w->window() != form->window())
                continue;
            // The navigator's buttons and a radio group's items are rows of their own.
            if (w->parentWidget() && (w->parentWidget()->objectName() == "DBNavigator1" ||
                                      qobject_cast<TRadioGroup*>(w->parentWidget())))
                continue;
            EXPECT_TRUE(rows.contains(w->objectName())) << w->objectName().toStdString();
        }
    }
}

} // namespace orvel::test
