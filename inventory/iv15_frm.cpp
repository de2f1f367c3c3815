/*
 * Puts the store table on a maintenance screen: a declared list of fields, plus country and
 * province boxes that the screen fills and reads itself. The dataset's state decides which boxes
 * are open, so the handlers that change it set the boxes again afterwards. Leaving the number of a
 * new store either turns the insert into an edit of an existing store or fills in the company's
 * place. On saving, the place boxes are written to the row first, then the data module checks and
 * posts, and its outcome is turned into a message and a focus. Handlers that run when a field is
 * left do nothing while a record is being shown or when the focus goes to a button marked to skip
 * the checks.
 */
#include "inventory/iv15_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/placefield.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/countries.h"
#include "foundation/masterfile.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/screensavedrecords.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/recordlockdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::inventory {

namespace {

// The store file under the maintenance base: the screen saves and deletes (saveRecord,
// deleteRecord) for the outcomes it shows.
using StoreRecords = ScreenSavedRecords<Tiv15_dm, &Tiv15_dm::Table1>;

using Opens = FieldSpec::Opens;
using Pick = FieldSpec::Pick;

// Rows 5 and 6 (country, province or state) are the screen's own boxes.
const QList<FieldSpec> StoreFields = {
    {.name = "DBEdit1", .captionName = "Label1", .caption = "Store number",
     .field = "Ivmag_store_number", .row = 0, .width = 80, .length = 6, .pick = Pick::Screen,
     .pickButton = "SearchBtn"},
    {.name = "DBEdit2", .captionName = "Label2", .caption = "Store name",
     .field = "Ivmag_store_name", .row = 1, .width = 320, .length = 40,
     .opens = Opens::WhileEditing},
    {.name = "DBEdit3", .captionName = "Label3", .caption = "Address", .field = "Ivmag_address1",
     .row = 2, .width = 260, .length = 30, .opens = Opens::WhileEditing},
    {.name = "DBEdit4", .captionName = "Label4", .caption = "", .field = "Ivmag_address2",
     .row = 3, .width = 260, .length = 30, .opens = Opens::WhileEditing},
    {.name = "DBEdit5", .captionName = "Label5", .caption = "City", .field = "Ivmag_city",
     .row = 4, .width = 260, .length = 30, .opens = Opens::WhileEditing},
    {.name = "DBEdit6", .captionName = "Label8", .caption = "Postal code",
     .field = "Ivmag_postal_code", .row = 7, .width = 90, .length = 7,
     .opens = Opens::WhileEditing},
    {.name = "DBEdit7", .captionName = "Label9", .caption = "Telephone", .field = "Ivmag_phone",
     .row = 8, .width = 140, .length = 15, .opens = Opens::WhileEditing},
    {.name = "DBEdit8", .captionName = "Label10", .caption = "Fax", .field = "Ivmag_fax",
     .row = 9, .width = 140, .length = 15, .opens = Opens::WhileEditing},
    {.name = "DBEdit9", .captionName = "Label11", .caption = "E-mail", .field = "Ivmag_email",
     .row = 10, .width = 260, .length = 30, .opens = Opens::WhileEditing},
    {.name = "DBEdit10", .captionName = "Label12", .caption = "Manager",
     .field = "Ivmag_manager", .row = 11, .width = 320, .length = 40,
     .opens = Opens::WhileEditing},
    {.name = "DBEdit11", .captionName = "Label13", .caption = "Manager's telephone",
     .field = "Ivmag_manager_phone", .row = 12, .width = 140, .length = 15,
     .opens = Opens::WhileEditing},
    {.name = "DBEdit12", .captionName = "Label14", .caption = "Inventory account",
     .field = "Ivmag_inv_account", .row = 13, .width = 110, .length = 10,
     .opens = Opens::WhileEditing, .pick = Pick::Screen, .pickButton = "AccountBtn"},
};

} // namespace

Tiv15_frm::Tiv15_frm(QWidget* parent)
    : Tiv15_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tiv15_frm::Tiv15_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TMaintenanceScreen(QStringLiteral("iv15"),
                         std::make_unique<StoreRecords>(companyConnection, locks,
                                                        ModuleLink.session_id, ModuleLink.user),
                         StoreFields, {.navigator = true, .buttonWidth = 80}, parent) {
    setWindowTitle(QStringLiteral("Maintenance of stores"));
    // The base owns the records object made above; m_dm only points into it, and the cast holds
    // because that object is a StoreRecords.
    m_dm = &static_cast<StoreRecords&>(data()).dm;
    // The handler keeps a reference to the locks, so they must outlive this screen.
    m_dm->OnLocked = [&locks](const LockRow& holder) { showLockHolder(locks, holder); };
    build();
}

Tiv15_frm::~Tiv15_frm() = default;

void Tiv15_frm::build() {
    QWidget* central = centralWidget();
    page()->setSpacing(10);
    const auto edit = [this](const char* name) { return fieldEdit(name); };
    // These names must match StoreFields, where the edits are declared.
    DBEdit1 = edit("DBEdit1");
    DBEdit2 = edit("DBEdit2");
    DBEdit3 = edit("DBEdit3");
    DBEdit4 = edit("DBEdit4");
    DBEdit5 = edit("DBEdit5");
    DBEdit6 = edit("DBEdit6");
    DBEdit7 = edit("DBEdit7");
    DBEdit8 = edit("DBEdit8");
    DBEdit9 = edit("DBEdit9");
    DBEdit10 = edit("DBEdit10");
    DBEdit11 = edit("DBEdit11");
    DBEdit12 = edit("DBEdit12");
    // Both buttons are found by the pickButton names in StoreFields. A name that differs would
    // give a null pointer, which setFieldsEnabled would then use.
    SearchBtn = findChild<QToolButton*>(QStringLiteral("SearchBtn"));
    AccountBtn = findChild<QToolButton*>(QStringLiteral("AccountBtn"));
    m_place = new TPlaceField(central, {.countryBox = "cbCountry",
                                        .provinceList = "cbProvince",
                                        .stateList = "cbState",
                                        .otherBox = "edProvince",
                                        .countries = countryNames(),
                                        .otherLength = 20,
                                        .otherWidth = 200,
                                        .countryWidth = 240});
    cbCountry = m_place->countryBox();
    cbProvince = m_place->provinceList();
    cbState = m_place->stateList();
    edProvince = m_place->otherBox();
    // The country and the province rows between the city and the postal code.
    QGridLayout* grid = fieldGrid();
    // StoreFields leaves rows 5 and 6 of the grid free: City is in row 4 and Postal code in row 7.
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    auto place = [&](const char* name, const char* caption, int row, QLayout* line) {
        auto* label = new QLabel(QString::fromUtf8(caption), central);
        label->setObjectName(QString::fromLatin1(name));
        grid->addWidget(label, row, 0);
        grid->addLayout(line, row, 1);
    };
    auto* countryLine = new QHBoxLayout;
    countryLine->addWidget(cbCountry);
    countryLine->addStretch();
    place("Label6", "Country", 5, countryLine);
    place("Label7", "Province/State", 6, m_place->provinceLine());
    // The keyboard goes through the boxes in the order of the page.
    m_place->chainTabs(DBEdit5, DBEdit6);

    DBNavigator1 = Navigator;
    // Lets the user cancel or leave with a bad number or account in the box: NumberExit and
    // AccountExit stop early when the focus goes to one of these buttons.
    setSkipsExitChecks(CancelBtn);
    setSkipsExitChecks(ExitBtn);

    IntlStrings1 = messageMemo(
        central, QStringLiteral("This inventory account is not in the chart of accounts.\n"
                                "\n"
                                "This store cannot be deleted: stock rows refer to it.\n"
                                "This store number already exists."));

    // The store list finds a store while browsing (the base's lists pick while editing).
    connect(SearchBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv15_frm::SearchBtnClick));
    // Number and name share one handler. Once the first exit has turned the insert into an edit,
    // the second does nothing, because the state is no longer Insert.
    connect(DBEdit1, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv15_frm::NumberExit));
    connect(DBEdit2, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv15_frm::NumberExit));
    connect(DBEdit12, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv15_frm::AccountExit));
    DBNavigator1->OnClick = [this](TDBNavigator*, TDBNavigator::TNavigateBtn) { afterNavigate(); };
    // The screen starts as when browsing: fields closed, store search open.
    setFieldsEnabled(false, false);
    resize(640, 560);
}

QString Tiv15_frm::message(Iv15Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(static_cast<int>(line));
}

bool Tiv15_frm::editing() const {
    const Dataset& t = m_dm->Table1();
    return t.state() == Dataset::State::Edit || t.state() == Dataset::State::Insert;
}

// Browsing passes false, false; editing true, false; adding true, true. The number opens only for
// a new store, so the key of an existing row cannot be typed over, and the search is closed during
// an insert.
void Tiv15_frm::setFieldsEnabled(bool editing, bool inserting) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10,
             DBEdit11, DBEdit12, AccountBtn})
        w->setEnabled(editing);
    m_place->setEnabled(editing);
    DBEdit1->setEnabled(inserting);
    SearchBtn->setEnabled(!inserting);
}

// Fills the place boxes, which are not among the declared fields, from the current row. m_showing
// stops a nested call and also keeps NumberExit and AccountExit from acting on focus changes made
// meanwhile.
void Tiv15_frm::showRecord() {
    Dataset& t = m_dm->Table1();
    if (m_showing || !t.active())
        return;
    m_showing = true;
    // A new row counts as a record even when the table is empty; with no record at all both boxes
    // are blanked.
    const bool any = !t.isEmpty() || t.state() == Dataset::State::Insert;
    m_place->show(any ? t.field(QStringLiteral("Ivmag_country")).asString() : QString(),
                  any ? t.field(QStringLiteral("Ivmag_province")).asString() : QString());
    m_showing = false;
}

// The place boxes reach the row only through this call, so saveRecord makes it before the data
// module posts.
void Tiv15_frm::writePlace() {
    Dataset& t = m_dm->Table1();
    // Both are read first: writing the country redraws the boxes from the row.
    const QString country = m_place->country(), province = m_place->province();
    // A row that gave none keeps none.
    for (const auto& [column, value] : {std::pair{QStringLiteral("Ivmag_country"), country},
                                        std::pair{QStringLiteral("Ivmag_province"), province}})
        if (t.field(column).asString() != value)
            t.setValue(column, value);
}

// The state is read afresh rather than assumed, so the boxes fit whatever the navigation left
// behind: browse, edit or insert.
void Tiv15_frm::navigated() {
    setFieldsEnabled(editing(), m_dm->Table1().state() == Dataset::State::Insert);
}

void Tiv15_frm::deleteRecord() {
    // HasStock covers stock found before the delete as well as stock that turned up during it, so
    // one message serves both.
    if (m_dm->deleteCurrent() == Tiv15_dm::DeleteOutcome::HasStock)
        showInformation(message(Iv15Line::StoreHasStock), this);
}

// Returns true only when the data module reports Saved, which it also does when there was nothing
// to post. Each refusal shows its message, puts the focus on the field to correct and returns
// false.
bool Tiv15_frm::saveRecord() {
    writePlace();
    switch (m_dm->save()) {
    case Tiv15_dm::SaveOutcome::AccountNotFound:
        DBEdit12->setFocus();
        showError(message(Iv15Line::AccountNotFound), this);
        return false;
    case Tiv15_dm::SaveOutcome::NoNumber:
        showInformation(msg("iv15.numberRequired"), this);
        DBEdit1->setFocus();
        return false;
    case Tiv15_dm::SaveOutcome::Duplicate:
        // The duplicate text has no Iv15Line value, so it is read by its position, 3.
        showInformation(memoLines(IntlStrings1->toPlainText()).value(3), this);
        DBEdit1->setFocus();
        return false;
    case Tiv15_dm::SaveOutcome::Saved:
        break;
    }
    return true;
}

void Tiv15_frm::SearchBtnClick() {
    // During an edit a move to another store would take the dataset off the row being changed, so
    // the search is ignored.
    if (editing())
        return;
    const QString store =
        pickCode(PickKind::Store, {.company = &m_dm->connection(), .presetMeansNone = true});
    if (!store.isEmpty()) {
        // Reading the table again first lets the search find a store that was added after it was
        // opened. An empty pick leaves the current store in place.
        m_dm->Table1().refresh();
        m_dm->locateStore(store.toInt());
    }
    afterNavigate();
    DBEdit1->setFocus();
}

void Tiv15_frm::pickRecord() {
    SearchBtnClick();
}

void Tiv15_frm::pickField(const FieldSpec& field) {
    // DBEdit1 is also marked as picked by the screen, but its list runs through SearchBtnClick, so
    // only the account is handled here.
    if (QLatin1String(field.name) == QLatin1String("DBEdit12"))
        AccountBtnClick();
}

void Tiv15_frm::AccountBtnClick() {
    if (!editing())
        return;
    // An account of 0 means nothing was picked, and the row is left alone.
    if (const int account = pickAccount(this)) {
        // Text still in the edits goes into the row first; otherwise setting the account could
        // redraw them from the row and lose it.
        binding()->updateRecord();
        m_dm->Table1().setValue(QStringLiteral("Ivmag_inv_account"), account);
    }
    DBEdit12->setFocus();
}

// Acts only on a new store. Typing a free number fills in the company's country and province;
// typing one that exists moves the screen to that store.
void Tiv15_frm::NumberExit() {
    Dataset& t = m_dm->Table1();
    if (t.state() != Dataset::State::Insert || m_showing)
        return;
    if (focusSkipsExitChecks())
        return;
    // The typed number is still only in the edit; this puts it into the row, where the next line
    // reads it.
    binding()->updateRecord();
    const Field& number = t.field(QStringLiteral("Ivmag_store_number"));
    if (number.isNull())
        return;
    // Without the company data module the place is empty, and a new store gets a blank country and
    // province.
    const CompanyPlace place =
        Co_DataModule ? companyPlace(Co_DataModule->Database2, ModuleLink.comp.toInt())
                      : CompanyPlace{};
    if (m_dm->newStoreNumberEntered(number.asInteger(), place.country, place.province)) {
        // True was returned, so the store exists, but its lock may have been refused. Only the
        // Edit state opens the fields and moves the focus to the name; otherwise they stay closed
        // and the store is just shown.
        const bool edit = t.state() == Dataset::State::Edit;
        setFieldsEnabled(edit, false);
        showRecord();
        if (edit)
            DBEdit2->setFocus();
        return;
    }
    // The country and province were just set in the row, and the place boxes show them only after
    // this call.
    showRecord();
}

void Tiv15_frm::AccountExit() {
    if (!editing() || m_showing)
        return;
    if (focusSkipsExitChecks())
        return;
    // A blank account is accepted, as save accepts a null one. Text that is not a whole number
    // turns into 0 and is looked up as account 0.
    const QString text = DBEdit12->Text().trimmed();
    if (text.isEmpty() || m_dm->accountExists(text.toInt()))
        return;
    showError(message(Iv15Line::AccountNotFound), this);
    // Brings the user back to the account after the message. Save makes the same check again, so
    // an account that was never left is tested too.
    DBEdit12->setFocus();
}

} // namespace orvel::inventory
