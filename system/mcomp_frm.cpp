/*
 * Runs the companies screen: it shows the rows of the comp table one at a time and turns adding,
 * editing and deleting into calls on the Tmcomp_dm data module. CompanyData gives the maintenance
 * base a Dataset cursor that holds the row and its typed values but never posts them. On a save,
 * entry() collects the values, the data module writes them with its own SQL, and the screen
 * cancels the cursor's edit, reads the table again and finds the company by number. Number, place
 * and password are controls of this screen, so showRecord fills them and enableControls switches
 * them. The enum values and the lines of the hidden text memo must keep the same order.
 */
#include "system/mcomp_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/placefield.h"
#include "foundation/countries.h"
#include "foundation/dataset.h"
#include "foundation/linksection.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "system/firstrunsetup.h"
#include "system/mcomp_copy_frm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Each value is a line index, counted from 0, into the text put in IntlStrings1 by the
// constructor. BadNumber = 5 picks the sixth line, "The company number must be a whole number
// above 0." Inserting or moving a line there without changing the values here shows the wrong
// message.
enum MessageLine {
    NameRequired = 0,
    FirstCompanyKept = 1,
    ConfirmDelete = 2,
    ConfirmDeleteTitle = 3,
    NotDeleted = 4,
    BadNumber = 5,
    Creating = 6,
};

// While a company database is made: the hourglass, put back whatever happens.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // gives it, also when an exception leaves the block.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time without having set it.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The comp table as the maintenance base drives it: the row shown and edited. A save is the
// screen's (the data module adds or updates the company from what the screen took), and the
// row is read again afterwards.
class CompanyData : public MaintenanceData {
public:
    // The cursor works on the data module's own connection, so the rows it reads come from the
    // same system database the module writes to.
    CompanyData() : m_dm(ModuleLink.connection, ModuleLink.language), m_comp(m_dm.system()) {
        m_comp.setTableName(QStringLiteral("comp"));
        m_comp.setOrderBy(QStringLiteral("Comp_Code"));
        m_comp.setKeyFields({QStringLiteral("Comp_Code")});
    }
    Tmcomp_dm& dm() { return m_dm; }
    Dataset& records() override { return m_comp; }
    void open() override {
        m_comp.open();
        m_comp.first();
    }
    // Nothing typed is ever posted by the cursor.
    void close() override {
        if (editing())
            m_comp.cancel();
        m_comp.close();
    }
    // An added row counts as editing too, so callers that need to tell the two apart also ask
    // inserting().
    bool editing() const override { return inserting() || m_comp.state() == Dataset::State::Edit; }
    bool inserting() const override { return m_comp.state() == Dataset::State::Insert; }
    void startInsert() override { m_comp.insert(); }
    bool startEdit() override {
        m_comp.edit();
        return true;
    }
    // Left empty because saveRecord has already written the company through the data module.
    // Posting the cursor here would write the row a second time.
    void save() override {}
    void cancelEdit() override { m_comp.cancel(); }
    // Removing only the row would leave the company's database and files behind, so deleteRecord
    // goes through Tmcomp_dm::deleteCompany instead.
    void deleteCurrent() override {}

private:
    // Must stay declared before m_comp: members are built in this order and destroyed in reverse,
    // and m_comp uses the connection inside m_dm.
    Tmcomp_dm m_dm;
    Dataset m_comp;
};

using Opens = FieldSpec::Opens;

// Row 0 is the company number, rows 5 and 6 the country and the province, row 10 the
// password: the screen's own controls.
const QList<FieldSpec> CompanyFields = {
    {.name = "DBEdit2",
     .captionName = "Label2",
     .caption = "Name",
     .field = "Comp_Name",
     .row = 1,
     .width = 420,
     .length = 60,
     .opens = Opens::WhileEditing},
    {.name = "DBEdit3",
     .captionName = "Label3",
     .caption = "Address",
     .field = "Comp_Adr1",
     .row = 2,
     .width = 320,
     .length = 40,
     .opens = Opens::WhileEditing},
    {.name = "DBEdit4",
     .field = "Comp_adr2",
     .row = 3,
     .width = 320,
     .length = 40,
     .opens = Opens::WhileEditing},
    {.name = "DBEdit5",
     .captionName = "Label4",
     .caption = "City",
     .field = "Comp_city",
     .row = 4,
     .width = 320,
     .length = 40,
     .opens = Opens::WhileEditing},
    {.name = "DBEdit6",
     .captionName = "Label7",
     .caption = "Postal code",
     .field = "Comp_Postal_code",
     .row = 7,
     .width = 200,
     .length = 30,
     .opens = Opens::WhileEditing},
    {.name = "DBEdit7",
     .captionName = "Label8",
     .caption = "Telephone",
     .field = "Comp_telephone",
     .row = 8,
     .width = 200,
     .length = 30,
     .opens = Opens::WhileEditing},
    {.name = "DBEdit8",
     .captionName = "Label9",
     .caption = "Contact",
     .field = "Comp_Contact",
     .row = 9,
     .width = 320,
     .length = 40,
     .opens = Opens::WhileEditing},
};

} // namespace

Tmcomp_frm::Tmcomp_frm(QWidget* parent)
    : TMaintenanceScreen(QStringLiteral("mcomp"), std::make_unique<CompanyData>(), CompanyFields,
                         {.navigator = true,
                          .buttonWidth = 90,
                          .names = {.add = "btnAdd",
                                    .edit = "btnEdit",
                                    .remove = "btnDelete",
                                    .save = "btnSave",
                                    .cancel = "btnCancel",
                                    .help = "btnHelp",
                                    .exit = "Exit_btn"},
                          .navigatorGap = 16},
                         parent) {
    setWindowTitle(QStringLiteral("Maintenance of companies"));
    // The list hands its choice back through ModuleLink.field. It is cleared first so that a value
    // left by an earlier lookup is not taken for a choice made now.
    pickCompany = [this](QWidget*) {
        Tcomp_lookfrm list(dm().system());
        ModuleLink.field.clear();
        list.exec();
        return ModuleLink.fieldAsInt();
    };
    // Held as a replaceable function: saveRecord calls it only when it is set, and without it the
    // creation keeps the CompanyCreation defaults, that is the default data and no copy.
    chooseData = [this](CompanyCreation& how) { askData(how); };

    // The pointers follow the order of CompanyFields. There are seven edits but six labels because
    // the second address line, DBEdit4, has no caption.
    nameFields({&DBEdit2, &DBEdit3, &DBEdit4, &DBEdit5, &DBEdit6, &DBEdit7, &DBEdit8},
               {&Label2, &Label3, &Label4, &Label7, &Label8, &Label9});

    QWidget* central = centralWidget();
    auto label = [&](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), central);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto plain = [&](const char* name, int length) {
        auto* e = new TVeltranaMaskEdit(central);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        return e;
    };
    Label1 = label("Label1", "Company number");
    Label5 = label("Label5", "Country");
    Label6 = label("Label6", "Province/State");
    Label10 = label("Label10", "Password");

    // The number is no column of the row being added: it is checked as it is left, and the
    // data module writes the row with it.
    DBEdit1 = plain("DBEdit1", 6);
    DBEdit1->setFixedWidth(90);
    // The filter turns a double click on the number into opening the company list; see
    // eventFilter.
    DBEdit1->installEventFilter(this);
    btnList = new QPushButton(QStringLiteral("List of companies"), central);
    btnList->setObjectName(QStringLiteral("btnList"));
    // Without a focus policy a click on the button leaves the focus where it was, and Tab passes
    // it by.
    btnList->setFocusPolicy(Qt::NoFocus);

    m_place = new TPlaceField(central, {.countryBox = "cbCountry",
                                        .provinceList = "cbProvince",
                                        .stateList = "cbState",
                                        .otherBox = "edProvince",
                                        .countries = countryNames(),
                                        .otherLength = 40,
                                        .otherWidth = 0,
                                        .countryWidth = 240,
                                        .provinceWidth = 240});
    cbCountry = m_place->countryBox();
    cbProvince = m_place->provinceList();
    cbState = m_place->stateList();
    edProvince = m_place->otherBox();

    edPassword = plain("edPassword", 10);
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setFixedWidth(160);
    chkNoPassword = new QCheckBox(QStringLiteral("No password"), central);
    chkNoPassword->setObjectName(QStringLiteral("chkNoPassword"));

    QGridLayout* grid = fieldGrid();
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Puts the label in the first column and the widgets side by side in the second. The stretch
    // at the end keeps them at the left instead of spreading them over the column.
    auto line = [&](QLabel* l, int row, std::initializer_list<QWidget*> widgets) {
        auto* h = new QHBoxLayout;
        h->setSpacing(6);
        for (QWidget* w : widgets)
            h->addWidget(w);
        h->addStretch(1);
        grid->addWidget(l, row, 0);
        grid->addLayout(h, row, 1);
    };
    line(Label1, 0, {DBEdit1, btnList});
    line(Label5, 5, {cbCountry});
    grid->addWidget(Label6, 6, 0);
    grid->addLayout(m_place->provinceLine(), 6, 1);
    line(Label10, 10, {edPassword, chkNoPassword});
    // Tab goes down the page as it reads, the country and province between city and postal
    // code, the password last.
    QWidget* order[] = {DBEdit1,   DBEdit2,    DBEdit3,    DBEdit4,       DBEdit5,
                        cbCountry, cbProvince, cbState,    edProvince,    DBEdit6,
                        DBEdit7,   DBEdit8,    edPassword, chkNoPassword, btnAdd};
    // Each call links one pair, so the loop stops one short of the end: 15 widgets make 14 links.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // The progress of a creation, between the page and the record bar.
    page()->setSpacing(10);
    auto* progressRow = new QHBoxLayout;
    lblProgress = new QLabel(central);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setMinimumWidth(200);
    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    progressRow->addWidget(ProgressBar1, 1);
    progressRow->addWidget(lblProgress);
    page()->insertLayout(2, progressRow);
    showProgress(false);

    // A hidden memo that serves only as a store of texts, read line by line through message(). Its
    // %1 is filled with the script name in progress().
    IntlStrings1 = new QPlainTextEdit(central);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->setPlainText(QStringLiteral(
        "You must enter a company name\n"
        "Company 1 cannot be deleted\n"
        "The files and the database of this company will be deleted. Do you want to continue?\n"
        "Delete a company\n"
        "The company was not deleted\n"
        "The company number must be a whole number above 0.\n"
        "Creating the company database (%1)"));
    IntlStrings1->hide();

    connect(btnList, &QPushButton::clicked, this, guardedHandler(this, &Tmcomp_frm::ListClick));
    connect(DBEdit1, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tmcomp_frm::NumberExit));
    // A typed password means the company has one; ticking the box forgets what was typed.
    connect(edPassword, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.isEmpty())
            chkNoPassword->setChecked(false);
    });
    // toggled also fires when code sets the box, so startNewRecord and showRecord can pass through
    // here as well. Clearing the text does not untick the box again, so the two handlers cannot
    // chase each other.
    connect(chkNoPassword, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            edPassword->SetText(QString());
    });
    // Called once by hand because the controls it switches exist only from this point on.
    enableControls(state());
    resize(840, 400);
}

// takeCentralWidget hands the widget over to the caller, hence the delete. Left to Qt, the
// children would go only in the QWidget destructor, after the members of the classes derived from
// it.
Tmcomp_frm::~Tmcomp_frm() {
    // The bound controls go before the row they show.
    delete takeCentralWidget();
}

// The cast holds because the constructor gives the base a CompanyData and nothing else.
Tmcomp_dm& Tmcomp_frm::dm() {
    return static_cast<CompanyData&>(data()).dm();
}

Dataset& Tmcomp_frm::companies() {
    return data().records();
}

// value() yields an empty text for a line the memo does not have, where an index operator would
// run out of range.
QString Tmcomp_frm::message(int line) const {
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

// Returns 0 when there is no stored company to speak of: table closed, table empty, or a row still
// being added. No company is added with a number of 0 or less, so 0 is free for this. The
// const_cast is needed only because companies() is not const.
int Tmcomp_frm::shownCompany() const {
    Dataset& comp = const_cast<Tmcomp_frm*>(this)->companies();
    if (!comp.active() || comp.isEmpty() || adding())
        return 0;
    return comp.field(QStringLiteral("Comp_Code")).asInteger();
}

// The number can be typed only while adding: it is the key that updateCompany looks for, and it
// names the folder and the database. The list and the record bar work only while browsing, so the
// row cannot change under an edit.
void Tmcomp_frm::enableControls(State state) {
    const bool editing = state != State::Browse;
    m_place->setEnabled(editing);
    for (QWidget* w : std::initializer_list<QWidget*>{edPassword, chkNoPassword})
        w->setEnabled(editing);
    DBEdit1->setEnabled(state == State::Insert);
    btnList->setEnabled(!editing);
    DBNavigator1->setEnabled(!editing);
}

void Tmcomp_frm::showRecord() {
    Dataset& comp = companies();
    // While a row is added or edited the controls keep what the user chose.
    if (m_showing || !comp.active() || editing())
        return;
    // Set while the controls are filled, so that a nested call returns at once and NumberExit does
    // not take the change for the user's.
    m_showing = true;
    const bool any = !comp.isEmpty();
    auto value = [&](const char* field) {
        return any ? comp.field(QString::fromLatin1(field)).asString() : QString();
    };
    const int number = shownCompany();
    DBEdit1->SetText(number ? QString::number(number) : QString());
    m_place->show(value("Comp_Country"), value("Comp_Prov"));
    edPassword->SetText(QString());
    // The password itself is never shown, only whether one is stored. With one stored the box is
    // unticked and the edit empty, which entry() reads as "leave it as it is".
    chkNoPassword->setChecked(any && value("Comp_Passwd").isEmpty());
    m_showing = false;
}

void Tmcomp_frm::navigated() {
    if (!editing())
        DBNavigator1->setFocus();
}

// The place is emptied on purpose: NumberExit proposes company 1's country and province only while
// no country is selected. A new company starts without a password until one is typed.
void Tmcomp_frm::startNewRecord() {
    data().startInsert();
    DBEdit1->SetText(QString());
    m_place->show(QString(), QString());
    edPassword->SetText(QString());
    chkNoPassword->setChecked(true);
}

QWidget* Tmcomp_frm::addFocus() {
    return DBEdit1;
}

QWidget* Tmcomp_frm::editFocus() {
    return DBEdit2;
}

// Gives the typed number or, after a warning and with the focus back in the box, nothing. "12"
// passes; "abc" and "0" are turned down by companyNumber, and "-3" by the test here.
std::optional<int> Tmcomp_frm::typedNumber() {
    const std::optional<int> n = Tmcomp_dm::companyNumber(DBEdit1->Text());
    // A company's number names its folder and database: a negative one is no number.
    if (n && *n > 0)
        return n;
    showWarning(message(BadNumber), this);
    DBEdit1->setFocus();
    return std::nullopt;
}

// Runs when the number box is left during an add. Leaving it for the Cancel button is let through,
// or a user giving up would first be warned about an empty number.
void Tmcomp_frm::NumberExit() {
    if (!adding() || m_showing || QApplication::focusWidget() == btnCancel)
        return;
    const std::optional<int> n = typedNumber();
    if (!n)
        return;
    if (dm().companyExists(*n)) {
        // That company is opened for editing instead of a second row of its number.
        data().cancelEdit();
        // The new row has to be cancelled before this: the cursor must be back in browse to move
        // to the existing company, and EditBtnClick then starts the edit on that row.
        locate(*n);
        afterNavigate();
        EditBtnClick();
        return;
    }
    // Only an unset country is filled, so coming back to the number later does not overwrite a
    // place already chosen.
    if (cbCountry->currentIndex() < 0) {
        // The installation's country and province: those of its first company.
        QSqlQuery q = dm().system().exec(
            QStringLiteral("SELECT Comp_Country, Comp_Prov FROM comp WHERE Comp_Code = 1"));
        if (q.next()) {
            m_place->show(q.value(0).toString(), q.value(1).toString());
            // When country and province together selected no country, the country is tried once
            // more on its own.
            if (cbCountry->currentIndex() < 0)
                m_place->show(q.value(0).toString(), QString());
        }
    }
    DBEdit2->setFocus();
}

// Collects what the screen holds: text fields from the cursor's unposted row, place and password
// from their own controls. The code stays 0 here and is set by saveRecord.
CompanyEntry Tmcomp_frm::entry() {
    Dataset& comp = companies();
    CompanyEntry e;
    auto value = [&](const char* field) {
        return comp.field(QString::fromLatin1(field)).asString();
    };
    e.name = value("Comp_Name");
    e.adr1 = value("Comp_Adr1");
    e.adr2 = value("Comp_adr2");
    e.city = value("Comp_city");
    e.postalCode = value("Comp_Postal_code");
    e.telephone = value("Comp_telephone");
    e.contact = value("Comp_Contact");
    // Lists that select nothing (a value from elsewhere that they do not hold) keep it.
    e.country = m_place->country();
    e.province = m_place->province().trimmed();
    // Three outcomes: a ticked box gives an empty text, which removes the password; typed text
    // replaces it; neither leaves the optional unset, and updateCompany then does not touch
    // Comp_Passwd.
    if (chkNoPassword->isChecked())
        e.password = QString();
    else if (!edPassword->Text().isEmpty())
        e.password = edPassword->Text();
    return e;
}

void Tmcomp_frm::showProgress(bool on) {
    ProgressBar1->setVisible(on);
    lblProgress->setVisible(on);
}

bool Tmcomp_frm::saveRecord() {
    const bool isNew = adding();
    std::optional<int> number;
    if (isNew) {
        // Checked again although NumberExit did so, because the save relies on the number as it
        // stands now.
        number = typedNumber();
        if (!number)
            return false;
    }
    CompanyEntry e = entry();
    // An edited company keeps the number of its row; the box is read only for a new one.
    e.code = isNew ? *number : shownCompany();
    // The data module refuses an empty name as well. Testing here puts the focus on the name and
    // comes before the user is asked about the data.
    if (e.name.trimmed().isEmpty()) {
        showWarning(message(NameRequired), this);
        DBEdit2->setFocus();
        return false;
    }
    try {
        if (isNew) {
            CompanyCreation how;
            how.programFolder = ModuleLink.pgmdrive;
            how.dataFolder = ModuleLink.drive;
            how.creator = ModuleLink.user;
            how.openCompany = ModuleLink.comp.toInt();
            how.language = ModuleLink.language;
            // Capturing this is enough: addCompany calls it while running, and this function does
            // not return before that.
            how.progress = [this](int done, int total, const QString& script) {
                progress(done, total, script);
            };
            // A number taken meanwhile is refused before the user chooses the data.
            if (dm().companyExists(e.code))
                throw Error(msg("mcomp.companyAlreadyExists").arg(e.code));
            if (chooseData)
                chooseData(how);
            ProgressBar1->setValue(0);
            showProgress(true);
            // Set after the data dialog, which thus keeps the normal cursor. It is destroyed when
            // the block is left, so before the catch below shows its warning.
            WaitCursor wait;
            dm().addCompany(e, how);
        } else {
            dm().updateCompany(e);
        }
    } catch (const Error& err) {
        // The cursor's edit is not cancelled on this path, so what the user typed is still there
        // to correct and save again.
        showProgress(false);
        showWarning(err.message(), this);
        return false;
    }
    showProgress(false);
    // The row as the data module wrote it, shown again.
    data().cancelEdit();
    // The data module wrote the row with its own SQL, so the cursor knows nothing of it until it
    // reads the table again.
    companies().refresh();
    locate(e.code);
    return true;
}

// Made at the first use and kept for later ones. The screen is its parent, so Qt deletes it with
// the screen.
TCopy_data& Tmcomp_frm::copyDialog() {
    if (!m_copyDialog)
        m_copyDialog = new TCopy_data(this);
    return *m_copyDialog;
}

// Fills in where the new company's data comes from. The two lists run in parallel: names[i]
// belongs to numbers[i].
void Tmcomp_frm::askData(CompanyCreation& how) {
    // Every company of the table, those added in this window included.
    QStringList names;
    QList<int> numbers;
    QSqlQuery q = dm().system().exec(
        QStringLiteral("SELECT Comp_Name, Comp_Code FROM comp ORDER BY Comp_Code"));
    while (q.next()) {
        names << q.value(0).toString();
        numbers << q.value(1).toInt();
    }
    TCopy_data& dialog = copyDialog();
    dialog.setCompanies(names, numbers);
    dialog.exec();
    // Fill::Default loads the default data; Fill::Copy leaves defaultData false and sets the
    // source. With any other answer both stay off, and addCompany loads neither kind of data.
    how.defaultData = dialog.fill() == TCopy_data::Fill::Default;
    if (dialog.fill() == TCopy_data::Fill::Copy)
        how.copy = dialog.copy();
}

void Tmcomp_frm::progress(int done, int total, const QString& script) {
    // The maximum goes first because QProgressBar ignores a value outside its range. It is set at
    // every call since the same callback serves both the scripts and the copying, whose totals can
    // differ.
    ProgressBar1->setMaximum(total);
    // The step under way is counted as reached: with a total of 12, done = 0 shows 1 and done = 11
    // fills the bar.
    ProgressBar1->setValue(done + 1);
    lblProgress->setText(message(Creating).arg(script));
    // Only the bar is drawn: nothing typed or clicked is served in the middle of a creation.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Falls back to the first row when the number is not in the table, for instance after another
// workstation deleted it.
void Tmcomp_frm::locate(int company) {
    if (!companies().locate(QStringLiteral("Comp_Code"), company))
        companies().first();
}

// After the delete question of the record bar: company 1 is kept, and any other company only
// after a second confirmation, since its files and database go with it.
void Tmcomp_frm::deleteRecord() {
    const int company = shownCompany();
    if (company == 1) {
        showWarning(message(FirstCompanyKept), this);
        return;
    }
    // Cancel is the default button, so pressing Enter by habit deletes nothing.
    if (MessageService::instance().show(
            MessageKind::Question, message(ConfirmDeleteTitle), message(ConfirmDelete),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, this) != QMessageBox::Ok) {
        showWarning(message(NotDeleted), this);
        return;
    }
    Dataset& comp = companies();
    // Taken before the delete, to find the neighbour afterwards. Deleting row 3 of 5 leaves 4 rows
    // and shows row 3, the one that followed; deleting row 5 of 5 gives qMin(5, 4), the new last
    // row.
    const int row = comp.recNo();
    try {
        // The open company is passed so that it can be refused, and the session's own number so
        // that it is not counted as another session.
        dm().deleteCompany(company, ModuleLink.drive, ModuleLink.comp.toInt(),
                           ModuleLink.session_id);
    } catch (const Error& err) {
        showWarning(err.message(), this);
        // The row may be gone although some files stayed: show what the table holds.
    }
    // Runs after success and failure alike, since deleteCompany can throw after the row is already
    // gone.
    comp.refresh();
    // The company kept after a refusal is shown again; after a delete, its neighbour.
    if (!comp.isEmpty() && !comp.locate(QStringLiteral("Comp_Code"), company))
        comp.setRecNo(qMin(row, comp.recordCount()));
}

void Tmcomp_frm::ListClick() {
    if (editing())
        return;
    const int company = pickCompany ? pickCompany(this) : 0;
    if (company != 0) {
        // The list may offer a company added since this table was read; without the refresh,
        // locate would miss it and go to the first row.
        companies().refresh();
        locate(company);
    }
    afterNavigate();
}

// A filter is needed because the number box is disabled while browsing: the filter sees the double
// click before the disabled widget drops it. Returning true ends the event here; everything else
// goes on to the base.
bool Tmcomp_frm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBEdit1 && event->type() == QEvent::MouseButtonDblClick && !editing()) {
        runGuarded([this] { ListClick(); });
        return true;
    }
    return TMaintenanceScreen::eventFilter(watched, event);
}

} // namespace orvel
