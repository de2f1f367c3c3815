/*
 * Builds and runs modal pick lists over master tables. A PickListSpec describes a list as data,
 * and TPickList makes the dataset, grid, search row and buttons from it, with PickFilter deciding
 * the rows shown. Showing the dialog runs the spec's steps in order through the virtual runStep,
 * which some lists override for steps of their own. A chosen row, the Close button or the add
 * button ends in finish(), which may write the result to the link section's field and then accepts
 * the dialog. Leaving by any result goes through done(), which closes the dataset so that the next
 * showing opens it again.
 */
#include "picklists/picklists.h"

#include "forms/datasetmodel.h"
#include "foundation/dataset.h"
#include "foundation/dates.h"
#include "foundation/messagechannel.h"
#include "platform/texts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orvel {

using Step = PickListSpec::Step;

// The grid's model: the dataset's rows, with titles the list (or translation) sets.
class PickGridModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    // Titles by column number. A column beyond the end of this list shows the title of the base
    // model.
    QStringList titles;
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < titles.size())
            return titles[section];
        return DatasetModel::headerData(section, o, role);
    }
    // Takes only horizontal titles in the edit role. The list of titles grows as needed: setting
    // column 2 on an empty list gives three entries, of which the first two are empty and are
    // shown empty.
    bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) override {
        if (o != Qt::Horizontal || role != Qt::EditRole || section < 0)
            return false;
        while (titles.size() <= section)
            titles << QString();
        titles[section] = value.toString();
        // The column is sized for its title too.
        if (Field* f = fieldAt(section))
            f->setDisplayLabel(titles[section]);
        // The header is told first, then the widths are worked out again, because a new title can
        // be wider than the old one.
        emit headerDataChanged(o, section, section);
        applyColumnWidths();
        return true;
    }
    // Takes the editable flag away whatever the base model allows, since the grid is only for
    // choosing.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return DatasetModel::flags(index) & ~Qt::ItemIsEditable;
    }
};

namespace {

// In a dialog a push button is auto-default unless told otherwise, and Enter could then press it.
// Enter is handled in eventFilter instead.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The order matters: field types are declared before the source is set, the filter is complete
// before it is bound, and the grid has its columns before its titles. The dataset stays closed
// here; the steps open it when the dialog is shown.
TPickList::TPickList(PickListSpec definition, Connection& connection, TLinkSection& link,
                     QWidget* parent)
    : QDialog(parent), m_spec(std::move(definition)),
      m_dataset(std::make_unique<Dataset>(connection)), m_link(link) {
    // Drops the first letter of the class name: "Tclient_lookfrm" gives the object name
    // "client_lookfrm".
    setObjectName(m_spec.className.mid(1));
    setWindowTitle(m_spec.title);
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setSizeGripEnabled(true);

    // Declared types win over the defaults given to the grid fields below. Of those, a result
    // field of a numeric list becomes an integer and the rest strings: the accounts list gets an
    // integer Glm_account and a string Glm_description.
    for (const QString& f : m_spec.boolFields)
        m_dataset->declareField(f, FieldType::Bool);
    for (const QString& f : m_spec.dateFields)
        m_dataset->declareField(f, FieldType::Date);
    // The grid's fields exist before the first opening, so the grid has its columns (and
    // translation its titles) while the list is closed.
    for (const QString& f : m_spec.gridFields)
        if (!m_spec.boolFields.contains(f) && !m_spec.dateFields.contains(f))
            m_dataset->declareField(f, m_spec.numericResult && m_spec.resultFields.contains(f)
                                           ? FieldType::Integer
                                           : FieldType::String);
    m_dataset->setReadOnly(true);
    // A query goes before a table name when both are given. With neither, as in the documents
    // list, the dataset has no source until a step of the list sets one.
    if (!m_spec.select.isEmpty())
        m_dataset->setQuery(m_spec.select);
    else if (!m_spec.table.isEmpty())
        m_dataset->setTableName(m_spec.table);

    // The assignment replaces the whole filter, its dataset pointer included, so bind() has to
    // come after it.
    m_filter = PickFilter(m_spec.filterKind, m_spec.chooserColumns, m_spec.inactiveColumn);
    // Set directly, as the dataset is still closed and there is nothing to read again.
    m_filter.filtering = m_spec.filteringAtCreation;
    m_filter.bind(m_dataset.get());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    // The text box and the column chooser exist even in a list without a search row, where they
    // are only hidden, so the steps can use them without a check. The active chooser, the Filter
    // and Refresh buttons and the add button are created only when the spec asks for them.
    Filter_box = new QLineEdit(this);
    Filter_box->setObjectName(QStringLiteral("Filter_box"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // "None" takes item 0, so chooser item n belongs to chooserColumns[n - 1].
    ComboBox1->addItem(QStringLiteral("None"));
    ComboBox1->addItems(m_spec.chooserItems);
    if (m_spec.hasFilter) {
        auto* row = new QHBoxLayout;
        Label1 = new QLabel(QStringLiteral("Search in"), this);
        Label1->setObjectName(QStringLiteral("Label1"));
        Label2 = new QLabel(QStringLiteral("Text"), this);
        Label2->setObjectName(QStringLiteral("Label2"));
        row->addWidget(Label1);
        row->addWidget(ComboBox1, 1);
        row->addWidget(Label2);
        row->addWidget(Filter_box, 2);
        if (!m_spec.inactiveColumn.isEmpty()) {
            cbx_Active = new QComboBox(this);
            cbx_Active->setObjectName(QStringLiteral("cbx_Active"));
            // The order must follow PickFilter::ActiveChoice, because the item's index is used as
            // that value: 0 active, 1 inactive, 2 all.
            cbx_Active->addItems(
                {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
            row->addWidget(cbx_Active);
            // Only the user's choice reads again: a change made by the program (opening,
            // translation refilling the items) reads nothing.
            connect(cbx_Active, &QComboBox::activated, this, [this] { cbx_ActiveChange(); });
        }
        layout->addLayout(row);
        // Lets eventFilter take Enter and the arrow keys before the text box does.
        Filter_box->installEventFilter(this);
    } else {
        Filter_box->hide();
        ComboBox1->hide();
    }
    // Only stores the choice in the filter; the rows shown stay as they are until something reads
    // again.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_filter.columnItem = i; });
    connect(Filter_box, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_filter.text = t; });
    // textEdited comes from the user's typing and not from setText, so a text set by the program
    // does not move the current row.
    connect(Filter_box, &QLineEdit::textEdited, this, [this](const QString& t) { searchTyped(t); });

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(QStringLiteral("Double click to select"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Titles in white bold on the fixed colour; the bold font is the header's own, so the
    // columns are sized for it.
    QFont bold = DBGrid1->horizontalHeader()->font();
    bold.setBold(true);
    DBGrid1->horizontalHeader()->setFont(bold);
    DBGrid1->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: #5a6f8c; color: white; "
                       "border: 1px solid #44546b; padding: 2px 4px; }"));
    m_model = new PickGridModel(*m_dataset, this);
    // Columns before titles: setting a title also writes the display label of the field found at
    // that column.
    bindGrid(m_spec.gridFields);
    m_model->attach(DBGrid1);
    setGridTitles(m_spec.gridTitles);
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    layout->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    if (m_spec.hasFilter) {
        Button1 = button(this, "Button1", QStringLiteral("Filter"));
        Button2 = button(this, "Button2", QStringLiteral("Refresh"));
        buttons->addWidget(Button1);
        buttons->addWidget(Button2);
        connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
        connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    }
    buttons->addStretch();
    // An empty caption means no add button at all, so code using Button4 has to check it or belong
    // to a list that has a caption.
    if (!m_spec.addCaption.isEmpty()) {
        Button4 = button(this, "Button4", m_spec.addCaption);
        buttons->addWidget(Button4);
        connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
        // Otherwise the button waits hidden until the AddPerDetail step decides.
        Button4->setVisible(m_spec.addAlways);
    }
    Button3 = button(this, "Button3", QStringLiteral("Close"));
    buttons->addWidget(Button3);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    layout->addLayout(buttons);

    resize(m_spec.hasFilter ? 640 : 460, 420);
}

// Destroying the owned dataset needs its full type, which this file includes.
TPickList::~TPickList() = default;

void TPickList::bindGrid(const QStringList& fields) {
    m_model->setColumns(fields);
}

void TPickList::setGridTitles(const QStringList& titles) {
    for (int i = 0; i < titles.size(); ++i)
        m_model->setHeaderData(i, Qt::Horizontal, titles[i], Qt::EditRole);
}

// A closed dataset counts as no rows.
int TPickList::rowCount() const {
    return m_dataset->active() ? m_dataset->recordCount() : 0;
}

// The row counts from 0. An unknown field gives an empty text.
QString TPickList::cellText(int row, const QString& field) const {
    const Field* f = m_dataset->findField(field);
    return f ? m_dataset->displayTextAt(row, f->index()) : QString();
}

// Makes the first matching row the current one. The comparison is case-sensitive, so "ab" does not
// find "AB", and a closed list gives false.
bool TPickList::selectRow(const QString& field, const QString& value) {
    return m_dataset->active() &&
           m_dataset->locate(field, QVariant(value), LocateOption::CaseSensitive);
}

// For the column chooser the changed index still reaches the filter through currentIndexChanged.
// The active chooser listens to activated, which the program does not raise, so its caller must
// set the filter's activeItem itself.
void TPickList::setChooser(QComboBox* box, int item) {
    // Setting a chooser from the program reads nothing (only the user's choice does).
    box->setCurrentIndex(item);
}

// The base class handles the event first, then the steps run on a window already being shown and
// can raise it, focus it and move it.
void TPickList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// Carries out one step of the spec. A step acts on the state left by the ones before it, so the
// order in the spec decides what is read: setting the filter before Open costs one read, switching
// it on after Open costs a second.
void TPickList::runStep(Step step) {
    switch (step) {
    case Step::Front:
        raise();
        activateWindow();
        break;
    case Step::Open:
        // Opens through the filter rather than the dataset, so that the controls as they stand now
        // decide the first rows.
        m_filter.open();
        break;
    case Step::Item1:
    case Step::Item2: {
        const int item = step == Step::Item1 ? 1 : 2;
        // The count includes "None": a chooser with a single column has a count of 2, so item 1
        // exists and item 2 is passed over.
        if (item < ComboBox1->count())
            setChooser(ComboBox1, item);
        break;
    }
    case Step::Focus:
        Filter_box->setFocus();
        // The old text is selected so that the first key typed replaces it.
        Filter_box->selectAll();
        break;
    case Step::Down:
        move(pos() + QPoint(0, 10));
        break;
    case Step::AllRows:
        m_filter.setFiltering(false);
        break;
    case Step::Detach:
        // Changes only the flag; the rows already shown stay until the next read.
        m_filter.attached = false;
        break;
    case Step::Attach:
        m_filter.attached = true;
        break;
    case Step::ChooserActive:
        if (cbx_Active)
            setChooser(cbx_Active, PickFilter::Active);
        // Set here because a chooser changed by the program does not report it, and also for the
        // lists that have no active chooser.
        m_filter.activeItem = PickFilter::Active;
        break;
    case Step::FilteringOn:
        // Reads again only if filtering was off and the dataset is open. Placed before Open it
        // just sets the switch.
        m_filter.setFiltering(true);
        break;
    case Step::AddPerDetail:
        if (Button4) {
            Button4->setVisible(m_link.detail != 0);
            // Lays the button row out again at once instead of waiting for the event loop.
            layout()->activate();
        }
        break;
    case Step::EmptyField:
        // Removes the preset, so leaving the list with Escape gives back an empty field and not
        // the text it was opened with.
        m_link.field.clear();
        break;
    case Step::ColumnTitles:
    case Step::ChooseTable:
    case Step::FrenchTexts:
    case Step::DocumentQuery:
        break; // the member lists that have them
    }
}

// Runs three groups of steps: those that come first, those for a closed dataset, and those for
// each activation. For clients the middle group sets the filter and opens the table, and the last
// one then selects the "Code" item, focuses the text box and shifts the window.
void TPickList::FormActivate() {
    for (Step s : m_spec.first)
        runStep(s);
    // Tested once, before the group starts, so the Open step inside the group does not cut off the
    // steps after it.
    if (!m_dataset->active())
        for (Step s : m_spec.whenClosed)
            runStep(s);
    for (Step s : m_spec.everyActivation)
        runStep(s);
}

void TPickList::FormClose() {
    // The next use reads the table again.
    m_dataset->close();
}

// The value is written before accept(), so the field is ready when the modal call returns. With
// setValue false the field keeps what it had, the preset included.
void TPickList::finish(const QString& value, bool setValue) {
    if (setValue)
        m_link.field = value;
    accept();
}

// accept() and reject() both come through here, so choosing a row, Close and Escape all close the
// dataset. Anything needed from the current row must be read before this point, as choose() does.
void TPickList::done(int result) {
    FormClose();
    QDialog::done(result);
}

QString TPickList::currentCode() const {
    if (!m_dataset->active() || m_dataset->isEmpty())
        return QString();
    QString code;
    // The fields are joined without a separator. For a product, line code "ABC" and item code
    // "100" give "ABC100", so a line code must keep its padding for the two parts to be told
    // apart.
    for (const QString& f : m_spec.resultFields)
        code += m_dataset->field(f).asString();
    return code;
}

// Takes the current row as the result, for a double click and for Enter alike.
void TPickList::choose() {
    QString code = currentCode();
    // A numeric list without a row gives "0", so that its caller gets a number; the other lists
    // give an empty text.
    if (code.isEmpty() && m_spec.numericResult)
        code = QStringLiteral("0");
    finish(code, true);
}

void TPickList::DBGrid1DblClick() {
    choose();
}

// Moves to the first row whose column starts with the typed text, ignoring case. It hides no rows,
// unlike the filter, which looks for the text anywhere in the value and minds the case. Without a
// match the current row stays.
void TPickList::searchTyped(const QString& text) {
    // Reset even when the text has become empty: new typing cancels the row reached with the
    // arrows, so Enter can filter again.
    m_moved = false;
    if (text.isEmpty() || !m_dataset->active() || m_dataset->isEmpty())
        return;
    const int item = ComboBox1->currentIndex();
    // With "None" or no choice the search uses the first grid column. An item covering several
    // columns is searched by its first column only.
    const QString field = item > 0 && item <= m_spec.chooserColumns.size()
                              ? m_spec.chooserColumns[item - 1].value(0)
                              : m_spec.gridFields.value(0);
    const Field* f = m_dataset->findField(field);
    if (!f)
        return;
    for (int row = 0; row < m_dataset->recordCount(); ++row)
        if (m_dataset->displayTextAt(row, f->index()).startsWith(text, Qt::CaseInsensitive)) {
            // Rows count from 0 here and record numbers from 1, so a match in row 0 becomes record
            // 1.
            m_dataset->setRecNo(row + 1);
            return;
        }
}

// Enter filters the first time and picks the second. Typing "dup" and Enter runs the filter and
// remembers "dup" with its column; Enter again finds both unchanged and takes the current row. An
// empty text, a row reached with the arrows, or a list whose text does not react picks at once.
void TPickList::textBoxEnter() {
    const QString text = Filter_box->text();
    const bool filtered = text == m_filteredText && ComboBox1->currentIndex() == m_filteredItem;
    if (m_spec.textReacts && !text.isEmpty() && !m_moved && !filtered) {
        Button1Click();
        return;
    }
    choose();
}

void TPickList::Button1Click() {
    if (!m_spec.hasFilter)
        return;
    // Remembered even when "None" leaves the rows as they are, so that the next Enter picks a row
    // instead of trying to filter again.
    m_filteredText = Filter_box->text();
    m_filteredItem = ComboBox1->currentIndex();
    m_moved = false;
    const bool none = ComboBox1->currentIndex() == 0;
    // With "None" there is no column to look in, so the rows are left alone, unless the spec lets
    // the active choice apply by itself. A chooser with no item at all has index -1, which does
    // not count as "None".
    if (!none || m_spec.filterOnNone) {
        m_filter.attached = true;
        // The switch is set directly and followed by reread(), because setFiltering(true) would do
        // nothing when filtering is already on and the new text would not be applied.
        m_filter.filtering = true;
        m_filter.reread();
    }
    if (m_spec.textReacts)
        Filter_box->selectAll();
}

// A list with an active choice drops its condition and reads everything from the database,
// inactive rows included. A simple list only switches filtering off, which reads again if it was
// on.
void TPickList::Button2Click() {
    if (m_spec.filterKind == PickFilter::Kind::Active)
        m_filter.refreshAll();
    else
        m_filter.setFiltering(false);
    if (m_spec.textReacts) {
        Filter_box->setFocus();
        Filter_box->selectAll();
    }
}

// The dialog is accepted in all three cases, so a caller tells a closed list by the value in the
// field and not by the dialog's result. Unchanged leaves the preset there.
void TPickList::Button3Click() {
    switch (m_spec.closeGives) {
    case PickListSpec::CloseGives::Empty:
        finish(QString(), true);
        break;
    case PickListSpec::CloseGives::Zero:
        finish(QStringLiteral("0"), true);
        break;
    case PickListSpec::CloseGives::Unchanged:
        finish(QString(), false);
        break;
    }
}

void TPickList::Button4Click() {
    if (m_spec.addCommand.isEmpty())
        return;
    // Hiding the button depends on a step of the spec; this check holds even if the button is
    // visible.
    if (m_spec.addNeedsDetail && m_link.detail == 0)
        return;
    PostCommandMessage(m_spec.addCommand);
    // The list ends with the value the spec gives for adding: "0" for accounts and stores, an
    // empty text for the other lists with an add button.
    finish(m_spec.addGives, true);
}

// Runs only for a choice made by the user. It turns the condition on and reads again, so a text
// typed but not yet filtered takes effect here too, together with its column.
void TPickList::cbx_ActiveChange() {
    if (!cbx_Active)
        return;
    m_filter.activeItem = cbx_Active->currentIndex();
    m_filter.attached = true;
    m_filter.filtering = true;
    m_filter.reread();
}

// Watches the grid and the text box. Returning true keeps a key from the widget it was meant for;
// other keys and events go on to the base class.
bool TPickList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == DBGrid1) {
            choose();
            return true;
        }
        if (enter && watched == Filter_box) {
            textBoxEnter();
            return true; // never the dialog's default button
        }
        // The arrows move through the rows while the text box keeps the focus.
        const int k = key->key();
        // Only plain keys are taken; a combination such as Shift+Down stays with the text box.
        if (watched == Filter_box && key->modifiers() == Qt::NoModifier &&
            (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown)) {
            // Without a current row the first press selects the first row. After that the key is
            // passed to the grid, which moves by a row or a page in its own way.
            if (!DBGrid1->currentIndex().isValid() && m_model->rowCount() > 0)
                DBGrid1->setCurrentIndex(m_model->index(0, 0));
            else
                QCoreApplication::sendEvent(DBGrid1, key);
            // Tells textBoxEnter that the user has picked out a row, so the next Enter takes it
            // even if the text has not been filtered on.
            m_moved = true;
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- The members

namespace {

const QStringList CodeDescription{QStringLiteral("Code"), QStringLiteral("Description")};

// Describes a list with a code and a description, searched in either column. For terms the
// statement becomes "select * from arterms order by Arterms_desc". The names go straight into the
// statement, so they must be fixed names from the program and never text from a user.
PickListSpec simpleList(const char* cls, const char* title, const char* code, const char* table,
                        const char* codeField, const char* descField) {
    PickListSpec s;
    s.className = QString::fromLatin1(cls);
    s.title = QString::fromLatin1(title);
    s.translation = QString::fromLatin1(code);
    s.select = QStringLiteral("select * from %1 order by %2")
                   .arg(QString::fromLatin1(table), QString::fromLatin1(descField));
    s.gridFields = {QString::fromLatin1(codeField), QString::fromLatin1(descField)};
    s.gridTitles = CodeDescription;
    s.resultFields = {QString::fromLatin1(codeField)};
    s.hasFilter = true;
    s.filterKind = PickFilter::Kind::Simple;
    s.chooserItems = CodeDescription;
    s.chooserColumns = {{QString::fromLatin1(codeField)}, {QString::fromLatin1(descField)}};
    // Open comes before the column item and the focus, so the rows are there when the user starts
    // typing.
    s.whenClosed = {Step::Front, Step::Open, Step::Item1, Step::Focus, Step::Down};
    return s;
}

// Caption and command go together: without a caption no button is made, and without a command a
// click does nothing. A button that needs the detail flag is passed with always false and appears
// through the AddPerDetail step.
void addButton(PickListSpec& s, const char* caption, const char* command, bool always,
               bool needsDetail, const char* gives = "") {
    s.addCaption = QString::fromLatin1(caption);
    s.addCommand = QString::fromLatin1(command);
    s.addAlways = always;
    s.addNeedsDetail = needsDetail;
    s.addGives = QString::fromLatin1(gives);
}

// Adds the search columns and the active choice. Each pair is appended to both lists at once,
// which keeps a chooser item and its column at the same position.
void columnTable(PickListSpec& s, std::initializer_list<std::pair<const char*, const char*>> items,
                 const char* inactive) {
    s.hasFilter = true;
    s.filterKind = PickFilter::Kind::Active;
    for (const auto& [item, column] : items) {
        s.chooserItems << QString::fromUtf8(item);
        s.chooserColumns << QStringList{QString::fromLatin1(column)};
    }
    s.inactiveColumn = QString::fromLatin1(inactive);
    // Declared as a boolean because the filter reads the flag with asBool().
    s.boolFields << s.inactiveColumn;
}

// The filter is fully set while the dataset is closed, so the single read done by Open already
// leaves out inactive clients. The rows come sorted by name, although the search starts on the
// code.
PickListSpec clientSpec() {
    PickListSpec s;
    s.className = QStringLiteral("Tclient_lookfrm");
    s.title = QStringLiteral("List of clients");
    s.translation = QStringLiteral("client_lookfrm");
    s.select = QStringLiteral("select * from cli order by Cli_name");
    s.gridFields = {QStringLiteral("Cli_code"), QStringLiteral("Cli_name")};
    s.gridTitles = {QStringLiteral("Code"), QStringLiteral("Name")};
    s.resultFields = {QStringLiteral("Cli_code")};
    columnTable(s,
                {{"Code", "Cli_code"},
                 {"Name", "Cli_name"},
                 {"Address 1", "Cli_adr1"},
                 {"Address 2", "Cli_adr2"},
                 {"City", "Cli_city"},
                 {"Province/State", "Cli_prov"},
                 {"Country", "Cli_country"},
                 {"Postal/Zip code", "Cli_postal_code"},
                 {"Telephone", "Cli_tel"},
                 {"Fax", "Cli_fax"},
                 {"Contact", "Cli_contact"},
                 {"Salesrep", "Cli_salesrep"},
                 {"Territory", "Cli_terr"},
                 {"Bank", "Cli_bank"}},
                "Cli_Inactive");
    // Hidden until AddPerDetail finds the detail flag set, and refused by the click handler
    // without it.
    addButton(s, "Add/Edit", "!ar01", false, true);
    s.whenClosed = {Step::Front,       Step::Detach, Step::ChooserActive, Step::Attach,
                    Step::FilteringOn, Step::Open,   Step::AddPerDetail};
    s.everyActivation = {Step::Item1, Step::Focus, Step::Down};
    return s;
}

// Opens in the same order as the client list: filter first, then a single read.
PickListSpec supplierSpec() {
    PickListSpec s;
    s.className = QStringLiteral("TSupplier_lookfrm");
    s.title = QStringLiteral("List of suppliers");
    s.translation = QStringLiteral("supplier_lookfrm");
    s.select = QStringLiteral("select * from sup order by Sup_name");
    s.gridFields = {QStringLiteral("Sup_code"), QStringLiteral("Sup_name")};
    s.gridTitles = {QStringLiteral("Code"), QStringLiteral("Name")};
    s.resultFields = {QStringLiteral("Sup_code")};
    columnTable(s,
                {{"Code", "Sup_code"},
                 {"Name", "Sup_name"},
                 {"Address 1", "Sup_adr1"},
                 {"Address 2", "Sup_adr2"},
                 {"City", "Sup_city"},
                 {"Province/State", "Sup_prov"},
                 {"Country", "Sup_country"},
                 {"Postal/Zip code", "Sup_postal_code"},
                 {"Telephone", "Sup_tel"},
                 {"Fax", "Sup_fax"},
                 {"Contact", "Sup_contact"},
                 {"Territory", "Sup_terr"}},
                "Sup_inactive");
    // The same rule as for clients, with the command for suppliers.
    addButton(s, "Add/Edit", "!ap01", false, true);
    s.whenClosed = {Step::Front,       Step::Detach, Step::ChooserActive, Step::Attach,
                    Step::FilteringOn, Step::Open,   Step::AddPerDetail};
    s.everyActivation = {Step::Item1, Step::Focus, Step::Down};
    return s;
}

// Account numbers are numeric, so an empty list, Close and the add button all give "0" rather than
// an empty text.
PickListSpec accountSpec() {
    PickListSpec s;
    s.className = QStringLiteral("Tglm_lookfrm");
    s.title = QStringLiteral("List of accounts");
    s.translation = QStringLiteral("glmlookfrm");
    s.table = QStringLiteral("glm");
    s.gridFields = {QStringLiteral("Glm_account"), QStringLiteral("Glm_description")};
    s.gridTitles = {QStringLiteral("Account"), QStringLiteral("Description")};
    s.resultFields = {QStringLiteral("Glm_account")};
    s.numericResult = true;
    columnTable(
        s, {{"Account", "Glm_account"}, {"Description", "Glm_description"}, {"Type", "Glm_type"}},
        "glm_Inactive");
    addButton(s, "Add/Edit", "!gl01", false, true, "0");
    s.closeGives = PickListSpec::CloseGives::Zero;
    // With filtering on from creation and the active choice at its start value, the first Open
    // reads only active accounts. The FilteringOn step after it then finds the switch on and does
    // not read again.
    s.filteringAtCreation = true;
    s.whenClosed = {Step::Front, Step::Open};
    s.everyActivation = {Step::AddPerDetail,  Step::Item1,  Step::Focus,      Step::Down,
                         Step::ChooserActive, Step::Attach, Step::FilteringOn};
    return s;
}

PickListSpec salesmanSpec() {
    PickListSpec s;
    s.className = QStringLiteral("TSalesMan_lookfrm");
    s.title = QStringLiteral("List of salesreps");
    s.translation = QStringLiteral("SalesMan_lookfrm");
    s.select = QStringLiteral("select * from slsm order by Slsm_nom");
    s.gridFields = {QStringLiteral("Slsm_code"), QStringLiteral("Slsm_nom")};
    s.gridTitles = {QStringLiteral("Code"), QStringLiteral("Name")};
    s.resultFields = {QStringLiteral("Slsm_code")};
    columnTable(s,
                {{"Code", "Slsm_code"},
                 {"Name", "Slsm_nom"},
                 {"Total sales", "Slsm_vente_cumul"},
                 {"Monthly sales", "Slsm_vente_mois"},
                 {"Last sale", "Slsm_dern_vente"},
                 {"Rate", "Slsm_taux1"}},
                "Slsm_inactive");
    addButton(s, "Add/Edit", "!ar02", false, true);
    // Here Open comes before the filter steps. If filtering was off, all salesreps are read first
    // and FilteringOn reads again to leave out the inactive ones.
    s.whenClosed = {Step::Front,  Step::Open,        Step::ChooserActive,
                    Step::Attach, Step::FilteringOn, Step::AddPerDetail};
    s.everyActivation = {Step::Item1, Step::Focus, Step::Down};
    return s;
}

PickListSpec productSpec() {
    PickListSpec s;
    s.className = QStringLiteral("TLineCode_lookfrm");
    s.title = QStringLiteral("List of products");
    s.translation = QStringLiteral("ivgetlc");
    s.table = QStringLiteral("ivprod");
    s.gridFields = {QStringLiteral("Ivprod_line_code"), QStringLiteral("Ivprod_item_code"),
                    QStringLiteral("Ivprod_desc_1")};
    s.gridTitles = {QStringLiteral("Line"), QStringLiteral("Product code"),
                    QStringLiteral("Description")};
    // Two result fields: the key given back is the line code followed directly by the item code.
    s.resultFields = {QStringLiteral("Ivprod_line_code"), QStringLiteral("Ivprod_item_code")};
    columnTable(s,
                {{"Line code", "Ivprod_line_code"},
                 {"Item code", "Ivprod_item_code"},
                 {"Description 1", "Ivprod_desc_1"},
                 {"Description 2", "Ivprod_desc_2"},
                 {"Unit of measure", "Ivprod_um"},
                 {"Charge tax 1", "Ivprod_tax1"},
                 {"Charge tax 2", "Ivprod_tax2"},
                 {"Date created", "Ivprod_date_created"},
                 {"Supplier 1", "Ivprod_sup1"},
                 {"Supplier 2", "Ivprod_sup2"},
                 {"Sales account", "Ivprod_sales_accnt"},
                 {"Cost account", "Ivprod_cost_accnt"},
                 {"Alternate key 1", "Ivprod_alt_key1"},
                 {"Alternate key 2", "Ivprod_alt_key2"},
                 {"Equivalent product", "Ivprod_equiv"},
                 {"Price 1", "Ivprod_price1"},
                 {"Price 2", "Ivprod_price2"},
                 {"Price 3", "Ivprod_price3"},
                 {"Price 4", "Ivprod_price4"},
                 {"Price 5", "Ivprod_price5"},
                 {"Cost 1", "Ivprod_vol1"},
                 {"Cost 2", "Ivprod_vol2"},
                 {"Cost 3", "Ivprod_vol3"},
                 {"Cost 4", "Ivprod_vol4"},
                 {"Cost 5", "Ivprod_vol5"},
                 {"Labels", "Ivprod_labels"}},
                "Ivprod_inactive");
    // Added to the inactive flag that columnTable has already put in this list.
    s.boolFields << QStringLiteral("Ivprod_tax1") << QStringLiteral("Ivprod_tax2")
                 << QStringLiteral("Ivprod_labels");
    s.dateFields << QStringLiteral("Ivprod_date_created");
    addButton(s, "Add/Edit", "!iv01", false, false);
    // Lets the Filter button apply the active choice even while the column chooser stands on
    // "None".
    s.filterOnNone = true;
    s.filteringAtCreation = true;
    // EmptyField comes before anything is read, so a list left without a choice does not give its
    // preset back. Detach makes Open read without the condition although filtering is on from
    // creation; Attach then readies it for the next read.
    s.whenClosed = {Step::Front,         Step::EmptyField, Step::Detach,      Step::Open,
                    Step::ChooserActive, Step::Attach,     Step::FilteringOn, Step::AddPerDetail};
    // ColumnTitles is carried out by TLineCode_lookfrm. Item2 starts the search on the item code
    // rather than the line code.
    s.everyActivation = {Step::ColumnTitles, Step::Item2, Step::Focus, Step::Down};
    return s;
}

PickListSpec termsSpec() {
    PickListSpec s = simpleList("Tarterms_lookfrm", "List of terms", "arterms_lookfrm", "arterms",
                                "Arterms_code", "Arterms_desc");
    s.numericResult = true;
    s.closeGives = PickListSpec::CloseGives::Zero;
    addButton(s, "Add", "!arterms", true, false);
    // Filtering left on by an earlier use would narrow the rows Open reads. Switching it off
    // afterwards reads all the terms, and the focus goes back to the text box.
    s.whenClosed << Step::AllRows << Step::Focus;
    return s;
}

// A bare start for lists that bring their own source, grid and result fields. A caller may still
// replace the steps or turn on the search row, as the budget list does.
PickListSpec noFilterList(const char* cls, const char* title, const char* code) {
    PickListSpec s;
    s.className = QString::fromLatin1(cls);
    s.title = QString::fromLatin1(title);
    s.translation = QString::fromLatin1(code);
    s.whenClosed = {Step::Front, Step::Open, Step::Down};
    return s;
}

} // namespace

Tarterms_lookfrm::Tarterms_lookfrm(Connection& company, TLinkSection& link)
    : TPickList(termsSpec(), company, link) {}

// The lambda is called on the spot because the base constructor creates the fields and widgets
// from the spec and so needs it complete.
Tarterr_lookfrm::Tarterr_lookfrm(Connection& company, TLinkSection& link)
    : TPickList(
          [] {
              PickListSpec s = simpleList("Tarterr_lookfrm", "List of territories",
                                          "arterr_lookfrm", "arterr", "Arterr_code", "Arterr_desc");
              // Visible from the start and not tied to the detail flag; adding leaves an empty
              // result.
              addButton(s, "Add", "!arterr", true, false);
              return s;
          }(),
          company, link) {}

Tclient_lookfrm::Tclient_lookfrm(Connection& company, TLinkSection& link)
    : TPickList(clientSpec(), company, link) {}

Tglm_lookfrm::Tglm_lookfrm(Connection& company, TLinkSection& link)
    : TPickList(accountSpec(), company, link) {}

TSalesMan_lookfrm::TSalesMan_lookfrm(Connection& company, TLinkSection& link)
    : TPickList(salesmanSpec(), company, link) {}

Trichreport_lookform::Trichreport_lookform(Connection& company, TLinkSection& link)
    : TPickList(
          [] {
              PickListSpec s = noFilterList("Trichreport_lookform", "List of reports", "glgetrrpt");
              s.table = QStringLiteral("glfs");
              s.gridFields = {QStringLiteral("Glfs_name")};
              s.gridTitles = {QStringLiteral("Report name")};
              s.resultFields = {QStringLiteral("Glfs_name")};
              // Close keeps the field as it was, so a report name given as the preset comes back.
              s.closeGives = PickListSpec::CloseGives::Unchanged;
              return s;
          }(),
          company, link) {}

Tbudget_lookupfrm::Tbudget_lookupfrm(Connection& company, TLinkSection& link)
    : TPickList(
          [] {
              PickListSpec s = noFilterList("Tbudget_lookupfrm", "List of budgets", "Budget");
              s.table = QStringLiteral("budgeth");
              s.gridFields = {QStringLiteral("Budgeth_name")};
              s.gridTitles = {QStringLiteral("Budget name")};
              s.resultFields = {QStringLiteral("Budgeth_name")};
              // Turns the search row on over the plain start, with a single column to look in.
              s.hasFilter = true;
              s.filterKind = PickFilter::Kind::Simple;
              s.chooserItems = {QStringLiteral("Budget name")};
              s.chooserColumns = {{QStringLiteral("Budgeth_name")}};
              addButton(s, "Add/Edit", "!gl20", false, true);
              // Replaces the steps of the plain start, leaving out the shift of the window.
              s.whenClosed = {Step::Front, Step::Open};
              s.everyActivation = {Step::AddPerDetail, Step::Item1, Step::Focus};
              return s;
          }(),
          company, link) {}

// The spec has neither a source nor result fields. Both depend on the document type and on
// FromCurrent, and the DocumentQuery step fills them in at showing time.
TFaDoc_lookfrm::TFaDoc_lookfrm(Connection& company, TLinkSection& link)
    : TPickList(
          [] {
              PickListSpec s =
                  noFilterList("TFaDoc_lookfrm", "List of invoices/orders/quotes", "FaDoc");
              s.gridFields = {QStringLiteral("Fahdr_invoice"), QStringLiteral("Fahdr_client"),
                              QStringLiteral("Fahdr_date")};
              s.dateFields = {QStringLiteral("Fahdr_date")};
              s.gridTitles = {QStringLiteral("Number"), QStringLiteral("Client #"),
                              QStringLiteral("Date")};
              s.whenClosed = {Step::DocumentQuery};
              s.everyActivation = {Step::Down};
              return s;
          }(),
          company, link) {
    // A hidden box holding the window titles, one to a line. runStep picks a line by its position,
    // so a replaced text must keep the order of the lines.
    Intlstrings1 = new QPlainTextEdit(this);
    Intlstrings1->setObjectName(QStringLiteral("Intlstrings1"));
    Intlstrings1->setPlainText(QStringLiteral("List of invoices\nList of orders\nList of "
                                              "quotes\nList of recurring invoices"));
    Intlstrings1->hide();
}

// Handles the one step that sets up and opens the documents; the others go to the base class. The
// dataset is opened directly, without the filter.
void TFaDoc_lookfrm::runStep(Step step) {
    if (step != Step::DocumentQuery) {
        TPickList::runStep(step);
        return;
    }
    raise();
    activateWindow();
    // On the way in the field holds the document type, and on the way out the chosen number. The
    // caller has to put the type back before showing the list again.
    const QString type = link().field;
    const QString table = FromCurrent ? QStringLiteral("fahdr") : QStringLiteral("fahdra");
    const QString prefix = FromCurrent ? QStringLiteral("Fahdr") : QStringLiteral("Fahdra");
    // The type is bound, never put into the statement's text.
    static const QStringList current{"1", "2", "3", "4"};
    static const QStringList history{"1", "2", "3", "5"};
    // The position of the type selects the title: "3" is at position 2 and gives "List of quotes".
    // Position 3 is type "4" among current documents but "5" in the history. An unknown type gives
    // -1 and leaves the title alone.
    const int line = (FromCurrent ? current : history).indexOf(type);
    const QStringList lines = Intlstrings1->toPlainText().split(QLatin1Char('\n'));
    if (line >= 0 && line < lines.size())
        setWindowTitle(lines[line]);
    // currentCode() reads this field, so it must carry the prefix of the table now in use.
    m_spec.resultFields = {prefix + QStringLiteral("_invoice")};
    // The dataset and the model are replaced only when the table changes; otherwise just the query
    // is set again.
    if (m_docTable != table) {
        m_docTable = table;
        // Current documents and history are two datasets of their own (their date columns
        // differ); the grid follows the one in use.
        Connection& connection = m_dataset->connection();
        // Carried over to the new model so that translated titles survive the change.
        const QStringList titles = static_cast<PickGridModel*>(m_model)->titles;
        auto dataset = std::make_unique<Dataset>(connection);
        dataset->setReadOnly(true);
        dataset->declareField(prefix + QStringLiteral("_invoice"), FieldType::String);
        dataset->declareField(prefix + QStringLiteral("_client"), FieldType::String);
        dataset->declareField(prefix + QStringLiteral("_date"), FieldType::Date);
        auto* model = new PickGridModel(*dataset, this);
        model->titles = titles;
        model->setColumns({prefix + QStringLiteral("_invoice"), prefix + QStringLiteral("_client"),
                           prefix + QStringLiteral("_date")});
        // The order protects the grid: it gets the new model before the old one is deleted, and
        // the old model goes before the dataset it reads is released by the assignment below.
        model->attach(DBGrid1);
        delete m_model;
        m_model = model;
        m_dataset = std::move(dataset);
        // The filter keeps a plain pointer, which would otherwise still point at the released
        // dataset.
        m_filter.bind(m_dataset.get());
    }
    // Only the fixed table and prefix go into the text. For the history this gives "select * from
    // fahdra where Fahdra_doc = ? order by Fahdra_invoice DESC".
    m_dataset->setQuery(QStringLiteral("select * from %1 where %2_doc = ? order by %2_invoice DESC")
                            .arg(table, prefix),
                        {type});
    m_dataset->open();
    if (Field* d = m_dataset->findField(prefix + QStringLiteral("_date")))
        d->setDisplayFormat(toQtDateTimeFormat(shortDateFormat()));
    // Done last, when the rows and the date format that decide the width of the texts are in
    // place.
    m_model->applyColumnWidths();
}

// The result field is missing until the DocumentQuery step has run, so that case gives an empty
// code too.
QString TFaDoc_lookfrm::currentCode() const {
    if (!m_dataset->active() || m_dataset->isEmpty() || m_spec.resultFields.isEmpty())
        return QString();
    return m_dataset->field(m_spec.resultFields.first()).asString();
}

TLineCode_lookfrm::TLineCode_lookfrm(Connection& company, TLinkSection& link)
    : TPickList(productSpec(), company, link) {}

// Sets the first two titles again at each activation, over those from the spec or a translation.
// The first is the same in every language, the second follows the session's language, and the
// description column is left alone.
void TLineCode_lookfrm::runStep(Step step) {
    if (step != Step::ColumnTitles) {
        TPickList::runStep(step);
        return;
    }
    m_model->setHeaderData(0, Qt::Horizontal, QStringLiteral("Cat"), Qt::EditRole);
    m_model->setHeaderData(1, Qt::Horizontal, msg("picklists.itemCode", link().language),
                           Qt::EditRole);
}

TSupplier_lookfrm::TSupplier_lookfrm(Connection& company, TLinkSection& link)
    : TPickList(supplierSpec(), company, link) {}

TApterr_lookfrm::TApterr_lookfrm(Connection& company, TLinkSection& link)
    : TPickList(
          [] {
              PickListSpec s = simpleList("TApterr_lookfrm", "List of territories",
                                          "apterr_lookfrm", "apterr", "Apterr_code", "Apterr_desc");
              // As for the client territories: the button is visible from the start and needs no
              // detail flag.
              addButton(s, "Add", "!apterr", true, false);
              return s;
          }(),
          company, link) {}

TcfDoc_lookfrm::TcfDoc_lookfrm(Connection& company, TLinkSection& link)
    : TPickList(
          [] {
              PickListSpec s = noFilterList("TcfDoc_lookfrm", "List of purchase orders", "cfDoc");
              // The statement also reads two columns the grid does not show. The result is the
              // order number, with the highest first.
              s.select = QStringLiteral(
                  "select Cfhdr_doc,  Cfhdr_order_number, Cfhdr_supplier, Cfhdr_date, "
                  "Cfhdr_shp_to\nfrom cfhdr order by Cfhdr_order_number DESC");
              s.gridFields = {QStringLiteral("Cfhdr_order_number"),
                              QStringLiteral("Cfhdr_supplier"), QStringLiteral("Cfhdr_date")};
              s.gridTitles = {QStringLiteral("Number"), QStringLiteral("Supplier #"),
                              QStringLiteral("Date")};
              s.resultFields = {QStringLiteral("Cfhdr_order_number")};
              s.dateFields = {QStringLiteral("Cfhdr_date")};
              return s;
          }(),
          company, link) {}

Tivstore_lookfrm::Tivstore_lookfrm(Connection& company, TLinkSection& link)
    : TPickList(
          [] {
              PickListSpec s = noFilterList("Tivstore_lookfrm", "List of stores", "ivgetstore");
              s.table = QStringLiteral("ivmag");
              s.gridFields = {QStringLiteral("Ivmag_store_number"),
                              QStringLiteral("Ivmag_store_name")};
              s.gridTitles = {QStringLiteral("Store number"), QStringLiteral("Store name")};
              s.resultFields = {QStringLiteral("Ivmag_store_number")};
              s.numericResult = true;
              s.closeGives = PickListSpec::CloseGives::Zero;
              // Close and the add button both give "0", as does choosing in an empty list.
              addButton(s, "Add/Edit", "!iv15", false, true, "0");
              // Runs before the dataset is opened, and at each showing, because this group does
              // not depend on whether the list is closed.
              s.first = {Step::FrenchTexts};
              s.whenClosed = {Step::Front, Step::Open};
              s.everyActivation = {Step::Down, Step::AddPerDetail};
              return s;
          }(),
          company, link) {}

// Puts in the French texts only when the session's language string is "fr"; in any other language
// the texts stay as they are.
void Tivstore_lookfrm::runStep(Step step) {
    if (step != Step::FrenchTexts) {
        TPickList::runStep(step);
        return;
    }
    // The French texts stay until the list is translated again.
    if (link().LangStr != QLatin1String("fr"))
        return;
    setWindowTitle(QStringLiteral(" Liste des magasins"));
    m_model->setHeaderData(0, Qt::Horizontal, QStringLiteral("Numéro de magasin"), Qt::EditRole);
    m_model->setHeaderData(1, Qt::Horizontal, QStringLiteral("Nom du magasin"), Qt::EditRole);
    Button3->setText(QStringLiteral("Fermer"));
    // Used without a check because the spec of this list has a caption and so the button exists,
    // even while it is hidden.
    Button4->setText(QStringLiteral("Ajouter/Modifier"));
}

Treport_lookfrm::Treport_lookfrm(Connection& system, TLinkSection& link)
    : TPickList(
          [] {
              PickListSpec s = noFilterList("Treport_lookfrm", "List of reports", "glgetrpt");
              s.system = true;
              s.table = QStringLiteral("glmrpt");
              s.gridFields = {QStringLiteral("Glmrpt_report"), QStringLiteral("Glmrpt_desc")};
              s.gridTitles = {QStringLiteral("Report"), QStringLiteral("Description")};
              s.resultFields = {QStringLiteral("Glmrpt_report")};
              s.numericResult = true;
              s.hasFilter = true;
              s.filterKind = PickFilter::Kind::Simple;
              s.chooserItems = {QStringLiteral("Code"), QStringLiteral("Description"),
                                QStringLiteral("Report heading")};
              // The third item covers four columns, and a row passes the filter when the text is
              // found in any one of them.
              s.chooserColumns = {{QStringLiteral("Glmrpt_report")},
                                  {QStringLiteral("Glmrpt_desc")},
                                  {QStringLiteral("Glmrpt_title1"), QStringLiteral("Glmrpt_title2"),
                                   QStringLiteral("Glmrpt_title3"),
                                   QStringLiteral("Glmrpt_title4")}};
              // Enter in the text box picks the current row at once here; filtering is left to the
              // Filter button.
              s.textReacts = false;
              // ChooseTable must come before Open, which reads whatever table is set by then.
              s.whenClosed = {Step::Front, Step::ChooseTable, Step::Open, Step::Down};
              return s;
          }(),
          system, link) {
    // No column is chosen until the user chooses one.
    ComboBox1->setCurrentIndex(-1);
    // With no column chosen the simple filter lets no row through, and typing searches the first
    // grid column, the report code.
    m_filter.columnItem = -1;
}

// Selects the table from the link field before the list opens: "ar" reads clirpt, while "gl" and
// an empty field read glmrpt. Only the table changes; the grid, result and search fields keep
// their Glmrpt names.
void Treport_lookfrm::runStep(Step step) {
    if (step != Step::ChooseTable) {
        TPickList::runStep(step);
        return;
    }
    static const QHash<QString, QString> tables{{QString(), QStringLiteral("glmrpt")},
                                                {QStringLiteral("gl"), QStringLiteral("glmrpt")},
                                                {QStringLiteral("ar"), QStringLiteral("clirpt")},
                                                {QStringLiteral("ap"), QStringLiteral("suprpt")},
                                                {QStringLiteral("pa"), QStringLiteral("emprpt")},
                                                {QStringLiteral("iv"), QStringLiteral("prodrpt")},
                                                {QStringLiteral("sa"), QStringLiteral("sarpt")},
                                                {QStringLiteral("sv"), QStringLiteral("svrpt")}};
    const auto found = tables.constFind(link().field);
    // An unknown value keeps the table used before.
    if (found != tables.constEnd())
        m_table = *found;
    m_dataset->setTableName(m_table);
}

Tcomp_lookfrm::Tcomp_lookfrm(Connection& system, TLinkSection& link)
    : TPickList(
          [] {
              PickListSpec s = simpleList("Tcomp_lookfrm", "List of companies", "getComp", "comp",
                                          "Comp_Code", "Comp_Name");
              s.system = true;
              // The query made by simpleList has to be cleared, because the base constructor would
              // take it in preference to the table name.
              s.select.clear();
              s.table = QStringLiteral("comp");
              s.gridTitles = {QStringLiteral("Code"), QStringLiteral("Name")};
              s.chooserItems = {QStringLiteral("Code"), QStringLiteral("Name")};
              s.numericResult = true;
              // Closing the list keeps the company code that was in the field, although the list
              // is numeric.
              s.closeGives = PickListSpec::CloseGives::Unchanged;
              return s;
          }(),
          system, link) {}

Tuser_lookfrm::Tuser_lookfrm(Connection& system, TLinkSection& link)
    : TPickList(
          [] {
              PickListSpec s = simpleList("Tuser_lookfrm", "List of users", "userlook", "userdb",
                                          "User_code", "User_name");
              s.system = true;
              s.gridTitles = {QStringLiteral("Code"), QStringLiteral("Name")};
              s.chooserItems = {QStringLiteral("Code"), QStringLiteral("Name")};
              // Closing keeps the user code already in the field. The query from simpleList stays,
              // so the users come sorted by name.
              s.closeGives = PickListSpec::CloseGives::Unchanged;
              return s;
          }(),
          system, link) {}

} // namespace orvel
