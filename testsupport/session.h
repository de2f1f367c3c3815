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
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QtMath>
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

    // Where a session runs: an installation's program and data folders and its system
    // database (an installation the tests did not make, one of an earlier version).
    struct Place {
        QString programFolder;
        QString dataFolder;
        QString systemConnection;
    };

    Session(const Installation& installation, int language, Hold hold = Hold::Yes)
        : Session(Place{installation.programFolder(), installation.dataFolder(),
                        installation.systemConnection()},
                  language, hold) {}

    Session(const Place& installation, int language, Hold hold = Hold::Yes)
        : m_main(MainLink), m_module(ModuleLink), m_previous(Co_DataModule), m_intl(intlSetting()) {
        TLinkSection link;
        link.user = "ADMIN";
        link.username = "Administrator";
        link.comp = "1";
        link.comp_name = "Demo Company";
        link.language = language;
        link.LangStr = language == 2 ? "fr" : "en";
        link.pgmdrive = installation.programFolder;
        link.drive = installation.dataFolder;
        link.connection = installation.systemConnection;
        link.session_id = OwnSession;
        if (hold == Hold::Yes) {
            m_co = std::make_unique<TCo_DataModule>();
            m_co->setSystemConnection(installation.systemConnection);
            m_co->Database2.open();
            Co_DataModule = m_co.get();
            // On the data module's system connection, as the program's main window takes it.
            m_hold = SessionHold::acquire(m_co->Database2);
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

namespace readable {

// One row of a language table: what a control shows, its hint and its lines.
struct Row {
    QString caption, hint;
    QStringList lines;
};

inline QHash<QString, Row> rowsOf(Connection& languages, const QString& table,
                                  const QString& formName) {
    QHash<QString, Row> rows;
    QSqlQuery q = languages.exec(
        QString("SELECT ControlName, Caption, Hint, Lines FROM %1 WHERE FormName = ?").arg(table),
        {formName});
    while (q.next())
        rows.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString(),
                                            memoLines(q.value(3).toString())});
    return rows;
}

// A caption as drawn: without its mnemonic marks ("&&" stays one "&").
inline QString drawn(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("&&"), QChar(0x1));
    out.remove(QLatin1Char('&'));
    out.replace(QChar(0x1), QLatin1Char('&'));
    return out;
}

// The width a text needs in a widget's font: its widest line (rich text as laid out).
inline int textWidth(const QWidget* w, const QString& text, bool rich) {
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(w->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        return qCeil(doc.idealWidth());
    }
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = qMax(width, w->fontMetrics().horizontalAdvance(line));
    return width;
}

// What of a control's text does not fit it: empty when all does.
inline QString clipped(QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty() || l->wordWrap())
            return {};
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        const QString text = l->buddy() && !rich ? drawn(l->text()) : l->text();
        const int room = l->contentsRect().width() - 2 * l->margin() - qMax(0, l->indent());
        if (textWidth(l, text, rich) > room)
            return QStringLiteral("text %1 wide in %2").arg(textWidth(l, text, rich)).arg(room);
        if (l->contentsRect().height() < fm.height())
            return QStringLiteral("text %1 high in %2")
                .arg(fm.height())
                .arg(l->contentsRect().height());
        return {};
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
        qobject_cast<QToolButton*>(w)) {
        auto* b = static_cast<QAbstractButton*>(w);
        if (b->text().isEmpty() ||
            (qobject_cast<QToolButton*>(w) &&
             static_cast<QToolButton*>(w)->toolButtonStyle() == Qt::ToolButtonIconOnly))
            return {};
        if (b->width() < b->sizeHint().width())
            return QStringLiteral("needs %1 wide, is %2")
                .arg(b->sizeHint().width())
                .arg(b->width());
        return {};
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        if (b->text().isEmpty())
            return {};
        // The button's own size hint without the least width a style gives every button.
        QStyleOptionButton opt;
        opt.initFrom(b);
        int need = fm.horizontalAdvance(drawn(b->text()));
        if (!b->icon().isNull())
            need += b->iconSize().width() + 4;
        need += b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) +
                2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        if (b->width() < need || b->height() < fm.height())
            return QStringLiteral("needs %1 wide, is %2").arg(need).arg(b->width());
        return {};
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title().isEmpty())
            return {};
        const int need = fm.horizontalAdvance(drawn(g->title())) + fm.horizontalAdvance(' ') + 16;
        if (g->width() < need)
            return QStringLiteral("title needs %1 wide, is %2").arg(need).arg(g->width());
    }
    return {};
}

} // namespace readable

// What a screen shows its user, as the user sees it at the size it opens with (it is shown for
// the check when it was not): every captioned control (label, button, group box, radio group,
// combo box with a row) shows its text of the session's language: not empty, not its object
// name, not the other language's text where the two differ; no label's, button's or group
// box's text is wider than the control by its font; and no shown control reaches out of its
// parent (the content of a scroll area excepted). Each page of a tab is turned to and checked.
// That every captioned control has its rows is expectCaptionsTranslated's check, made on the
// screen as it opens (before data labels show data).
inline void expectReadable(Connection& languages, QWidget* form, const QString& code) {
    ASSERT_NE(form, nullptr);
    const bool french = MainLink.language == 2;
    const QString formName = form->objectName().left(20);
    const auto own = readable::rowsOf(languages, code + (french ? "fr" : "en"), formName);
    const auto other = readable::rowsOf(languages, code + (french ? "en" : "fr"), formName);
    SCOPED_TRACE((form->objectName() + (french ? " fr" : " en")).toStdString());
    // A text of the other language: the other row's where it differs from this language's.
    auto foreign = [&](const QString& name, const QString& shown, auto field) {
        if (!other.contains(name) || !own.contains(name))
            return false;
        const QString theirs = readable::drawn(field(other[name]));
        return !theirs.isEmpty() && theirs != readable::drawn(field(own[name])) &&
               readable::drawn(shown) == theirs;
    };
    auto caption = [](const readable::Row& r) { return r.caption; };
    auto hint = [](const readable::Row& r) { return r.hint; };

    EXPECT_FALSE(form->windowTitle().trimmed().isEmpty());
    EXPECT_FALSE(foreign(form->objectName(), form->windowTitle(), caption))
        << "title " << form->windowTitle().toStdString();

    const bool wasShown = form->isVisible();
    if (!wasShown)
        form->show();
    processPosted();
    QStringList faults;
    // The controls shown now.
    auto check = [&] {
        for (QWidget* w : form->findChildren<QWidget*>()) {
            const QString name = w->objectName();
            if (name.startsWith("qt_") || w->window() != form->window() || !w->isVisible())
                continue;
            const QString trace = name.isEmpty() ? QString(w->metaObject()->className()) : name;
            QWidget* parent = w->parentWidget();
            // The navigator's buttons and a radio group's items are checked through their owner.
            const bool item = parent && (parent->objectName() == "DBNavigator1" ||
                                         qobject_cast<TRadioGroup*>(parent));
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w))
                text = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                text = b->text();
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                text = g->title();
            if (!name.isEmpty() && !item) {
                const bool captioned =
                    qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w) ||
                    (qobject_cast<QAbstractButton*>(w) && own[name].hint.isEmpty());
                if (captioned && own.contains(name) && !own[name].caption.isEmpty() &&
                    text.trimmed().isEmpty())
                    faults << trace + " shows nothing";
                if (readable::drawn(text) == name)
                    faults << trace + " shows its object name";
                if (foreign(name, text, caption))
                    faults << trace + " shows the other language's \"" + text + "\"";
                if (foreign(name, w->toolTip(), hint))
                    faults << trace + " hints in the other language \"" + w->toolTip() + "\"";
                QStringList items;
                if (auto* r = qobject_cast<TRadioGroup*>(w)) {
                    items = r->items();
                } else if (auto* c = qobject_cast<QComboBox*>(w)) {
                    for (int i = 0; i < c->count(); ++i)
                        items << c->itemText(i);
                }
                const QStringList ours = own.value(name).lines, theirs = other.value(name).lines;
                for (int i = 0; i < items.size() && i < ours.size() && i < theirs.size(); ++i)
                    if (ours[i] != theirs[i] && items[i] == theirs[i])
                        faults << trace + " item \"" + items[i] + "\" is of the other language";
            }
            if (const QString cut = readable::clipped(w); !cut.isEmpty())
                faults << trace + " \"" + text + "\" is cut: " + cut;
            // The content of a scroll area is larger than its window on purpose.
            auto* area =
                parent ? qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
            const bool scrolled = area && area->viewport() == parent;
            if (parent && !scrolled && !qobject_cast<QAbstractScrollArea*>(parent) &&
                !w->isWindow() && !parent->rect().contains(w->geometry()))
                faults << QStringLiteral("%1 at %2,%3 %4x%5 is cut by %6 of %7x%8")
                              .arg(trace)
                              .arg(w->x())
                              .arg(w->y())
                              .arg(w->width())
                              .arg(w->height())
                              .arg(parent->objectName().isEmpty()
                                       ? QString(parent->metaObject()->className())
                                       : parent->objectName())
                              .arg(parent->width())
                              .arg(parent->height());
        }
    };
    check();
    // Each page of each tab, as the user turns to it; then the pages the screen showed.
    for (QTabWidget* tabs : form->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible() || tabs->window() != form->window())
            continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == current || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            processPosted();
            check();
        }
        tabs->setCurrentIndex(current);
        processPosted();
    }
    faults.removeDuplicates();
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    if (!wasShown)
        form->hide();
}

} // namespace orvel::test
