/*
 * Drives the client list form the way a user does and checks what comes out. The fixture stores
 * six clients and activates the form; the tests then set its radio groups and boxes, call render,
 * and read codes or titles back from the items of the rendered pages. The selection rule is also
 * tested alone, without form or database. Others cover the tax titles, both languages, the
 * spreadsheet export and the lookup lists. The export product is shared state outside the form, so
 * the test that sets it also clears it.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "receivables/ar03_frm.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/sheetcells.h"

#include <QDialog>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

class ClientList : public test::SessionTest {
protected:
    // The base class and frm are built before this body runs, so the session's language is settled
    // before the form exists.
    explicit ClientList(int language = 1) : test::SessionTest(language) {
        struct C {
            const char* code;
            const char* rep;
            const char* terr;
            int inactive;
        };
        // Each client has a part to play: D4 is the only active one, C3 the only one in QC, and a6
        // has a lower-case code to show where case matters.
        for (const C& c : {C{"A1", "R1", "ON", 1}, C{"B2", "R2", "ON", 1}, C{"C3", "R1", "QC", 1},
                           C{"D4", "R1", "ON", 0}, C{"E5", "R2", "ON", 1}, C{"a6", "R1", "ON", 1}})
            company.exec(
                "INSERT INTO cli (Cli_code, Cli_name, Cli_salesrep, Cli_terr, Cli_Inactive, "
                "Cli_tax_fed, Cli_tax_pro, Cli_date_created) VALUES (?, ?, ?, ?, ?, 1, 0, ?)",
                {QString::fromLatin1(c.code), QStringLiteral("Name %1").arg(c.code),
                 QString::fromLatin1(c.rep), QString::fromLatin1(c.terr), c.inactive,
                 QDate(2026, 1, 2)});
        // Called directly because several tests render the list without ever showing the window.
        frm.FormActivate();
    }
    // The client codes a document prints, in order.
    static QStringList codes(const report::RenderedDocument& doc) {
        QStringList out;
        for (const auto& page : doc.pages)
            for (const auto& item : page.items)
                if (item.control && item.control->name == "QRDBText1")
                    out << item.text;
        return out;
    }
    // Counts the title rows by one label of the row, QRLabel10x, over all pages. Items without a
    // control are skipped, and each match adds 1.
    static int titleRows(const report::RenderedDocument& doc) {
        int n = 0;
        for (const auto& page : doc.pages)
            for (const auto& item : page.items)
                n += item.control && item.control->name == "QRLabel10x";
        return n;
    }
    Tar03_frm frm;
};

// Runs the same fixture in language 2, which has to be handed down through the constructor.
class FrenchClientList : public ClientList {
protected:
    FrenchClientList() : ClientList(2) {}
};

} // namespace

TEST(ClientListSelection, ClientsAreChosenInOrder) {
    struct Case {
        ClientListSelection s;
        const char* code;
        bool inactive;
        const char* terr;
        const char* rep;
        bool included;
    };
    // Inactive clients from B to D in territory ON. B2 passes; C3 fails on its territory and E5 on
    // the range. D4 is active, and as a string it also sorts after the bound "D".
    ClientListSelection inactiveOn{ClientAccounts::Inactive, "B", "D", "", "", "ON", false};
    // Codes compare by character value: "a" (97) comes after "B" (66), so a6 is in and A1 is out.
    ClientListSelection fromB{ClientAccounts::All, "B", "", "", "", "", false};
    // Equal bounds pick a single salesrep, so both ends of the range are inclusive.
    ClientListSelection reps{ClientAccounts::All, "", "", "R1", "R1", "", false};
    // An empty selection leaves out inactive clients and takes active ones, and its empty bounds
    // limit nothing.
    for (const Case& c :
         {Case{{}, "X", true, "", "", false}, Case{{}, "X", false, "", "", true},
          Case{inactiveOn, "B2", true, "ON", "R", true},
          Case{inactiveOn, "C3", true, "QC", "R", false},
          Case{inactiveOn, "D4", false, "ON", "R", false},
          Case{inactiveOn, "E5", true, "ON", "R", false}, Case{fromB, "a6", false, "", "", true},
          Case{fromB, "A1", false, "", "", false}, Case{reps, "X", false, "", "R1", true},
          Case{reps, "X", false, "", "R2", false}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(clientListIncludes(c.s, c.code, c.inactive, c.terr, c.rep), c.included);
    }
}

TEST_F(ClientList, InactiveClientsOfARangeAndTerritory) {
    // Index 1 chooses inactive clients. Of the six, A1 lies before B, a6 sorts after E9, C3 is in
    // QC and D4 is active, which leaves B2 and E5.
    frm.RadioGroup1->setItemIndex(1);
    frm.Edit1->SetText("B");
    frm.Edit2->SetText("E9");
    frm.Edit5->SetText("ON");
    EXPECT_EQ(codes(*frm.render()), (QStringList{"B2", "E5"}));
    // The other layout must print the same clients, as only the form of the rows changes.
    frm.RadioGroup3->setItemIndex(1);
    EXPECT_EQ(codes(*frm.render()), (QStringList{"B2", "E5"}));

    // Everything in salesrep order. A lower-case code is chosen as sorting after the capitals,
    // and printed in the order of the database, which ignores case.
    frm.RadioGroup1->setItemIndex(2);
    frm.Edit1->SetText("");
    frm.Edit2->SetText("");
    frm.Edit5->SetText("");
    frm.RadioGroup2->setItemIndex(1);
    const QStringList bySalesrep = codes(*frm.render());
    // The four clients of R1 come first, then B2 and E5 of R2. Only the last two are compared, so
    // the order within R1 is left open.
    EXPECT_EQ(bySalesrep.size(), 6);
    EXPECT_EQ(bySalesrep.mid(4), (QStringList{"B2", "E5"}));
    frm.RadioGroup2->setItemIndex(0);
    // With no upper bound, "E" admits E5 and also a6, by character value. The database then prints
    // a6 first because it sorts without regard to case.
    frm.Edit1->SetText("E");
    EXPECT_EQ(codes(*frm.render()), (QStringList{"a6", "E5"}));
}

TEST_F(ClientList, OnlyASpreadsheetExportGetsTheTitleRow) {
    frm.RadioGroup1->setItemIndex(2);
    // The product is looked at when the document is rendered, so it has to be set before render is
    // called.
    report::setExportProduct("Excel");
    report::RenderedDocument doc = *frm.render();
    EXPECT_EQ(titleRows(doc), 1);
    report::setExportProduct(QString());
    EXPECT_EQ(titleRows(*frm.render()), 0);
    frm.RadioGroup3->setItemIndex(1);
    // Letter case and a trailing blank in the product name make no difference, and the one-line
    // layout gets its title row too.
    report::setExportProduct("EXCEL ");
    EXPECT_EQ(titleRows(*frm.render()), 1);
    // The setting outlives the form, so without this reset later tests would render with the title
    // row.
    report::setExportProduct(QString());
}

TEST_F(ClientList, UnderVatTheTaxTitlesAreNumbered) {
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    // A second form is needed: frm was activated before the update and is still expected to show
    // the title of the other tax system.
    Tar03_frm vat;
    vat.FormActivate();
    report::Report& r = vat.chosenReport().report();
    EXPECT_EQ(r.control("QRLabel20")->caption, "Tax 2");
    EXPECT_EQ(r.control("QRLabel23")->caption, "Tax 1");
    EXPECT_TRUE(r.control("QRLabel21")->caption.isEmpty());
    EXPECT_EQ(frm.chosenReport().report().control("QRLabel20x")->caption, "Provincial Tax");
}

TEST_F(ClientList, InEnglish) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "ar03");
    test::expectReadable(languages, &frm, "ar03");
    test::saveShot(frm, "ar03-en");
}

TEST_F(FrenchClientList, InFrench) {
    // The window title and the report's heading are separate captions, so both are checked for the
    // French text.
    EXPECT_EQ(frm.windowTitle(), "Liste des clients");
    EXPECT_EQ(frm.chosenReport().report().control("QRLabel3")->caption, "Liste des clients");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ar03");
    test::saveShot(frm, "ar03-fr");
}

// The user exports the client list to a spreadsheet: the column titles head the rows, a
// client per row with its credit limit a number, and the limits add up to the clients'.
TEST_F(ClientList, ExportedToASpreadsheetTheTitlesHeadTheRowsAndLimitsAreNumbers) {
    // Only two clients are given a limit, so the total is known: 1250 + 12000 = 13250.
    company.exec("UPDATE cli SET Cli_credit_limit = 1250 WHERE Cli_code = 'A1'");
    company.exec("UPDATE cli SET Cli_credit_limit = 12000 WHERE Cli_code = 'B2'");
    frm.show();
    frm.RadioGroup1->setItemIndex(2);  // every client
    frm.RadioGroup3->setItemIndex(1);  // one line per client
    QTemporaryDir dir;
    const QString file = dir.filePath("clients.xlsx");
    ASSERT_TRUE(test::exportToSpreadsheet(frm.ExportBtn, file));
    ASSERT_TRUE(QFileInfo::exists(file));
    const test::SheetCells sheet = test::readSheetCells(file);
    const QStringList titles = {"Client",  "Name/Address", "Telephone", "Ship via", "Ter",
                                "Salesrep", "Bill to",     "Creation",  "Credit",   "Dis"};
    // Cells are addressed by row and column, both counted from 1, while the title list counts from
    // 0.
    for (int c = 1; c <= titles.size(); ++c)
        EXPECT_EQ(sheet.at({1, c}).text, titles[c - 1]) << c;
    QStringList clients;
    double limits = 0;
    // Row 1 holds the titles. Below it, column 1 is the client code and column 9 the credit limit,
    // the ninth title. A limit written as text has no number and stops the test.
    for (const auto& [at, cell] : sheet) {
        if (at.first == 1)
            continue;
        if (at.second == 1)
            clients << cell.text;
        if (at.second == 9) {
            ASSERT_TRUE(cell.number) << at.first << ": " << cell.text.toStdString();
            limits += *cell.number;
        }
    }
    EXPECT_EQ(clients, codes(*frm.render())) << "the rows in the order printed";
    EXPECT_EQ(clients.size(), 6);
    EXPECT_NEAR(limits, company.scalar("SELECT SUM(Cli_credit_limit) FROM cli").toDouble(), 0.005);
    // The fixed figure guards against both sums being equally wrong, for instance both 0 if the
    // updates had changed no row.
    EXPECT_NEAR(limits, 13250, 0.005);
}

// The list buttons and F2 open the lists of the session's company, and the code chosen goes
// into its box: a client, a salesrep, a territory. F2 opens no list in "From client" (its
// button does).
TEST_F(ClientList, TheListsPutTheCodeChosenIntoTheirBox) {
    int shown = 0;
    // Prepares the reply to a list dialog: it counts the opening, puts the code in
    // ModuleLink.field and accepts. The code is copied into a QString because the reply runs after
    // choose has returned, while shown is captured by reference so the test sees the count.
    const auto choose = [&](const char* chosen) {
        dialogs.answer([&shown, chosen = QString::fromLatin1(chosen)](QDialog&) {
            ++shown;
            ModuleLink.field = chosen;
            return int(QDialog::Accepted);
        });
    };
    const auto pressF2 = [](QWidget* box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F2);
    };
    frm.show();
    frm.activateWindow();
    // A box takes the keyboard focus only in an active window, so the F2 presses below depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    choose("B2");
    frm.SearchBtn1->click();
    EXPECT_EQ(frm.Edit1->Text(), "B2");
    choose("E5");
    // No dialog opens here, so the count stays at 1 and the box keeps B2. The reply prepared with
    // E5 is then used by Edit2.
    pressF2(frm.Edit1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(frm.Edit1->Text(), "B2");
    pressF2(frm.Edit2);
    EXPECT_EQ(frm.Edit2->Text(), "E5");
    choose("R2");
    pressF2(frm.Edit4);
    choose("QC");
    frm.SearchBtn5->click();
    // Four lists opened for four prepared codes: two by button and two by F2.
    EXPECT_EQ(shown, 4);
    const ClientListSelection s = frm.selection();
    EXPECT_EQ(s.fromClient, "B2");
    EXPECT_EQ(s.toClient, "E5");
    EXPECT_EQ(s.toSalesrep, "R2");
    EXPECT_EQ(s.territory, "QC");
}
