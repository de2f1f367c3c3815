#pragma once

#include <QString>

namespace orvel {

// Modules delivered outside the program (payroll, tracker, job cost ...) are shared
// libraries, one per command code, installed in the plug-in folder of the program folder:
// <program folder>/plugins/lib<code>.so. A library is only ever loaded from there, by its
// absolute path, so neither the current folder nor the loader's search path can substitute
// another file. Each exports
//     extern "C" bool ShowDllForm(const char* comp, const char* user, const char* lang);
// which runs its module to the end and returns false when the user may not use it.

// The plug-in folder of a program folder.
QString pluginFolder(const QString& programFolder);
// The code whose library a command loads: the two payroll report codes use the report
// writer's ("pa301" gl19, "pa3011" gl18); every other code its own.
QString pluginCodeFor(const QString& code);
// A code may name a library only when it is letters and digits.
bool isPluginCode(const QString& code);
// The absolute path of the library of a command code (empty for a code that may not name
// one).
QString pluginPath(const QString& folder, const QString& code);

enum class PluginResult {
    Ran,       // ShowDllForm returned true
    Denied,    // it returned false: "Access denied..."
    NotLoaded, // missing, unloadable or refused name: "error loading option ..."
    NoEntry,   // the library has no ShowDllForm: reported, never called
    Failed,    // the call threw
};

// Loads the library of the code from folder, calls ShowDllForm with the three texts, unloads
// it, and reports every failure through the message service in the language (1 English,
// other French). The hourglass shows while the library loads.
PluginResult RunOptionDll(const QString& folder, const QString& code, const QString& comp,
                          const QString& user, const QString& lang, int language);

} // namespace orvel
