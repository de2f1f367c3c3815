/*
 * Ties a launcher to the main window. The hooks let the launcher ask the window for rights,
 * messages and captions, and in the other direction the window's OptionLauncher runs commands. The
 * launcher is a child of the window whose pointer the hooks hold.
 */
#include "shell/mainlauncher.h"

#include "forms/translate.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "shell/launcher.h"
#include "shell/mainwindow.h"
#include "shell/rights.h"

#include <QAction>
#include <QMenuBar>
#include <QWidget>

namespace orvel {

Launcher* installLauncher(TLogoAppForm& main) {
    TLogoAppForm* window = &main;

    Launcher::Hooks h;
    h.isAllowed = [window](const QString& code) {
        return isCommandAllowed(window->MainMenu, code);
    };
    h.errorMessage = [window](int line) { return window->errorMessage(line); };
    h.trackerChosen = [window] { return window->TrackerAccounts->currentRow() >= 0; };
    // The boxes are looked up by name on each call, so it does not matter whether they exist when
    // the hooks are installed.
    h.openScreensChanged = [window](bool anyOpen) {
        // The desktop's company and language boxes, when the desktop has made them.
        for (const char* name : {"MyCompanyComboBox", "MyLanguageComboBox"})
            if (auto* box = window->findChild<QWidget*>(QString::fromLatin1(name)))
                box->setEnabled(!anyOpen);
    };
    h.translate = [](QWidget* form, const QString& table) {
        try {
            // Only Error is absorbed; another exception type still reaches the launcher.
            TranslateForm(form, table);
        } catch (const Error&) {
            // A screen without its language table keeps the texts it was made with.
        }
    };
    h.menuCaption = [window](const QString& code) {
        QString caption;
        // The match is exact, case included, and without a match the caption stays empty.
        for (QAction* action : window->MainMenu->findChildren<QAction*>())
            if (action->objectName() == code)
                caption = action->text();
        return caption;
    };
    h.setCaption = [window](const QString& caption) { window->setWindowTitle(caption); };
    h.readIntlSetting = [window] {
        // The window's copy and the shared setting are updated together; "N" applies when nothing
        // is stored.
        window->Intl = window->settings().setting(QStringLiteral("intl"), QStringLiteral("N"));
        setIntlSetting(window->Intl);
    };

    auto* launcher = new Launcher(std::move(h), &main);
    main.OptionLauncher = [window, launcher](const QString& code) {
        // Copied first, because RunOption expects the caption of the item that started it.
        launcher->OptionCaption = window->OptionCaption;
        launcher->RunOption(code);
    };
    launcher->listen();
    return launcher;
}

} // namespace orvel
