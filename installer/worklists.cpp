#include "installer/worklists.h"

namespace orvel::installer {

const QStringList& systemDataTables() {
    static const QStringList list = {
        "userdb", "usercomp", "apps",   "languages", "glrpth", "arrpth",  "aprpth", "ivrpth",
        "sarpth", "svrpth",   "clirpt", "glmrpt",    "suprpt", "prodrpt", "svrpt",  "sarpt",
    };
    return list;
}

const QStringList& companyDataTables() {
    static const QStringList list = {
        "apfrm",         "apchqfrm",      "apchqfrm1",     "apchqfrm2", "apchqfrm4",     "aplabs",
        "aplabelformat", "apterr",        "arfrm",         "arecfrm",   "arecfrm1",      "arecfrm2",
        "arlabs",        "arlabelformat", "arterms",       "arterr",    "cffrm",         "cf1frm",
        "cf1frm1",       "Cflabs",        "cflabelformat", "ctrl",      "EMailMessages", "fa1frm",
        "Fa1frm1",       "Fa1frm2",       "fa2frm",        "Fa2frm2",   "Fa2frm1",       "fa3frm",
        "Fa3frm1",       "Fa3frm2",       "fa4frm",        "Fa4frm1",   "FA4frm2",       "fafrm1",
        "fafrm2",        "fafrm3",        "fafrm4",        "falabs",    "falabelformat", "glfs",
        "glfstag",       "glm",           "ivctrl",        "ivlabs",    "ivlabelformat", "ivmag",
        "Menus",         "pensoft",       "PeriodRanges",  "Periods",   "slsm",          "ShipVias",
    };
    return list;
}

const QStringList& extraSystemDataTables() {
    static const QStringList list = {QStringLiteral("session")};
    return list;
}

const QStringList& extraCompanyDataTables() {
    static const QStringList list = {QStringLiteral("Fiscal_year")};
    return list;
}

} // namespace orvel::installer
