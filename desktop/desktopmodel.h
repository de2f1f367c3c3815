#pragma once

#include "desktop/commands.h"
#include "desktop/desktopconfig.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace orvel {

// What an icon shows and runs.
struct IconData {
    QString caption;
    QString code;
    QString pictureList;
    QString treeIcon;
    QString headerPicture;
    QString pictures[3];
    QString resolved[3];
    int menu[3] = {-1, -1, -1};
    QString label;
    int scale = 100;
    int alpha = 255;
    int mode = 0; // 0 normal, 1 glow, 2 transparent
    int pictureCount = 0;
    int managerIndex = -1;
    int kind = 0; // -1 picture file, 0 command with a code, 1 command without a code
};

// Where and how an icon is made.
struct Placement {
    QString name;
    double left = 0;
    double top = 0;
    int scale = 100;
    int alpha = 255;
    int mode = 0;
    bool centred = false;
    int menu[3] = {-1, -1, -1};
};

// An icon on a page: its layer (bitmap and location) and its record.
struct TDesktopIcon {
    int tag = 0;
    IconData data;
    QImage bitmap;
    QRectF location;
};

struct TDesktopPage {
    QString name;
    QList<std::shared_ptr<TDesktopIcon>> icons; // drawing order, bottom first
    QStringList managerList;                    // icon captions in the order they were made
    double scale = 1.0;
};

struct TPageSet {
    QString company;
    QString rememberedPage;
    QList<std::shared_ptr<TDesktopPage>> pages;
};

// Zoom steps of the page views.
double zoomIn(double scale);
double zoomOut(double scale);

// The pixel combines of the draw modes: glow adds each channel, capped at 255; transparent
// keeps the larger channel.
enum class IconCombine { Normal, Glow, Transparent };
IconCombine combineOfMode(int mode);

// Fills a bitmap with the background gradient of the desktop settings.
QImage MyFillBkg(int width, int height, const DesktopSettings& settings);

// The page sets, pages and icons of the desktop, built from the desktop configuration.
class TDesktopModel {
public:
    TDesktopModel(TDesktopConfig& config, TCommandList& commands);

    // A Tools-menu program name: answers the program's current caption.
    std::function<std::optional<QString>(const QString&)> programCaption;
    // An error for the user (unknown picture format, missing picture).
    std::function<void(const QString&)> reportError;
    // Called after every icon and page is built, so that the screen stays responsive.
    std::function<void()> processEvents;
    // Loads the desktop language file of the current language (its default page name).
    std::function<void()> loadDefaultLanguage;

    int language = 1;
    QString defaultPageName = QStringLiteral("Home");
    QSize panelSize = QSize(800, 600);

    // Rebuilds every set, page and icon from the file and shows the checked company's set.
    // companies: the company menu's captions in menu order; checked: the open one (-1 none).
    void LoadDesktopData(const QStringList& companies, int checked);
    void FreeDesktopMemory();

    TPageSet* CreateNewSet(const QString& company);
    void AddNewCompanySet(const QString& company);
    TDesktopPage* CreateNewPage();
    bool GoToPageByName(const QString& name);
    bool SelectCompanyPageSet(const QString& company, const QStringList& companyBox);
    // Deletes the current page when its set has another one; the first page is then shown.
    bool DeleteThisPage(const QString& name);

    // Makes an icon; nullptr when it is refused.
    TDesktopIcon* CreateIcon(const Placement& placement);
    void SetLayerXY(double x, double y, int index, int alignment);
    void RedrawAllLayers(bool redraw);
    void RenameAllLayers();
    // Recomposes one icon's picture from its data (pictures, label and fonts).
    void composeIcon(TDesktopIcon& icon) const;

    TDesktopIcon* GetLayerInfoByTag(int tag) const;
    TDesktopIcon* GetLayerPtrByListIndex(int managerIndex) const;
    int GetLayerIndexByTag(int tag) const;
    // Removes an icon and keeps the manager list matched to the remaining icons.
    void DeleteLayerInfoByTag(int tag);
    void bringToFront(int tag);
    // The topmost icon under a page point, or nullptr.
    TDesktopIcon* iconAt(const QPointF& pagePoint) const;

    // The page's content size: the right and bottom edges of its icons, the bottom-most
    // excepted, and at least the panel.
    QSize contentExtent() const;

    // Every page set in set order.
    const QList<std::shared_ptr<TPageSet>>& sets() const { return m_sets; }
    // Renames every page named `from` (letter case ignored) to `to`, unless its set already
    // has a page named `to`. True when a page was renamed.
    bool renamePages(const QString& from, const QString& to);
    TPageSet* currentSet() const { return m_currentSet; }
    TDesktopPage* currentPage() const { return m_currentPage; }
    bool useDefaultIcons() const { return m_useDefaultIcons; }

    int hoveredTag = 0;
    int selectedTag = 0;
    void DisableLastLayer() {
        hoveredTag = 0;
        selectedTag = 0;
    }

    // The registered picture formats (lower-case extensions).
    static bool isPictureFormat(const QString& extension);
    static QStringList pictureFormats();

    // Names written in the language of the session.
    static QString desktopHelpName(int language);
    static QString updateName(int language);
    QString localisedName(const QString& name) const;

private:
    void createIconsOfPage(const QStringList& lines);
    void addImageLayer(const Placement& placement, int alignment, const IconData& data);
    bool resolvePictures(IconData& data) const;
    void GetCommandData(const Placement& placement, IconData& data) const;
    void initIconData(const QString& name, IconData& data) const;
    QImage composeCommandIcon(const IconData& data) const;

    TDesktopConfig& m_config;
    TCommandList& m_commands;
    QList<std::shared_ptr<TPageSet>> m_sets;
    TPageSet* m_currentSet = nullptr;
    TDesktopPage* m_currentPage = nullptr;
    int m_tagCounter = 0;
    bool m_useDefaultIcons = false;
};

} // namespace orvel
