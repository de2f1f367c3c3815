/*
 * Holds the table of modules with their options, and converts between the ticks of the users
 * screen and the rights strings that are stored. In both forms a module is found by its tag, and
 * within a module a tick belongs to the code at the same position. Ticks are written by joining
 * the codes of the ticked options, and read back by searching the string for each code, so a
 * stored string does not depend on the order of the options.
 */
#include "system/ut03_rights.h"

namespace orvel {

namespace {

// Splits a space-separated list of codes. Where a list runs over several adjacent literals, each
// but the last must end in a space, or two codes would join into one, such as "gl15gl19". Repeated
// spaces add no empty code.
QStringList words(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// The table is built on the first call and shared by all callers, so references to its entries
// stay valid while the program runs.
const std::array<RightsModule, RightsModuleCount>& rightsModules() {
    // An entry's position must equal its tag, because the screen uses the tag as page index. Codes
    // and captions are paired by position, so an option has to be added, moved or removed in both.
    // Changing a code itself means that strings already stored with the old one no longer tick the
    // option.
    static const std::array<RightsModule, RightsModuleCount> modules = {{
        {0,
         "G/L",
         "General Ledger",
         "glsec",
         true,
         words("gl01 gl20 glfs gl18 gl03 gl22 gl12 gl07 gl23 gl04 gl08 gl09 gl10 gl25 gl16 gl15 "
               "gl19 gl14"),
         {"<1> Maintenance of accounts", "<1> Maintenance of budgets",
          "<1> Maintenance of financial statements", "<1> Maintenance of reports",
          "<2> General journal entries", "<2> Transaction journal entries",
          "<2> Bank reconciliation", "<3> Display of accounts", "<3> Transaction journals",
          "<3> General journal", "<3> Trial balance", "<3> General ledger",
          "<3> Financial statements", "<3> Budgets", "<3> GST/HST and QST report",
          "<3> Chart of accounts", "<3> Print reports", "<4> End of year procedure"}},
        {1,
         "A/R",
         "Accounts Receivable",
         "arsec",
         true,
         words("ar01 ar02 ar091 ar17 ar05 ar06 ar04 ar07 ar08 ar10 ar09 ar03 ar15 ar14 ar11"),
         {"<1> Maintenance of clients", "<1> Maintenance of salesreps",
          "<1> Maintenance of reports", "<1> Change Client Code", "<2> Sales and adjustments",
          "<2> Cash receipts", "<3> Display of clients", "<3> Aging of accounts",
          "<3> Account statements", "<3> Client labels", "<3> Print reports", "<3> List of clients",
          "<3> List of deposits", "<4> Suspend client credit", "<4> Purge Paid Invoices"}},
        {2,
         "A/P",
         "Accounts Payable",
         "apsec",
         true,
         words("ap01 ap071 ap04 ap05 ap09 ap03 ap06 ap13 ap07 ap02 ap11"),
         {"<1> Maintenance of suppliers", "<1> Maintenance of reports", "<2> Purchases",
          "<2> Cash disbursements", "<2> Print Cheques", "<3> Display of suppliers",
          "<3> Aging of accounts", "<3> Supplier labels", "<3> Print reports",
          "<3> List of suppliers", "<4> End of month procedure"}},
        {3,
         "Invoicing",
         "Invoicing",
         "fasec",
         true,
         words("fa01 fa18 fa25 fa02 fa020 fa05 fa14 fa03 fa06 fa15 fa04 fa13 fa16 fa07 fa11"),
         {"<1> Maintenance of special prices", "<1> Maintenance of statistics reports",
          "<1> Maintenance of couriers", "<2> Invoice/order/quote entry",
          "<2> Service invoice entry", "<3> Display invoices/orders/quotes ",
          "<3> Display of sales statistics", "<3> Invoice/order/quote register ",
          "<3> List of invoices/orders/quotes ", "<3> Sales statistics reports",
          "<3> Shipping labels", "<3> Commissions report", "<3> List of special prices",
          "<4> Purge orders/quotes", "<4> End of month procedure"}},
        {4,
         "System",
         "System manager",
         "utsec",
         true,
         words("ut02 ut03 mcomp ut09 ut10 ut11 ut12 ut13 ut07 ut06 ut08"),
         {"<1> Maintenance of parameters", "<1> Maintenance of users",
          "<1> Maintenance of companies", "<1> Maintenance of statement format",
          "<1> Maintenance of cheque  format", "<1> Maintenance of invoice/order/quote formats",
          "<1> Maintenance of purchase order format", "<1> Maintenance of printers",
          "<3> List of companies", "<3> List of users", "<4> Orvel Mobile"}},
        {5,
         "Inventory",
         "Inventory",
         "ivsec",
         true,
         words("iv01 iv15 iv051 iv18 iv02 iv08 iv04 iv06 iv11 iv05 iv14 iv07 iv09 iv16 iv19 "
               "iv10 iv12 iv20"),
         {"<1> Maintenance of products", "<1> Maintenance of stores", "<1> Maintenance of reports",
          "<1> Change product code", "<2> Inventory adjustments entry", "<2> Physical count entry",
          "<3> Display of inventory", "<3> List of transactions", "<3> Inventory labels",
          "<3> Print reports", "<3> List of kits", "<3> Physical count report",
          "<3> Physical count analysis report", "<3> List of stores", "<3> List of serial numbers",
          "<4> Physical count update", "<4> End of month procedure", "<4> Purge serial numbers"}},
        {6,
         "Purchases",
         "Purchase orders",
         "cfsec",
         true,
         words("cf10 cf01 cf02 cf12 cf03 cf11 cf04 cf05 cf06 cf08 cf07"),
         {"<1> Maintenance of statistics reports", "<2> Purchase order entry",
          "<2> Stock receipts entry", "<2> Automatic purchase orders",
          "<3> Display of purchase orders", "<3> Display of purchase statistics",
          "<3> List of orders received", "<3> List of orders to receive",
          "<3> Stock receipt labels", "<3> Purchase statistics reports",
          "<4> Purge purchase orders"}},
        {7,
         "Payroll",
         "Payroll",
         "pasec",
         false,
         words("pa101 pa3011 pa104 pa106 pa107 pa108 pa109 pa22 pa20 pa23 pa110 pa30 pa31 pa32 "
               "pa33 pa04 pa06 pa02 pa05 pa07 pa301 pa302 pa303 pa35 pa36 pa37 pa34 pa38 pa08 "
               "pa09 pa1001"),
         {}},
        {8,
         "Tracker",
         "Tracker",
         "tksec",
         false,
         words("trk01 trk02 trk10 trk03 trk04 trk05 trk09 trk07 trk06 trk08 trk11 trk12"),
         {}},
        {9,
         "Job cost",
         "Tracker",
         "jcsec",
         false,
         // The last two options of the job-cost list have no code.
         words("jc01 jc02 jc03 jc04 jc05 jc06 jc07 jc23 jc08 jc10 jc11 jc25 jc12 jc13 jc14 jc15 "
               "jc16 jc17 jc19 jc20 jc21 jc22")
             << QString() << QString(),
         {}},
    }};
    return modules;
}

// Ticking the first and third System options gives "ut02:mcomp:". The colon after the last code is
// kept, because rightsTicks looks for it. A tick on an option without a code is dropped, and
// options beyond the end of a shorter tick list count as not ticked.
QString rightsString(const RightsModule& module, const QList<bool>& ticked) {
    QString rights;
    for (qsizetype i = 0; i < module.codes.size() && i < ticked.size(); ++i)
        if (ticked[i] && !module.codes[i].isEmpty())
            rights += module.codes[i] + QLatin1Char(':');
    return rights;
}

// Returns one value for each code of the module, whatever the string holds; codes the module does
// not know are ignored.
QList<bool> rightsTicks(const RightsModule& module, const QString& rights) {
    QList<bool> ticks;
    // The colon keeps a code from matching a longer one that begins with it: "ar09:" does not
    // occur in "ar091:". Nothing marks the start of a code, so a new code must not end with
    // another code of its module, or granting it would tick both. The test for an empty code is
    // needed because a bare colon is found in any string with a grant.
    for (const QString& code : module.codes)
        ticks << (!code.isEmpty() && rights.contains(code + QLatin1Char(':')));
    return ticks;
}

// Fills the string of each module, with an empty string where nothing is ticked.
RightsStrings rightsStrings(const RightsTicks& ticks) {
    RightsStrings strings;
    for (const RightsModule& m : rightsModules())
        strings[m.tag] = rightsString(m, ticks[m.tag]);
    return strings;
}

// Reverses rightsStrings, except that a tick on an option without a code comes back unticked.
// Empty strings give full-length lists of false, which the screen uses when it has no user to
// show.
RightsTicks rightsTicks(const RightsStrings& strings) {
    RightsTicks ticks;
    for (const RightsModule& m : rightsModules())
        ticks[m.tag] = rightsTicks(m, strings[m.tag]);
    return ticks;
}

// Modules without a button are included, so the Payroll and Tracker codes are also granted to a
// new user although their pages are not offered.
RightsTicks newUserTicks() {
    RightsTicks ticks;
    // The column name is wrapped in QLatin1String so that the text is compared and not the
    // pointers. Each list gets the length of its module's codes, so job cost gets 24 values of
    // false: 22 codes and the two options without one.
    for (const RightsModule& m : rightsModules())
        ticks[m.tag] = QList<bool>(m.codes.size(), QLatin1String(m.column) != "jcsec");
    return ticks;
}

} // namespace orvel
