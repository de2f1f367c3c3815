#pragma once

#include <QString>

namespace orvel {

// The session context: who works, in which company and language, where the folders are,
// under which session number. Copying it copies every text.
struct TLinkSection {
    QString user;      // User_code of the logged-in user
    QString username;  // User_name
    QString comp;      // open company number as decimal text
    QString comp_name; // Comp_Name of the open company
    int language = 0;  // 1 English, 2 French
    QString LangStr;   // language code of the language tables: "en", "fr"
    QString printer;   // index of the session printer, as decimal text
    QString pgmdrive;  // program folder (holds Defaultinfo.txt, Errors.Log, sql/)
    QString drive;     // data folder
    QString datadir;   // code of the command being launched
    int session_id = 0;
    int detail = 0;     // non-zero shows the pick lists' Add/Edit button
    QString field;      // exchange field: report family (main copy), pick-list result (module copy)
    QString pgmName;    // caption of the command being launched
    QString connection; // connection string of the system database

    // The pick-list result read as a number (0 when empty or not a number).
    int fieldAsInt() const { return field.trimmed().toInt(); }
};

// The main window's record; the shell fills it as the session goes on.
extern TLinkSection MainLink;
// The module screens' record; the launcher copies MainLink into it before every launch.
extern TLinkSection ModuleLink;

} // namespace orvel
