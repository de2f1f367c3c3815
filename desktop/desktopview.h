#pragma once

#include "desktop/commands.h"
#include "desktop/desktopconfig.h"
#include "desktop/desktopmodel.h"
#include "desktop/dispatcher.h"
#include "desktop/uilanguage.h"
#include "foundation/linksection.h"

#include <QTabBar>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvel {

class TDesktopView;
class TLayerManagerForm;

// The drawing surface of the current page: background, then the icons bottom first, each with
// its alpha and draw mode. Mouse, wheel and drop events go to the desktop's handlers in page
// coordinates.
class TPageCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TPageCanvas(TDesktopView* view);
    // The page at the view's scale (for tests and screenshots too).
    void paintPage(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    TDesktopView* m_view;
};

// Page tabs that can be drawn with the Tab_Normal and Tab_Active pictures.
class TPictureTabBar : public QTabBar {
    Q_OBJECT
public:
    using QTabBar::QTabBar;
    QImage normal;
    QImage active;
    bool pictures = false;

protected:
    void paintEvent(QPaintEvent*) override;
    QSize tabSizeHint(int index) const override;
};

// The graphical desktop: the command tree with the Info and System tabs, the page tabs over the
// current page, and the status strip with the company, printer and language boxes.
class TDesktopView : public QWidget {
    Q_OBJECT
public:
    explicit TDesktopView(const DesktopPaths& paths, QWidget* parent = nullptr);
    ~TDesktopView() override;

    TDesktopConfig& config() { return m_config; }
    TCommandList& commands() { return m_commands; }
    TDesktopModel& model() { return m_model; }
    TSystemCommand& dispatcher() { return m_dispatcher; }
    TDesktopLanguage& uiLanguage() { return m_language; }
    TPageCanvas* canvas() const { return m_canvas; }
    TLayerManagerForm* layerManager() const { return m_manager; }

    // --- What the main window calls ---
    // Reads the desktop file: the shared one without a user, the user's one after login.
    // Returns false when the program is to end ("File not found", or no user file).
    bool ReadIniFile(const QString& userCode, QSize screen = QSize(1280, 800));
    // Applies the values of the second reading (tree panel, positions, fonts, tabs, memo).
    void LoadAllResources();
    // The session language (1 English, else French); the language box shows languageName.
    void setSessionLanguage(int language);
    // The Settings submenus' items and the Tools entries, captions in menu order.
    void setCompanies(const QStringList& captions, int checked);
    void setPrinters(const QStringList& captions, int checked);
    void setLanguages(const QStringList& captions, int checked);
    void setTools(const QStringList& captions);
    // The command model (rebuilds the tree; recompose also redraws every icon).
    void setMainMenu(const TMenuNode& menu, bool recompose = false);
    // Builds every page set and page from the file for the companies given by setCompanies.
    void LoadDesktopData();
    // Writes the user's desktop file (at exit, when Save_Config_File is on).
    void SaveIniFile();
    // The session record shown on the System tab.
    void setSession(const TLinkSection* session) { m_session = session; }
    void LoadUILanguage(const QString& languageName);
    // A new company in the company menu: its own page set.
    void AddNewCompanySet(const QString& company);

    // --- Model operations shown on screen ---
    void DrawPagesMenu();
    bool GoToPageByName(const QString& name);
    void SelectCompanyPageSet(const QString& company);
    bool DeleteThisPage(const QString& name);
    void LoadBkg(const QString& file);
    void SetBkgImgScale();
    void LoadTabPictures();
    void SetupTabSize();
    void RedrawPage();
    QImage backgroundImage() const { return m_background; }
    double viewScale() const;
    void setViewScale(double scale);

    // --- Handlers (page views) in page coordinates ---
    void PageViewMouseDown(Qt::MouseButton button, const QPointF& pos);
    void PageViewMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                           const QPointF& pos);
    void PageViewMouseUp(Qt::MouseButton button, const QPointF& pos);
    void PageViewWheelDown();
    void PageViewWheelUp();
    bool PageViewDragOver() const;
    void PageViewDragDrop(const QPointF& pos);
    void MoveLastLayerDown(bool forget);
    void DisableLastLayer();
    void PopupMenu2Popup();

    // The command edit and its dispatcher.
    QLineEdit* SystemCommand = nullptr;
    void PrintSelectedCmdNew(TCommandRecord* record);
    TCommandRecord* currentCommand() const { return m_dispatcher.currentCommand; }

    // Page menu commands.
    void btnInsertImageClick(const QString& file = QString());
    void BtnDeleteIconClick();
    void LockUIClick();
    void ResetDesktop1Click();
    void btnNewPageClick();
    void BtnRenamepageClick();
    void btnDeletePageClick();
    void DesktopManager1Click();
    void btnSkinClick();
    void BtnTreeViewClick();
    void applySkin(const QString& path);
    // The skin dialog's captions in the desktop's language.
    void translateSkinDialog(class TMySkinDialog& dialog) const;

    // Info and System tabs.
    void GetSystemInfo(bool scan);
    void SaveTreeView();
    void RestoreTreeView();
    // Absolute indexes of the expanded tree nodes, in tree order.
    QList<int> expandedNodes() const;
    void restoreExpandedNodes(const QStringList& nodes);

    // The widgets, named as the desktop's language file and skins address them.
    QSplitter* Splitter1;
    QWidget* Panel1;
    QTabWidget* PageControl1;
    QWidget* Tab_Menu;
    QWidget* Tab_Info;
    QWidget* Tab_System;
    QTreeWidget* TreeView1;
    QPlainTextEdit* MemoText;
    QPlainTextEdit* MemoSystem;
    QPushButton* BtnFileOpen;
    QPushButton* BtnFileSave;
    QPushButton* BtnFileSave2;
    QPushButton* btnScanFiles;
    TPictureTabBar* MyPageControls;
    QScrollArea* Panel3;
    QWidget* Panel5;
    QLabel* LabelCompany;
    QLabel* LabelPrinter;
    QLabel* LabelLanguage;
    QComboBox* MyCompanyComboBox;
    QComboBox* MyPrinterComboBox;
    QComboBox* MyLanguageComboBox;
    QSlider* AlphaBlendSlider;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QAction *BtnRenamepage, *btnNewPage, *btnDeletePage, *btnInsertImage, *btnSetBkgImage,
        *ResetDesktop1, *btnTabsPos, *top1, *Bottom1, *btnStatusBarPos, *top2, *Bottom2, *Colors1,
        *btnSetBkgColor, *btnMenuColor, *btnStatusBarColor, *btnPanelsColor, *btnOptionsColor,
        *btnFonts1, *Headers1, *Labels1, *Tabs1, *btnMnuColor, *useGrTabs, *DesktopManager1,
        *btnSkin, *BtnTreeView, *BtnDeleteIcon, *btnResetDesktop, *LockUI, *btnExpandAll,
        *BtnCollapseAll;

signals:
    // Forwarded from the dispatcher: the main window wires these to the launcher, the
    // company, language and printer switches, the Tools entries and the Help dialogs.
    void runCommand(const QString& code, const QString& caption, const QString& iconFile);
    void switchCompany(int position, const QString& caption);
    void switchLanguage(int position, const QString& caption);
    void switchPrinter(int position, const QString& caption);
    void runTool(int position, const QString& caption);
    void quitRequested();
    void desktopHelpRequested();
    void helpIndexRequested();
    void aboutRequested();
    void contactRequested(const QString& caption);
    void companyListChanged();
    // The window's translucency (the slider and Alpha_Blend).
    void windowAlphaChanged(int alpha);
    // The options the module screens and dialogs take their colours and pictures from
    // changed (desktop file read, skin applied, colour chosen).
    void skinOptionsChanged();

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void buildPageMenu();
    void applyColoursAndFonts();
    void applyLanguageValue(int key, const QString& value);
    void setLocked(bool locked);
    void comboChanged(QComboBox* box);
    void SystemCommandChange(const QString& text);
    // Runs the command of a tree node (a click on the selected node, a double click, Enter).
    void runTreeNode(QTreeWidgetItem* node);
    TCommandRecord* prepareNodeCommand(QTreeWidgetItem* node);
    QString dialogFolder() const;

    DesktopPaths m_paths;
    TDesktopConfig m_config;
    TCommandList m_commands;
    TDesktopModel m_model;
    TCommandTree m_treeIcons;
    TSystemCommand m_dispatcher;
    TDesktopLanguage m_language;
    TMenuNode m_mainMenu;
    TPageCanvas* m_canvas;
    TLayerManagerForm* m_manager = nullptr;
    const TLinkSection* m_session = nullptr;
    QImage m_background;
    QImage m_backgroundPicture;
    QPointF m_pressPoint;
    bool m_dragged = false;
    int m_captureTag = 0;
    QTreeWidgetItem* m_pendingNode = nullptr;
    // The node the last click ran: the double click that follows does not run it again.
    QTreeWidgetItem* m_ranNode = nullptr;
    int m_pressColumn = 0;
    QList<int> m_savedTree;
    QString m_infoFile;
    QString m_systemFile;
    int m_sessionLanguage = 1;
    bool m_filling = false;
    bool m_dispatching = false;
};

// Lines of the System tab's folder listing (the Scan button).
QStringList systemFolderListing(const QString& programFolder, const QString& dataFolder,
                                const QString& companyCode);

} // namespace orvel
