/*
 * Builds three desktop dialogs: a modeless manager that edits the icons of the current page, and
 * two dialogs that create, rename or delete pages. The manager keeps no icon data of its own: each
 * edit turns list rows into model icons, writes straight into the model and has the view redraw.
 * Values loaded into its number editors are set under m_filling, so they do not come back as
 * edits. The page dialogs work on names copied from the view's tabs and touch the model or view
 * only when OK is clicked.
 */
#include "desktop/pagedialogs.h"

#include "desktop/desktopview.h"
#include "desktop/skins.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace orvel {

// ---------------------------------------------------------------- desktop manager

TLayerManagerForm::TLayerManagerForm(TDesktopView* view) : QDialog(view), m_view(view) {
    setObjectName(QStringLiteral("TLayerManagerForm"));
    setWindowTitle(QStringLiteral("Desktop Manager"));
    // Modeless but kept on top, so the desktop stays usable while its icons are being edited here.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    resize(415, 615);
    setMinimumSize(415, 415);
    auto* layout = new QVBoxLayout(this);
    GaugeBar1 = new QSlider(Qt::Horizontal, this);
    GaugeBar1->setObjectName(QStringLiteral("GaugeBar1"));
    GaugeBar1->setRange(0, 255);
    GaugeBar1->setSingleStep(5);
    GaugeBar1->setValue(255);
    layout->addWidget(GaugeBar1);
    ListLayers = new QListWidget(this);
    ListLayers->setObjectName(QStringLiteral("ListLayers"));
    ListLayers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListLayers->setIconSize(QSize(54, 27));
    ListLayers->setDragEnabled(false);
    // The custom policy makes the list emit customContextMenuRequested, which opens PopupMenu
    // further down.
    ListLayers->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(ListLayers, 1);

    GroupBox1 = new QGroupBox(QStringLiteral("Image Properties:"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    Label7 = new QLabel(QStringLiteral("Name:"), GroupBox1);
    DT_Icon_Name = new QLabel(GroupBox1);
    LabelX = new QLabel(QStringLiteral("X:"), GroupBox1);
    LabelY = new QLabel(QStringLiteral("Y:"), GroupBox1);
    DT_Icon_X = new QSpinBox(GroupBox1);
    DT_Icon_Y = new QSpinBox(GroupBox1);
    for (QSpinBox* box : {DT_Icon_X, DT_Icon_Y}) {
        box->setRange(-100000, 100000);
        box->setSingleStep(10);
        // Lets eventFilter see a press on the box before the value changes, which is when the
        // starting position has to be noted.
        box->installEventFilter(this);
    }
    Label6 = new QLabel(QStringLiteral("Group Align:"), GroupBox1);
    DT_Align_X = new QComboBox(GroupBox1);
    // The index of an entry is passed to align() as the choice: 0, the blank one, does nothing, 1
    // to 3 line up on the first icon and 4 spaces equally. Both boxes must keep this order, since
    // applyLanguageValue also sets the texts by index.
    DT_Align_X->addItems({QString(), QStringLiteral("Left sides"), QStringLiteral("Centers"),
                          QStringLiteral("Right sides"), QStringLiteral("Space equally")});
    DT_Align_Y = new QComboBox(GroupBox1);
    DT_Align_Y->addItems({QString(), QStringLiteral("Tops"), QStringLiteral("Centers"),
                          QStringLiteral("Bottoms"), QStringLiteral("Space equally")});
    Label3 = new QLabel(QStringLiteral("Scale:"), GroupBox1);
    DT_Icon_Sc = new QSpinBox(GroupBox1);
    DT_Icon_Sc->setRange(10, 300);
    DT_Icon_Sc->setSingleStep(10);
    DT_Icon_Sc->setValue(100);
    Label5 = new QLabel(QStringLiteral("Alpha:"), GroupBox1);
    DT_Icon_Alpha = new QSpinBox(GroupBox1);
    DT_Icon_Alpha->setRange(0, 255);
    DT_Icon_Alpha->setSingleStep(10);
    DT_Icon_Alpha->setValue(255);
    Label4 = new QLabel(QStringLiteral("Appearance:"), GroupBox1);
    DT_Icon_dm = new QComboBox(GroupBox1);
    // The index is stored directly as the icon's mode, so the order of these three entries is part
    // of the data.
    DT_Icon_dm->addItems(
        {QStringLiteral("Normal"), QStringLiteral("Glow"), QStringLiteral("Transparent")});
    grid->addWidget(Label7, 0, 0);
    grid->addWidget(DT_Icon_Name, 0, 1, 1, 3);
    grid->addWidget(LabelX, 1, 0);
    grid->addWidget(DT_Icon_X, 1, 1);
    grid->addWidget(LabelY, 1, 2);
    grid->addWidget(DT_Icon_Y, 1, 3);
    grid->addWidget(Label6, 2, 0);
    grid->addWidget(DT_Align_X, 2, 1);
    grid->addWidget(DT_Align_Y, 2, 2, 1, 2);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(DT_Icon_Sc, 3, 1);
    grid->addWidget(Label5, 3, 2);
    grid->addWidget(DT_Icon_Alpha, 3, 3);
    grid->addWidget(Label4, 4, 0);
    grid->addWidget(DT_Icon_dm, 4, 1, 1, 3);
    layout->addWidget(GroupBox1);

    PopupMenu = new QMenu(this);
    Delete1 = PopupMenu->addAction(QStringLiteral("Delete"));
    Delete1->setObjectName(QStringLiteral("Delete1"));
    Increment1 = PopupMenu->addMenu(QStringLiteral("Increment"));
    Increment1->setObjectName(QStringLiteral("Increment1"));
    Delta1 = Increment1->addAction(QStringLiteral("Delta=1"));
    Delta10 = Increment1->addAction(QStringLiteral("Delta=10"));
    Delta25 = Increment1->addAction(QStringLiteral("Delta=25"));
    for (QAction* a : {Delta1, Delta10, Delta25})
        a->setCheckable(true);
    // Matches the single step of 10 given to the position, scale and alpha boxes above.
    Delta10->setChecked(true);
    setEditorsEnabled(false);
    applyShellDialogLook(this, view->config().settings());

    // The signals are connected after the start values are set, so building the form triggers no
    // handler. The slider fades this window only: 255 is fully opaque and 51 gives an opacity of
    // 0.2.
    connect(GaugeBar1, &QSlider::valueChanged, this,
            [this](int v) { setWindowOpacity(v == 255 ? 1.0 : v / 255.0); });
    // Changes made while the form fills its own controls are ignored here and in the number boxes
    // below; otherwise showing an icon would move or rescale it.
    connect(ListLayers, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_filling)
            ListLayersClick();
    });
    connect(ListLayers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->exec(ListLayers->viewport()->mapToGlobal(p)); });
    connect(DT_Icon_X, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_filling)
            DT_Icon_XChange(v);
    });
    connect(DT_Icon_Y, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_filling)
            DT_Icon_YChange(v);
    });
    connect(DT_Icon_Sc, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_filling)
            DT_Icon_ScChange(v);
    });
    connect(DT_Icon_Alpha, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_filling)
            DT_Icon_AlphaChange(v);
    });
    // The combo boxes use activated, which Qt emits for a choice by the user and not for
    // setCurrentIndex, so no m_filling test is needed.
    connect(DT_Icon_dm, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { DT_Icon_dmChange(i); });
    connect(DT_Align_X, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { DT_Align_XChange(i); });
    connect(DT_Align_Y, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { DT_Align_YChange(i); });
    connect(Delete1, &QAction::triggered, this, [this] { Delete1Click(); });
    connect(Delta1, &QAction::triggered, this, [this] { setIncrement(1); });
    connect(Delta10, &QAction::triggered, this, [this] { setIncrement(10); });
    connect(Delta25, &QAction::triggered, this, [this] { setIncrement(25); });
}

// A press on either position box refreshes the starting values of both. The event is only observed
// and goes on to the base class, so the box still reacts to it.
bool TLayerManagerForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && (watched == DT_Icon_X || watched == DT_Icon_Y))
        DT_Icon_XClick();
    return QDialog::eventFilter(watched, event);
}

// Sets the step of all four number boxes. For several selected icons the step of a position box is
// also the distance moved, see moveSelected.
void TLayerManagerForm::setIncrement(int step) {
    for (QSpinBox* box : {DT_Icon_X, DT_Icon_Y, DT_Icon_Sc, DT_Icon_Alpha})
        box->setSingleStep(step);
    // The three actions are independent check items, and a click on the checked one would uncheck
    // it. Setting all three leaves exactly the chosen one marked.
    Delta1->setChecked(step == 1);
    Delta10->setChecked(step == 10);
    Delta25->setChecked(step == 25);
}

// The colour becomes the list's background (the Base role); the text colour is left alone.
void TLayerManagerForm::applyTreeFont(const QFont& font, const QColor& color) {
    ListLayers->setFont(font);
    QPalette p = ListLayers->palette();
    p.setColor(QPalette::Base, color);
    ListLayers->setPalette(p);
}

// Receives one translated text per call and ignores keys it doesn't know. Field labels and the
// group title get a colon added, while menu entries, box entries and the window title take the
// text as it is.
void TLayerManagerForm::applyLanguageValue(int key, const QString& v) {
    const QString colon = v + QLatin1Char(':');
    switch (key) {
    case 5:
        GroupBox1->setTitle(colon);
        break;
    case 6:
        Label7->setText(colon);
        break;
    case 7:
        Label6->setText(colon);
        break;
    case 8:
        DT_Align_X->setItemText(1, v);
        break;
    // Centers and, under key 11, Space equally stand at the same index in both align boxes, so one
    // text serves both.
    case 9:
        DT_Align_X->setItemText(2, v);
        DT_Align_Y->setItemText(2, v);
        break;
    case 10:
        DT_Align_X->setItemText(3, v);
        break;
    case 11:
        DT_Align_X->setItemText(4, v);
        DT_Align_Y->setItemText(4, v);
        break;
    case 12:
        DT_Align_Y->setItemText(1, v);
        break;
    case 13:
        DT_Align_Y->setItemText(3, v);
        break;
    case 14:
        Delete1->setText(v);
        break;
    case 15:
        Increment1->setTitle(v);
        break;
    case 16:
        Label3->setText(colon);
        break;
    case 17:
        Label5->setText(colon);
        break;
    case 18:
        Label4->setText(colon);
        break;
    case 19:
        DT_Icon_dm->setItemText(0, v);
        break;
    case 20:
        DT_Icon_dm->setItemText(1, v);
        break;
    case 21:
        DT_Icon_dm->setItemText(2, v);
        break;
    case 46:
        setWindowTitle(v);
        break;
    default:
        break;
    }
}

// Rebuilds the rows from the current page, or leaves the list empty when there is no page. The row
// number is the index into managerList, which the other methods rely on when they look up an icon.
// The selection is lost, so the editors end up disabled.
void TLayerManagerForm::refreshList() {
    m_filling = true;
    ListLayers->clear();
    if (TDesktopPage* page = m_view->model().currentPage())
        for (int i = 0; i < page->managerList.size(); ++i) {
            auto* item = new QListWidgetItem(page->managerList[i], ListLayers);
            item->setSizeHint(QSize(0, 30));
            // A row may have no icon behind it, or an icon without a picture; it then shows its
            // text only. Pictures are scaled to 27 pixels high to fit the icon size set in the
            // constructor.
            if (TDesktopIcon* icon = m_view->model().GetLayerPtrByListIndex(i);
                icon && !icon->bitmap.isNull())
                item->setIcon(QIcon(
                    QPixmap::fromImage(icon->bitmap.scaledToHeight(27, Qt::SmoothTransformation))));
        }
    m_filling = false;
    setEditorsEnabled(false);
}

// Rows come back in ascending order whatever order they were clicked in. align() depends on this:
// its reference is the topmost selected icon in the list.
QList<int> TLayerManagerForm::selectedRows() const {
    QList<int> rows;
    for (int i = 0; i < ListLayers->count(); ++i)
        if (ListLayers->item(i)->isSelected())
            rows << i;
    return rows;
}

// May return nullptr for a row that has no icon, so callers test the result.
TDesktopIcon* TLayerManagerForm::iconOfRow(int row) const {
    return m_view->model().GetLayerPtrByListIndex(row);
}

void TLayerManagerForm::setEditorsEnabled(bool enabled) {
    // The list type is spelled out because the spin and combo boxes have different pointer types,
    // from which no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{DT_Icon_X, DT_Icon_Y, DT_Align_X, DT_Align_Y,
                                                      DT_Icon_Sc, DT_Icon_Alpha, DT_Icon_dm})
        w->setEnabled(enabled);
}

// Shows an icon picked outside the list. The row selection is dropped, so moveSelected can act on
// the hovered icon instead. While moving, scale and appearance are loaded too; otherwise the shown
// position becomes the starting point for the next step. A null icon changes nothing.
void TLayerManagerForm::showIcon(TDesktopIcon* icon, bool moving) {
    if (!icon)
        return;
    m_filling = true;
    // Must come after m_filling is set, or ListLayersClick would run and reset the hovered icon.
    ListLayers->clearSelection();
    DT_Icon_Name->setText(icon->data.caption);
    DT_Icon_X->setValue(qRound(icon->location.left()));
    DT_Icon_Y->setValue(qRound(icon->location.top()));
    DT_Icon_Alpha->setValue(icon->data.alpha);
    if (moving) {
        DT_Icon_Sc->setValue(icon->data.scale);
        // Keeps an out-of-range stored mode from selecting an entry that doesn't exist.
        DT_Icon_dm->setCurrentIndex(std::clamp(icon->data.mode, 0, 2));
    } else {
        m_lastX = DT_Icon_X->value();
        m_lastY = DT_Icon_Y->value();
    }
    m_filling = false;
}

// Enables the editors for any selection but loads values only for exactly one row. With several
// rows the boxes keep their old numbers, which then serve as a base for relative moves.
void TLayerManagerForm::ListLayersClick() {
    const QList<int> rows = selectedRows();
    setEditorsEnabled(!rows.isEmpty());
    // From here on edits belong to the list selection, not to an icon hovered earlier.
    m_view->model().hoveredTag = 0;
    if (rows.size() != 1)
        return;
    TDesktopIcon* icon = iconOfRow(rows.first());
    if (!icon)
        return;
    m_filling = true;
    DT_Icon_X->setValue(qRound(icon->location.left()));
    DT_Icon_Y->setValue(qRound(icon->location.top()));
    // Read back from the boxes rather than from the icon, so rounding and the range limit are
    // already applied.
    m_lastX = DT_Icon_X->value();
    m_lastY = DT_Icon_Y->value();
    DT_Icon_Sc->setValue(icon->data.scale);
    DT_Icon_dm->setCurrentIndex(std::clamp(icon->data.mode, 0, 2));
    DT_Icon_Alpha->setValue(icon->data.alpha);
    DT_Icon_Name->setText(icon->data.caption);
    m_filling = false;
}

// Handles both axes. With no row selected and a hovered icon, that icon goes to the value; with at
// most one row, the icon of the current row does. In both cases the other coordinate is kept. With
// several rows the value only gives a direction, and each icon moves by one step from where it is.
void TLayerManagerForm::moveSelected(bool horizontal, int value) {
    TDesktopModel& model = m_view->model();
    const QList<int> rows = selectedRows();
    auto place = [&](TDesktopIcon* icon, double x, double y) {
        model.SetLayerXY(x, y, model.GetLayerIndexByTag(icon->tag), 1);
    };
    TDesktopIcon* hovered = model.GetLayerInfoByTag(model.hoveredTag);
    // A reference, so the assignment at the end updates the stored value of the right axis.
    int& last = horizontal ? m_lastX : m_lastY;
    if (hovered && rows.isEmpty()) {
        place(hovered, horizontal ? value : hovered->location.left(),
              horizontal ? hovered->location.top() : value);
    } else if (rows.size() <= 1) {
        const int row = ListLayers->currentRow();
        if (TDesktopIcon* icon = iconOfRow(row))
            place(icon, horizontal ? value : icon->location.left(),
                  horizontal ? icon->location.top() : value);
    } else {
        const int step = (horizontal ? DT_Icon_X : DT_Icon_Y)->singleStep();
        // With a last value of 100 and a step of 10, a new value of 110 moves every selected icon
        // by +10, and 90 moves them by -10. Typing 250 also gives just +10, so the spacing between
        // the icons is kept.
        const int delta = value > last ? step : -step;
        for (int row : rows)
            if (TDesktopIcon* icon = iconOfRow(row))
                place(icon, icon->location.left() + (horizontal ? delta : 0),
                      icon->location.top() + (horizontal ? 0 : delta));
    }
    last = value;
    m_view->SetBkgImgScale();
}

// Serves both position boxes despite its name. Clearing the hovered tag makes the following change
// go to the list rows.
void TLayerManagerForm::DT_Icon_XClick() {
    m_lastX = DT_Icon_X->value();
    m_lastY = DT_Icon_Y->value();
    m_view->model().hoveredTag = 0;
}

void TLayerManagerForm::DT_Icon_XChange(int value) {
    moveSelected(true, value);
}

void TLayerManagerForm::DT_Icon_YChange(int value) {
    moveSelected(false, value);
}

// The size is always computed from the bitmap, not from the current size, so repeated changes
// don't add up rounding errors. A bitmap 64 wide at 50 percent becomes 32 wide; the left and top
// edges stay where they are.
void TLayerManagerForm::DT_Icon_ScChange(int value) {
    for (int row : selectedRows())
        if (TDesktopIcon* icon = iconOfRow(row)) {
            icon->data.scale = value;
            icon->location.setWidth(value * icon->bitmap.width() / 100.0);
            icon->location.setHeight(value * icon->bitmap.height() / 100.0);
        }
    m_view->SetBkgImgScale();
}

// Works on selected rows only, whereas the position boxes can also reach a hovered icon. No size
// or position changes, so redrawing the page is enough.
void TLayerManagerForm::DT_Icon_AlphaChange(int value) {
    for (int row : selectedRows())
        if (TDesktopIcon* icon = iconOfRow(row))
            icon->data.alpha = value;
    m_view->RedrawPage();
}

void TLayerManagerForm::DT_Icon_dmChange(int index) {
    for (int row : selectedRows())
        if (TDesktopIcon* icon = iconOfRow(row))
            icon->data.mode = index;
    m_view->RedrawPage();
}

// Does nothing for the blank choice or when fewer than two selected rows have an icon. The second
// check also keeps the divisor of the equal spacing at 1 or more.
void TLayerManagerForm::align(bool horizontal, int choice) {
    const QList<int> rows = selectedRows();
    if (rows.size() < 2 || choice < 1)
        return;
    TDesktopModel& model = m_view->model();
    QList<TDesktopIcon*> icons;
    for (int row : rows)
        if (TDesktopIcon* icon = iconOfRow(row))
            icons << icon;
    if (icons.size() < 2)
        return;
    auto place = [&](TDesktopIcon* icon, double along, int alignment) {
        const int index = model.GetLayerIndexByTag(icon->tag);
        // The alignment code tells SetLayerXY which point of the icon the coordinates mean.
        // Horizontally the codes 1, 2 and 3 stand for left, centre and right, with y as the top
        // edge, so the other axis doesn't move.
        if (horizontal) {
            const double y = icon->location.top();
            model.SetLayerXY(along, y, index, alignment);
        } else {
            // Vertical codes keep the left edge: 1 top, 4 middle, 7 bottom.
            model.SetLayerXY(icon->location.left(), along, index, alignment);
        }
    };
    const QRectF ref = icons.first()->location;
    if (choice == 4) {
        auto centre = [&](TDesktopIcon* i) {
            return qRound(horizontal ? i->location.center().x() : i->location.center().y());
        };
        int smallest = INT_MAX, largest = INT_MIN;
        for (TDesktopIcon* i : icons) {
            const int c = centre(i);
            // Icons far off the desktop don't stretch the span, but they still get a place in the
            // row below and are so brought back.
            if (c < -10000 || c > 10000)
                continue;
            smallest = std::min(smallest, c);
            largest = std::max(largest, c);
        }
        // True only when every centre was skipped, as the two start values are then unchanged.
        if (smallest > largest)
            return;
        // Centres at 100, 400 and 160 give a span of 300 and a step of 150, so the icons land at
        // 100, 250 and 400. They are placed in list order, not by their former position: the
        // second row's icon moves from 400 to 250.
        const double step = double(largest - smallest) / (icons.size() - 1);
        for (int n = 0; n < icons.size(); ++n)
            place(icons[n], qRound(smallest + n * step), horizontal ? 2 : 4);
    } else {
        // Starts at 1 because the first icon is the reference and stays put.
        for (int n = 1; n < icons.size(); ++n) {
            if (horizontal) {
                // Indexed by choice; entry 0 is a filler, since choice 0 was turned away at the
                // top.
                const double at[] = {0, double(qRound(ref.left())),
                                     double(qRound(ref.center().x())), double(qRound(ref.right()))};
                place(icons[n], at[choice], choice);
            } else {
                const double at[] = {0, double(qRound(ref.top())), double(qRound(ref.center().y())),
                                     double(qRound(ref.bottom()))};
                const int codes[] = {0, 1, 4, 7};
                place(icons[n], at[choice], codes[choice]);
            }
        }
    }
    m_view->SetBkgImgScale();
}

void TLayerManagerForm::DT_Align_XChange(int index) {
    align(true, index);
}

void TLayerManagerForm::DT_Align_YChange(int index) {
    align(false, index);
}

// Removes the selected rows together with their icons from the current page, then rebuilds the
// list.
void TLayerManagerForm::Delete1Click() {
    TDesktopModel& model = m_view->model();
    TDesktopPage* page = model.currentPage();
    if (!page)
        return;
    QList<int> rows = selectedRows();
    // Icons first, then the lines from the last to the first.
    for (int row : rows)
        if (TDesktopIcon* icon = iconOfRow(row))
            page->icons.removeAt(model.GetLayerIndexByTag(icon->tag));
    // Going from the highest row down keeps the remaining row numbers valid. Deleting rows 2 and 5
    // takes an icon with managerIndex 7 to 6 and then to 5, which matches its line in the
    // shortened list.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        for (const auto& icon : page->icons)
            if (icon->data.managerIndex > row)
                --icon->data.managerIndex;
        if (row < page->managerList.size())
            page->managerList.removeAt(row);
    }
    model.DisableLastLayer();
    refreshList();
    m_view->SetBkgImgScale();
}

// ---------------------------------------------------------------- page dialogs

namespace {
// The stretch in front pushes both buttons to the right edge.
void buttonsRow(QVBoxLayout* layout, QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
}
} // namespace

// One form for both jobs: the mode picks the title here and later the rules for the name and what
// OK does.
TNewPageDialog::TNewPageDialog(TDesktopView* view, Mode mode, const DesktopSettings& settings)
    : QDialog(view), m_view(view), m_mode(mode) {
    setObjectName(QStringLiteral("TNewPageDialog"));
    setWindowTitle(mode == Mode::New ? QStringLiteral("New Page") : QStringLiteral("Rename Page"));
    auto* layout = new QVBoxLayout(this);
    NamesListBox = new QListWidget(this);
    NamesListBox->setObjectName(QStringLiteral("NamesListBox"));
    Label1 = new QLabel(QStringLiteral("Name:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    PageName = new QLineEdit(this);
    PageName->setObjectName(QStringLiteral("PageName"));
    PageName->setMaxLength(255);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    // Stays disabled until PageNameChange accepts a name.
    OKBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    layout->addWidget(NamesListBox);
    layout->addWidget(Label1);
    layout->addWidget(PageName);
    buttonsRow(layout, OKBtn, CancelBtn);
    resize(340, 320);
    applyShellDialogLook(this, settings);
    view->uiLanguage().applyTo([this](int key, const QString& v) {
        if (key == 29)
            Label1->setText(v + QLatin1Char(':'));
        else if (key == 30)
            OKBtn->setText(v);
        else if (key == 31)
            CancelBtn->setText(v);
    });
    // FormShow: the current tabs, nothing selected, the name empty.
    for (int i = 0; i < view->MyPageControls->count(); ++i)
        NamesListBox->addItem(view->MyPageControls->tabText(i));
    connect(NamesListBox, &QListWidget::itemClicked, this, [this] { NamesListBoxClick(); });
    // textEdited fires for typing only, not for setText, which is why NamesListBoxClick calls
    // PageNameChange itself.
    connect(PageName, &QLineEdit::textEdited, this, &TNewPageDialog::PageNameChange);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty name gives false, so callers check for emptiness separately.
bool TNewPageDialog::hasForbiddenCharacter(const QString& name) {
    for (QChar c : name)
        if (QStringLiteral(",/=[]~").contains(c))
            return true;
    return false;
}

void TNewPageDialog::NamesListBoxClick() {
    if (QListWidgetItem* item = NamesListBox->currentItem()) {
        PageName->setText(item->text());
        PageNameChange(item->text());
    }
}

// Decides whether OK is enabled. Surrounding spaces are dropped and names are compared without
// regard to case, so "Main" and "main " count as the same page. A new name must differ from every
// page, a changed one from every page but its own row.
void TNewPageDialog::PageNameChange(const QString& text) {
    const QString name = text.trimmed();
    bool ok = !name.isEmpty();
    if (m_mode == Mode::New) {
        for (int i = 0; i < NamesListBox->count() && ok; ++i)
            ok = NamesListBox->item(i)->text().compare(name, Qt::CaseInsensitive) != 0;
    } else {
        // When renaming, the list is a working copy: typing rewrites the picked row at once, and
        // the model gets the names only in OKBtnClick. Several pages can thus be renamed in turn
        // before OK.
        const int row = NamesListBox->currentRow();
        // Nothing happens to the list until a page is picked.
        if (row < 0)
            ok = false;
        else
            NamesListBox->item(row)->setText(name);
        for (int i = 0; i < NamesListBox->count() && ok; ++i)
            ok = i == row || NamesListBox->item(i)->text().compare(name, Qt::CaseInsensitive) != 0;
    }
    if (hasForbiddenCharacter(name))
        ok = false;
    OKBtn->setEnabled(ok);
}

// Creates one page, or writes the whole edited list back. In both cases the set's remembered page
// is updated before the tabs are drawn again, since it is kept by name and would otherwise hold
// the old one.
void TNewPageDialog::OKBtnClick() {
    TDesktopModel& model = m_view->model();
    const QString name = PageName->text().trimmed();
    if (m_mode == Mode::New) {
        TDesktopPage* page = model.CreateNewPage();
        page->name = name;
        if (TPageSet* set = model.currentSet())
            set->rememberedPage = name;
        m_view->DrawPagesMenu();
    } else if (TPageSet* set = model.currentSet()) {
        // Names are matched to pages by position, so the tabs must be in the order of set->pages.
        // The double bound guards against lists of different length.
        for (int i = 0; i < NamesListBox->count() && i < set->pages.size(); ++i)
            set->pages[i]->name = NamesListBox->item(i)->text();
        if (model.currentPage())
            set->rememberedPage = model.currentPage()->name;
        m_view->DrawPagesMenu();
    }
    m_view->MoveLastLayerDown(true);
    m_view->BtnDeleteIcon->setEnabled(false);
    accept();
}

TDeletePageDlg::TDeletePageDlg(TDesktopView* view, const DesktopSettings& settings)
    : QDialog(view), m_view(view) {
    setObjectName(QStringLiteral("TDeletePageDlg"));
    setWindowTitle(QStringLiteral("Delete Page"));
    auto* layout = new QVBoxLayout(this);
    DelPageListBox = new QListWidget(this);
    DelPageListBox->setObjectName(QStringLiteral("DelPageListBox"));
    // Each click toggles a row, so several pages can be marked without holding a key.
    DelPageListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    OKBtn = new QPushButton(QStringLiteral("Delete"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    layout->addWidget(DelPageListBox);
    buttonsRow(layout, OKBtn, CancelBtn);
    resize(320, 300);
    applyShellDialogLook(this, settings);
    view->uiLanguage().applyTo([this](int key, const QString& v) {
        if (key == 28)
            OKBtn->setText(v);
        else if (key == 31)
            CancelBtn->setText(v);
    });
    for (int i = 0; i < view->MyPageControls->count(); ++i)
        DelPageListBox->addItem(view->MyPageControls->tabText(i));
    // NoUpdate makes the open page the current row without marking it for deletion.
    DelPageListBox->setCurrentRow(view->MyPageControls->currentIndex(),
                                  QItemSelectionModel::NoUpdate);
    connect(DelPageListBox, &QListWidget::itemSelectionChanged, this,
            [this] { DelPageListBoxClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// At least one page has to remain: with three pages, one or two marked rows enable the button and
// three disable it. With a single page it is never enabled.
void TDeletePageDlg::DelPageListBoxClick() {
    const int selected = int(DelPageListBox->selectedItems().size());
    OKBtn->setEnabled(selected >= 1 && selected < DelPageListBox->count());
}

void TDeletePageDlg::OKBtnClick() {
    // Collected before anything is deleted, and by name, because tab positions shift with each
    // deletion.
    QStringList names;
    for (int i = 0; i < DelPageListBox->count(); ++i)
        if (DelPageListBox->item(i)->isSelected())
            names << DelPageListBox->item(i)->text();
    for (const QString& name : names) {
        // Each page is opened before it is deleted.
        m_view->GoToPageByName(name);
        m_view->DeleteThisPage(name);
    }
    // The page shown before may be gone, so the first remaining tab is opened.
    if (m_view->MyPageControls->count() > 0) {
        m_view->MyPageControls->setCurrentIndex(0);
        m_view->GoToPageByName(m_view->MyPageControls->tabText(0));
    }
    m_view->DisableLastLayer();
    accept();
}

} // namespace orvel
