/*
 * Edits the Tools menu entries one at a time: the maintenance base drives the steps, and ToolsData
 * passes them on to the data module's dataset. Two controls are handled here by hand. The check
 * box writes to the row as soon as it is toggled, while the security list is written only by
 * saveRecord, which stores the code standing in SecurityCodes at the chosen caption's position.
 * m_showing marks the time when the code itself fills the controls, so that this is not taken for
 * the user's input.
 */
#include "system/mtools_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/translate.h"
#include "foundation/datamodules.h"
#include "platform/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

namespace {

const QString ProgramField = QStringLiteral("Application_pgm");
const QString SecurityField = QStringLiteral("Application_security");
const QString TypeField = QStringLiteral("Application_type");

// The Tools menu entries as the maintenance base drives them: added at the end, saved and
// deleted as the data module's rules allow.
class ToolsData : public MaintenanceData {
public:
    explicit ToolsData(const QString& systemConnection) : m_dm(systemConnection) {}
    Tmtools_dm& dm() { return m_dm; }
    Dataset& records() override { return m_dm.apps(); }
    void open() override { m_dm.open(); }
    // An entry still being edited is given up, not saved. The dataset is closed before the
    // connection it reads through.
    void close() override {
        if (editing())
            m_dm.apps().cancel();
        m_dm.apps().close();
        m_dm.connection().close();
    }
    bool editing() const override { return inserting() || state() == Dataset::State::Edit; }
    bool inserting() const override { return state() == Dataset::State::Insert; }
    void startInsert() override { m_dm.apps().append(); }
    bool startEdit() override {
        m_dm.apps().edit();
        return true;
    }
    void save() override { m_dm.apps().post(); }
    void cancelEdit() override { m_dm.apps().cancel(); }
    void deleteCurrent() override { m_dm.apps().remove(); }

private:
    // The cast is needed because apps() is not const, while the const queries above only read the
    // state.
    Dataset::State state() const { return const_cast<Tmtools_dm&>(m_dm).apps().state(); }
    Tmtools_dm m_dm;
};

using Opens = FieldSpec::Opens;

// The position in this list matters: the constructor passes its edit and label pointers in the
// same order. Rows 0 to 5 of the grid are taken here; the constructor puts the security list in
// row 6 and the check box in row 7.
const QList<FieldSpec> Fields = {
    {.name = "DBEdit1", .captionName = "Label1", .caption = "Application title",
     .field = "Application_name", .row = 0, .length = 60, .opens = Opens::WhileEditing},
    {.name = "DBEdit2", .captionName = "Label2", .caption = "French application title",
     .field = "Application_name_fr", .row = 1, .length = 60, .opens = Opens::WhileEditing},
    {.name = "DBEdit3", .captionName = "Label3", .caption = "Program name",
     .field = "Application_pgm", .row = 2, .width = 200, .length = 60,
     .opens = Opens::WhileEditing},
    {.name = "DBEdit4", .captionName = "Label4", .caption = "Directory path",
     .field = "Application_directory", .row = 3, .length = 240, .opens = Opens::WhileEditing},
    {.name = "DBEdit5", .captionName = "Label5", .caption = "About text",
     .field = "Application_about", .row = 4, .length = 200, .opens = Opens::WhileEditing},
    {.name = "DBEdit6", .captionName = "Label6", .caption = "French about text",
     .field = "Application_about_fr", .row = 5, .length = 200, .opens = Opens::WhileEditing},
};

} // namespace

Tmtools_frm::Tmtools_frm(QWidget* parent) : Tmtools_frm(sessionSystemConnectionString(), parent) {}

Tmtools_frm::Tmtools_frm(const QString& systemConnection, QWidget* parent)
    : TMaintenanceScreen(QStringLiteral("mtools"), std::make_unique<ToolsData>(systemConnection),
                         Fields, {.navigator = true, .buttonWidth = 96}, parent) {
    setWindowTitle(QStringLiteral("Maintenance of Tools menu"));
    QWidget* central = centralWidget();
    nameFields({&DBEdit1, &DBEdit2, &DBEdit3, &DBEdit4, &DBEdit5, &DBEdit6},
               {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6});
    // Lets Tab and a click reach the record bar, which navigated() also gives the focus.
    DBNavigator1->setFocusPolicy(Qt::StrongFocus);
    // The screen has no help page.
    HelpBtn->hide();

    // The titles, the directory and the about texts take the width of the window.
    QGridLayout* grid = fieldGrid();
    grid->setHorizontalSpacing(8);
    // Row 2, the program name, is left out and keeps its width of 200. Clearing the alignment
    // makes the other edits fill their cell, so they grow with column 1, the one that stretches.
    for (int row : {0, 1, 3, 4, 5}) {
        Edits[row]->setMinimumWidth(420);
        grid->itemAtPosition(row, 1)->setAlignment({});
    }
    grid->setColumnStretch(2, 0);
    grid->setColumnStretch(1, 1);

    auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, central);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label7 = label("Label7", QStringLiteral("Security"));
    ComboBox1 = new QComboBox(central);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(300);
    ComboBox1->setMaxVisibleItems(20);
    DBCheckBox1 = new QCheckBox(QStringLiteral("External/Internal DLL option"), central);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    grid->addWidget(Label7, 6, 0);
    grid->addWidget(ComboBox1, 6, 1, Qt::AlignLeft);
    grid->addWidget(DBCheckBox1, 7, 1);

    auto* notes = new QVBoxLayout;
    notes->setSpacing(0);
    Label8 = label("Label8", QStringLiteral("The program name can not contain the extension (.exe "
                                            "or .dll) nor can it contain any"));
    Label9 = label("Label9", QStringLiteral("characters other than letters and/or numbers."));
    Label10 = label("Label10", QStringLiteral("The changes which you make in this option will not "
                                              "take effect until you"));
    Label11 = label("Label11", QStringLiteral("exit the software."));
    for (QLabel* l : {Label8, Label9})
        notes->addWidget(l);
    notes->addSpacing(8);
    for (QLabel* l : {Label10, Label11})
        notes->addWidget(l);
    // Below the fields, above the room left and the record bar.
    page()->setSpacing(10);
    page()->insertLayout(1, notes);

    IntlStrings1 = new QPlainTextEdit(central);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    // The order of these lines is fixed by the enum Line: message() picks them by position, so
    // InvalidProgramName (3) must stay the fourth. A line added in between would shift the later
    // ones.
    IntlStrings1->setPlainText(
        QStringLiteral("The application title is required and may not begin with a blank.\n"
                       "This entry opens the maintenance of the Tools menu: it cannot be "
                       "deleted.\n"
                       "Choose the security option of the entry.\n"
                       "The program name may hold only letters, digits and \"_\", and may not "
                       "begin with a digit."));
    IntlStrings1->hide();

    // toggled is also emitted when showRecord sets the box for another entry; m_showing keeps that
    // from being written back as a change.
    connect(DBCheckBox1, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_showing && editing())
            runGuarded([&] {
                // What is typed elsewhere goes in first: the change redraws the record.
                binding()->updateRecord();
                dm().apps().setValue(TypeField, checked);
            });
    });
    // Called here because a virtual call made while the base was being built could not reach this
    // class's override, and the list and the box did not exist yet.
    enableControls(state());
    resize(740, 420);
}

// takeCentralWidget hands the widget over to the caller, so it has to be deleted here.
Tmtools_frm::~Tmtools_frm() {
    // The bound controls go before the dataset they show.
    delete takeCentralWidget();
}

// The cast holds because the constructor gives the base a ToolsData and nothing else.
Tmtools_dm& Tmtools_frm::dm() {
    return static_cast<ToolsData&>(data()).dm();
}

// Both lists must be in place before showRecord runs: it looks for the entry's code in
// SecurityCodes and selects the same position in the list. Captions and codes must therefore keep
// the same order.
void Tmtools_frm::setSecurityChoices(const QStringList& captions, const QStringList& codes) {
    m_showing = true;
    ComboBox1->clear();
    ComboBox1->addItems(captions);
    m_showing = false;
    SecurityCodes = codes;
    showRecord();
}

QString Tmtools_frm::message(int line) const {
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

void Tmtools_frm::enableControls(State state) {
    ComboBox1->setEnabled(state != State::Browse);
    DBCheckBox1->setEnabled(state != State::Browse);
}

void Tmtools_frm::showRecord() {
    const Dataset& apps = dm().apps();
    if (!apps.active() || m_showing)
        return;
    m_showing = true;
    // While the first entry is being added the table may still be empty, yet there is a record to
    // show.
    const bool any = !apps.isEmpty() || apps.state() == Dataset::State::Insert;
    DBCheckBox1->setChecked(any && apps.field(TypeField).asBool());
    // While an entry is edited the list keeps the user's choice.
    if (!editing())
        ComboBox1->setCurrentIndex(any ? SecurityCodes.indexOf(apps.field(SecurityField).asString())
                                       : -1);
    m_showing = false;
}

// Keeps the focus on the record bar while browsing; during an edit it stays in the field being
// typed in.
void Tmtools_frm::navigated() {
    if (!editing())
        DBNavigator1->setFocus();
}

// showRecord leaves the list alone while an entry is edited, so without this choice a new entry
// would start with the option of the entry shown before it. With no options the index is -1 and
// Save asks for one.
void Tmtools_frm::startNewRecord() {
    data().startInsert();
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
}

QWidget* Tmtools_frm::editFocus() {
    return DBEdit1;
}

// The entry is what opens this screen: refused before the delete question.
QString Tmtools_frm::refusalOfDelete() {
    // An empty text means there is no objection. The dataset's BeforeDelete applies the same rule,
    // but without a message.
    return Tmtools_dm::deletable(dm().apps().field(ProgramField).asString())
               ? QString()
               : message(OwnEntryKept);
}

// The checks read the dataset, not the edits, so typed text must have reached the row before this
// is called. The first rule broken shows its message, puts the focus on the field concerned and
// returns false with nothing posted.
bool Tmtools_frm::saveRecord() {
    Dataset& apps = dm().apps();
    const auto refuse = [this](int line, QWidget* field) {
        showInformation(message(line), this);
        field->setFocus();
        return false;
    };
    if (!Tmtools_dm::titleAccepted(apps.field(QStringLiteral("Application_name")).asString()))
        return refuse(TitleRequired, DBEdit1);
    if (!Tmtools_dm::programAccepted(apps.field(ProgramField).asString()))
        return refuse(InvalidProgramName, DBEdit3);
    const int choice = ComboBox1->currentIndex();
    // The upper limit covers a list with more captions than codes: with five captions and four
    // codes, position 4 has no code to store.
    if (choice < 0 || choice >= SecurityCodes.size())
        return refuse(SecurityRequired, ComboBox1);
    // Set only after all the checks, so a refused save leaves the code in the row as it was.
    apps.setValue(SecurityField, SecurityCodes[choice]);
    data().save();
    return true;
}

} // namespace orvel
