/*
 * Builds the account maintenance screen on the maintenance base and joins it to Tgl01_dm through
 * the ChartData adapter. Number, description and amounts are bound fields described by FieldSpec
 * lists, while type, currency and the inactive box are filled by showRecord and written back by
 * code here. On a save, takeControls must run before saveRecord, which uses the type and currency
 * it put aside. m_showing is raised while showRecord fills the controls, so that their signals are
 * not taken for typing. m_types and m_currencies, read in dataOpened, give combo positions their
 * meaning.
 */
#include "ledger/gl01_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/recordlockdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <string>

namespace orvel::ledger {

namespace {

// The account types by position, as stored in English and in French.
int accountTypeIndex(const QString& type) {
    // Both rows list the kinds in the same order, so a position means the same kind in either
    // language: " passif" gives 1, as Liability does. Case and outer spaces are ignored, and an
    // unknown or empty type gives -1.
    static const char* const names[][5] = {{"Asset", "Liability", "Capital", "Expense", "Revenue"},
                                           {"Actif", "Passif", "Capital", "Dépense", "Revenu"}};
    for (const auto& language : names)
        for (int i = 0; i < 5; ++i)
            if (type.trimmed().compare(QString::fromUtf8(language[i]), Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

// Called while the arguments of the delegating constructor are evaluated, so a missing data module
// throws before any part of the screen is built.
RecordLocks& sharedLocks() {
    if (!Co_DataModule)
        throw Error(QStringLiteral("The session's data module does not exist."));
    return Co_DataModule->recordLocks();
}

// The account table as the maintenance base drives it; a save and a delete are the screen's
// (their outcomes name the refusal shown).
class ChartData : public MaintenanceData {
public:
    explicit ChartData(std::unique_ptr<Tgl01_dm> dm) : m_dm(std::move(dm)) {}
    Tgl01_dm& dm() { return *m_dm; }
    Dataset& records() override { return m_dm->glm(); }
    void open() override { m_dm->open(); }
    void close() override { m_dm->close(); }
    bool editing() const override { return inserting() || state() == Dataset::State::Edit; }
    bool inserting() const override { return state() == Dataset::State::Insert; }
    void startInsert() override { m_dm->startInsert(QStringLiteral("Asset")); }
    // The data module returns the holder when the lock is refused and nothing when the edit has
    // begun, hence the negation.
    bool startEdit() override { return !m_dm->startEdit().has_value(); }
    void save() override {}
    void cancelEdit() override { m_dm->cancelEdit(); }
    void deleteCurrent() override {}
    bool codeExists(const QString& code) override {
        // Text that is not a number converts to 0, which is answered as not existing without a
        // query.
        const int account = code.toInt();
        return account != 0 && m_dm->accountExists(account);
    }
    // An account added by another user since the table was read is found after a refresh.
    bool locateCode(const QString& code) override {
        const int account = code.toInt();
        if (m_dm->locateAccount(account))
            return true;
        // The refresh is kept for a failed search, since it reads the table again. When the second
        // search fails too, the caller gets false.
        m_dm->glm().refresh();
        return m_dm->locateAccount(account);
    }

private:
    Dataset::State state() const { return m_dm->glm().state(); }
    std::unique_ptr<Tgl01_dm> m_dm;
};

using Opens = FieldSpec::Opens;

// The order matters: the constructor takes Label1 and Label2 from the first two labels. Rows 0 and
// 1 are used here, and the constructor places the type and currency in rows 2 and 3 of the same
// grid.
const QList<FieldSpec> Fields = {
    {.name = "DBEdit1", .captionName = "Label1", .caption = "Account number",
     .field = "Glm_account", .row = 0, .width = 110, .length = 10, .opens = Opens::ExceptEditing,
     .pick = FieldSpec::Pick::Record, .pickButton = "SearchBtn"},
    {.name = "DBEdit2", .captionName = "Label2", .caption = "Description",
     .field = "Glm_description", .row = 1, .width = 420, .length = 60,
     .opens = Opens::WhileEditing},
};

// The fourteen amounts of a group box: periods 1 to 13, then the opening balance. Captions
// Label<kind><n> and edits DBEdit<kind><n> bound to <column><n>.
struct AmountNames {
    // The names are composed at run time, so their strings need an owner; amountFields hands out
    // pointers into these arrays.
    std::array<std::string, 14> caption, edit, field, text;
};

AmountNames amountNames(const std::string& kind, const std::string& column) {
    AmountNames n;
    for (int i = 0; i < 14; ++i) {
        const std::string number = std::to_string(i + 1);
        n.caption[i] = "Label" + kind + number;
        n.edit[i] = "DBEdit" + kind + number;
        n.field[i] = column + number;
        // Index 13 is the opening balance although its column carries the number 14: for the
        // budget it is edit DBEditB14 on Glm_budget14. Index 0 gives DBEditB1 on Glm_budget1 with
        // the caption "Period 1".
        n.text[i] = i == 13 ? "Opening balance" : "Period " + number;
    }
    return n;
}

// The entries are built from c_str() pointers into n, so n must stay alive and unchanged while
// those pointers are in use. A temporary AmountNames must not be passed if the list is used later.
QList<FieldSpec> amountFields(const AmountNames& n) {
    QList<FieldSpec> fields;
    for (int i = 0; i < 14; ++i)
        fields.append({.name = n.edit[i].c_str(), .captionName = n.caption[i].c_str(),
                       .caption = n.text[i].c_str(), .field = n.field[i].c_str(), .row = i,
                       .width = 130, .alignment = Qt::AlignRight, .opens = Opens::WhileEditing});
    return fields;
}

// Kept at namespace scope so that the strings behind the field pointers last as long as the
// program runs.
const AmountNames BudgetNames = amountNames("B", "Glm_budget");
const AmountNames LastYearNames = amountNames("L", "Glm_ly");

} // namespace

Tgl01_frm::Tgl01_frm(QWidget* parent)
    : Tgl01_frm(openCompanyConnectionString(), sharedLocks(), parent) {}

Tgl01_frm::Tgl01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TMaintenanceScreen(QStringLiteral("gl01"),
                         std::make_unique<ChartData>(std::make_unique<Tgl01_dm>(
                             companyConnection, locks, ModuleLink.session_id, ModuleLink.user)),
                         Fields, {.buttonWidth = 86}, parent) {
    setWindowTitle(QStringLiteral("Maintenance of accounts"));
    // The handler holds a reference to locks, so the lock object must outlive the screen.
    // deleteRecord calls this handler directly and relies on it being set.
    dm().OnLocked = [&locks](const LockRow& holder) { showLockHolder(locks, holder); };
    DBEdit1 = fieldEdit("DBEdit1");
    DBEdit2 = fieldEdit("DBEdit2");
    Label1 = Labels.at(0);
    Label2 = Labels.at(1);
    // The button comes from the pickButton name in Fields, so the two names must agree; the next
    // line uses the pointer without a test.
    SearchBtn = findChild<QToolButton*>(QStringLiteral("SearchBtn"));
    SearchBtn->setToolTip(QStringLiteral("List of accounts"));

    QWidget* central = centralWidget();
    auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, central);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label3 = label("Label3", QStringLiteral("Type"));
    Label4 = label("Label4", QStringLiteral("Currency"));
    TypeCombo = new QComboBox(central);
    TypeCombo->setObjectName(QStringLiteral("TypeCombo"));
    // Items 0 to 4 and 5 to 9 are the same kinds in the same order, English then French.
    // showRecord uses the result of accountTypeIndex as a position among the first five, so their
    // order must match its table. The item text itself is what goes into Glm_type.
    TypeCombo->addItems({QStringLiteral("Asset"), QStringLiteral("Liability"),
                         QStringLiteral("Capital"), QStringLiteral("Expense"),
                         QStringLiteral("Revenue"), QStringLiteral("Actif"),
                         QStringLiteral("Passif"), QStringLiteral("Capital"),
                         QStringLiteral("Dépense"), QStringLiteral("Revenu")});
    TypeCombo->setMinimumWidth(160);
    CurrencyCombo = new QComboBox(central);
    CurrencyCombo->setObjectName(QStringLiteral("CurrencyCombo"));
    CurrencyCombo->setMinimumWidth(160);
    DBCheckBox1 = new QCheckBox(QStringLiteral("Inactive"), central);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    QGridLayout* top = fieldGrid();
    top->setHorizontalSpacing(8);
    top->addWidget(Label3, 2, 0);
    top->addWidget(TypeCombo, 2, 1, Qt::AlignLeft);
    top->addWidget(Label4, 3, 0);
    // Inactive beside the currency, not past the description's width.
    auto* currencyRow = new QHBoxLayout;
    currencyRow->setSpacing(16);
    currencyRow->addWidget(CurrencyCombo);
    currencyRow->addWidget(DBCheckBox1);
    currencyRow->addStretch();
    top->addLayout(currencyRow, 3, 1);

    auto group = [&](const char* name, const QString& title, const AmountNames& names,
                     QList<QLabel*>& labels, QList<TVeltranaDBEdit*>& edits) {
        auto* box = new QGroupBox(title, central);
        box->setObjectName(QString::fromLatin1(name));
        auto* grid = new QGridLayout(box);
        grid->setVerticalSpacing(3);
        grid->setHorizontalSpacing(8);
        // addFields appends to the shared Edits and Labels lists, so the sizes noted beforehand
        // mark where this group starts. With the two fields above already there, the budget edits
        // are 2 to 15 and the previous-year edits 16 to 29. Nothing else may be appended between
        // the note and the two mid calls.
        const qsizetype first = Edits.size();
        const qsizetype firstLabel = Labels.size();
        addFields(box, grid, amountFields(names));
        edits = Edits.mid(first);
        labels = Labels.mid(firstLabel);
        return box;
    };
    auto* groups = new QHBoxLayout;
    GroupBox1 = group("GroupBox1", QStringLiteral("Budget "), BudgetNames, LabelB, DBEditB);
    GroupBox2 = group("GroupBox2", QStringLiteral("Previous year"), LastYearNames, LabelL, DBEditL);
    groups->addWidget(GroupBox1);
    groups->addWidget(GroupBox2);
    // Below the account's fields, above the stretch and the record bar.
    page()->setSpacing(10);
    page()->insertLayout(1, groups);

    // message picks a line by its position, so the order must match the message constants. The
    // empty line holds position 5 and keeps "Home currency" at 6, counting from 0.
    IntlStrings1 = messageMemo(
        central,
        QStringLiteral(
            "This account cannot be deleted: it has ledger or journal lines.\n"
            "This account cannot be deleted: its opening balance is not 0.\n"
            "A description is required.\nThis account number already exists: the existing account "
            "is shown to be changed.\nThis account number does not exist.\n\nHome currency"));

    // toggled also fires when showRecord sets the box, which is why m_showing is tested; without
    // it, showing a record could write to it.
    connect(DBCheckBox1, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_showing && data().editing())
            runGuarded([&] {
                // What is typed elsewhere goes in first: the change redraws the record.
                binding()->updateRecord();
                dm().glm().setValue(QStringLiteral("Glm_inactive"), checked);
            });
    });
    connect(TypeCombo, &QComboBox::activated, this, [this] {
        if (!m_showing && data().editing())
            runGuarded([&] {
                // Read before updateRecord, because the redraw that follows can run showRecord and
                // put the combo back to the stored type.
                const QString type = TypeCombo->currentText();
                binding()->updateRecord();
                dm().glm().setValue(QStringLiteral("Glm_type"), type);
            });
    });
    // Comes last because showing a record touches the combos, the check box and the groups made
    // above.
    afterNavigate();
}

Tgl01_dm& Tgl01_frm::dm() {
    // The cast holds because the constructor hands the base a ChartData and nothing else.
    return static_cast<ChartData&>(data()).dm();
}

void Tgl01_frm::dataOpened() {
    // Filling m_types also opens the way for showRecord, which does nothing while the list is
    // empty. The texts are taken from the combo, so later comparisons use what it displays.
    for (int i = 0; i < TypeCombo->count(); ++i)
        m_types << TypeCombo->itemText(i);
    // A refusal names a field as the screen labels it, in the user's language.
    Dataset& glm = dm().glm();
    glm.field(QStringLiteral("Glm_account")).setDisplayLabel(Label1->text());
    glm.field(QStringLiteral("Glm_description")).setDisplayLabel(Label2->text());
    // The labels combine group title and caption, for example "Budget — Period 3", since the
    // captions alone are the same in both groups. The title is trimmed because the budget one ends
    // in a space.
    for (int i = 0; i < 14; ++i) {
        const QString n = QString::number(i + 1);
        glm.field(QStringLiteral("Glm_budget") + n)
            .setDisplayLabel(GroupBox1->title().trimmed() + QString::fromUtf8(" — ") +
                             LabelB[i]->text());
        glm.field(QStringLiteral("Glm_ly") + n)
            .setDisplayLabel(GroupBox2->title().trimmed() + QString::fromUtf8(" — ") +
                             LabelL[i]->text());
    }
    // The combo gets its items in the order of m_currencies, so a combo index is also an index
    // into that list. Clearing it first prevents duplicates when the data is opened again.
    m_currencies = dm().currencyChoices(message(HomeCurrency));
    CurrencyCombo->clear();
    for (const auto& c : m_currencies)
        CurrencyCombo->addItem(c.text);
    // Index 12 is period 13. A twelve-period company has it hidden in both groups, while the
    // opening balance at index 13 stays visible.
    const bool thirteen = dm().periods() == 13;
    for (QWidget* w : {static_cast<QWidget*>(LabelB[12]), static_cast<QWidget*>(DBEditB[12]),
                       static_cast<QWidget*>(LabelL[12]), static_cast<QWidget*>(DBEditL[12])})
        w->setVisible(thirteen);
}

QString Tgl01_frm::message(int line) const {
    // A position past the end gives an empty text.
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

void Tgl01_frm::enableControls(State state) {
    // These three are not in the FieldSpec lists, so the Opens rules there do not reach them.
    for (QWidget* w : std::initializer_list<QWidget*>{TypeCombo, CurrencyCombo, DBCheckBox1})
        w->setEnabled(state != State::Browse);
}

void Tgl01_frm::showRecord() {
    Dataset& glm = dm().glm();
    // Nothing to show before the lists are read (the data opening moves to the first record).
    if (!glm.active() || m_showing || m_types.isEmpty())
        return;
    m_showing = true;
    // A record being inserted counts as shown even when the table is still empty. With no record
    // the box is cleared and the type is left empty.
    const bool any = !glm.isEmpty() || glm.state() == Dataset::State::Insert;
    DBCheckBox1->setChecked(any && glm.field(QStringLiteral("Glm_inactive")).asBool());
    // A type named in the other language (or typed elsewhere) is shown as it is stored.
    const QString type = any ? glm.field(QStringLiteral("Glm_type")).asString() : QString();
    // Removes the item an earlier record may have added for a type outside the list, so such items
    // do not pile up or shift positions.
    while (TypeCombo->count() > m_types.size())
        TypeCombo->removeItem(TypeCombo->count() - 1);
    int at = m_types.indexOf(type);
    if (at < 0) {
        // A type stored under its name in the other language shows as the list names it.
        const int kind = accountTypeIndex(type);
        if (kind >= 0 && kind < m_types.size())
            at = kind;
    }
    // A type of no known kind gets an item of its own at the end, so it can be shown and saved
    // unchanged. An empty type keeps -1, which leaves the combo without a selection.
    if (at < 0 && !type.isEmpty()) {
        TypeCombo->addItem(type);
        at = TypeCombo->count() - 1;
    }
    TypeCombo->setCurrentIndex(at);
    // Remembered as a pair for takeControls, which compares the combo position with the one set
    // here to tell whether the user chose another type.
    m_storedType = type;
    m_typeShownAt = at;
    const int currency = any ? glm.field(QStringLiteral("Glm_currency")).asInteger() : 0;
    // A number without an entry in the list falls back to item 0, the home currency.
    int ci = 0;
    for (int i = 0; i < m_currencies.size(); ++i)
        if (m_currencies[i].currency == currency)
            ci = i;
    CurrencyCombo->setCurrentIndex(ci);
    m_showing = false;
}

void Tgl01_frm::startNewRecord() {
    dm().startInsert(m_types.value(0, QStringLiteral("Asset")));
}

void Tgl01_frm::deleteRecord() {
    // Deleted and Empty need no message and fall to the default.
    switch (dm().deleteCurrent()) {
    case Tgl01_dm::DeleteOutcome::HasLines:
        showInformation(message(HasLines), this);
        break;
    case Tgl01_dm::DeleteOutcome::HasOpeningBalance:
        showInformation(message(HasOpeningBalance), this);
        break;
    case Tgl01_dm::DeleteOutcome::Locked:
        // The holder is taken from the shared locks, so the lockedBy argument of deleteCurrent is
        // not needed here.
        dm().OnLocked(dm().recordLocks().current());
        break;
    default:
        break;
    }
}

// Example: a type stored as "passif" is not found by exact text and is shown as item 1,
// "Liability". Left alone, it is saved as "passif" again; if another item is chosen, that item's
// text is saved.
void Tgl01_frm::takeControls() {
    // A type left as shown keeps the name it is stored under.
    m_typeToSave = TypeCombo->currentIndex() == m_typeShownAt && !m_storedType.isEmpty()
                       ? m_storedType
                       : TypeCombo->currentText();
    // With no selection, value gives a default entry, whose currency is 0.
    m_currencyToSave = m_currencies.value(CurrencyCombo->currentIndex()).currency;
}

bool Tgl01_frm::saveRecord() {
    Dataset& glm = dm().glm();
    // The number of an account being edited was overwritten to go elsewhere: not a save.
    if (glm.state() == Dataset::State::Edit && DBEdit1->isEnabled())
        return false;
    // Set before the data module's save because that call posts the row. The refusals below leave
    // the record open with this type in it, so the user can correct it and save again.
    glm.setValue(QStringLiteral("Glm_type"), m_typeToSave);
    switch (dm().save(m_currencyToSave)) {
    // No message is shown for a missing number; the focus alone leads the user to the field.
    case Tgl01_dm::SaveOutcome::NoNumber:
        DBEdit1->setFocus();
        return false;
    case Tgl01_dm::SaveOutcome::NoDescription:
        showInformation(message(DescriptionRequired), this);
        DBEdit2->setFocus();
        return false;
    case Tgl01_dm::SaveOutcome::NumberTaken:
        showInformation(
            msg("codetable.duplicate").arg(glm.field(QStringLiteral("Glm_account")).asInteger()),
            this);
        DBEdit1->setFocus();
        return false;
    case Tgl01_dm::SaveOutcome::Saved:
        break;
    }
    return true;
}

void Tgl01_frm::pickRecord() {
    const int account = pickAccount(this);
    // 0 means nothing was picked. Otherwise the refresh comes before the search, so an account
    // missing from the loaded rows can be found.
    if (account != 0) {
        dm().glm().refresh();
        dm().locateAccount(account);
    }
    // Runs after a cancelled pick as well, so the controls match the current record in both cases.
    afterNavigate();
}

void Tgl01_frm::codeNotFound() {
    showInformation(message(AccountDoesNotExist), this);
}

void Tgl01_frm::codeFoundWhileAdding() {
    // Not a new account: the user is told before the existing one is opened.
    showInformation(message(AccountExists), this);
}

} // namespace orvel::ledger
