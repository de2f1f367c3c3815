/*
 * Maintenance window for report definitions: a record's number, headings and page are edited
 * through controls, while three strips draw its columns and a grid lists the catalogue fields. The
 * record and the edit belong to the data module; the window keeps m_columns, a working copy of the
 * layout that toggleField changes, writes back to the record and redraws. Moving between records
 * ends in afterNavigate, which locks the fields and rereads the strips. Buttons and keys lead to
 * the same click methods, and those check the editing state themselves. The database is opened on
 * the first activation, not in the constructor.
 */
#include "reportwriter/gl18_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::reportwriter {

namespace {
// An element covers pixels 2 to 23 of the strip's 24 (2 + 21), which leaves one free below.
constexpr int StripHeight = 24;
constexpr int ElementTop = 2;
constexpr int ElementHeight = 21;

// Places a label at a fixed position, with no layout involved. show() is needed because a child
// added to a parent already visible stays hidden until it is shown.
QLabel* stripElement(QWidget* strip, const StripItem& item, const QString& name,
                     const QString& text) {
    auto* l = new QLabel(text, strip);
    l->setObjectName(name);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    l->setFont(f);
    l->setGeometry(item.left, ElementTop, item.width, ElementHeight);
    l->show();
    return l;
}
} // namespace

// The model stores just the column titles; cells are read from the data module on each call, so
// there is no second copy to keep in step. The language is fixed here for the model's lifetime.
CatalogueModel::CatalogueModel(Tgl18_dm& dm, bool french, QObject* parent)
    : QAbstractTableModel(parent), m_dm(dm),
      m_french(french), m_titles{QStringLiteral("Field"), QStringLiteral("Width")} {}

int CatalogueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_dm.catalogue().size());
}

int CatalogueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant CatalogueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CatalogueRow& r = m_dm.catalogue().at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (index.column() == 0)
            return m_french ? r.titleFr : r.title;
        return r.width;
    }
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// Edits go through the data module, which refuses them outside an edit and refuses a negative
// width; on false the cell keeps its value. A width must be a whole number: " 12 " is trimmed to
// 12, while "abc" or an empty text is refused.
bool CatalogueModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    bool ok = true;
    if (index.column() == 0) {
        ok = m_dm.setCatalogueTitle(index.row(), value.toString().left(30), m_french);
    } else {
        const int width = value.toString().trimmed().toInt(&ok);
        ok = ok && m_dm.setCatalogueWidth(index.row(), width);
    }
    if (ok)
        emit dataChanged(index, index);
    return ok;
}

// Editability follows the data module's state at the time of asking, so the form calls reload
// after starting or ending an edit.
Qt::ItemFlags CatalogueModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_dm.editing())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant CatalogueModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return QAbstractTableModel::headerData(section, o, role);
}

bool CatalogueModel::setHeaderData(int section, Qt::Orientation o, const QVariant& value,
                                   int role) {
    if (o != Qt::Horizontal || section < 0 || section >= m_titles.size() ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_titles[section] = value.toString();
    emit headerDataChanged(o, section, section);
    return true;
}

// A full reset, because the data module can replace the whole list without the model being told.
// The view loses its current cell with it, so a field must be selected again before it can be
// toggled.
void CatalogueModel::reload() {
    beginResetModel();
    endResetModel();
}

Tgl18_frm::Tgl18_frm(QWidget* parent)
    : Tgl18_frm(Co_DataModule ? Co_DataModule->Database2.connectionString() : ModuleLink.connection,
                parent) {}

// The order matters: the binding needs the data module's dataset, build() hands the binding to the
// controls, and showRecord uses controls that build() creates, so its signal is connected last.
Tgl18_frm::Tgl18_frm(const QString& systemConnection, QWidget* parent) : TfrmVeltMain(parent) {
    setObjectName(QStringLiteral("Tgl18_frm"));
    setWindowTitle(QStringLiteral("Maintenance of reports"));
    m_dm = std::make_unique<Tgl18_dm>(systemConnection);
    m_binding = new DatasetBinding(m_dm->Table1(), this);
    build();
    connect(m_binding, &DataBinding::recordChanged, this, [this] { showRecord(); });
}

Tgl18_frm::~Tgl18_frm() {
    try {
        m_dm->close();
    } catch (...) {
    }
}

// Creates the controls, lays them out, then connects buttons and keys. The dataset is still closed
// at this point, so the fields start locked and stay so until FormActivate has opened it and an
// edit begins.
void Tgl18_frm::build() {
    const auto [central, page] = addWindowPage(this);
    auto edit = [&](QWidget* parent, const char* name, const char* field, int width) {
        auto* e = new TVeltranaDBEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->SetDataSource(m_binding);
        e->SetDataField(QString::fromLatin1(field));
        e->setFixedWidth(width);
        e->setMaxLength(40);
        return e;
    };
    auto label = [&](QWidget* parent, const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };

    DBNavigator1 = withObjectName(new TDBNavigator(central), "DBNavigator1");
    DBNavigator1->SetDataSource(m_binding);
    DBNavigator1->SetVisibleButtons(
        {TDBNavigator::nbFirst, TDBNavigator::nbPrior, TDBNavigator::nbNext, TDBNavigator::nbLast});
    DBNavigator1->SetHints({QStringLiteral("Beginning of file"), QStringLiteral("Previous record"),
                            QStringLiteral("Next record"), QStringLiteral("End of file")});
    // recordChanged refreshes the radio groups, widths and buttons but not the columns drawn on
    // the strips, so the navigator has to call afterNavigate as well.
    DBNavigator1->OnClick = [this](TDBNavigator*, TDBNavigator::TNavigateBtn) { afterNavigate(); };

    Label1 = label(central, "Label1", "Report number");
    Label2 = label(central, "Label2", "Description");
    Edit_account = edit(central, "Edit_account", "Glmrpt_report", 90);
    // Nine digits give at most 999999999, which fits an int (up to 2147483647), the type in which
    // the number is passed on.
    Edit_account->setMaxLength(9);
    Edit_desc = edit(central, "Edit_desc", "Glmrpt_desc", 320);
    Search_btn = withObjectName(new QToolButton(central), "Search_btn");
    Search_btn->setIcon(searchIcon());
    Search_btn->setToolTip(QStringLiteral("List of reports"));
    Search_btn->setFocusPolicy(Qt::NoFocus);

    GroupBox1 =
        withObjectName(new QGroupBox(QStringLiteral("Report headings"), central), "GroupBox1");
    auto* titles = new QGridLayout(GroupBox1);
    Label3 = label(GroupBox1, "Label3", "Title 1");
    Label4 = label(GroupBox1, "Label4", "Title 2");
    Label5 = label(GroupBox1, "Label5", "Title 3");
    Label6 = label(GroupBox1, "Label6", "Title 4");
    DBEdit1 = edit(GroupBox1, "DBEdit1", "Glmrpt_title1", 320);
    DBEdit2 = edit(GroupBox1, "DBEdit2", "Glmrpt_title2", 320);
    DBEdit3 = edit(GroupBox1, "DBEdit3", "Glmrpt_title3", 320);
    DBEdit4 = edit(GroupBox1, "DBEdit4", "Glmrpt_title4", 320);
    int r = 0;
    for (auto [l, e] : {std::pair<QLabel*, TVeltranaDBEdit*>{Label3, DBEdit1},
                        {Label4, DBEdit2},
                        {Label5, DBEdit3},
                        {Label6, DBEdit4}}) {
        titles->addWidget(l, r, 0);
        titles->addWidget(e, r++, 1);
    }

    DBRadioGroup1 = withObjectName(new TRadioGroup(central), "DBRadioGroup1");
    DBRadioGroup1->setTitle(QStringLiteral("Orientation"));
    // The order is part of the data: index 0 stands for false and 1 for true in the record, here
    // and in the page size group, as showRecord and pageChanged convert them.
    DBRadioGroup1->setItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    DBRadioGroup2 = withObjectName(new TRadioGroup(central), "DBRadioGroup2");
    DBRadioGroup2->setTitle(QStringLiteral("Page Size"));
    DBRadioGroup2->setItems({QStringLiteral("8.5 x 11"), QStringLiteral("8.5 x 14")});

    auto* top = new QGridLayout;
    auto* number = new QHBoxLayout;
    number->addWidget(Edit_account);
    number->addWidget(Search_btn);
    number->addStretch();
    top->addWidget(DBNavigator1, 0, 0, 1, 2, Qt::AlignLeft);
    top->addWidget(Label1, 1, 0);
    top->addLayout(number, 1, 1);
    top->addWidget(Label2, 2, 0);
    top->addWidget(Edit_desc, 2, 1, Qt::AlignLeft);
    top->addWidget(GroupBox1, 3, 0, 1, 2);
    auto* pageBox = new QVBoxLayout;
    pageBox->addWidget(DBRadioGroup1);
    pageBox->addWidget(DBRadioGroup2);
    pageBox->addStretch();
    top->addLayout(pageBox, 1, 2, 3, 1);

    DBGrid1 = withObjectName(new TVeltranaDBGrid(central), "DBGrid1");
    m_catalogue = new CatalogueModel(*m_dm, ModuleLink.language == 2, this);
    DBGrid1->setModel(m_catalogue);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setMinimumWidth(300);
    AddField_btn = withObjectName(
        new QPushButton(QStringLiteral("Add/Remove selected field"), central), "AddField_btn");
    auto* gridBox = new QVBoxLayout;
    gridBox->addWidget(DBGrid1);
    gridBox->addWidget(AddField_btn);
    top->addLayout(gridBox, 0, 3, 4, 1);
    top->setColumnStretch(3, 1);
    page->addLayout(top);

    ScrollBox1 = withObjectName(new QScrollArea(central), "ScrollBox1");
    auto* bands = new QWidget;
    bands->setObjectName(QStringLiteral("Bands"));
    HeadingBand = withObjectName(new QWidget(bands), "HeadingBand");
    DetailBand = withObjectName(new QWidget(bands), "DetailBand");
    TotalBand = withObjectName(new QWidget(bands), "TotalBand");
    // The strips stand at 0, 26 and 52, each 24 high with a gap of 2, and y ends at 78. The scroll
    // area is 102 high, which leaves space for a horizontal bar under the strips. Widths come
    // later from sizeStrips.
    int y = 0;
    for (QWidget* strip : {HeadingBand, DetailBand, TotalBand}) {
        strip->setAutoFillBackground(true);
        QPalette p = strip->palette();
        p.setColor(QPalette::Window, Qt::white);
        strip->setPalette(p);
        strip->move(0, y);
        y += StripHeight + 2;
    }
    bands->setMinimumHeight(y);
    ScrollBox1->setWidget(bands);
    ScrollBox1->setFixedHeight(y + 24);
    page->addWidget(ScrollBox1);

    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), central);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(86);
        return b;
    };
    AddBtn = button("AddBtn", "Add");
    EditBtn = button("EditBtn", "Edit");
    DeleteBtn = button("DeleteBtn", "Delete");
    SaveBtn = button("SaveBtn", "Save");
    CancelBtn = button("CancelBtn", "Cancel");
    HelpBtn = button("HelpBtn", "Help");
    ExitBtn = button("ExitBtn", "Exit");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {AddBtn, EditBtn, DeleteBtn, SaveBtn, CancelBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(HelpBtn);
    buttons->addWidget(ExitBtn);
    page->addLayout(buttons);
    // The two line breaks in front make the question the third line of the memo. message() fetches
    // a text by its line index, so a text must keep its line.
    IntlStrings1 = messageMemo(central, QStringLiteral("\n\nDo you want a total for this column?"));

    connect(AddBtn, &QPushButton::clicked, this, guardedHandler(this, &Tgl18_frm::AddBtnClick));
    connect(EditBtn, &QPushButton::clicked, this, guardedHandler(this, &Tgl18_frm::EditBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl18_frm::DeleteBtnClick));
    connect(SaveBtn, &QPushButton::clicked, this, guardedHandler(this, &Tgl18_frm::SaveBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl18_frm::CancelBtnClick));
    connect(Search_btn, &QToolButton::clicked, this,
            guardedHandler(this, &Tgl18_frm::Search_btnClick));
    connect(AddField_btn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl18_frm::DBGrid1DblClick));
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            guardedHandler(this, &Tgl18_frm::DBGrid1DblClick));
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpBtn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { windowActions().trigger(ScreenAction::Help); }); });
    using A = ScreenAction;
    ActionMap& keys = windowActions();
    registerMaintenanceKeys(keys);
    followEditing(keys, [this] { return m_dm->editing(); });
    // Wraps a cursor step for a key: the binding moves, then afterNavigate redraws the strips, the
    // same sequence a click on the navigator gives.
    auto move = [this](void (DatasetBinding::*step)()) {
        return [this, step] {
            (m_binding->*step)();
            afterNavigate();
        };
    };
    keys.connect(A::Help, [this] { showHelp(); });
    keys.connect(A::Prior, move(&DatasetBinding::prior));
    keys.connect(A::Next, move(&DatasetBinding::next));
    keys.connect(A::First, move(&DatasetBinding::first));
    keys.connect(A::Last, move(&DatasetBinding::last));
    keys.connect(A::Add, [this] { AddBtnClick(); });
    keys.connect(A::Delete, [this] { DeleteBtnClick(); });
    keys.connect(A::List, [this] { Search_btnClick(); });
    keys.connect(A::Edit, [this] { EditBtnClick(); });
    keys.connect(A::Save, [this] { SaveBtnClick(); });
    keys.connect(A::Cancel, [this] { CancelBtnClick(); });
    connect(Edit_account, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tgl18_frm::Edit_accountExit));
    // This also fires when showRecord sets the index from the record; pageChanged tells the two
    // apart by m_showing.
    for (TRadioGroup* g : {DBRadioGroup1, DBRadioGroup2})
        connect(g, &TRadioGroup::itemIndexChanged, this,
                guardedHandler(this, &Tgl18_frm::pageChanged));
    Set_Fields_State(false);
}

// Does its work once, on the first activation. ModuleLink.field holds the family code at that time
// and picks the tables. The grid is reset after the open, since the model was created over a
// catalogue still empty.
void Tgl18_frm::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("gl18") + MainLink.LangStr);
    m_dm->open(ModuleLink.field);
    m_catalogue->reload();
    afterNavigate();
}

QString Tgl18_frm::message(int line) const {
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

int Tgl18_frm::stripWidth() const {
    return HeadingBand->width();
}

void Tgl18_frm::setButtons() {
    const bool ed = m_dm->editing();
    const bool rows = m_dm->Table1().active() && !m_dm->Table1().isEmpty();
    AddBtn->setEnabled(!ed);
    EditBtn->setEnabled(!ed && rows);
    DeleteBtn->setEnabled(!ed && rows);
    SaveBtn->setEnabled(ed);
    CancelBtn->setEnabled(ed);
    DBNavigator1->setEnabled(!ed);
}

// Leaves out the report number and the search button, which are set apart from this: the number is
// open for a new record and locked for a stored one. The grid is not disabled, so its rows can
// still be scrolled while browsing.
void Tgl18_frm::Set_Fields_State(bool on) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{Edit_desc, DBEdit1, DBEdit2, DBEdit3, DBEdit4,
                                         DBRadioGroup1, DBRadioGroup2, GroupBox1, AddField_btn})
        w->setEnabled(on);
    // The catalogue is read-only while browsing.
    // A double click toggles the field's column; a cell is edited by typing or F2.
    DBGrid1->setEditTriggers(on ? QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
}

// Brings the radio groups, strip widths and buttons in line with the current record, but not the
// columns on the strips. m_showing stops setItemIndex from coming back through pageChanged and
// writing to the record that is being read.
void Tgl18_frm::showRecord() {
    Dataset& t = m_dm->Table1();
    if (!t.active() || m_showing)
        return;
    m_showing = true;
    // A new record in an empty table counts as a record; without one, -1 leaves both groups with
    // no choice marked.
    const bool any = !t.isEmpty() || t.state() == Dataset::State::Insert;
    DBRadioGroup1->setItemIndex(
        any ? (t.field(QStringLiteral("Glmrpt_orientation")).asBool() ? 1 : 0) : -1);
    DBRadioGroup2->setItemIndex(any ? (t.field(QStringLiteral("Glmrpt_size")).asBool() ? 1 : 0)
                                    : -1);
    m_showing = false;
    sizeStrips();
    setButtons();
}

// Common end of a move, a delete, a cancel and a search: the fields are locked and the strips
// reread from the record. Calling it during an edit would lock the fields while the edit is still
// open.
void Tgl18_frm::afterNavigate() {
    Set_Fields_State(false);
    Edit_account->setEnabled(false);
    Search_btn->setEnabled(true);
    showRecord();
    DisplayBandInfo();
    setButtons();
}

// The container is resized with the strips because the scroll area takes its scrolling range from
// that widget's size, and there is no layout to do it.
void Tgl18_frm::sizeStrips() {
    const int width = m_dm->Table1().active() ? m_dm->currentPageWidth() : pageWidth(true, false);
    for (QWidget* strip : {HeadingBand, DetailBand, TotalBand})
        strip->resize(width, StripHeight);
    if (QWidget* bands = ScrollBox1->widget())
        bands->resize(width, bands->minimumHeight());
}

void Tgl18_frm::DisplayBandInfo() {
    m_columns = m_dm->layout();
    drawStrips();
}

// Rebuilds the labels from m_columns. The old ones are deleted first, so labels of removed columns
// do not linger and no object name appears twice from an earlier drawing.
void Tgl18_frm::drawStrips() {
    for (QWidget* strip : {HeadingBand, DetailBand, TotalBand})
        qDeleteAll(strip->findChildren<QLabel*>(Qt::FindDirectChildrenOnly));
    for (const StripItem& h : m_columns.headings) {
        QLabel* l = stripElement(HeadingBand, h, h.name, h.caption);
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        l->setPalette(p);
    }
    // A detail column gets two labels at the same place: a hidden one named as the field, and a
    // visible one with an l added to the name, filled with x to show the width. A field called
    // Desc gives Desc and Descl.
    for (const StripItem& d : m_columns.details) {
        stripElement(DetailBand, d, d.name, d.name)->hide();
        stripElement(DetailBand, d, d.name + QLatin1Char('l'),
                     sampleText(QLatin1Char('x'), d.width));
    }
    for (const StripItem& t : m_columns.totals)
        stripElement(TotalBand, t, t.name, sampleText(QLatin1Char('z'), t.width));
}

void Tgl18_frm::pageChanged() {
    if (m_showing)
        return;
    if (m_dm->editing()) {
        // Text still in the edits goes into the record first, ahead of the changes made here.
        m_binding->updateRecord();
        Dataset& t = m_dm->Table1();
        if (DBRadioGroup1->itemIndex() >= 0)
            t.setValue(QStringLiteral("Glmrpt_orientation"), DBRadioGroup1->itemIndex() == 1);
        if (DBRadioGroup2->itemIndex() >= 0)
            t.setValue(QStringLiteral("Glmrpt_size"), DBRadioGroup2->itemIndex() == 1);
    }
    // The columns laid out stay as they are.
    sizeStrips();
}

// The edit starts first, as the button states and the grid's editability depend on it. The strips
// are cleared through m_columns, and the focus comes last because a disabled field cannot take it.
void Tgl18_frm::AddBtnClick() {
    if (m_dm->editing())
        return;
    m_dm->startInsert();
    Set_Fields_State(true);
    Edit_account->setEnabled(true);
    Search_btn->setEnabled(false);
    m_columns = {};
    drawStrips();
    showRecord();
    m_catalogue->reload();
    Edit_account->setFocus();
}

// The number stays locked, so a stored definition is not renumbered here. The strips are not
// redrawn, as they already show this record's columns.
void Tgl18_frm::EditBtnClick() {
    if (m_dm->editing() || m_dm->Table1().isEmpty())
        return;
    m_dm->startEdit();
    Set_Fields_State(true);
    Edit_account->setEnabled(false);
    Search_btn->setEnabled(false);
    setButtons();
    m_catalogue->reload();
    Edit_desc->setFocus();
}

void Tgl18_frm::DeleteBtnClick() {
    if (m_dm->editing() || m_dm->Table1().isEmpty())
        return;
    if (MessageService::instance().show(
            MessageKind::Question, QString(), msg("common.deleteRecord"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, this) != QMessageBox::Ok)
        return;
    m_dm->deleteCurrent();
    afterNavigate();
}

// Collects what is still in the controls, then lets the data module decide. When the number is
// absent or taken, the edit stays open with its contents and the focus goes to the number, so the
// user can enter another and save again.
void Tgl18_frm::SaveBtnClick() {
    if (!m_dm->editing())
        return;
    // A cell still being typed is committed as its editor loses the focus.
    if (QWidget* focused = QApplication::focusWidget(); focused && DBGrid1->isAncestorOf(focused))
        DBGrid1->setFocus();
    m_binding->updateRecord();
    switch (m_dm->save()) {
    case Tgl18_dm::SaveOutcome::NoNumber:
        Edit_account->setEnabled(true);
        Edit_account->setFocus();
        return;
    case Tgl18_dm::SaveOutcome::NumberTaken:
        showInformation(msg("gl18.numberTakenMeanwhile"), this);
        Edit_account->setEnabled(true);
        Edit_account->setFocus();
        return;
    case Tgl18_dm::SaveOutcome::Saved:
        break;
    }
    // The strips keep the columns just saved.
    Set_Fields_State(false);
    Edit_account->setEnabled(false);
    Search_btn->setEnabled(true);
    showRecord();
    m_catalogue->reload();
}

// cancelEdit puts the catalogue back, so the grid is reset after it, and afterNavigate then brings
// back the stored columns.
void Tgl18_frm::CancelBtnClick() {
    if (m_dm->editing())
        m_dm->cancelEdit();
    m_catalogue->reload();
    afterNavigate();
}

// ModuleLink.field carries values both ways: the family code goes in to the list, and a chosen
// report number comes out in the same field.
void Tgl18_frm::Search_btnClick() {
    if (m_dm->editing())
        return;
    Treport_lookfrm list(m_dm->connection());
    // setParent without flags would make the list a child widget inside this window; passing its
    // own flags keeps it a separate one.
    list.setParent(this, list.windowFlags());
    if (!MainLink.LangStr.isEmpty()) {
        try {
            TranslateForm(&list, QStringLiteral("glgetrpt") + MainLink.LangStr);
        } catch (const Error&) {
            // Without its rows the list keeps its own texts.
        }
    }
    ModuleLink.field = m_dm->family().code;
    execModal(list);
    // Closed without a choice, the field still holds the family code: nothing is chosen.
    bool ok = false;
    const int number = ModuleLink.field.trimmed().toInt(&ok);
    ModuleLink.field = m_dm->family().code;
    if (ok && number != 0)
        m_dm->locateDefinition(number);
    afterNavigate();
}

// Acts when the number field of a new record is left. If the number, say 12, already exists,
// numberEntered drops the insert and opens definition 12, so the strips and grid are reloaded and
// the number is locked; a free number carries on with the insert. A move to Cancel is let through,
// so that button still finds the insert to drop.
void Tgl18_frm::Edit_accountExit() {
    if (!m_dm->inserting() || QApplication::focusWidget() == CancelBtn)
        return;
    Edit_account->UpdateRecord();
    const Field& number = m_dm->Table1().field(QStringLiteral("Glmrpt_report"));
    if (!number.isNull() && m_dm->numberEntered(number.asInteger())) {
        Edit_account->setEnabled(false);
        Search_btn->setEnabled(false);
        DisplayBandInfo();
        m_catalogue->reload();
    }
    Set_Fields_State(true);
    setButtons();
    Edit_desc->setFocus();
}

// Serves both the grid's double click and the button. The width column is left out, so with a
// width cell current neither does anything.
void Tgl18_frm::DBGrid1DblClick() {
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid() || current.column() == 1)
        return;
    toggleField(current.row());
}

// Adds the field's column, or removes it when the layout has it. The working copy changes first,
// then goes to the record as a whole and is redrawn; the table itself is written at save.
void Tgl18_frm::toggleField(int row) {
    if (!m_dm->editing() || row < 0 || row >= m_dm->catalogue().size())
        return;
    const CatalogueRow& field = m_dm->catalogue().at(row);
    m_binding->updateRecord();
    if (hasColumn(m_columns, field.name)) {
        removeColumn(m_columns, field.name);
    } else {
        const int page = m_dm->currentPageWidth();
        // A column that does not fit the page ends the call here, before the total question is
        // asked and with the layout unchanged.
        if (!columnFits(m_columns, field.width, page))
            return;
        const bool withTotal = field.total && askYesNo(message(Gl18Line::TotalQuestion), this);
        // Taken through the model, so the caption is in the language the grid shows and includes a
        // title edited but not yet saved.
        const QString caption =
            m_catalogue->data(m_catalogue->index(row, 0), Qt::DisplayRole).toString();
        addColumn(m_columns, field.name, caption, field.width, withTotal, page);
    }
    m_dm->setLayout(m_columns);
    drawStrips();
}

// The topic follows the family: code iv gives gl18iv_frm.
void Tgl18_frm::showHelp() {
    showScreenHelp(QStringLiteral("gl18%1_frm").arg(m_dm->family().code));
}

// Closing the window ends an open edit without saving, because the data module cancels it before
// it closes the dataset.
void Tgl18_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] { m_dm->close(); });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::reportwriter
