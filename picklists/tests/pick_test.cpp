/*
 * Drives the pick lists through pickCode and pickIntoBox, checking which list opens, what code
 * comes back and what the session's detail flag holds meanwhile. The fixture seeds a few master
 * rows and queues an answer that plays the user's part once the list is shown. Each test therefore
 * calls answer before the pick, since the list is handled inside that call. Results then come from
 * the returned code or the box text, from the log of shown dialogs, and from the flag value
 * captured while the list was up.
 */
#include "forms/maskedit.h"
#include "foundation/linksection.h"
#include "picklists/pick.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "testsupport/session.h"

#include <gtest/gtest.h>
#include <optional>

using namespace orvel;

namespace {

// What the user does in the list: picks the row whose field holds a value, presses Close, or
// leaves with Escape (the list rejected, its exchange field untouched).
struct Action {
    enum { Pick, Close, Escape } what = Escape;
    // Read only for Pick; Close and Escape leave both empty.
    QString field, value;
};

class PickCall : public test::SessionTest {
protected:
    PickCall() {
        for (const auto& [code, name] : {std::pair{"C1", "Alpha"}, std::pair{"C2", "Beta"}})
            company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_Inactive) VALUES (?,?,0)",
                         {code, name});
        // The line codes carry a trailing blank that fills them to three characters, so line "CD "
        // and item "2001" join into the product code "CD 2001".
        for (const auto& [line, item] : {std::pair{"AB ", "1001"}, std::pair{"CD ", "2001"}})
            company.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, "
                         "Ivprod_desc_1, Ivprod_inactive) VALUES (?,?,'x',0)",
                         {line, item});
        // Clears the stores first, so store 7 is the only row the store list can offer.
        company.exec("DELETE FROM ivmag");
        company.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_store_name) VALUES (7,'Main')");
        // Starts non-zero so that both a drop to 0 while a list shows and the return to 1
        // afterwards can be observed.
        ModuleLink.detail = 1;
    }

    // Answers the next list with `action`; records the session's detail flag while it shows.
    void answer(const Action& action) {
        dialogs.answer([this, action](QDialog& d) {
            // The reference cast throws if the dialog shown is not a pick list, so a wrong window
            // cannot pass unnoticed.
            auto& list = dynamic_cast<TPickList&>(d);
            detailWhileShown = ModuleLink.detail;
            list.FormActivate();
            switch (action.what) {
            case Action::Pick:
                EXPECT_TRUE(list.selectRow(action.field, action.value))
                    << action.value.toStdString();
                list.DBGrid1DblClick();
                return list.result();
            case Action::Close:
                list.Button3Click();
                return list.result();
            case Action::Escape:
                break;
            }
            // Reached only for Escape: neither a choosing nor a closing handler has run, so the
            // exchange field still holds the caller's preset.
            return 2;
        });
    }

    // Empty until a list has been answered, which keeps "no list was shown" apart from a flag of
    // 0.
    std::optional<int> detailWhileShown;
};

TEST_F(PickCall, EachKindOpensItsListAndTheCallGivesTheCodeTheUserChose) {
    const Action escape{Action::Escape, {}, {}}, close{Action::Close, {}, {}};
    const Action pickC2{Action::Pick, "Cli_code", "C2"};
    const Action pickCD{Action::Pick, "Ivprod_line_code", "CD "};
    const Action pickStore{Action::Pick, "Ivmag_store_number", "7"};
    struct Case {
        PickKind kind;
        const char* list;
        QString preset;
        // When true, ending with the preset counts as no choice: preset "C1" left with Escape
        // gives "", and so does picking "C2" over preset "C2". When false, Escape gives the preset
        // "C1" back.
        bool presetMeansNone;
        Action action;
        const char* code;
    } cases[] = {
        {PickKind::Client, "client_lookfrm", "C1", false, pickC2, "C2"},
        {PickKind::Client, "client_lookfrm", "C1", false, escape, "C1"},
        {PickKind::Client, "client_lookfrm", "C1", true, escape, ""},
        {PickKind::Client, "client_lookfrm", "C2", true, pickC2, ""},
        {PickKind::Client, "client_lookfrm", "C1", false, close, ""},
        {PickKind::Salesrep, "SalesMan_lookfrm", "", false, close, ""},
        {PickKind::Terms, "arterms_lookfrm", "", false, close, ""},
        {PickKind::ClientTerritory, "arterr_lookfrm", "", false, close, ""},
        {PickKind::Supplier, "Supplier_lookfrm", "", false, close, ""},
        {PickKind::SupplierTerritory, "Apterr_lookfrm", "", false, close, ""},
        {PickKind::Store, "ivstore_lookfrm", "", false, pickStore, "7"},
        {PickKind::Store, "ivstore_lookfrm", "", false, close, ""},
        {PickKind::Product, "LineCode_lookfrm", "", false, pickCD, "CD 2001"},
        {PickKind::ProductLine, "LineCode_lookfrm", "", false, pickCD, "CD"},
        {PickKind::ProductItem, "LineCode_lookfrm", "", false, pickCD, "2001"},
        {PickKind::Document, "FaDoc_lookfrm", "1", true, escape, ""},
        {PickKind::Budget, "budget_lookupfrm", "", false, close, ""},
        {PickKind::Account, "glm_lookfrm", "", false, close, ""},
        {PickKind::PurchaseOrder, "cfDoc_lookfrm", "", false, close, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // The log of shown dialogs grows across the cases, so each case compares against its own
        // starting size.
        const qsizetype before = dialogs.shown().size();
        answer(c.action);
        const QString code = pickCode(
            c.kind,
            {.company = &company, .preset = c.preset, .presetMeansNone = c.presetMeansNone});
        EXPECT_EQ(code, c.code);
        // Stops the test here on failure, because last() would otherwise name an earlier case's
        // list or read an empty log.
        ASSERT_EQ(dialogs.shown().size(), before + 1);
        EXPECT_EQ(dialogs.shown().last(), c.list);
        EXPECT_EQ(detailWhileShown, 0) << "the Add/Edit button is hidden";
        EXPECT_EQ(ModuleLink.detail, 1) << "the detail flag is back";
    }
}

TEST_F(PickCall, TheDetailFlagStaysWithAddShownAndComesBackWhenTheListFails) {
    answer({Action::Close, {}, {}});
    pickCode(PickKind::Client, {.company = &company, .hideAdd = false});
    EXPECT_EQ(detailWhileShown, 1);

    // The lambda only throws, so its int return type has to be spelled out. The exception must
    // pass through pickCode to the caller with the flag already put back to 1.
    dialogs.answer([](QDialog&) -> int { throw Error(QStringLiteral("the list failed")); });
    EXPECT_THROW(pickCode(PickKind::Client, {.company = &company}), Error);
    EXPECT_EQ(ModuleLink.detail, 1);
}

TEST_F(PickCall, WithoutAnOpenCompanyNoListIsShown) {
    TCo_DataModule* open = Co_DataModule;
    // No company is passed in the options below, so the call has only this global to go by; it is
    // put back before the final check.
    Co_DataModule = nullptr;
    EXPECT_EQ(pickCode(PickKind::Client), "");
    Co_DataModule = open;
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Unlike pickCode, which gives "" after Close, pickIntoBox leaves the box alone when nothing is
// chosen: "C1" stays "C1". A preset does not leak into the box either: document preset "2" left
// with Escape keeps the box empty.
TEST_F(PickCall, TheBoxTakesItsPartOfTheChoiceAndKeepsItsTextWhenNothingIsChosen) {
    TVeltranaMaskEdit box;
    struct Case {
        const char* name;
        PickKind kind;
        QString text, preset;
        Action action;
        const char* result;
    } cases[] = {
        {"line code",
         PickKind::ProductLine,
         "",
         "",
         {Action::Pick, "Ivprod_line_code", "AB "},
         "AB"},
        {"item code",
         PickKind::ProductItem,
         "9",
         "CD 9",
         {Action::Pick, "Ivprod_line_code", "CD "},
         "2001"},
        {"client", PickKind::Client, "C1", "", {Action::Pick, "Cli_code", "C2"}, "C2"},
        {"client left", PickKind::Client, "C1", "", {Action::Escape, {}, {}}, "C1"},
        {"client closed", PickKind::Client, "C1", "", {Action::Close, {}, {}}, "C1"},
        {"store closed", PickKind::Store, "5", "", {Action::Close, {}, {}}, "5"},
        {"document left", PickKind::Document, "", "2", {Action::Escape, {}, {}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One box serves all the cases, so its text is set anew to keep an earlier result out of
        // this one.
        box.SetText(c.text);
        const qsizetype before = dialogs.shown().size();
        answer(c.action);
        pickIntoBox(&box, c.kind, {.company = &company, .preset = c.preset});
        EXPECT_EQ(box.Text(), c.result);
        EXPECT_EQ(dialogs.shown().size(), before + 1);
    }
}

} // namespace
