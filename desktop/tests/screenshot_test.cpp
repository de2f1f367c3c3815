/*
 * Builds a complete desktop from a freshly laid out installation, once in English and once in
 * French, and checks what is drawn as well as what is stored. The icons are compared pixel by
 * pixel with the bare background, then the main window and its dialogs are saved as pictures for a
 * person to look at. Each pass loads settings, language, resources, lists and menu, shows the
 * window, and places the icons after that.
 */
#include "desktop/aboutdialogs.h"
#include "desktop/desktopview.h"
#include "desktop/pagedialogs.h"
#include "desktop/skins.h"
#include "testsupport/installation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The folder lies under the directory the test is started from. Making it again does no harm, as
// mkpath() succeeds when the folder exists.
QString shotFolder() {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    return folder;
}

// grab() renders the widget with its children into a pixmap, so other windows do not show up in
// the picture. The file type follows from the name's ending.
void save(QWidget* widget, const QString& name) {
    widget->grab().save(shotFolder() + QLatin1Char('/') + name);
}

} // namespace

// The desktop a new installation opens on, in English and in French: every icon of the
// configuration is drawn on the Home page.
TEST(DesktopScreenshot, DefaultDesktopOfANewInstallation) {
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        const QString code = language == 1 ? QStringLiteral("en") : QStringLiteral("fr");
        // A new folder for each pass keeps the English configuration out of the French run. It
        // also matters for the copy below, since QFile::copy() fails when the target file exists.
        QTemporaryDir dir;
        const QString root = dir.path();
        test::layOutInstallation(root,
                                 QStringLiteral("Provider=SQLite;Data Source=") + root +
                                     QStringLiteral("/db;Initial Catalog=Torvanik"),
                                 language);
        // What the installer does for the chosen language.
        ASSERT_TRUE(
            QFile::copy(root + QStringLiteral("/data/config_pp_") + code + QStringLiteral(".ini"),
                        root + QStringLiteral("/data/config_pp.ini")));
        const DesktopPaths paths{root + QStringLiteral("/bin"), root + QStringLiteral("/data")};
        // Stops early if the installation's pictures cannot be found, before that shows up as
        // missing icons.
        ASSERT_FALSE(paths.GetUIFile(QStringLiteral("plate.png")).isEmpty());

        TDesktopView view(paths);
        view.setWindowTitle(QStringLiteral("Orvel"));
        view.resize(1400, 860);
        ASSERT_TRUE(view.ReadIniFile(QString(), QSize(1750, 1075)));
        ASSERT_TRUE(view.ReadIniFile(QStringLiteral("ADMIN"), QSize(1750, 1075)));
        view.setSessionLanguage(language);
        const QString languageName =
            language == 1 ? QStringLiteral("English") : QStringLiteral("Français");
        // Languages count from 1 but list positions from 0, so French, number 2, is at position 1.
        view.setLanguages({QStringLiteral("English"), QStringLiteral("Français")}, language - 1);
        view.LoadUILanguage(languageName);
        view.LoadAllResources();
        const QString company = language == 1 ? QStringLiteral("Maple Leaf Supplies Ltd")
                                              : QStringLiteral("Fournitures Érable ltée");
        view.setCompanies({company}, 0);
        view.setPrinters({language == 1 ? QStringLiteral("Office printer")
                                        : QStringLiteral("Imprimante du bureau")},
                         0);
        // The menu captions of the commands are the names of the desktop file's lines.
        QMap<QString, QString> captions;
        // Records without a code are passed over, since they could not be looked up by code.
        for (const auto& command : view.commands().commands())
            if (!command->code.isEmpty())
                captions.insert(command->code, command->name);
        view.setMainMenu(
            defaultMainMenu(language, [&](const QString& c) { return captions.value(c); }));
        // Shown and given time for events before the icons are loaded, so the layout has run and
        // the page area has its real size by then.
        view.show();
        QApplication::processEvents();
        view.LoadDesktopData();
        QApplication::processEvents();

        TDesktopPage* page = view.model().currentPage();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->name, language == 1 ? QStringLiteral("Home") : QStringLiteral("Accueil"));
        // The expected number is read from the configuration itself, so the test still holds when
        // default icons are added to the file.
        const QStringList lines =
            view.config().file().sectionLines(QStringLiteral("Default Images"));
        ASSERT_FALSE(lines.isEmpty());
        ASSERT_EQ(page->icons.size(), lines.size());

        // Every icon lies inside the page and changes the pixels under it.
        QImage background = view.backgroundImage();
        // A QImage made this way starts with undefined contents, so paintPage() has to cover the
        // whole area, background included.
        QImage drawn(view.canvas()->size(), QImage::Format_RGB32);
        {
            // The inner scope ends the painter before the image is read.
            QPainter painter(&drawn);
            view.canvas()->paintPage(painter);
        }
        const QRect visible = view.Panel3->viewport()->rect();
        for (const auto& icon : page->icons) {
            SCOPED_TRACE(icon->data.caption.toStdString());
            ASSERT_FALSE(icon->bitmap.isNull());
            // Rounds outwards to whole pixels, so an icon reaching partly beyond the edge counts
            // as outside.
            const QRect r = icon->location.toAlignedRect();
            EXPECT_TRUE(visible.contains(r))
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            // Every second pixel is sampled in both directions, about a quarter of the box, and
            // more than a fortieth of its area must differ. For a box of 80 by 80 that means over
            // 160 of 1600 samples. The valid() tests keep the reads inside both images.
            int changed = 0;
            for (int y = r.top(); y <= r.bottom(); y += 2)
                for (int x = r.left(); x <= r.right(); x += 2)
                    if (drawn.valid(x, y) && background.valid(x, y) &&
                        drawn.pixel(x, y) != background.pixel(x, y))
                        ++changed;
            EXPECT_GT(changed, r.width() * r.height() / 40);
            if (icon->data.kind == 0) {
                EXPECT_FALSE(icon->data.label.isEmpty());
            }
        }
        // Labels never overlap: each icon's box is clear of the others on the page.
        for (int i = 0; i < page->icons.size(); ++i)
            for (int j = i + 1; j < page->icons.size(); ++j)
                EXPECT_FALSE(page->icons[i]->location.intersects(page->icons[j]->location))
                    << page->icons[i]->data.caption.toStdString() << " / "
                    << page->icons[j]->data.caption.toStdString();
        // The tree lists the visible modules.
        EXPECT_GE(view.TreeView1->topLevelItemCount(), 9);
        // Opened so that the picture shows commands and not just module names.
        view.TreeView1->topLevelItem(0)->setExpanded(true);
        QApplication::processEvents();
        save(&view, QStringLiteral("desktop_") + code + QStringLiteral(".png"));

        // The dialogs of the desktop, for a look in both languages.
        view.DesktopManager1Click();
        QApplication::processEvents();
        save(view.layerManager(), QStringLiteral("manager_") + code + QStringLiteral(".png"));
        view.layerManager()->hide();
        // This dialog and the ones below are opened with show(), which returns at once, where
        // exec() would wait for a user. Being declared after the view, they are destroyed before
        // it, including this one, which has the view as its parent.
        TNewPageDialog add(&view, TNewPageDialog::Mode::New, view.config().settings());
        add.setWindowTitle(view.uiLanguage().text(QStringLiteral("Add Page"), QString()));
        add.show();
        QApplication::processEvents();
        save(&add, QStringLiteral("addpage_") + code + QStringLiteral(".png"));
        TAboutBox about(view.config().settings());
        about.show();
        QApplication::processEvents();
        save(&about, QStringLiteral("about_") + code + QStringLiteral(".png"));
        TContactUs contact(view.config().settings(), ContactDetails::read(paths));
        contact.language = language;
        contact.show();
        QApplication::processEvents();
        save(&contact, QStringLiteral("contact_") + code + QStringLiteral(".png"));
        TMySkinDialog skins(paths, view.config().settings());
        view.translateSkinDialog(skins);
        skins.show();
        QApplication::processEvents();
        // The laid out installation supplies two skins, and both must be listed in either
        // language.
        EXPECT_EQ(skins.ListBoxSkins->count(), 2);
        save(&skins, QStringLiteral("skins_") + code + QStringLiteral(".png"));
    }
}
