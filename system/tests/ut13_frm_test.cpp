/*
 * Opens the printer settings screen in English and in French, saves it and checks that each
 * printer and tray key has reached the settings file.
 */
#include "forms/dbcontrols.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "system/tests/screensupport.h"
#include "system/tests/sessions.h"
#include "system/ut13_frm.h"
#include "testsupport/installation.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;

using test::expectEveryCaptionTranslated;
using test::saveShot;
using test::ScreenSession;

class PrintersScreen : public ::testing::TestWithParam<int> {};

TEST_P(PrintersScreen, TranslatedAndSavesEveryKey) {
    const int language = GetParam();
    test::Installation inst(language);
    ScreenSession session(inst, language);
    Tut13_frm screen(inst.settingsPath());
    TranslateForm(&screen, language == 2 ? "ut13fr" : "ut13en");
    screen.FormActivate();
    expectEveryCaptionTranslated(screen, "ut13", language == 2 ? "fr" : "en");
    // The screen is never shown here, so isVisible() would be false for every label. isVisibleTo
    // tells whether this one would appear if the screen were shown.
    EXPECT_FALSE(screen.labels[7]->isVisibleTo(&screen));
    saveShot(screen, language == 2 ? "ut13_fr" : "ut13_en");
    screen.Button1Click();
    // No printer on a test machine: every key is written, empty.
    const DefaultInfo settings(inst.settingsPath());
    for (const PrinterRow& r : printerRows()) {
        // The fallback "unset" tells a missing key from an empty one: a key that was not written
        // would return "unset" and fail the check.
        EXPECT_TRUE(settings.setting(r.printerKey, "unset").isEmpty()) << r.printerKey;
        EXPECT_TRUE(settings.setting(r.trayKey, "unset").isEmpty()) << r.trayKey;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PrintersScreen, ::testing::Values(1, 2));
