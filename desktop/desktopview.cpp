/*
 * Shows the desktop's icon pages and turns clicks, drags, menu choices and box selections into
 * model changes or commands. TPageCanvas paints the current page and hands mouse events, in page
 * coordinates, to TDesktopView, which moves icons and refits the background. A command from an
 * icon, tree node or combo box travels as text through the hidden SystemCommand edit to the
 * dispatcher, which answers by callbacks and signals. m_filling silences handlers while widgets
 * are refilled, m_dispatching while the command edit is cleared. Settings are read into m_config
 * first and then pushed to the widgets; the company list must be set before LoadDesktopData.
 */
#include "desktop/desktopview.h"

#include "desktop/pagedialogs.h"
#include "desktop/skins.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStyleOptionTab>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace orvel {

namespace {

// Marks a drag that began in the command tree. The payload is a mere "1": the drop handler takes
// the command from the tree's current item, so the format serves only to tell these drags from
// foreign ones.
const char* const CommandMime = "application/x-orvel-desktop-command";

// Forces a colour to full opacity, so that a widget background never lets what lies behind it show
// through.
QColor withoutAlpha(QColor c) {
    c.setAlpha(255);
    return c;
}

// Sets both Window and Base, so the colour holds for plain panels as well as for widgets that
// paint with Base. Without autoFillBackground a plain child widget would go on showing its
// parent's background.
void setBackground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// ---------------------------------------------------------------- canvas

TPageCanvas::TPageCanvas(TDesktopView* view) : QWidget(nullptr), m_view(view) {
    setObjectName(QStringLiteral("PageView"));
    // Hovering depends on this: without mouse tracking Qt sends move events only while a button is
    // held, and icons would not lift under a bare pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
}

// Works in page units: the painter is scaled once, and the background and icon locations are then
// drawn unscaled. The mouse handlers divide by the same viewScale(), so painting and hit testing
// must keep using one factor. Icons are painted in list order, which puts the last one on top.
void TPageCanvas::paintPage(QPainter& painter) const {
    const double scale = m_view->viewScale();
    painter.save();
    painter.scale(scale, scale);
    const QImage& background = m_view->backgroundImage();
    if (!background.isNull())
        painter.drawImage(QPoint(0, 0), background);
    // Set after the background is drawn, so smoothing applies to the icon bitmaps only; the
    // background image is already rendered at page size by SetBkgImgScale.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (TDesktopPage* page = m_view->model().currentPage())
        for (const auto& icon : page->icons) {
            if (icon->bitmap.isNull())
                continue;
            // The clamp keeps a value outside 0 to 255 from giving an opacity outside 0 to 1; for
            // example 128 gives about 0.5, and 300 is treated as 255.
            painter.setOpacity(std::clamp(icon->data.alpha, 0, 255) / 255.0);
            // The painter keeps its composition mode from one icon to the next, so the default
            // branch has to set SourceOver again; otherwise a normal icon drawn after a glowing
            // one would be added to the page as well. For channel values 200 and 100 at full
            // opacity, glow gives 255 and transparent gives 200.
            switch (combineOfMode(icon->data.mode)) {
            case IconCombine::Glow:
                painter.setCompositionMode(QPainter::CompositionMode_Plus);
                break;
            case IconCombine::Transparent:
                painter.setCompositionMode(QPainter::CompositionMode_Lighten);
                break;
            default:
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                break;
            }
            painter.drawImage(icon->location, icon->bitmap);
        }
    // Gives the caller's painter back without the scale, opacity and composition mode left by the
    // last icon.
    painter.restore();
}

void TPageCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPage(painter);
}

// Widget positions become page positions by dividing by the scale: at scale 2.0 a press at (300,
// 100) reaches the view as (150, 50). The move, release and drop handlers convert in the same way.
void TPageCanvas::mousePressEvent(QMouseEvent* e) {
    m_view->PageViewMouseDown(e->button(), e->position() / m_view->viewScale());
}

void TPageCanvas::mouseMoveEvent(QMouseEvent* e) {
    m_view->PageViewMouseMove(e->buttons(), e->modifiers(), e->position() / m_view->viewScale());
}

void TPageCanvas::mouseReleaseEvent(QMouseEvent* e) {
    m_view->PageViewMouseUp(e->button(), e->position() / m_view->viewScale());
}

// A negative angle, the wheel turned towards the user, goes to PageViewWheelDown, which zooms in;
// a positive one zooms out. A purely horizontal turn changes nothing.
void TPageCanvas::wheelEvent(QWheelEvent* e) {
    if (e->angleDelta().y() < 0)
        m_view->PageViewWheelDown();
    else if (e->angleDelta().y() > 0)
        m_view->PageViewWheelUp();
    // Accepting stops the event here; otherwise it would go on to the surrounding scroll area,
    // which would scroll while the page zooms.
    e->accept();
}

// Leaving the event unaccepted refuses the drag, and Qt then delivers no drop here. Both the
// format and the UI lock are tested, so a locked desktop refuses tree commands too.
void TPageCanvas::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasFormat(QLatin1String(CommandMime)) && m_view->PageViewDragOver())
        e->acceptProposedAction();
}

void TPageCanvas::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData()->hasFormat(QLatin1String(CommandMime)) && m_view->PageViewDragOver())
        e->acceptProposedAction();
}

// Only the position is handed on; what is dropped comes from the tree selection in
// PageViewDragDrop.
void TPageCanvas::dropEvent(QDropEvent* e) {
    m_view->PageViewDragDrop(e->position() / m_view->viewScale());
    e->acceptProposedAction();
}

// Simulates a move to a point far outside the page, where no icon is expected, so that the normal
// move handler lowers the icon the pointer was over.
void TPageCanvas::leaveEvent(QEvent*) {
    m_view->PageViewMouseMove(Qt::NoButton, Qt::NoModifier, QPointF(-1e6, -1e6));
}

// ---------------------------------------------------------------- picture tabs

QSize TPictureTabBar::tabSizeHint(int index) const {
    QSize size = QTabBar::tabSizeHint(index);
    // The tab takes the larger of text hint and picture in each direction: a hint of 70 x 24 with
    // a picture of 90 x 22 gives 90 x 24, so a long caption is not cut to the picture's width.
    if (pictures && !normal.isNull())
        size = size.expandedTo(normal.size());
    return size;
}

// Falls back to the standard painting unless both pictures are loaded. In picture mode the base
// class paints nothing, so the background and the caption of each tab are drawn here; the picture
// is stretched to the tab's rectangle.
void TPictureTabBar::paintEvent(QPaintEvent* event) {
    if (!pictures || normal.isNull() || active.isNull()) {
        QTabBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        painter.drawImage(r, i == currentIndex() ? active : normal);
        const QFontMetrics fm(font());
        const int x = (r.left() + r.right()) / 2 - fm.horizontalAdvance(tabText(i)) / 2;
        // Centres the text box in the tab. For a tab from y 0 to 23 and a font height of 16 this
        // is 11 - 8 = 3. drawText takes the baseline rather than the top, hence the ascent added
        // below.
        const int y = (r.top() + r.bottom()) / 2 - fm.height() / 2;
        // tabTextColor is an invalid colour for a tab that was given none; the palette's colour
        // then takes its place.
        painter.setPen(tabTextColor(i).isValid() ? tabTextColor(i)
                                                 : palette().color(foregroundRole()));
        painter.drawText(QPoint(x, y + fm.ascent()), tabText(i));
    }
}

// ---------------------------------------------------------------- the view

TDesktopView::TDesktopView(const DesktopPaths& paths, QWidget* parent)
    : QWidget(parent), m_paths(paths), m_config(paths), m_model(m_config, m_commands) {
    setObjectName(QStringLiteral("TDesktopView"));
    m_dispatcher.paths = paths;
    // Leaves user input waiting while the model builds icons and pages, so that a click or key
    // cannot reach half-built pages; repaints and other events still run.
    m_model.processEvents = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    m_model.reportError = [this](const QString& text) { showError(text, this); };
    // IsProgramName answers a position in the Tools list, and the caption at that position is
    // returned. If the list has no such position the name itself is used; a name that is no
    // program gives nullopt.
    m_model.programCaption = [this](const QString& name) -> std::optional<QString> {
        if (auto p = m_dispatcher.IsProgramName(name))
            return GetCaptionFromBtn(m_dispatcher.toolItems.value(*p, name));
        return std::nullopt;
    };
    // Reads the language box at the moment of the call, not now, so the box must be filled before
    // the model asks for the default page name. Key 56 of the language file is what sets that
    // name.
    m_model.loadDefaultLanguage = [this] { LoadUILanguage(MyLanguageComboBox->currentText()); };
    // The widgets come first because buildPageMenu connects to m_canvas and TreeView1, which are
    // made here.
    buildWidgets();
    buildPageMenu();

    // The dispatcher reaches the view through these callbacks, set before a command can arrive.
    m_dispatcher.returnHovered = [this] { MoveLastLayerDown(true); };
    m_dispatcher.saveTreeView = [this] { SaveTreeView(); };
    m_dispatcher.restoreTreeView = [this] { RestoreTreeView(); };
    m_dispatcher.getSystemInfo = [this] { GetSystemInfo(false); };
    m_dispatcher.selectCompanyPageSet = [this](const QString& c) { SelectCompanyPageSet(c); };
    connect(&m_dispatcher, &TSystemCommand::runCommand, this, &TDesktopView::runCommand);
    connect(&m_dispatcher, &TSystemCommand::companyClicked, this, &TDesktopView::switchCompany);
    connect(&m_dispatcher, &TSystemCommand::languageClicked, this, &TDesktopView::switchLanguage);
    connect(&m_dispatcher, &TSystemCommand::printerClicked, this, &TDesktopView::switchPrinter);
    connect(&m_dispatcher, &TSystemCommand::toolClicked, this, &TDesktopView::runTool);
    connect(&m_dispatcher, &TSystemCommand::quitRequested, this, &TDesktopView::quitRequested);
    connect(&m_dispatcher, &TSystemCommand::desktopHelpRequested, this,
            &TDesktopView::desktopHelpRequested);
    connect(&m_dispatcher, &TSystemCommand::helpIndexRequested, this,
            &TDesktopView::helpIndexRequested);
    connect(&m_dispatcher, &TSystemCommand::aboutRequested, this, &TDesktopView::aboutRequested);
    connect(&m_dispatcher, &TSystemCommand::contactRequested, this,
            &TDesktopView::contactRequested);
    connect(&m_dispatcher, &TSystemCommand::companyListChanged, this,
            &TDesktopView::companyListChanged);
    // Shows the caption in the company box without running a command for it. A caption the box
    // does not hold leaves the selection unchanged.
    connect(&m_dispatcher, &TSystemCommand::companyBoxText, this, [this](const QString& caption) {
        m_filling = true;
        const int index = MyCompanyComboBox->findText(caption);
        if (index >= 0)
            MyCompanyComboBox->setCurrentIndex(index);
        m_filling = false;
    });
    m_manager = new TLayerManagerForm(this);
}

TDesktopView::~TDesktopView() = default;

// Creates the widget tree and connects the signals at the end. The order matters: the first tabs
// and the slider's start value are set before their handlers exist, so building the window neither
// switches a page nor writes a setting.
void TDesktopView::buildWidgets() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMinimumWidth(220);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(4, 4, 2, 4);
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    panelLayout->addWidget(PageControl1);

    Tab_Menu = new QWidget;
    Tab_Menu->setObjectName(QStringLiteral("Tab_Menu"));
    auto* menuLayout = new QVBoxLayout(Tab_Menu);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(Tab_Menu);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setIconSize(QSize(22, 22));
    TreeView1->setIndentation(16);
    TreeView1->setFrameShape(QFrame::NoFrame);
    // Qt delivers mouse events to the tree's viewport and key events to the tree itself, so
    // eventFilter has to be installed on both.
    TreeView1->viewport()->installEventFilter(this);
    TreeView1->installEventFilter(this);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    menuLayout->addWidget(TreeView1);
    PageControl1->addTab(Tab_Menu, QStringLiteral("Menu"));

    Tab_Info = new QWidget;
    Tab_Info->setObjectName(QStringLiteral("Tab_Info"));
    auto* infoLayout = new QVBoxLayout(Tab_Info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    MemoText = new QPlainTextEdit(Tab_Info);
    MemoText->setObjectName(QStringLiteral("MemoText"));
    infoLayout->addWidget(MemoText);
    auto* infoButtons = new QHBoxLayout;
    BtnFileOpen = new QPushButton(QStringLiteral("Open"), Tab_Info);
    BtnFileOpen->setObjectName(QStringLiteral("BtnFileOpen"));
    BtnFileSave = new QPushButton(QStringLiteral("Save"), Tab_Info);
    BtnFileSave->setObjectName(QStringLiteral("BtnFileSave"));
    infoButtons->addWidget(BtnFileOpen);
    infoButtons->addWidget(BtnFileSave);
    infoLayout->addLayout(infoButtons);
    PageControl1->addTab(Tab_Info, QStringLiteral("Info"));

    Tab_System = new QWidget;
    Tab_System->setObjectName(QStringLiteral("Tab_System"));
    auto* systemLayout = new QVBoxLayout(Tab_System);
    systemLayout->setContentsMargins(0, 0, 0, 0);
    MemoSystem = new QPlainTextEdit(Tab_System);
    MemoSystem->setObjectName(QStringLiteral("MemoSystem"));
    MemoSystem->setLineWrapMode(QPlainTextEdit::NoWrap);
    systemLayout->addWidget(MemoSystem);
    auto* systemButtons = new QHBoxLayout;
    BtnFileSave2 = new QPushButton(QStringLiteral("Save"), Tab_System);
    BtnFileSave2->setObjectName(QStringLiteral("BtnFileSave2"));
    btnScanFiles = new QPushButton(QStringLiteral("Scan"), Tab_System);
    btnScanFiles->setObjectName(QStringLiteral("btnScanFiles"));
    systemButtons->addWidget(BtnFileSave2);
    systemButtons->addWidget(btnScanFiles);
    systemLayout->addLayout(systemButtons);
    PageControl1->addTab(Tab_System, QStringLiteral("System"));

    auto* pagesPanel = new QWidget(Splitter1);
    auto* pagesLayout = new QVBoxLayout(pagesPanel);
    pagesLayout->setContentsMargins(0, 4, 4, 4);
    pagesLayout->setSpacing(0);
    MyPageControls = new TPictureTabBar(pagesPanel);
    MyPageControls->setObjectName(QStringLiteral("MyPageControls"));
    MyPageControls->setExpanding(false);
    MyPageControls->setDrawBase(false);
    // A placeholder that keeps the bar from being empty before pages are loaded; DrawPagesMenu
    // uses the same one for a set without pages.
    MyPageControls->addTab(QStringLiteral("@"));
    Panel3 = new QScrollArea(pagesPanel);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setFrameShape(QFrame::NoFrame);
    Panel3->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_canvas = new TPageCanvas(this);
    m_canvas->setContextMenuPolicy(Qt::CustomContextMenu);
    // The canvas is created without a parent; setWidget hands its ownership to the scroll area.
    // The area must not resize it, as SetBkgImgScale computes its size from the page content and
    // the zoom.
    Panel3->setWidget(m_canvas);
    Panel3->setWidgetResizable(false);
    pagesLayout->addWidget(MyPageControls);
    pagesLayout->addWidget(Panel3, 1);
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(pagesPanel);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({220, 1000});
    outer->addWidget(Splitter1, 1);

    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto* status = new QHBoxLayout(Panel5);
    status->setContentsMargins(8, 4, 8, 4);
    status->setSpacing(6);
    LabelCompany = new QLabel(QStringLiteral("Company:"), Panel5);
    LabelPrinter = new QLabel(QStringLiteral("Printer:"), Panel5);
    LabelLanguage = new QLabel(QStringLiteral("Language:"), Panel5);
    MyCompanyComboBox = new QComboBox(Panel5);
    MyCompanyComboBox->setObjectName(QStringLiteral("MyCompanyComboBox"));
    MyPrinterComboBox = new QComboBox(Panel5);
    MyPrinterComboBox->setObjectName(QStringLiteral("MyPrinterComboBox"));
    MyLanguageComboBox = new QComboBox(Panel5);
    MyLanguageComboBox->setObjectName(QStringLiteral("MyLanguageComboBox"));
    // Drop-down lists: a box offers its entries, nothing typed.
    for (QComboBox* box : {MyCompanyComboBox, MyPrinterComboBox, MyLanguageComboBox}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumContentsLength(10);
    }
    MyCompanyComboBox->setMinimumContentsLength(22);
    AlphaBlendSlider = new QSlider(Qt::Horizontal, Panel5);
    AlphaBlendSlider->setObjectName(QStringLiteral("AlphaBlendSlider"));
    AlphaBlendSlider->setRange(0, 255);
    AlphaBlendSlider->setSingleStep(5);
    AlphaBlendSlider->setPageStep(10);
    AlphaBlendSlider->setValue(255);
    AlphaBlendSlider->setMaximumWidth(140);
    // Stays hidden until ReadIniFile finds window transparency switched on in the user's settings.
    AlphaBlendSlider->hide();
    status->addWidget(LabelCompany);
    status->addWidget(MyCompanyComboBox);
    status->addSpacing(12);
    status->addWidget(LabelPrinter);
    status->addWidget(MyPrinterComboBox);
    status->addSpacing(12);
    status->addWidget(LabelLanguage);
    status->addWidget(MyLanguageComboBox);
    status->addStretch(1);
    status->addWidget(AlphaBlendSlider);
    outer->addWidget(Panel5);

    // The hidden edit is the common entrance for commands: a change of its text runs
    // SystemCommandChange. As textChanged is not sent for an identical text, the edit is cleared
    // after a handled command so that the same one can be given again.
    SystemCommand = new QLineEdit(this);
    SystemCommand->setObjectName(QStringLiteral("SystemCommand"));
    SystemCommand->hide();
    connect(SystemCommand, &QLineEdit::textChanged, this,
            [this](const QString& text) { SystemCommandChange(text); });

    // m_filling filters out the changes made while DrawPagesMenu rebuilds the bar; index -1 is
    // what Qt reports when the last tab has gone.
    connect(MyPageControls, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_filling && index >= 0)
            GoToPageByName(MyPageControls->tabText(index));
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { GetSystemInfo(false); });
    connect(BtnFileOpen, &QPushButton::clicked, this, [this] {
        // The dialog starts at the file last used for this memo while it still exists, otherwise
        // in the program's ui folder.
        const QString start = QFileInfo::exists(m_infoFile) ? m_infoFile : dialogFolder();
        const QString file = QFileDialog::getOpenFileName(this, BtnFileOpen->text(), start,
                                                          QStringLiteral("text files (*.txt)"));
        if (file.isEmpty())
            return;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            MemoText->setPlainText(QString::fromUtf8(f.readAll()));
        m_infoFile = file;
    });
    // Serves both memos. target is a reference to the member that remembers that memo's file, so
    // the Info and System memos keep separate names and each dialog starts at its own last file.
    auto saveMemo = [this](QPlainTextEdit* memo, QString& target, const QString& title) {
        const QString start = QFileInfo::exists(target) ? target : dialogFolder();
        const QString file = QFileDialog::getSaveFileName(
            this, title, start,
            QStringLiteral("text files (*.txt);;config files (*.ini);;all files (*)"));
        if (file.isEmpty())
            return;
        // QSaveFile writes to a temporary file and replaces the old one on commit, so a write that
        // fails half way leaves the previous contents in place.
        QSaveFile f(file);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(memo->toPlainText().toUtf8());
            f.commit();
        }
        target = file;
    };
    connect(BtnFileSave, &QPushButton::clicked, this,
            [=, this] { saveMemo(MemoText, m_infoFile, BtnFileSave->text()); });
    connect(BtnFileSave2, &QPushButton::clicked, this,
            [=, this] { saveMemo(MemoSystem, m_systemFile, BtnFileSave2->text()); });
    connect(btnScanFiles, &QPushButton::clicked, this, [this] { GetSystemInfo(true); });
    // activated is sent for a choice by the user and not for changes made from code, so filling or
    // presetting a box does not run a command.
    for (QComboBox* box : {MyCompanyComboBox, MyPrinterComboBox, MyLanguageComboBox})
        connect(box, qOverload<int>(&QComboBox::activated), this,
                [this, box] { comboChanged(box); });
    // 255 means fully opaque, so that value switches blending off and a lower one, such as 200,
    // switches it on. The settings are updated before the signal, so a receiver that reads them
    // sees the new state.
    connect(AlphaBlendSlider, &QSlider::valueChanged, this, [this](int value) {
        m_config.settings().Alpha_Blend_Value = value;
        m_config.settings().Alpha_Blend = value != 255;
        emit windowAlphaChanged(value);
    });
    // Moving the splitter changes the width left for the page, so the background and the scroll
    // bars have to be fitted again.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { SetBkgImgScale(); });
}

void TDesktopView::buildPageMenu() {
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // Gives each action an object name equal to its member name. The English text is a starting
    // value; applyLanguageValue replaces it for the actions that have a key in the language file.
    auto action = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    BtnRenamepage = action(PopupMenu2, "BtnRenamepage", QStringLiteral("Rename Page"));
    btnNewPage = action(PopupMenu2, "btnNewPage", QStringLiteral("Add Page"));
    btnDeletePage = action(PopupMenu2, "btnDeletePage", QStringLiteral("Delete Page"));
    PopupMenu2->addSeparator();
    btnInsertImage = action(PopupMenu2, "btnInsertImage", QStringLiteral("Insert Image"));
    PopupMenu2->addSeparator();
    btnSetBkgImage = action(PopupMenu2, "btnSetBkgImage", QStringLiteral("Background Image"));
    ResetDesktop1 = action(PopupMenu2, "ResetDesktop1", QStringLiteral("Reset Desktop"));
    // This entry stays hidden and disabled; btnResetDesktop further down is the visible one, and
    // both are connected to the same handler.
    ResetDesktop1->setVisible(false);
    ResetDesktop1->setEnabled(false);
    QMenu* tabsPos = PopupMenu2->addMenu(QStringLiteral("Tabs Position"));
    // A submenu is renamed and disabled through its menu action, so that action is kept rather
    // than the QMenu.
    btnTabsPos = tabsPos->menuAction();
    btnTabsPos->setObjectName(QStringLiteral("btnTabsPos"));
    top1 = action(tabsPos, "top1", QStringLiteral("Top"));
    Bottom1 = action(tabsPos, "Bottom1", QStringLiteral("Bottom"));
    QMenu* statusPos = PopupMenu2->addMenu(QStringLiteral("Status Bar Position"));
    btnStatusBarPos = statusPos->menuAction();
    btnStatusBarPos->setObjectName(QStringLiteral("btnStatusBarPos"));
    top2 = action(statusPos, "top2", QStringLiteral("Top"));
    Bottom2 = action(statusPos, "Bottom2", QStringLiteral("Bottom"));
    QMenu* colors = PopupMenu2->addMenu(QStringLiteral("Colors"));
    Colors1 = colors->menuAction();
    Colors1->setObjectName(QStringLiteral("Colors1"));
    btnSetBkgColor = action(colors, "btnSetBkgColor", QStringLiteral("Background"));
    btnMenuColor = action(colors, "btnMenuColor", QStringLiteral("Menu"));
    btnStatusBarColor = action(colors, "btnStatusBarColor", QStringLiteral("Status Bar"));
    btnPanelsColor = action(colors, "btnPanelsColor", QStringLiteral("Panels"));
    btnOptionsColor = action(colors, "btnOptionsColor", QStringLiteral("Options"));
    QMenu* fonts = PopupMenu2->addMenu(QStringLiteral("Fonts"));
    btnFonts1 = fonts->menuAction();
    btnFonts1->setObjectName(QStringLiteral("btnFonts1"));
    Headers1 = action(fonts, "Headers1", QStringLiteral("Headers"));
    Labels1 = action(fonts, "Labels1", QStringLiteral("Labels"));
    Tabs1 = action(fonts, "Tabs1", QStringLiteral("Tabs"));
    btnMnuColor = action(fonts, "btnMnuColor", QStringLiteral("Menu"));
    useGrTabs = action(PopupMenu2, "useGrTabs", QStringLiteral("Graphic Tabs"));
    useGrTabs->setCheckable(true);
    DesktopManager1 = action(PopupMenu2, "DesktopManager1", QStringLiteral("Desktop Manager..."));
    btnSkin = action(PopupMenu2, "btnSkin", QStringLiteral("Skins..."));
    btnSkin->setVisible(false);
    PopupMenu2->addSeparator();
    BtnTreeView = action(PopupMenu2, "BtnTreeView", QStringLiteral("Hide / Show Menu"));
    PopupMenu2->addSeparator();
    BtnDeleteIcon = action(PopupMenu2, "BtnDeleteIcon", QStringLiteral("Delete Shortcut"));
    // Enabled only while an icon is selected by a right press. PageViewMouseMove also reads this
    // state to decide whether the hovered icon is to be forgotten.
    BtnDeleteIcon->setEnabled(false);
    PopupMenu2->addSeparator();
    btnResetDesktop = action(PopupMenu2, "btnResetDesktop", QStringLiteral("Reset Desktop"));
    LockUI = action(PopupMenu2, "LockUI", QStringLiteral("Lock UI"));
    LockUI->setCheckable(true);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    btnExpandAll = action(PopupMenu1, "btnExpandAll", QStringLiteral("Expand All [ + ]"));
    BtnCollapseAll = action(PopupMenu1, "BtnCollapseAll", QStringLiteral("Collapse All [ - ]"));

    // The handlers below hold on to this reference after the function has returned, so m_config
    // must keep the same settings object for as long as the view lives; its contents may change.
    DesktopSettings& s = m_config.settings();
    connect(m_canvas, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Has to run before exec, which blocks until the menu closes: it lowers the hovered icon
        // and drops a command that is still pending.
        PopupMenu2Popup();
        PopupMenu2->exec(m_canvas->mapToGlobal(p));
    });
    // For a scroll area the position of this signal is given in viewport coordinates, so the
    // viewport does the mapping; the tree's own origin would be off by its frame.
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->exec(TreeView1->viewport()->mapToGlobal(p)); });
    connect(btnExpandAll, &QAction::triggered, TreeView1, &QTreeWidget::expandAll);
    connect(BtnCollapseAll, &QAction::triggered, TreeView1, &QTreeWidget::collapseAll);
    connect(BtnRenamepage, &QAction::triggered, this, [this] { BtnRenamepageClick(); });
    connect(btnNewPage, &QAction::triggered, this, [this] { btnNewPageClick(); });
    connect(btnDeletePage, &QAction::triggered, this, [this] { btnDeletePageClick(); });
    connect(btnInsertImage, &QAction::triggered, this, [this] { btnInsertImageClick(); });
    connect(BtnDeleteIcon, &QAction::triggered, this, [this] { BtnDeleteIconClick(); });
    connect(LockUI, &QAction::triggered, this, [this] { LockUIClick(); });
    connect(btnResetDesktop, &QAction::triggered, this, [this] { ResetDesktop1Click(); });
    connect(ResetDesktop1, &QAction::triggered, this, [this] { ResetDesktop1Click(); });
    connect(DesktopManager1, &QAction::triggered, this, [this] { DesktopManager1Click(); });
    connect(btnSkin, &QAction::triggered, this, [this] { btnSkinClick(); });
    connect(BtnTreeView, &QAction::triggered, this, [this] { BtnTreeViewClick(); });
    connect(btnSetBkgImage, &QAction::triggered, this, [this] {
        const QString start = QFileInfo::exists(m_config.GetUIFile(m_config.settings().Bkg_File))
                                  ? m_config.GetUIFile(m_config.settings().Bkg_File)
                                  : dialogFolder();
        const QString file = QFileDialog::getOpenFileName(this, btnSetBkgImage->text(), start);
        if (!file.isEmpty())
            LoadBkg(file);
        DisableLastLayer();
    });
    // Runs the colour dialog and passes the choice, converted back to TColor, to apply. A
    // cancelled dialog yields an invalid colour: apply is then not called, and the result is
    // false.
    auto pickColor = [this](TColor current, const std::function<void(TColor)>& apply) {
        const QColor c = QColorDialog::getColor(colorFromTColor(current), this);
        if (c.isValid())
            apply(tcolorFromColor(c));
        return c.isValid();
    };
    // A background picture and a background colour exclude each other, so the picture's name is
    // cleared together with storing the colour. The selection is given up only if a colour was
    // picked.
    connect(btnSetBkgColor, &QAction::triggered, this, [=, this, &s] {
        if (pickColor(s.Bkg_Color, [&](TColor c) {
                s.Bkg_File.clear();
                s.Bkg_Color = c;
                LoadBkg(QString());
            }))
            DisableLastLayer();
    });
    connect(btnMenuColor, &QAction::triggered, this, [=, this, &s] {
        pickColor(s.Menu_Color, [&](TColor c) {
            s.Menu_Color = c;
            applyColoursAndFonts();
        });
    });
    connect(btnStatusBarColor, &QAction::triggered, this, [=, this, &s] {
        pickColor(s.Status_Bar_Color, [&](TColor c) {
            s.Status_Bar_Color = c;
            applyColoursAndFonts();
        });
        DisableLastLayer();
    });
    connect(btnPanelsColor, &QAction::triggered, this, [=, this, &s] {
        pickColor(s.Panels_Color, [&](TColor c) {
            s.Panels_Color = c;
            applyColoursAndFonts();
        });
        DisableLastLayer();
    });
    // This colour is not used by a widget of the view itself, so it is stored and announced by the
    // signal instead of going through applyColoursAndFonts.
    connect(btnOptionsColor, &QAction::triggered, this, [=, this, &s] {
        pickColor(s.Options_Form_Color, [&](TColor c) {
            s.Options_Form_Color = c;
            emit skinOptionsChanged();
        });
        DisableLastLayer();
    });
    // Changes the font record only when the dialog is confirmed, and reports that. The style is a
    // sum of flags, so a bold underlined font becomes fsBold | fsUnderline. The text colour in the
    // record is left as it was.
    auto pickFont = [this](DesktopFont& font) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font.toQFont(), this);
        if (!ok)
            return false;
        font.name = chosen.family();
        font.size = chosen.pointSize();
        font.style = (chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                     (chosen.underline() ? fsUnderline : 0) |
                     (chosen.strikeOut() ? fsStrikeOut : 0);
        return true;
    };
    // Captions are part of the icon bitmaps, so a repaint alone would show the old font:
    // RenameAllLayers has to rebuild them first. The hovered icon is then lowered and forgotten.
    auto afterIconFont = [this] {
        m_model.RenameAllLayers();
        MoveLastLayerDown(true);
        BtnDeleteIcon->setEnabled(false);
        SetupTabSize();
        RedrawPage();
    };
    connect(Headers1, &QAction::triggered, this, [=, this, &s] {
        if (pickFont(s.headersFont))
            afterIconFont();
    });
    connect(Labels1, &QAction::triggered, this, [=, this, &s] {
        if (pickFont(s.labelsFont))
            afterIconFont();
    });
    connect(Tabs1, &QAction::triggered, this, [=, this, &s] {
        // This font is used by the tab bars and by the icon step, so both refreshes run; the menu
        // font needs only the first.
        if (pickFont(s.tabsFont)) {
            applyColoursAndFonts();
            afterIconFont();
        }
    });
    connect(btnMnuColor, &QAction::triggered, this, [=, this, &s] {
        if (pickFont(s.treeFont))
            applyColoursAndFonts();
    });
    // The position is stored before LoadAllResources, which reads it back and moves the bar. The
    // three handlers that follow work in the same way.
    connect(top1, &QAction::triggered, this, [this] {
        m_config.settings().Tab_Pos = 0;
        LoadAllResources();
        DisableLastLayer();
    });
    connect(Bottom1, &QAction::triggered, this, [this] {
        m_config.settings().Tab_Pos = 1;
        LoadAllResources();
        DisableLastLayer();
    });
    connect(top2, &QAction::triggered, this, [this] {
        m_config.settings().Status_Bar_Pos = 0;
        LoadAllResources();
        DisableLastLayer();
    });
    connect(Bottom2, &QAction::triggered, this, [this] {
        m_config.settings().Status_Bar_Pos = 1;
        LoadAllResources();
        DisableLastLayer();
    });
    // triggered comes from the user and not from setChecked, so LoadTabPictures may clear the
    // check mark again, when a picture is missing, without coming back here.
    connect(useGrTabs, &QAction::triggered, this, [this](bool checked) {
        m_config.settings().Graphic_Tabs = checked;
        LoadTabPictures();
    });
}

QString TDesktopView::dialogFolder() const {
    return QDir(m_paths.programFolder).filePath(QStringLiteral("ui"));
}

// ---------------------------------------------------------------- reading and resources

bool TDesktopView::ReadIniFile(const QString& userCode, QSize screen) {
    // When the configuration asks to terminate, nothing in the view has been touched yet, and the
    // caller learns it from the false result.
    if (m_config.ReadIniFile(userCode, screen) == TDesktopConfig::Located::Terminate)
        return false;
    DesktopSettings& s = m_config.settings();
    m_commands.FreeAllVars();
    m_commands.VarsToList(s.varLines, m_paths);
    btnSkin->setVisible(s.Skins);
    // Without a user code only the variables, colours and fonts take effect. With one, the command
    // list is rebuilt, variables before commands, and the user's lock, tab, transparency and
    // background settings are applied.
    if (!userCode.isEmpty()) {
        m_commands.clear();
        m_commands.VarsToList(s.varLines, m_paths);
        m_commands.CommandsToList(s.commandLines);
        setLocked(s.LockUI);
        useGrTabs->setChecked(s.Graphic_Tabs);
        // The visibility is read first because setValue, if it changes the slider, runs the
        // slider's handler, and that one rewrites Alpha_Blend from the value.
        AlphaBlendSlider->setVisible(s.Alpha_Blend);
        AlphaBlendSlider->setValue(s.Alpha_Blend_Value);
        LoadBkg(s.Bkg_File);
    }
    applyColoursAndFonts();
    emit skinOptionsChanged();
    return true;
}

// Pushes colours and fonts from the settings into the widgets; callers change the settings first
// and then call it. The strip's plain colour is set before its picture, so a strip whose picture
// is gone or unreadable falls back to the colour.
void TDesktopView::applyColoursAndFonts() {
    const DesktopSettings& s = m_config.settings();
    setBackground(this, withoutAlpha(colorFromTColor(s.Panels_Color)));
    setBackground(Panel5, withoutAlpha(colorFromTColor(s.Status_Bar_Color)));
    for (QWidget* w : {static_cast<QWidget*>(TreeView1), static_cast<QWidget*>(MemoText),
                       static_cast<QWidget*>(MemoSystem)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, withoutAlpha(colorFromTColor(s.Menu_Color)));
        p.setColor(QPalette::Text, s.treeFont.qcolor());
        w->setPalette(p);
        w->setFont(s.treeFont.toQFont());
    }
    MyPageControls->setFont(s.tabsFont.toQFont());
    PageControl1->tabBar()->setFont(s.tabsFont.toQFont());
    // Text colours belong to the single tabs, so tabs added later need the colour again;
    // DrawPagesMenu sets it for those.
    for (int i = 0; i < MyPageControls->count(); ++i)
        MyPageControls->setTabTextColor(i, s.tabsFont.qcolor());
    if (m_manager)
        m_manager->applyTreeFont(s.treeFont.toQFont(), colorFromTColor(s.Menu_Color));
    // The status strip's picture, stretched behind the boxes.
    const QString strip = m_config.GetUIFile(s.Status_Bar);
    if (!strip.isEmpty()) {
        QPalette p = Panel5->palette();
        const QImage picture(strip);
        // The picture is scaled to at least 1600 x 32 because a brush repeats beyond its own size.
        // A strip 900 wide gets a picture 1600 wide and can grow to that width before the pattern
        // starts again; resizing does not rescale it.
        if (!picture.isNull()) {
            p.setBrush(QPalette::Window,
                       QBrush(picture.scaled(std::max(Panel5->width(), 1600),
                                             std::max(Panel5->height(), 32), Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation)));
            Panel5->setPalette(p);
        }
    }
    QPalette labels = Panel5->palette();
    for (QLabel* l : {LabelCompany, LabelPrinter, LabelLanguage}) {
        l->setPalette(labels);
        l->setForegroundRole(QPalette::WindowText);
    }
}

// Arranges the window according to the settings and reloads the memo, tab pictures and tree icons.
// It can be repeated at run time: the position entries of the page menu and applySkin call it
// after changing settings.
void TDesktopView::LoadAllResources() {
    DesktopSettings& s = m_config.settings();
    // Keeps both panes usable: with a window width of 1200 and a stored menu width of 180 the
    // request is 220 and 1020. QSplitter then spreads the difference over the space it really has.
    Splitter1->setSizes({std::max(s.Menu_Width, 220), std::max(width() - s.Menu_Width, 400)});
    Panel1->setVisible(s.TreeView_Visible);
    PageControl1->setTabPosition(s.Tab_Pos ? QTabWidget::South : QTabWidget::North);
    MyPageControls->setShape(s.Tab_Pos ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    // The cast relies on buildWidgets having given this parent a QVBoxLayout. The bar is removed
    // before it is inserted, so the index counts the one remaining widget: 0 puts the bar above
    // the page, 1 below it. The status strip is moved in the same way.
    auto* pagesLayout = static_cast<QVBoxLayout*>(MyPageControls->parentWidget()->layout());
    pagesLayout->removeWidget(MyPageControls);
    pagesLayout->insertWidget(s.Tab_Pos ? 1 : 0, MyPageControls);
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->removeWidget(Panel5);
    outer->insertWidget(s.Status_Bar_Pos ? 1 : 0, Panel5);
    // The Info memo.
    const QString memo = m_config.GetUIFile(s.Memo_File);
    if (!memo.isEmpty()) {
        // When the settings name another memo file, the text on screen is first written to the
        // file it came from, since setPlainText below replaces it. An unchanged name or a former
        // file that no longer exists skips the write.
        if (!m_infoFile.isEmpty() && QFileInfo::exists(m_infoFile) && m_infoFile != memo) {
            QSaveFile previous(m_infoFile);
            if (previous.open(QIODevice::WriteOnly)) {
                previous.write(MemoText->toPlainText().toUtf8());
                previous.commit();
            }
        }
        QFile file(memo);
        if (file.open(QIODevice::ReadOnly))
            MemoText->setPlainText(QString::fromUtf8(file.readAll()));
        m_infoFile = memo;
    }
    LoadTabPictures();
    m_treeIcons.ReadTreeViewIcons(m_commands, m_paths);
    applyColoursAndFonts();
}

// Picture tabs need both pictures. If one is not found, the setting itself is switched off, so the
// menu's check mark and the saved configuration agree with what is shown.
void TDesktopView::LoadTabPictures() {
    DesktopSettings& s = m_config.settings();
    const QString normal = m_config.GetUIFile(s.Tab_Normal);
    const QString active = m_config.GetUIFile(s.Tab_Active);
    if (s.Graphic_Tabs && !normal.isEmpty() && !active.isEmpty()) {
        MyPageControls->normal = QImage(normal);
        MyPageControls->active = QImage(active);
        MyPageControls->pictures = true;
    } else {
        s.Graphic_Tabs = false;
        MyPageControls->pictures = false;
    }
    useGrTabs->setChecked(s.Graphic_Tabs);
    // Needed after either branch, because tabSizeHint depends on the pictures just set or switched
    // off.
    SetupTabSize();
    MyPageControls->update();
}

// Makes the layout ask for the tab sizes again and updates the Delete Page entry, which needs at
// least two tabs, as a set keeps its last page, and an unlocked UI.
void TDesktopView::SetupTabSize() {
    MyPageControls->updateGeometry();
    btnDeletePage->setEnabled(MyPageControls->count() >= 2 && !m_config.settings().LockUI);
}

// View and model keep a copy each; changing both here keeps tree captions and icon captions in one
// language.
void TDesktopView::setSessionLanguage(int language) {
    m_sessionLanguage = language;
    m_model.language = language;
}

// Fills the box and hands the dispatcher the same plain captions, which LoadDesktopData later
// passes to the model. With checked at -1 a filled box still shows its first entry, but the
// dispatcher keeps -1, meaning that no company is open.
void TDesktopView::setCompanies(const QStringList& captions, int checked) {
    m_filling = true;
    QStringList plain;
    for (const QString& c : captions)
        plain << GetCaptionFromBtn(c);
    MyCompanyComboBox->clear();
    MyCompanyComboBox->addItems(plain);
    if (checked >= 0)
        MyCompanyComboBox->setCurrentIndex(checked);
    m_dispatcher.companyBox = plain;
    m_dispatcher.checkedCompany = checked;
    m_filling = false;
}

void TDesktopView::setPrinters(const QStringList& captions, int checked) {
    m_filling = true;
    MyPrinterComboBox->clear();
    for (const QString& c : captions)
        MyPrinterComboBox->addItem(GetCaptionFromBtn(c));
    if (checked >= 0)
        MyPrinterComboBox->setCurrentIndex(checked);
    // Unlike the companies, printers and languages are given to the dispatcher with their captions
    // as received, not in the plain form shown in the box.
    m_dispatcher.printerItems = captions;
    m_filling = false;
}

void TDesktopView::setLanguages(const QStringList& captions, int checked) {
    m_filling = true;
    MyLanguageComboBox->clear();
    for (const QString& c : captions)
        MyLanguageComboBox->addItem(GetCaptionFromBtn(c));
    if (checked >= 0)
        MyLanguageComboBox->setCurrentIndex(checked);
    m_dispatcher.languageItems = captions;
    // Read back from the box instead of copied from checked: with checked at -1 a filled box
    // stands at 0, and an empty one at -1.
    m_dispatcher.languageBoxIndex = MyLanguageComboBox->currentIndex();
    m_filling = false;
}

void TDesktopView::setTools(const QStringList& captions) {
    m_dispatcher.toolItems = captions;
}

// Takes over a new menu, for example after a change of language. With recompose the icon captions
// are rebuilt too, as they are drawn into the bitmaps.
void TDesktopView::setMainMenu(const TMenuNode& menu, bool recompose) {
    m_mainMenu = menu;
    // Both point to items of the old tree, which is about to be refilled; kept, they would dangle
    // and a later release or double click would use them.
    m_pendingNode = nullptr;
    m_ranNode = nullptr;
    m_treeIcons.ConvertMainMenuToTreeView(TreeView1, m_mainMenu, m_commands, m_paths,
                                          m_sessionLanguage);
    if (recompose) {
        m_model.RenameAllLayers();
        RedrawPage();
    }
    // The status strip's labels follow the Settings submenus.
    // French puts a (non-breaking) space before the colon.
    const QString colon = msg("desktopview.labelColon", m_sessionLanguage);
    // The first three children of the Settings menu supply the words for company, printer and
    // language. A missing child leaves its label as it was.
    const TMenuNode* settings = m_mainMenu.child(OptionsMenuIndex);
    if (settings) {
        if (const TMenuNode* n = settings->child(0))
            LabelCompany->setText(GetCaptionFromBtn(n->caption) + colon);
        if (const TMenuNode* n = settings->child(1))
            LabelPrinter->setText(GetCaptionFromBtn(n->caption) + colon);
        if (const TMenuNode* n = settings->child(2))
            LabelLanguage->setText(GetCaptionFromBtn(n->caption) + colon);
    }
    // The refilled tree takes its expanded nodes from the stored configuration, not from the tree
    // that was just replaced.
    restoreExpandedNodes(m_config.settings().nodeLines);
}

void TDesktopView::LoadDesktopData() {
    // The panel size goes in first because the model uses it as the least size of a page.
    // setCompanies must have run before, since the names and the checked position come from the
    // dispatcher.
    m_model.panelSize = Panel3->viewport()->size();
    m_model.LoadDesktopData(m_dispatcher.companyBox, m_dispatcher.checkedCompany);
    DrawPagesMenu();
}

// Collects the state that lives in widgets into the settings and then has the configuration
// written. isHidden is used instead of isVisible because the latter is also false when merely the
// window around the panel is not shown.
void TDesktopView::SaveIniFile() {
    DesktopSettings& s = m_config.settings();
    s.TreeView_Visible = !Panel1->isHidden();
    // A hidden panel has no width in the splitter, so the last width is kept for the next time it
    // appears.
    if (Splitter1->sizes().value(0) > 0 && !Panel1->isHidden())
        s.Menu_Width = Splitter1->sizes().value(0);
    if (QWidget* w = window()) {
        s.Win_X = w->x();
        s.Win_Y = w->y();
        s.Win_Width = w->width();
        s.Win_Height = w->height();
    }
    m_config.SaveIniFile(m_model, m_sessionLanguage, expandedNodes(), MemoText->toPlainText());
}

void TDesktopView::AddNewCompanySet(const QString& company) {
    m_model.AddNewCompanySet(company);
    DrawPagesMenu();
}

// ---------------------------------------------------------------- pages and tabs

void TDesktopView::DrawPagesMenu() {
    // Removing and adding tabs changes the current one repeatedly; the flag keeps those changes
    // from switching pages. The remembered page is shown if the set still has it, otherwise the
    // first tab, which is "@" when there are no pages.
    m_filling = true;
    while (MyPageControls->count() > 0)
        MyPageControls->removeTab(0);
    TPageSet* set = m_model.currentSet();
    QString show;
    if (set)
        for (const auto& page : set->pages) {
            const int i = MyPageControls->addTab(page->name);
            MyPageControls->setTabTextColor(i, m_config.settings().tabsFont.qcolor());
            if (page->name == set->rememberedPage)
                show = page->name;
        }
    if (MyPageControls->count() == 0)
        MyPageControls->addTab(QStringLiteral("@"));
    if (show.isEmpty())
        show = MyPageControls->tabText(0);
    for (int i = 0; i < MyPageControls->count(); ++i)
        if (MyPageControls->tabText(i) == show)
            MyPageControls->setCurrentIndex(i);
    m_filling = false;
    // The tab's signal was silenced above, so the page switch is made explicitly, once, after the
    // bar is complete.
    GoToPageByName(show);
    SetupTabSize();
}

// Returns whether the model knows the page. The manager list and the canvas are refreshed in both
// cases, as each page has its own icons and zoom.
bool TDesktopView::GoToPageByName(const QString& name) {
    const bool found = m_model.GoToPageByName(name);
    if (m_manager)
        m_manager->refreshList();
    SetBkgImgScale();
    return found;
}

// Acts only if the model accepts the company. The box entry is then looked up without regard to
// letter case and set silently, so no second command results.
void TDesktopView::SelectCompanyPageSet(const QString& company) {
    if (m_model.SelectCompanyPageSet(company, m_dispatcher.companyBox)) {
        m_filling = true;
        const int index = MyCompanyComboBox->findText(company, Qt::MatchFixedString);
        if (index >= 0)
            MyCompanyComboBox->setCurrentIndex(index);
        m_filling = false;
        DrawPagesMenu();
    }
}

bool TDesktopView::DeleteThisPage(const QString& name) {
    if (!m_model.DeleteThisPage(name))
        return false;
    DrawPagesMenu();
    return true;
}

// Without a page the scale is 1.0. Mouse positions are divided by this value, so a page's scale
// must not become zero.
double TDesktopView::viewScale() const {
    TDesktopPage* page = m_model.currentPage();
    return page ? page->scale : 1.0;
}

void TDesktopView::setViewScale(double scale) {
    // The zoom is stored in the page, so each page keeps its own when the user moves between them.
    // Without a page the value is dropped.
    if (TDesktopPage* page = m_model.currentPage())
        page->scale = scale;
    SetBkgImgScale();
}

// Stores the name as resolved by GetUIFile and loads the picture once; later resizes work from
// this copy. A file that cannot be read gives a null image, and SetBkgImgScale then draws the
// gradient instead.
void TDesktopView::LoadBkg(const QString& file) {
    DesktopSettings& s = m_config.settings();
    s.Bkg_File = m_config.GetUIFile(file);
    m_backgroundPicture = s.Bkg_File.isEmpty() ? QImage() : QImage(s.Bkg_File);
    SetBkgImgScale();
    DisableLastLayer();
}

// Fits the background, scroll bars and canvas to the current icons, panel and zoom. It has to run
// after whatever changes one of these: a resize, a moved, added or deleted icon, a page switch or
// a new background.
void TDesktopView::SetBkgImgScale() {
    const QSize panel = Panel3->viewport()->size();
    m_model.panelSize = panel;
    const QSize content = m_model.contentExtent();
    // The content is at least as large as the panel, so this holds only if no icon sticks out.
    // With a panel of 800 x 600 and an icon reaching to x 950, the content is 950 x 600 and scroll
    // bars are allowed.
    const bool fits = content.width() <= panel.width() && content.height() <= panel.height();
    if (!m_backgroundPicture.isNull()) {
        m_background = QImage(content, QImage::Format_RGB32);
        QPainter painter(&m_background);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double aspect = double(content.width()) / std::max(content.height(), 1);
        const double pw = m_backgroundPicture.width(), ph = m_backgroundPicture.height();
        QRectF source;
        // Cuts the picture to the page's proportions instead of distorting it, keeping the upper
        // left part. For a page of 800 x 600, a 1600 x 900 picture uses its left 1200 x 900, and a
        // 600 x 900 picture its top 600 x 450.
        if (pw / ph > aspect)
            source = QRectF(0, 0, aspect * ph, ph);
        else
            source = QRectF(0, 0, pw, pw / aspect);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(content)), m_backgroundPicture, source);
    } else {
        m_background = MyFillBkg(fits ? panel.width() : content.width(),
                                 fits ? panel.height() : content.height(), m_config.settings());
    }
    const Qt::ScrollBarPolicy policy = fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    Panel3->setHorizontalScrollBarPolicy(policy);
    Panel3->setVerticalScrollBarPolicy(policy);
    const double scale = viewScale();
    // Background and icons are in page units, so the widget's size is the page size times the
    // zoom. Rounding up keeps a partial last pixel: 801 at 1.1 is 881.1 and becomes 882.
    m_canvas->resize(
        QSize(qCeil(m_background.width() * scale), qCeil(m_background.height() * scale)));
    m_canvas->update();
}

void TDesktopView::RedrawPage() {
    m_canvas->update();
}

void TDesktopView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The background image is rendered for one panel size, so it has to be made again for the new
    // one.
    SetBkgImgScale();
}

// ---------------------------------------------------------------- mouse on a page

void TDesktopView::DisableLastLayer() {
    // Forgets the hovered and selected icons, with the delete entry following. It does not change
    // a location; putting a lifted icon back is the work of MoveLastLayerDown.
    m_model.DisableLastLayer();
    BtnDeleteIcon->setEnabled(false);
}

// Undoes the lift of (-2, -2) that PageViewMouseMove gave the hovered icon. Picture files, kind
// -1, were not lifted and stay put. With forget the tag is cleared as well, so a further call
// cannot lower the same icon again.
void TDesktopView::MoveLastLayerDown(bool forget) {
    if (TDesktopIcon* hovered = m_model.GetLayerInfoByTag(m_model.hoveredTag)) {
        if (hovered->data.kind != -1)
            hovered->location.translate(2, 2);
        if (forget)
            m_model.hoveredTag = 0;
        RedrawPage();
    } else if (forget) {
        m_model.hoveredTag = 0;
    }
}

void TDesktopView::PopupMenu2Popup() {
    MoveLastLayerDown(true);
    m_dispatcher.currentCommand = nullptr;
    // clear() sends textChanged if the edit held text; with the flag set, SystemCommandChange
    // returns early instead of dispatching an empty command.
    m_dispatching = true;
    SystemCommand->clear();
    m_dispatching = false;
}

// Tracks the hovered icon and drags icons about. Entering an icon lifts it, and a later move over
// the same icon drags it while Ctrl or the left button is held and the UI is unlocked. Positions
// are in page units.
void TDesktopView::PageViewMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                     const QPointF& pos) {
    // Kept for PageViewMouseUp, which must not run the icon's command when the release ends a
    // drag.
    m_dragged = buttons & Qt::LeftButton;
    // While a press has captured an icon, moves go to that icon even if the pointer outruns it;
    // otherwise the topmost icon under the pointer counts.
    TDesktopIcon* layer =
        m_captureTag ? m_model.GetLayerInfoByTag(m_captureTag) : m_model.iconAt(pos);
    TDesktopIcon* hovered = m_model.GetLayerInfoByTag(m_model.hoveredTag);
    // An enabled delete entry means that an icon was chosen by a right press; the hovered tag is
    // then kept instead of forgotten.
    const bool keepSelection = BtnDeleteIcon->isEnabled();
    if (!layer) {
        if (!hovered || hovered->data.kind != -1)
            MoveLastLayerDown(!keepSelection);
        return;
    }
    if (layer != hovered) {
        // The old icon is lowered while hoveredTag still names it, so this has to come before the
        // new tag is stored.
        MoveLastLayerDown(!keepSelection);
        m_model.hoveredTag = layer->tag;
        if (layer->data.kind != -1) {
            m_model.bringToFront(layer->tag);
            layer->location.translate(-2, -2);
        }
        RedrawPage();
        return;
    }
    if (((modifiers & Qt::ControlModifier) || (buttons & Qt::LeftButton)) &&
        !m_config.settings().LockUI) {
        m_model.SetLayerXY(pos.x(), pos.y(), m_model.GetLayerIndexByTag(layer->tag), 5);
        if (m_manager && m_manager->isVisible() && !Panel1->isHidden())
            m_manager->showIcon(layer, true);
        // A dragged icon can pass the edge of the content, so the page may have to grow or shrink
        // with each move.
        SetBkgImgScale();
    }
}

// A right press on an icon selects it for deletion, unless the UI is locked. Other presses drop
// the selection, and a press on the hovered icon captures it until the release.
void TDesktopView::PageViewMouseDown(Qt::MouseButton button, const QPointF& pos) {
    // Remembered as the place for a picture inserted from the page menu, which is opened by this
    // same press.
    m_pressPoint = pos;
    TDesktopIcon* layer = m_model.iconAt(pos);
    const bool locked = m_config.settings().LockUI;
    if (button == Qt::RightButton && layer && !locked) {
        m_model.selectedTag = layer->tag;
        BtnDeleteIcon->setEnabled(true);
        // Returns before the code below disables the delete entry again, so the context menu that
        // follows finds it enabled.
        return;
    }
    if (!(button == Qt::RightButton && layer && locked)) {
        BtnDeleteIcon->setEnabled(false);
        m_model.selectedTag = 0;
    }
    if (layer && layer->tag == m_model.hoveredTag) {
        m_captureTag = layer->tag;
        // Shows the icon pressed. Followed through for an icon resting at (100, 100): hovering
        // puts it at (98, 98), the press at (102, 102), the release back at (98, 98), and leaving
        // it at (100, 100). The offsets in the move, press and release handlers must stay matched.
        if (layer->data.kind != -1)
            layer->location.translate(4, 4);
        if (m_manager)
            m_manager->showIcon(layer, false);
        RedrawPage();
    }
}

// Ends the capture, raises the pressed icon back to its hover position and, after a plain left
// click, runs its command. Without a hovered icon there is nothing to undo or run.
void TDesktopView::PageViewMouseUp(Qt::MouseButton button, const QPointF& pos) {
    TDesktopIcon* layer =
        m_captureTag ? m_model.GetLayerInfoByTag(m_captureTag) : m_model.iconAt(pos);
    m_captureTag = 0;
    TDesktopIcon* hovered = m_model.GetLayerInfoByTag(m_model.hoveredTag);
    if (!hovered)
        return;
    if (!layer) {
        if (hovered->data.kind != -1)
            hovered->location.translate(-2, -2);
        DisableLastLayer();
        m_dispatcher.currentCommand = nullptr;
        m_dispatching = true;
        SystemCommand->clear();
        m_dispatching = false;
        RedrawPage();
        return;
    }
    // A picture file was not moved by the press and has no command, so the release does nothing
    // for it.
    if (layer != hovered || hovered->data.kind == -1)
        return;
    hovered->location.translate(-4, -4);
    m_dispatching = true;
    SystemCommand->clear();
    m_dispatching = false;
    RedrawPage();
    // Only the left button runs an icon's command; the right one opens the page menu.
    if (m_dragged || button != Qt::LeftButton)
        return;
    TCommandRecord* command = m_commands.GetCmdListPtr(hovered->data.menu);
    // An icon whose menu position matches no entry of the command list is shown but runs nothing.
    if (!command)
        return;
    m_dispatcher.currentCommand = command;
    // The dispatcher finds a Tools program by its name, so the caption takes the place of the
    // record's code before it is run.
    if (m_dispatcher.IsProgramName(hovered->data.caption))
        command->code = hovered->data.caption;
    PrintSelectedCmdNew(command);
    m_dispatcher.currentCommand = nullptr;
}

void TDesktopView::PageViewWheelDown() {
    setViewScale(zoomIn(viewScale()));
}

void TDesktopView::PageViewWheelUp() {
    setViewScale(zoomOut(viewScale()));
}

bool TDesktopView::PageViewDragOver() const {
    return !m_config.settings().LockUI;
}

// Makes an icon, centred on the drop point, for the command that is selected in the tree. Nodes
// without a record and disabled commands are refused. The event filter that started the drag
// resets currentCommand once the drag is over.
void TDesktopView::PageViewDragDrop(const QPointF& pos) {
    if (m_config.settings().LockUI)
        return;
    QTreeWidgetItem* node = TreeView1->currentItem();
    TCommandRecord* record = TCommandTree::recordOf(node);
    if (!record)
        return;
    m_dispatcher.currentCommand = record;
    if (!record->enabled) {
        m_dispatcher.currentCommand = nullptr;
        return;
    }
    Placement placement;
    placement.name = node->text(0).trimmed();
    placement.left = pos.x();
    placement.top = pos.y();
    placement.centred = true;
    // The three menu positions link the icon to its command: a later click looks the record up
    // with them, not with the caption.
    std::copy(std::begin(record->menu), std::end(record->menu), placement.menu);
    m_model.CreateIcon(placement);
    if (m_manager)
        m_manager->refreshList();
    SetBkgImgScale();
}

// ---------------------------------------------------------------- command tree

bool TDesktopView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return runs the current node and is swallowed, so the tree does not act on it too; other
        // keys go on to the tree.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && TreeView1->currentItem()) {
            runTreeNode(TreeView1->currentItem());
            return true;
        }
        return false;
    }
    if (watched != TreeView1->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* e = static_cast<QMouseEvent*>(event);
        const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
        // While a node is waiting for its release, further presses and presses of other buttons
        // are left to the tree.
        if (e->button() != Qt::LeftButton || m_pendingNode)
            return false;
        QTreeWidgetItem* node = TreeView1->itemAt(e->position().toPoint());
        // Keeps a double click from running a node twice. If the node was already selected, the
        // first release ran it, and the second press is ignored here. If it was not, the first
        // click merely selected it, m_ranNode is null, and the second press leads to the run.
        if (doubleClick && node && node == m_ranNode) {
            // Its first click ran the node already.
            m_ranNode = nullptr;
            return false;
        }
        m_ranNode = nullptr;
        // A click first selects the node; the press on the selected node is the one that
        // runs, and so does the second press of a double click.
        if (node && (node == TreeView1->currentItem() || doubleClick)) {
            prepareNodeCommand(node);
            // Despite its name this is the x position of the press in pixels; the drag test below
            // measures from it.
            m_pressColumn = int(e->position().x());
            m_pendingNode = node;
        }
        return false;
    }
    if (event->type() == QEvent::MouseMove) {
        auto* e = static_cast<QMouseEvent*>(event);
        // A drag starts after more than 10 pixels of sideways movement: from a press at 40, the
        // pointer at 50 does not start one and at 51 does. Vertical movement is not counted.
        if ((e->buttons() & Qt::LeftButton) && m_pendingNode &&
            std::abs(e->position().x() - m_pressColumn) > 10) {
            // Cleared before the drag, so that a release afterwards does not run the node as if it
            // had been clicked.
            m_pendingNode = nullptr;
            auto* drag = new QDrag(TreeView1);
            auto* mime = new QMimeData;
            mime->setData(QLatin1String(CommandMime), QByteArray("1"));
            drag->setMimeData(mime);
            // Blocks until the drop or its cancellation, so PageViewDragDrop runs inside this call
            // and the command can be reset right after it.
            drag->exec(Qt::CopyAction);
            m_dispatcher.currentCommand = nullptr;
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !m_pendingNode)
            return false;
        // Both pointers are settled before the command runs, because a command can lead to
        // setMainMenu, which refills the tree and resets them; setting them afterwards would bring
        // back a pointer to a deleted item.
        m_ranNode = m_pendingNode;
        m_pendingNode = nullptr;
        if (TCommandRecord* command = m_dispatcher.currentCommand) {
            PrintSelectedCmdNew(command);
            m_dispatcher.currentCommand = nullptr;
        }
        return false;
    }
    return false;
}

// Makes the node's record the current command and returns it, or nullptr for a node without a
// record, leaving the current command alone. The caller resets currentCommand when it is done.
TCommandRecord* TDesktopView::prepareNodeCommand(QTreeWidgetItem* node) {
    TCommandRecord* record = TCommandTree::recordOf(node);
    if (!record)
        return nullptr;
    m_dispatcher.currentCommand = record;
    // A Tools program, and a company, printer or language of the Settings lists, is named by
    // its node: the dispatcher finds it by that name.
    const bool settingsItem = record->menu[0] == OptionsMenuIndex && record->menu[2] >= 100;
    if (settingsItem || m_dispatcher.IsProgramName(node->text(0)))
        record->code = node->text(0);
    return record;
}

void TDesktopView::runTreeNode(QTreeWidgetItem* node) {
    if (TCommandRecord* record = prepareNodeCommand(node))
        PrintSelectedCmdNew(record);
    m_dispatcher.currentCommand = nullptr;
}

// Numbers the nodes depth first, counting collapsed ones and their children too. For A (expanded)
// with children B and C (expanded), followed by D, the numbers are 0, 1, 2 and 3, and the result
// is 0 and 2. The numbers fit only a tree of the same shape.
QList<int> TDesktopView::expandedNodes() const {
    QList<int> out;
    int index = 0;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        if (item->isExpanded())
            out << index;
        ++index;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        walk(TreeView1->topLevelItem(i));
    return out;
}

// Walks the tree in the same order as expandedNodes, so both numberings have to change together.
// Entries that are not numbers are skipped, as are numbers beyond the tree. It expands nodes but
// does not collapse those already open.
void TDesktopView::restoreExpandedNodes(const QStringList& nodes) {
    QSet<int> wanted;
    for (const QString& n : nodes) {
        bool ok = false;
        const int i = n.toInt(&ok);
        if (ok)
            wanted.insert(i);
    }
    int index = 0;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        if (wanted.contains(index) && item->childCount() > 0)
            item->setExpanded(true);
        ++index;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        walk(TreeView1->topLevelItem(i));
}

// Keeps the expansion in memory for RestoreTreeView; the configuration is not touched. Each call
// replaces the previous state.
void TDesktopView::SaveTreeView() {
    m_savedTree = expandedNodes();
}

void TDesktopView::RestoreTreeView() {
    // The numbers are turned into text because restoreExpandedNodes takes the lines as the
    // configuration stores them.
    QStringList nodes;
    for (int n : m_savedTree)
        nodes << QString::number(n);
    restoreExpandedNodes(nodes);
}

// ---------------------------------------------------------------- the command edit

void TDesktopView::PrintSelectedCmdNew(TCommandRecord* record) {
    // Runs a record by putting its code into the command edit. A null or disabled record, or one
    // without a code, empties the edit instead.
    if (record && !record->code.isEmpty() && record->enabled) {
        // Setting an identical text sends no textChanged, so a code still standing in the edit has
        // to be dispatched directly.
        if (SystemCommand->text() == record->code)
            SystemCommandChange(record->code);
        else
            SystemCommand->setText(record->code);
    } else {
        SystemCommand->clear();
    }
}

// Hands the text to the dispatcher and empties the edit once something was done with it. If the
// outcome is Nothing, the text stays.
void TDesktopView::SystemCommandChange(const QString& text) {
    // Reached when the view itself clears the edit: there is no command to run, and the hovered
    // icon is merely lowered.
    if (m_dispatching) {
        MoveLastLayerDown(true);
        return;
    }
    const auto outcome = m_dispatcher.SystemCommandChange(text);
    if (outcome != TSystemCommand::Outcome::Nothing) {
        m_dispatching = true;
        SystemCommand->clear();
        m_dispatching = false;
    }
}

// Sends the chosen entry down the same path as a command, where the dispatcher recognises it by
// its caption. An empty box, or one being filled, is ignored.
void TDesktopView::comboChanged(QComboBox* box) {
    if (m_filling || box->count() == 0)
        return;
    // A text that is no entry of the box falls back to the first one, so what is dispatched below
    // is an existing entry.
    if (box->findText(box->currentText(), Qt::MatchExactly) < 0) {
        box->setCurrentIndex(0);
        box->setEditText(box->itemText(0));
    }
    const QString entry = box->itemText(box->currentIndex());
    if (box == MyLanguageComboBox) {
        // The Tools captions of the language left behind still name their programs.
        if (box->currentIndex() == 0)
            m_dispatcher.toolCaptionsLanguage1 = m_dispatcher.toolItems;
        else if (box->currentIndex() == 1)
            m_dispatcher.toolCaptionsLanguage2 = m_dispatcher.toolItems;
        // The new index and the language file's texts are in place before the entry is dispatched.
        m_dispatcher.languageBoxIndex = box->currentIndex();
        LoadUILanguage(entry);
    }
    if (SystemCommand->text() == entry)
        SystemCommandChange(entry);
    else
        SystemCommand->setText(entry);
    if (box != MyCompanyComboBox)
        GetSystemInfo(false);
}

// ---------------------------------------------------------------- page menu commands

void TDesktopView::setLocked(bool locked) {
    m_config.settings().LockUI = locked;
    LockUI->setChecked(locked);
    // actions() lists the top level only; disabling a submenu's entry closes off everything
    // beneath it. The Lock UI entry stays enabled, as it is the way back.
    const QList<QAction*> actions = PopupMenu2->actions();
    for (QAction* a : actions)
        if (a != LockUI && !a->isSeparator())
            a->setEnabled(!locked);
    // The loop enabled every remaining entry, so those with conditions of their own are corrected
    // here: Delete Page needs a second page, and the hidden reset entry stays off.
    if (!locked) {
        ResetDesktop1->setEnabled(false);
        btnDeletePage->setEnabled(MyPageControls->count() >= 2);
    }
    BtnDeleteIcon->setEnabled(false);
}

void TDesktopView::LockUIClick() {
    // Qt has already switched the check mark when this runs, so isChecked is the state wanted.
    // setLocked setting the same mark again does not trigger the action.
    setLocked(LockUI->isChecked());
    DisableLastLayer();
}

// Places a picture file on the page as an icon. A non-empty argument is used as the file and skips
// the dialog; a cancelled dialog or a missing page makes no icon.
void TDesktopView::btnInsertImageClick(const QString& chosen) {
    QString file = chosen;
    if (file.isEmpty()) {
        QStringList patterns;
        // Builds the dialog's filter from the registered formats: png and bmp would give "Pictures
        // (*.png *.bmp)".
        for (const QString& f : TDesktopModel::pictureFormats())
            patterns << QStringLiteral("*.") + f;
        file = QFileDialog::getOpenFileName(
            this, btnInsertImage->text(), dialogFolder(),
            QStringLiteral("Pictures (%1)").arg(patterns.join(QLatin1Char(' '))));
    }
    if (!file.isEmpty() && m_model.currentPage()) {
        Placement placement;
        placement.name = QFileInfo(file).absoluteFilePath();
        // The picture goes where the mouse was last pressed, which is where the page menu was
        // opened.
        placement.left = m_pressPoint.x();
        placement.top = m_pressPoint.y();
        placement.centred = true;
        m_model.CreateIcon(placement);
        if (m_manager)
            m_manager->refreshList();
        SetBkgImgScale();
    }
    DisableLastLayer();
}

void TDesktopView::BtnDeleteIconClick() {
    TDesktopIcon* icon = m_model.GetLayerInfoByTag(m_model.selectedTag);
    if (!icon)
        return;
    // The tag is copied because the icon is about to be deleted. The selection is cleared before
    // that, so no tag is left naming an icon that no longer exists.
    const int tag = icon->tag;
    DisableLastLayer();
    m_model.DeleteLayerInfoByTag(tag);
    if (m_manager)
        m_manager->refreshList();
    SetBkgImgScale();
}

// Puts the window back to 80 percent of the screen, centred, and applies the shared configuration
// file as a skin if it exists. When the view is itself the top window, size and place are left
// alone.
void TDesktopView::ResetDesktop1Click() {
    if (QWidget* w = window(); w && w != this) {
        const QRect screen =
            w->screen() ? w->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
        // A usable screen area of 1920 x 1040 gives 1536 x 832. The resize comes before the move,
        // as the centre is computed from the new size.
        w->resize(qRound(screen.width() * 0.8), qRound(screen.height() * 0.8));
        w->move(screen.center() - w->rect().center());
    }
    if (QFileInfo::exists(m_config.sharedFilePath()))
        applySkin(m_config.sharedFilePath());
    DisableLastLayer();
}

// Reads a skin file into the settings and commands and then renews what depends on them. The
// background picture is reloaded only if the skin changed it, the icons are rebuilt for new fonts,
// and the layout and page size follow.
void TDesktopView::applySkin(const QString& path) {
    const SkinResult result = ReadSkinInifile(path, m_config, m_commands);
    if (result.backgroundChanged)
        LoadBkg(m_config.settings().Bkg_File);
    m_model.RenameAllLayers();
    LoadTabPictures();
    LoadAllResources();
    Panel1->setVisible(!Panel1->isHidden());
    SetBkgImgScale();
    update();
    emit skinOptionsChanged();
}

// Takes its texts from the language file already loaded for the view. The numbers are shared with
// applyLanguageValue: key 4 labels the save buttons in both places, and key 52 names the skins.
// Keys without a widget here are passed over.
void TDesktopView::translateSkinDialog(TMySkinDialog& dialog) const {
    m_language.applyTo([&](int key, const QString& value) {
        switch (key) {
        case 4:
            dialog.btnSave->setText(value);
            break;
        case 31:
            dialog.btnClose->setText(value);
            break;
        case 52:
            dialog.labelSkins->setText(value);
            dialog.setWindowTitle(value);
            break;
        case 53:
            dialog.LabelKeywords->setText(value);
            break;
        case 54:
            dialog.btnApplySkin->setText(value);
            break;
        default:
            break;
        }
    });
}

void TDesktopView::btnSkinClick() {
    TMySkinDialog dialog(m_paths, m_config.settings(), this);
    translateSkinDialog(dialog);
    if (dialog.exec() == QDialog::Accepted && !TMySkinDialog::selectedSkinPath().isEmpty()) {
        // The text in the dialog is written back to the chosen skin file first, so that applySkin,
        // which reads the file, picks up changes made in the dialog.
        QSaveFile file(TMySkinDialog::selectedSkinPath());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(dialog.MemoSkins->toPlainText().toUtf8());
            file.commit();
        }
        applySkin(TMySkinDialog::selectedSkinPath());
    }
    DisableLastLayer();
}

void TDesktopView::btnNewPageClick() {
    TNewPageDialog dialog(this, TNewPageDialog::Mode::New, m_config.settings());
    dialog.setWindowTitle(m_language.text(QStringLiteral("Add Page"), QStringLiteral("Add Page")));
    // The dialog is given the view to work on, and its result is not read here.
    dialog.exec();
    DisableLastLayer();
}

void TDesktopView::BtnRenamepageClick() {
    TNewPageDialog dialog(this, TNewPageDialog::Mode::Rename, m_config.settings());
    dialog.setWindowTitle(
        m_language.text(QStringLiteral("Rename Page"), QStringLiteral("Rename Page")));
    dialog.exec();
    DisableLastLayer();
}

void TDesktopView::btnDeletePageClick() {
    TDeletePageDlg dialog(this, m_config.settings());
    dialog.setWindowTitle(
        m_language.text(QStringLiteral("Delete Page"), QStringLiteral("Delete Page")));
    dialog.exec();
    // The number of pages may have dropped to one, and the last page cannot be deleted.
    btnDeletePage->setEnabled(MyPageControls->count() >= 2 && !m_config.settings().LockUI);
    DisableLastLayer();
}

// The manager window is created once and reused, so its font, colour and list are brought up to
// date before it is shown. It is not modal: the page stays usable, and raise brings a window that
// is already open to the front.
void TDesktopView::DesktopManager1Click() {
    m_manager->applyTreeFont(m_config.settings().treeFont.toQFont(),
                             colorFromTColor(m_config.settings().Menu_Color));
    m_manager->refreshList();
    m_manager->show();
    m_manager->raise();
    DisableLastLayer();
}

void TDesktopView::BtnTreeViewClick() {
    // isHidden tells the panel's own state, so passing it to setVisible switches the panel over;
    // the page area changes width with it and is fitted below.
    Panel1->setVisible(Panel1->isHidden());
    SetBkgImgScale();
    DisableLastLayer();
}

// ---------------------------------------------------------------- language file

void TDesktopView::LoadUILanguage(const QString& languageName) {
    m_language.load(languageName, m_paths);
    // A language without texts leaves the captions on screen as they are.
    if (m_language.lines().isEmpty())
        return;
    m_language.applyTo([this](int key, const QString& value) { applyLanguageValue(key, value); });
    SetupTabSize();
}

// Puts one numbered text of the language file into the widgets that show it; a text can serve
// several, such as key 12 for both "Top" entries. A new widget needs its key here to be
// translated.
void TDesktopView::applyLanguageValue(int key, const QString& v) {
    switch (key) {
    case 0:
        PageControl1->setTabText(0, v);
        btnMenuColor->setText(v);
        break;
    case 2:
        PageControl1->setTabText(1, v);
        break;
    case 3:
        BtnFileOpen->setText(v);
        break;
    case 4:
        BtnFileSave->setText(v);
        BtnFileSave2->setText(v);
        break;
    case 12:
        top1->setText(v);
        top2->setText(v);
        break;
    case 13:
        Bottom1->setText(v);
        Bottom2->setText(v);
        break;
    case 26:
        BtnRenamepage->setText(v);
        break;
    case 27:
        btnNewPage->setText(v);
        break;
    case 28:
        btnDeletePage->setText(v);
        break;
    case 32:
        btnSetBkgColor->setText(v);
        btnSetBkgImage->setText(v);
        break;
    case 34:
        Colors1->setText(v);
        break;
    case 35:
        btnInsertImage->setText(v);
        break;
    case 36:
        btnFonts1->setText(v);
        break;
    case 37:
        Headers1->setText(v);
        break;
    case 38:
        Labels1->setText(v);
        break;
    case 39:
        Tabs1->setText(v);
        break;
    case 40:
        btnResetDesktop->setText(v);
        break;
    case 41:
        BtnTreeView->setText(v);
        break;
    case 42:
        BtnDeleteIcon->setText(v);
        break;
    case 43:
        LockUI->setText(v);
        break;
    case 44:
        BtnCollapseAll->setText(v);
        break;
    case 45:
        btnExpandAll->setText(v);
        break;
    case 46:
        DesktopManager1->setText(v);
        break;
    case 47:
        btnTabsPos->setText(v);
        break;
    case 48:
        btnStatusBarPos->setText(v);
        break;
    case 49:
        btnStatusBarColor->setText(v);
        break;
    case 50:
        btnPanelsColor->setText(v);
        break;
    case 51:
        useGrTabs->setText(v);
        break;
    case 52:
        if (btnSkin->isEnabled())
            btnSkin->setText(v);
        break;
    case 55:
        PageControl1->setTabText(2, v);
        break;
    case 56:
        // Pages still named by the previous language's default name take the new one.
        if (m_model.defaultPageName != v && m_model.renamePages(m_model.defaultPageName, v))
            DrawPagesMenu();
        // Replaced only after renamePages has used the old name to find the pages. With "Home"
        // becoming "Accueil", assigning first would make the search look for "Accueil" and leave
        // the "Home" pages as they are.
        m_model.defaultPageName = v;
        break;
    case 59:
        btnOptionsColor->setText(v);
        break;
    default:
        break;
    }
    // The manager window gets every key, including those without a case above, and picks out its
    // own.
    if (m_manager)
        m_manager->applyLanguageValue(key, v);
}

// ---------------------------------------------------------------- System tab

QStringList systemFolderListing(const QString& programFolder, const QString& dataFolder,
                                const QString& companyCode) {
    // Gives the folder above the one named, with forward slashes and a closing slash:
    // "C:\orvel\pgm\" becomes "C:/orvel/pgm" and then "C:/orvel/".
    auto parentOf = [](QString folder) {
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        return folder.left(folder.lastIndexOf(QLatin1Char('/')) + 1);
    };
    const QString a = parentOf(programFolder);
    const QString b = parentOf(dataFolder);
    QStringList folders;
    // Collects subfolders depth first. The flag tells whether data folders belong in this walk.
    // Symbolic links are left out, which keeps a link to a parent folder from sending the walk
    // round in circles.
    std::function<void(const QString&, bool)> walk = [&](const QString& folder, bool company) {
        const QDir dir(folder);
        for (const QFileInfo& entry : dir.entryInfoList(
                 QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted)) {
            const QString name = entry.fileName();
            // A folder beginning with DATA, in either letter case, is listed if that is its whole
            // name or if the rest equals the company code. For company 01, "DATA" and "data01" are
            // listed and "DATA02" is not; a skipped folder is not entered either.
            if (name.toUpper().startsWith(QLatin1String("DATA"))) {
                if (!company)
                    continue;
                if (name.size() != 4 && name.mid(4).trimmed() != companyCode.trimmed())
                    continue;
            }
            folders << entry.absoluteFilePath();
            walk(entry.absoluteFilePath(), company);
        }
    };
    // With different parent folders the data folders are taken from the data side only. With the
    // same parent a single walk covers both, so no folder is listed twice.
    if (a != b) {
        walk(a, false);
        walk(b, true);
    } else {
        walk(a, true);
    }
    QStringList lines;
    const QLocale locale;
    for (int i = 0; i < folders.size(); ++i) {
        lines << QStringLiteral("  ");
        lines << QStringLiteral("Folder :%1 >> %2").arg(i + 1).arg(folders[i]);
        // Counts the files of this one folder, hidden ones included: it numbers the lines and ends
        // up as the total.
        int n = 0;
        for (const QFileInfo& file :
             QDir(folders[i]).entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
            ++n;
            lines << QStringLiteral("%1 =  %2 = %3 = %4")
                         .arg(n)
                         .arg(file.fileName())
                         .arg(file.size())
                         .arg(locale.toString(file.lastModified(), QLocale::ShortFormat));
        }
        lines << QStringLiteral("Total Files in %1 = %2").arg(folders[i]).arg(n);
    }
    return lines;
}

// Rebuilds the System memo from the session. With scan the folder listing is added, which walks
// the disk; tab changes and box selections therefore pass false, and the Scan button passes true.
void TDesktopView::GetSystemInfo(bool scan) {
    MemoSystem->clear();
    QStringList lines;
    if (const TLinkSection* s = m_session) {
        // No password or connection secret is listed here.
        lines << QStringLiteral("user : ") + s->user << QStringLiteral("username : ") + s->username
              << QStringLiteral("comp : ") + s->comp
              << QStringLiteral("comp_name : ") + s->comp_name
              << QStringLiteral("language : ") + QString::number(s->language)
              << QStringLiteral("LangStr : ") + s->LangStr
              << QStringLiteral("printer : ") + s->printer
              << QStringLiteral("pgmdrive : ") + s->pgmdrive
              << QStringLiteral("drive : ") + s->drive
              << QStringLiteral("pgmdir : ") + m_paths.programFolder
              << QStringLiteral("datadir : ") + m_paths.dataFolder
              << QStringLiteral("session_id : ") + QString::number(s->session_id)
              << QStringLiteral("detail : ") + QString::number(s->detail)
              << QStringLiteral("field : ") + s->field << QStringLiteral("pgmName : ") + s->pgmName;
        if (scan)
            lines << systemFolderListing(m_paths.programFolder, m_paths.dataFolder, s->comp);
    } else if (scan) {
        lines << systemFolderListing(m_paths.programFolder, m_paths.dataFolder, QString());
    }
    MemoSystem->setPlainText(lines.join(QLatin1Char('\n')));
}

} // namespace orvel
