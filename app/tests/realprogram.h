#pragma once

// The real program as the scenario tests start it (startOrvel, as main() runs it) on a fresh
// installation, and its windows as a user opens them from the desktop's command tree.
#include "app/startup.h"
#include "app/tests/desktoptree.h"
#include "desktop/desktopview.h"
#include "platform/messages.h"
#include "shell/launcher.h"
#include "shell/mainwindow.h"
#include "shell/modal.h"
#include "shell/screenregistry.h"
#include "system/firstrunsetup.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace orvel::test {

inline void letEventsRun() {
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

// A double click on a list at `at`, as the mouse sends it: a click, then the second press.
inline void doubleClick(QAbstractItemView* view, const QPoint& at) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    letEventsRun();
}

// The program started on a fresh installation (its settings file `settingsPath`): the
// first-run setup makes the company `name` of `province` with ADMIN's password, the welcome
// window is closed, and the desktop opens.
inline void startTheProgramForANewCompany(ScriptedDialogsGuard& dialogs,
                                          const QString& settingsPath, const QString& name,
                                          const QString& province) {
    dialogs.answer([name, province](QDialog& d) {
        auto* wizard = qobject_cast<TfrmDefaultInfo*>(&d);
        EXPECT_TRUE(wizard) << d.objectName().toStdString();
        if (!wizard)
            return 2;
        wizard->Edit1->setText(name);
        wizard->btnNext1->click();
        wizard->cbxProvinces->setCurrentText(province);
        wizard->btnNext2->click();
        wizard->btnNext3->click();
        wizard->btnNext4->click();
        wizard->edtAdminPassword->setText("Ledger");
        wizard->edtAdminConfirm->setText("Ledger");
        wizard->btnClose->click();
        return wizard->result();
    });
    dialogs.answer([](QDialog&) { return 0; }); // the welcome window
    startOrvel(settingsPath);
    ASSERT_TRUE(activateOrvel());
    letEventsRun();
    ASSERT_TRUE(orvelDesktop());
}

// The program stopped, the windows it registered forgotten.
inline void stopTheProgram() {
    stopOrvel();
    ScreenRegistry::instance().clearFactories();
}

// The running program's launcher of windows.
inline Launcher* orvelLauncher() {
    return LogoAppForm->findChild<Launcher*>();
}

// The node of the desktop's tree that runs command `code`.
inline QTreeWidgetItem* treeNodeOf(const char* code) {
    for (QTreeWidgetItem* item : treeItems(orvelDesktop()->TreeView1))
        if (const TCommandRecord* command = TCommandTree::recordOf(item);
            command && command->code.compare(QLatin1String(code), Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

// The command `code` chosen in the desktop's tree by a double click on its node; the window
// it opens is returned, made active. It lies wholly inside the screen. `shown` tells what
// was said when it did not open.
template <typename Screen>
Screen* openFromTheTree(const char* code, const std::function<QString()>& shown = {}) {
    QTreeWidget* tree = orvelDesktop()->TreeView1;
    QTreeWidgetItem* node = treeNodeOf(code);
    if (!node) {
        ADD_FAILURE() << "no tree node for " << code;
        return nullptr;
    }
    tree->setCurrentItem(nullptr);
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(node);
    letEventsRun();
    doubleClick(tree, tree->visualItemRect(node).center());
    // The window of a report family's command is the report writer's screen, listed under
    // that screen's code: the active window.
    FormSet* forms = orvelLauncher()->openForms(QString::fromLatin1(code));
    auto* screen = forms ? qobject_cast<Screen*>(forms->screen())
                         : qobject_cast<Screen*>(QApplication::activeWindow());
    if (!screen) {
        ADD_FAILURE() << code << " did not open: " << (shown ? shown().toStdString() : "");
        return nullptr;
    }
    EXPECT_FALSE(screen->windowTitle().trimmed().isEmpty()) << code;
    const QRect free = screen->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(screen->frameGeometry()))
        << code << " reaches outside the screen: " << screen->frameGeometry().height()
        << " high on " << free.height();
    screen->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
    return screen;
}

} // namespace orvel::test
