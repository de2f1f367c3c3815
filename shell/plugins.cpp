/*
 * Runs one option module from a shared library, from command code to result. The code is mapped to
 * a library name and checked, and the resulting path is loaded, its entry called and the library
 * unloaded again within a single RunOptionDll call. Each failure ends in a warning and its own
 * result value, so the caller needs to show nothing more.
 */
#include "shell/plugins.h"

#include "platform/messages.h"
#include "platform/texts.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QRegularExpression>
#include <exception>

namespace orvel {

namespace {

using ShowDllFormFn = bool (*)(const char*, const char*, const char*);

QString loadError(int language, const QString& code, const QString& reason) {
    return msg("plugins.errorLoadingOption", language) + code + QStringLiteral("  ") + reason;
}

// Override cursors form a stack, so the destructor pops only what the constructor pushed. Without
// a GUI application object neither happens.
class WaitCursor {
public:
    WaitCursor() {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor), m_set = true;
    }
    ~WaitCursor() {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_set = false;
};

// Schedules a repaint of the visible top-level windows; it does nothing unless the application is
// a widget application.
void refreshMainWindow() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->update();
}

} // namespace

QString pluginFolder(const QString& programFolder) {
    return QDir(programFolder).absoluteFilePath(QStringLiteral("plugins"));
}

QString pluginCodeFor(const QString& code) {
    if (code == QLatin1String("pa301"))
        return QStringLiteral("gl19");
    if (code == QLatin1String("pa3011"))
        return QStringLiteral("gl18");
    return code;
}

bool isPluginCode(const QString& code) {
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]+")));
    return plain.match(code).hasMatch();
}

// The name is checked after the mapping, so the test covers what really enters the file name. With
// folder /opt/app/plugins, "pa301" gives /opt/app/plugins/libgl19.so, while "../x" gives an empty
// string.
QString pluginPath(const QString& folder, const QString& code) {
    const QString name = pluginCodeFor(code);
    if (!isPluginCode(name) || folder.isEmpty())
        return QString();
    return QDir(QDir(folder).absolutePath())
        .absoluteFilePath(QStringLiteral("lib") + name + QStringLiteral(".so"));
}

PluginResult RunOptionDll(const QString& folder, const QString& code, const QString& comp,
                          const QString& user, const QString& lang, int language) {
    const QString path = pluginPath(folder, code);
    if (path.isEmpty()) {
        showWarning(loadError(language, code, msg("plugins.notValidOptionCode", language)));
        return PluginResult::NotLoaded;
    }

    QLibrary library(path);
    bool loaded = false;
    {
        // The inner scope restores the cursor before a warning or the module's own windows can
        // appear.
        WaitCursor wait;
        loaded = library.load();
    }
    if (!loaded) {
        showWarning(loadError(language, code, library.errorString()));
        return PluginResult::NotLoaded;
    }
    refreshMainWindow();

    auto entry = reinterpret_cast<ShowDllFormFn>(library.resolve("ShowDllForm"));
    if (!entry) {
        library.unload();
        showWarning(
            loadError(language, code, msg("plugins.libraryHasNoShowdllformEntry", language)));
        return PluginResult::NoEntry;
    }

    // These named arrays own the bytes behind the pointers given to the entry, so they must
    // outlive the call.
    const QByteArray c = comp.toLocal8Bit();
    const QByteArray u = user.toLocal8Bit();
    const QByteArray l = lang.toLocal8Bit();
    PluginResult result = PluginResult::Ran;
    QString failure;
    // An exception's type may live in the library: it is reported here, before the library
    // goes away, and never carried past the unload.
    try {
        if (!entry(c.constData(), u.constData(), l.constData()))
            result = PluginResult::Denied;
    } catch (const std::exception& e) {
        result = PluginResult::Failed;
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        result = PluginResult::Failed;
    }
    library.unload();
    refreshMainWindow();

    // Reported only after the unload, from text already copied into failure. An exception not
    // derived from std::exception leaves failure empty, and trimmed removes a blank left at the
    // end.
    if (result == PluginResult::Denied)
        showWarning(msg("plugins.accessDenied", language));
    else if (result == PluginResult::Failed)
        showWarning(msg("plugins.optionStoppedError", language).arg(code, failure).trimmed());
    return result;
}

} // namespace orvel
