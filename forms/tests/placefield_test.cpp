/*
 * Checks a field that shows country and province names in the session's language but gives back
 * the stored ones. The country decides which control takes the province: one list for Canada,
 * another for the United States, and a text box for other countries. PlacePage starts a session,
 * then builds the field on a bare page; show() puts in a stored pair, and the tests read the boxes
 * or work them by keyboard. A stored value that the lists lack is given back unchanged until the
 * user chooses another.
 */
#include "forms/maskedit.h"
#include "forms/placefield.h"
#include "forms/tests/formstestutil.h"
#include "foundation/countries.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The order matters: an English session shows the list exactly so, while a French one keeps the
// first two in front and sorts the rest by their French names. The End key therefore lands on
// "Côte d'Ivoire" in English and on "France" in French.
const QStringList countries{"Canada", "United States", "France", "Germany", "Côte d'Ivoire"};

// A page with the field of a small country list, in a session of `language`.
struct PlacePage {
    explicit PlacePage(int language, bool keepTypedProvince = false) : session(language) {
        place = new TPlaceField(&page, {.countryBox = "cbCountry",
                                        .provinceList = "cbProvince",
                                        .stateList = "cbState",
                                        .otherBox = "edProvince",
                                        .countries = countries,
                                        .keepTypedProvince = keepTypedProvince});
    }
    // Gives the texts as displayed, which in a French session differ from the stored names.
    QStringList shown(QComboBox* list) const {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
    // Declared first, so the language is set before the constructor's body builds the field, and
    // the session outlives the page.
    test::SessionFixture session;
    QWidget page;
    TPlaceField* place;
};

} // namespace

TEST(PlaceField, ShowsTheSessionsNamesAndGivesTheStoredOnes) {
    struct Case {
        int language;
        QString country, province, countryShown, provinceShown;
    };
    const Case cases[] = {
        {2, "Canada", "British Columbia", "Canada", "Colombie-Britannique"},
        {2, "Canada", "Prince Edward Island", "Canada", QString::fromUtf8("Île-du-Prince-Édouard")},
        {2, "United States", "South Carolina", QString::fromUtf8("États-Unis"), "Caroline du Sud"},
        {2, "Germany", "Bayern", "Allemagne", "Bayern"},
        {1, "Canada", QString::fromUtf8("Québec"), "Canada", QString::fromUtf8("Québec")},
        {1, "United States", "South Carolina", "United States", "South Carolina"},
    };
    // Each case gets its own page and session. The stored pair must come back as it went in,
    // whatever is shown; "Bayern" is typed text and is not translated.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.province.toStdString());
        PlacePage p(c.language);
        p.place->show(c.country, c.province);
        EXPECT_EQ(p.place->countryBox()->currentText(), c.countryShown);
        EXPECT_EQ(p.place->provinceShown(), c.provinceShown);
        EXPECT_EQ(p.place->country(), c.country);
        EXPECT_EQ(p.place->province(), c.province);
    }
    // French lists go by their French names, Canada and the United States first.
    PlacePage fr(2);
    EXPECT_EQ(fr.shown(fr.place->countryBox()),
              (QStringList{"Canada", QString::fromUtf8("États-Unis"), "Allemagne",
                           QString::fromUtf8("Côte d'Ivoire"), "France"}));
    // "Île" sorts as if it began with a plain I, before "Manitoba"; by character code it would
    // come after every unaccented name.
    EXPECT_EQ(fr.shown(fr.place->provinceList()).mid(0, 4),
              (QStringList{"Alberta", "Colombie-Britannique", QString::fromUtf8("Île-du-Prince-Édouard"),
                           "Manitoba"}));
    PlacePage en(1);
    EXPECT_EQ(en.shown(en.place->countryBox()), countries);
    EXPECT_EQ(en.shown(en.place->provinceList()), setupProvinces());
}

TEST(PlaceField, KeepsAStoredValueTheListsDoNotHold) {
    PlacePage p(2);
    // A province an earlier version stored in another form is kept, and shown.
    p.place->show("Canada", "Quebec");
    // "Quebec" without its accent matches no item, so none is selected; the placeholder shows the
    // stored text instead.
    EXPECT_EQ(p.place->provinceList()->currentIndex(), -1);
    EXPECT_EQ(p.place->provinceList()->placeholderText(), "Quebec");
    EXPECT_EQ(p.place->province(), "Quebec");
    // So is a country outside the list, with its province typed.
    p.place->show("Atlantis", "North Shore");
    EXPECT_EQ(p.place->countryBox()->currentIndex(), -1);
    EXPECT_EQ(p.place->country(), "Atlantis");
    // The page is not shown in this test, so isVisible would be false for every box; isHidden
    // tells what the field itself decided.
    EXPECT_FALSE(p.place->otherBox()->isHidden());
    EXPECT_EQ(p.place->otherBox()->Text(), "North Shore");
    EXPECT_EQ(p.place->province(), "North Shore");
    // Until the user chooses.
    p.place->show("Canada", "Quebec");
    // Choosing an item, even from code, replaces the kept "Quebec".
    p.place->provinceList()->setCurrentIndex(0);
    EXPECT_EQ(p.place->province(), "Alberta");
}

TEST(PlaceField, TheProvinceListFollowsTheCountryChosen) {
    PlacePage p(2);
    // Needed for the isVisible checks below, which are false for children of a hidden page.
    p.page.show();
    p.place->show("France", "Bretagne");
    // Made after show(), so filling in the stored pair is not counted.
    QSignalSpy changed(p.place, &TPlaceField::changed);
    QComboBox* country = p.place->countryBox();
    // The keyboard chooses "États-Unis": the states' list shows on its first state.
    country->setFocus();
    // Home selects Canada, the first item, and Down the United States. A newly chosen country
    // starts on the first entry of its list, here "Alabama".
    QTest::keyClick(country, Qt::Key_Home);
    QTest::keyClick(country, Qt::Key_Down);
    EXPECT_EQ(p.place->country(), "United States");
    EXPECT_TRUE(p.place->stateList()->isVisible());
    EXPECT_FALSE(p.place->provinceList()->isVisible());
    EXPECT_FALSE(p.place->otherBox()->isVisible());
    EXPECT_EQ(p.place->province(), "Alabama");
    // Canada: its provinces, "Québec" typed to the list.
    QTest::keyClick(country, Qt::Key_Home);
    EXPECT_EQ(p.place->country(), "Canada");
    EXPECT_TRUE(p.place->provinceList()->isVisible());
    EXPECT_EQ(p.place->province(), "Alberta");
    // The list jumps to the first item beginning with the typed letter.
    QTest::keyClicks(p.place->provinceList(), "Q");
    EXPECT_EQ(p.place->province(), QString::fromUtf8("Québec"));
    // Another country clears the province, unless the field keeps it.
    QTest::keyClick(country, Qt::Key_End);
    EXPECT_EQ(p.place->country(), "France");
    EXPECT_TRUE(p.place->otherBox()->isVisible());
    // "Québec" is not carried over into the text box.
    EXPECT_EQ(p.place->province(), "");
    QTest::keyClicks(p.place->otherBox(), "Normandie");
    EXPECT_EQ(p.place->province(), "Normandie");
    // Home, Down, Home, "Q" and End are five choices; the typing may add more, so only a minimum
    // is asked.
    EXPECT_GE(changed.count(), 5);

    // With keepTypedProvince set, "Ontario" survives the move from Canada to a country without a
    // list.
    PlacePage keeping(1, true);
    keeping.page.show();
    keeping.place->show("Canada", "Ontario");
    keeping.place->countryBox()->setFocus();
    QTest::keyClick(keeping.place->countryBox(), Qt::Key_End);
    EXPECT_EQ(keeping.place->country(), QString::fromUtf8("Côte d'Ivoire"));
    EXPECT_EQ(keeping.place->province(), "Ontario");
}
