/*
 * Prints the supplier list from five suppliers and compares the codes and captions in the rendered
 * document with what the filters ask for. The selection rule is also checked by itself, without a
 * database. A test sets widgets on the form, renders the report or reads the selection, and looks
 * at named report controls. Filters stay set between the steps of a test, so later checks build on
 * earlier ones.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "payables/ap02_frm.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "testsupport/masterfiles.h"
#include "testsupport/printedtexts.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

class SupplierList : public test::SessionTest {
protected:
    explicit SupplierList(int language = 1) : test::SessionTest(language) {
        struct S {
            const char* code;
            const char* terr;
            QVariant inactive;
        };
        // The codes and territories sit on the edges of the filters: A against A0, territory 01
        // against 1, a lower-case b000, and a flag that is 0, 1 or NULL.
        for (const S& s : {S{"A", "01", 0}, S{"A0", "1", 0}, S{"B100", "01", 1},
                           S{"C2", "01", QVariant()}, S{"b000", "02", 0}})
            company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_terr, Sup_inactive, "
                         "Sup_date_created, Sup_date_last_purch) VALUES (?, ?, ?, ?, ?, ?)",
                         {QString::fromLatin1(s.code), QStringLiteral("Name %1").arg(s.code),
                          QString::fromLatin1(s.terr), s.inactive, QDate(2026, 1, 2),
                          QDate(2026, 3, 4)});
        frm.FormActivate();
    }
    // The supplier codes a document prints, in order.
    static QStringList codes(const report::RenderedDocument& doc) {
        return test::printedTexts(doc, "QRDBText1");
    }
    static QStringList texts(const report::RenderedDocument& doc, const QString& control) {
        return test::printedTexts(doc, control);
    }
    // A plain member works here because the base class has the session ready first; FormActivate
    // then waits until the rows are stored.
    Tap02_frm frm;
};

class FrenchSupplierList : public SupplierList {
protected:
    FrenchSupplierList() : SupplierList(2) {}
};

} // namespace

TEST(SupplierListSelection, SuppliersAreChosenByStatusTerritoryAndRange) {
    using report::AccountStatus;
    struct Case {
        SupplierListSelection s;
        const char* code;
        bool inactive;
        const char* terr;
        bool included;
    };
    // Codes compare character by character with upper and lower case kept apart: b000 follows B100
    // because 'b' (0x62) is above 'B' (0x42), while B09 falls before it at '0' against '1'.
    const SupplierListSelection fromB100{AccountStatus::All, "B100", "", ""};
    // The upper end is exact: A0 is longer than A, sorts after it and is left out.
    const SupplierListSelection toA{AccountStatus::All, "", "A", ""};
    // Territories match as text, so 1 is not 01.
    const SupplierListSelection terr01{AccountStatus::All, "", "", "01"};
    const SupplierListSelection inactive{AccountStatus::Inactive, "", "", ""};
    // A default selection means active suppliers: the last two cases refuse an inactive X and take
    // an active one.
    for (const Case& c :
         {Case{fromB100, "b000", false, "", true}, Case{fromB100, "B100", false, "", true},
          Case{fromB100, "B09", false, "", false}, Case{toA, "A", false, "", true},
          Case{toA, "A0", false, "", false}, Case{terr01, "X", false, "01", true},
          Case{terr01, "X", false, "1", false}, Case{inactive, "X", true, "", true},
          Case{inactive, "X", false, "", false}, Case{{}, "X", true, "", false},
          Case{{}, "X", false, "", true}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(supplierListIncludes(c.s, c.code, c.inactive, c.terr), c.included);
    }
}

TEST_F(SupplierList, TheFiltersOfTheList) {
    // Active: a never-set inactive flag is active.
    EXPECT_EQ(codes(*frm.render()).size(), 4);
    EXPECT_TRUE(codes(*frm.render()).contains("C2"));
    // Index 1 lists the inactive suppliers and index 2 both kinds. The latter stays set for the
    // rest of the test, which is why B100 appears under territory 01 below.
    frm.cbx_Active->setItemIndex(1);
    EXPECT_EQ(codes(*frm.render()), QStringList{"B100"});
    frm.cbx_Active->setItemIndex(2);
    EXPECT_EQ(codes(*frm.render()).size(), 5);
    frm.FromSupplier->SetText("B100");
    const QStringList fromB100 = codes(*frm.render());
    // Compared as sets, so the printed order of upper and lower case codes does not matter here.
    EXPECT_EQ(QSet<QString>(fromB100.begin(), fromB100.end()),
              (QSet<QString>{"B100", "C2", "b000"}));
    frm.FromSupplier->SetText("");
    frm.ToSupplier->SetText("A");
    EXPECT_EQ(codes(*frm.render()), QStringList{"A"});
    frm.ToSupplier->SetText("");
    // A0 has territory 1 and b000 has 02, so three of the five remain, and the same three print in
    // the summary.
    frm.Terr->SetText("01");
    EXPECT_EQ(codes(*frm.render()), (QStringList{"A", "B100", "C2"}));
    // The summary's one date is the last purchase, under "Purchase".
    frm.Detail_Summary->setItemIndex(1);
    EXPECT_EQ(frm.chosenReport().report().control("QRLabel14")->caption, "Purchase");
    EXPECT_EQ(texts(*frm.render(), "QRDBText5").size(), 3);
    EXPECT_EQ(frm.chosenReport().report().control("QRDBText5")->field, "Sup_date_last_purch");
}

TEST_F(SupplierList, OnlyASpreadsheetExportGetsTheTitleRow) {
    // The product name is kept outside the form, so it has to be cleared again or later renders
    // would still get the title row.
    report::setExportProduct("Excel");
    report::RenderedDocument doc = *frm.render();
    EXPECT_EQ(texts(doc, "QRLabel14x"), QStringList{"Purchase Payment Creation"});
    report::setExportProduct(QString());
    EXPECT_TRUE(texts(*frm.render(), "QRLabel10x").isEmpty());
}

TEST_F(SupplierList, EveryCaptionHasItsTranslations) {
    Connection languages(installation.languageConnection());
    test::expectTranslations(frm, "ap02", languages);
}

TEST_F(SupplierList, InEnglish) {
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ap02");
    test::saveShot(frm, "ap02-en");
}

// The check of what a screen shows finds a text of the other language, a label cut by its width
// and a control showing its object name.
TEST_F(SupplierList, TheReadableCheckFindsForeignCutAndUnnamedTexts) {
    Connection languages(installation.languageConnection());
    frm.Label1->setText("Du code de fournisseur");
    frm.Label2->setFixedWidth(20);
    frm.Label3->setText("Label3");
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // The reporter catches the failure while it is in scope; the assertions after the block
        // report normally again.
        test::expectReadable(languages, &frm, "ap02");
    }
    ASSERT_EQ(results.size(), 1);
    // The message quotes the texts with escapes.
    const QString found = QString::fromStdString(results.GetTestPartResult(0).message());
    // The patterns skip over what stands between a label's name and its text, so the check does
    // not depend on how the quotes are escaped.
    for (const char* fault : {"Label1 shows the other language's .*Du code de fournisseur",
                              "Label2 .*To supplier code.* is cut: text",
                              "Label3 shows its object name"})
        EXPECT_TRUE(found.contains(QRegularExpression(QString::fromUtf8(fault)))) << fault;
}

TEST_F(FrenchSupplierList, InFrench) {
    EXPECT_EQ(frm.windowTitle(), "Liste des fournisseurs");
    EXPECT_EQ(frm.chosenReport().report().control("QRLabel3")->caption, "Liste des fournisseurs");
    EXPECT_EQ(frm.chosenReport().report().control("QRLabel14x")->caption,
              "Achat Paiement Création");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ap02");
    test::saveShot(frm, "ap02-fr");
}

// F2 and the list buttons open the lists of the session's company, and the code chosen goes
// into its box, which keeps the focus.
TEST_F(SupplierList, TheListsPutTheCodeChosenIntoTheirBox) {
    const auto choose = [&](const char* chosen) {
        // The code is copied into the lambda, which runs after choose has returned.
        dialogs.answer([chosen = QString::fromLatin1(chosen)](QDialog&) {
            // The lookup hands its result back through this shared field, and the form puts it
            // into the box once the dialog is accepted.
            ModuleLink.field = chosen;
            return int(QDialog::Accepted);
        });
    };
    frm.show();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    choose("A0");
    frm.FromSupplier->setFocus();
    QTest::keyClick(frm.FromSupplier, Qt::Key_F2);
    EXPECT_EQ(frm.FromSupplier->Text(), "A0");
    choose("C2");
    frm.Search_btn2->click();
    EXPECT_EQ(frm.ToSupplier->Text(), "C2");
    EXPECT_EQ(QApplication::focusWidget(), frm.ToSupplier);
    choose("02");
    frm.BitBtn3->click();
    const SupplierListSelection s = frm.selection();
    EXPECT_EQ(s.fromSupplier, "A0");
    EXPECT_EQ(s.toSupplier, "C2");
    EXPECT_EQ(s.territory, "02");
}
