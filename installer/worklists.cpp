/*
 * Gives the installer its fixed names of system tables as two lists, each built on its first call
 * and handed out by reference afterwards.
 */
#include "installer/worklists.h"

namespace orvel::installer {

const QStringList& systemDataTables() {
    static const QStringList list = {
        "userdb", "usercomp", "apps",   "languages", "glrpth", "arrpth",  "aprpth", "ivrpth",
        "sarpth", "svrpth",   "clirpt", "glmrpt",    "suprpt", "prodrpt", "svrpt",  "sarpt",
    };
    return list;
}

const QStringList& extraSystemDataTables() {
    static const QStringList list = {QStringLiteral("session")};
    return list;
}

} // namespace orvel::installer
