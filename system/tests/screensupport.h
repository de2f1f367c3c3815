#pragma once

#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/linksection.h"
#include "system/tests/sessions.h"
#include "testsupport/installation.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QSqlQuery>
#include <QWidget>
#include <gtest/gtest.h>

namespace orvel::test {

// The session of a system screen test on an installation: the shared session of screen
// tests, under the tests' own session number (the system screens test session rows
// themselves).
class ScreenSession : public Session {
public:
    ScreenSession(const Installation& inst, int language) : Session(inst, language, Hold::No) {}
};

// Every control that shows a caption of its own has a row in the screen's text table.
inline void expectEveryCaptionTranslated(QWidget& screen, const QString& code,
                                         const QString& lang) {
    Connection languages(languageConnectionString(MainLink.connection));
    QSet<QString> rows;
    QSqlQuery q = languages.exec(
        QStringLiteral("SELECT ControlName FROM %1%2 WHERE FormName = ?").arg(code, lang),
        {screen.objectName()});
    while (q.next())
        rows.insert(q.value(0).toString().toLower());
    EXPECT_TRUE(rows.contains(screen.objectName().toLower())) << "form caption " << lang;
    for (QWidget* w : screen.findChildren<QWidget*>()) {
        const bool captioned =
            (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->text().isEmpty() &&
             !w->objectName().isEmpty() && w->objectName().startsWith("Label")) ||
            (qobject_cast<QAbstractButton*>(w) && !w->objectName().isEmpty() &&
             !qobject_cast<QAbstractButton*>(w)->text().isEmpty() &&
             !w->objectName().startsWith("btnFirst") && !w->objectName().startsWith("btnPrior") &&
             !w->objectName().startsWith("btnNext") && !w->objectName().startsWith("btnLast") &&
             w->parentWidget() && !qobject_cast<TRadioGroup*>(w->parentWidget())) ||
            (qobject_cast<QGroupBox*>(w) && !w->objectName().isEmpty());
        if (captioned && w->isVisibleTo(&screen)) {
            EXPECT_TRUE(rows.contains(w->objectName().toLower()))
                << w->objectName() << " has no row in " << code << lang;
        }
    }
}

} // namespace orvel::test
