/*
 * Checks the printed lists of users and companies. A row source is read from the system database,
 * handed to the report form and rendered, and the texts of single controls are picked out of the
 * pages by control name. Translation and prepare come before the rendering, since they set the
 * titles, names and optional parts that it prints.
 */
#include "foundation/connection.h"
#include "report/engine.h"
#include "system/tests/sessions.h"
#include "system/ut06_report.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Texts come in the order of pages and items. Items without a control are passed over, and an
// empty list means that the control was not printed, which is how an optional label is checked.
QStringList printed(const report::RenderedDocument& doc, const QString& control) {
    QStringList texts;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            if (item.control && item.control->name == control)
                texts << item.text;
    return texts;
}

QStringList codes(report::ListRowSource& rows) {
    QStringList list;
    for (rows.first(); !rows.eof(); rows.next())
        list << rows.value("User_code").toString();
    return list;
}

} // namespace

TEST(UserList, RangeRules) {
    EXPECT_TRUE(userInRange("ZED", "MMM", ""));
    EXPECT_TRUE(userInRange("BOB", " BOB ", " CAROL "));
    EXPECT_FALSE(userInRange("bob", "BOB", "CAROL")); // "b" sorts after "C"
    // CAROL to ADMIN is a reversed range, which holds nobody instead of being turned round.
    EXPECT_FALSE(userInRange("BOB", "CAROL", "ADMIN"));
}

TEST(UserList, PrintsUsersWithTheirCompanyAndCountsLines) {
    test::Installation inst(2);
    test::addFirstCompanyRow(inst.systemConnection());
    Connection sys(inst.systemConnection());
    // Company 9 has no row in comp and language 5 has no name, so both must print as empty texts.
    sys.exec("INSERT INTO userdb (User_code, User_name, User_language, User_company, "
             "User_store) VALUES ('BOB', 'Bob', 1, 9, 3), ('CAROL', 'Carol', 5, 1, 1)");
    auto all = userListRows(sys, "BOB", "");
    EXPECT_EQ(codes(*all), QStringList({"ADMIN", "BOB", "CAROL"}));
    auto some = userListRows(sys, "B", "BZ");
    EXPECT_EQ(codes(*some), QStringList({"BOB"}));

    Tut06_qrfrm qr;
    Connection languages(inst.languageConnection());
    translateReport(qr.report(), languages, "ut06", "fr");
    qr.prepare("Compagnie", "Administrateur", false);
    // The report gets a bare pointer, so the rows must live until generate has finished.
    qr.setSource(all.get());
    const report::RenderedDocument doc = report::ReportEngine().generate(qr.report());
    EXPECT_EQ(printed(doc, "QRDBText1"), QStringList({"ADMIN", "BOB", "CAROL"}));
    // The installation is French: ADMIN works in French.
    EXPECT_EQ(printed(doc, "QRDBText3"),
              QStringList({QString::fromUtf8("Français"), "English", ""}));
    // A start-up company without a comp row prints an empty name.
    EXPECT_EQ(printed(doc, "QRDBText5"), QStringList({"First", "", "First"}));
    EXPECT_EQ(printed(doc, "QRSysData4"), QStringList({"3"}));
    EXPECT_EQ(printed(doc, "QRLabelTitle"), QStringList({"Liste des usagers"}));
    EXPECT_TRUE(printed(doc, "QRLabel5x").isEmpty());

    qr.prepare("Compagnie", "Administrateur", true);
    // Reversed bounds give no rows; the report still prints one page, with the count 0.
    auto none = userListRows(sys, "Z", "A");
    qr.setSource(none.get());
    const report::RenderedDocument empty = report::ReportEngine().generate(qr.report());
    EXPECT_EQ(empty.pageCount(), 1);
    EXPECT_EQ(printed(empty, "QRSysData4"), QStringList({"0"}));
    EXPECT_EQ(printed(empty, "QRLabel5x"), QStringList({"Usager"}));
}

TEST(CompanyList, PrintsEveryCompanyInNumberOrder) {
    test::Installation inst;
    Connection sys(inst.systemConnection());
    // Entered out of order, so the list has to sort; the missing contact of company 1 must print
    // as an empty text.
    sys.exec("INSERT INTO comp (Comp_Code, Comp_Name, Comp_Contact, Comp_telephone) VALUES "
             "(12, 'Twelve', 'Ann', '555-1212'), (1, 'First', NULL, NULL)");
    auto rows = companyListRows(sys);
    Tut07_qrfrm qr;
    Connection languages(inst.languageConnection());
    translateReport(qr.report(), languages, "ut07", "en");
    qr.prepare("ADMIN", int(rows->rowCount()), false);
    qr.setSource(rows.get());
    const report::RenderedDocument doc = report::ReportEngine().generate(qr.report());
    EXPECT_EQ(printed(doc, "QRDBText1"), QStringList({"1", "12"}));
    EXPECT_EQ(printed(doc, "QRDBText10"), QStringList({"", "Ann"}));
    EXPECT_EQ(printed(doc, "CompanyCount"), QStringList({"2"}));
    EXPECT_EQ(printed(doc, "UserName"), QStringList({"ADMIN"}));
    EXPECT_EQ(printed(doc, "QRLabelTitle"), QStringList({"List of Companies"}));
}
