/*
 * Builds the supplier screen from two tables, the fields of supplierPages and the texts and
 * address parts of supplierParts, which the base class turns into bound boxes. The constructor
 * then adds by hand the controls that need a list or a range: currency, bank account, order layout
 * and number of copies. dataOpened fills their lists, showControls sets them from the current
 * supplier and takeControls writes them back, so a change to one of these usually needs the others
 * changed too. Checks and saves are left to the data module, whose refusals come back here to be
 * shown.
 */
#include "payables/ap01_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/placefield.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "picklists/pick.h"
#include "platform/texts.h"
#include "shell/recordlockdlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QSpinBox>
#include <QToolButton>

namespace orvel::payables {

namespace {

// Counted from zero in the messages of supplierParts: "Default" is the seventh text, hence 6.
// dataOpened hands it to the currency list.
constexpr int HomeCurrencyLine = 6;

using Opens = FieldSpec::Opens;
using Pick = FieldSpec::Pick;
constexpr Opens Typed = Opens::WhileEditing;
// The dates and totals the postings keep are typed only for a new supplier.
constexpr Opens New = Opens::WhileAdding;
constexpr Qt::Alignment Right = Qt::AlignRight;

// Places in the grid are fixed by number here and in the constructor, which fills the gaps left
// open: rows 5 and 6 of the left column for the address, rows 8, 9, 13 and 14 of the right column
// for the hand-made controls. A field moved into one of those rows would share a cell with them.
QList<FieldPage> supplierPages() {
    return {
        {"TabSheet1", "General",
         {{"DBEdit1", "Label1", "Supplier code", "Sup_code", 0, 0, 110, 10, {}, Opens::ExceptEditing,
           Pick::Record, "Search_btn"},
          {"DBEdit2", "Label2", "Name", "Sup_name", 1, 0, 360, 60, {}, Typed},
          {"DBEdit3", "Label3", "Address", "Sup_adr1", 2, 0, 300, 40, {}, Typed},
          {"DBEdit4", "Label4", "", "Sup_adr2", 3, 0, 300, 40, {}, Typed},
          {"DBEdit5", "Label5", "City", "Sup_city", 4, 0, 220, 40, {}, Typed},
          {"DBEdit8", "Label8", "Postal code", "Sup_postal_code", 7, 0, 110, 30, {}, Typed},
          {"DBEdit9", "Label9", "Telephone", "Sup_tel", 8, 0, 160, 30, {}, Typed},
          {"DBEdit10", "Label10", "Fax", "Sup_fax", 9, 0, 160, 30, {}, Typed},
          {"DBEdit23", "Label11", "Contact", "Sup_contact", 10, 0, 220, 40, {}, Typed},
          {"DBEdit24", "Label12", "Contact's telephone", "Sup_contact_tel", 11, 0, 160, 30, {},
           Typed},
          {"DBEdit25", "Label13", "E-mail", "Sup_email", 12, 0, 300, 60, {}, Typed},
          {"DBEdit12", "Label14", "Territory", "Sup_terr", 13, 0, 60, 4, {}, Typed, Pick::Screen,
           "BitBtn2"},
          {"DBEdit11", "Label15", "Language", "Sup_language", 14, 0, 40, 1, {}, Typed},
          {"DBEdit13", "Label20", "Date created", "Sup_date_created", 0, 1, 110, 0, {}, Typed},
          {"DBEdit14", "Label21", "Date of last purchase", "Sup_date_last_purch", 1, 1, 110, 0,
           {}, New},
          {"DBEdit15", "Label22", "Date of last payment", "Sup_date_last_pmt", 2, 1, 110, 0, {},
           New},
          {"DBEdit17", "Label23", "Number of due days", "Sup_du_days", 3, 1, 70, 0, Right, Typed},
          {"DBEdit16", "Label24", "Credit limit", "Sup_credit_limit", 4, 1, 110, 0, Right, Typed},
          {"DBEdit19", "Label25", "Payment discount %", "Sup_pmt_discount", 5, 1, 70, 0, Right,
           Typed},
          {"DBEdit18", "Label26", "Purchase discount %", "Sup_purch_discount", 6, 1, 70, 0, Right,
           Typed},
          {"DBEdit21", nullptr, "", "Sup_purch_mth", 7, 1, 120, 0, Right, New},
          {"DBEdit22", "Label27", "Purchases of the year", "Sup_purch_ytd", 7, 1, 120, 0, Right,
           New},
          {"VeltranaDBEdit1", "Label30", "Purchase account 1", "Sup_accnt1", 10, 1, 110, 0, {},
           Typed, Pick::Account, "BitBtn1"},
          {"VeltranaDBEdit2", "Label31", "Purchase account 2", "Sup_accnt2", 11, 1, 110, 0, {},
           Typed, Pick::Account, "BitBtn3"},
          {"VeltranaDBEdit3", "Label32", "Purchase account 3", "Sup_accnt3", 12, 1, 110, 0, {},
           Typed, Pick::Account, "BitBtn4"}}},
        {"TabSheet3", "Comments", {}},
    };
}

// The position of a text between the line breaks is its number, and Ap01Line and HomeCurrencyLine
// rely on it: HasItems is 2, the third text. A new message therefore goes at the end, since one
// put in the middle would shift the numbers after it.
MasterFileParts supplierParts() {
    return {
        .messages = "This account does not exist.\nPlease enter a valid bank account.\nThere are "
                    "transactions for this supplier.  The record cannot be deleted.\nList of "
                    "suppliers\nPlease enter an e-mail address.\nThe supplier code does not "
                    "exist.\nDefault",
        .unknownCodeLine = Ap01Line::UnknownSupplier,
        .hasItemsLine = Ap01Line::HasItems,
        .address = {"DBComboBox1", "DBComboBox2", "DBComboBox3", "DBEdit6", "Sup_country",
                    "Sup_prov", supplierCountries(), true},
        .commentsField = "Sup_comments",
    };
}

} // namespace

Tap01_frm::Tap01_frm(QWidget* parent)
    : Tap01_frm(openCompanyConnectionString(), SharedRecordLocks(), parent) {}

Tap01_frm::Tap01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TMasterFileScreenOf(QStringLiteral("ap01"), companyConnection, locks, supplierPages(),
                          {.copyButton = true,
                           .buttonWidth = 86,
                           .names = {"Buttonadd", "Buttonedit", "Buttondelete", "Buttonsave",
                                     "Buttoncancel", "btnCopy", "Button2", "Button1"}},
                          supplierParts(), parent) {
    setWindowTitle(QStringLiteral("Maintenance of suppliers"));
    // The data module only reports who holds the lock; the dialog belongs to the screen.
    dm().setOnLocked([](const LockRow& holder) { showLockHolder(holder); });
    DBEdit22 = fieldEdit("DBEdit22");
    Buttonsave = SaveBtn;
    // Row 5 is the first of the two rows left free between city and postal code. The address comes
    // before the calls of place() that fetch its boxes.
    addAddress(5);
    DBComboBox1 = place()->countryBox();
    DBComboBox3 = place()->stateList();
    DBEdit6 = place()->otherBox();

    addMailButton("SpeedButton2", "DBEdit25");
    // DBEdit21 and DBEdit22 are both declared at row 7 of the right column, so the first is moved
    // beside the second. It stays hidden but remains bound to Sup_purch_mth.
    fieldEdit("DBEdit21")->hide();
    besideField("DBEdit22", fieldEdit("DBEdit21"));

    ComboBox1 = addControl<QComboBox>("ComboBox1", "Label28", "Currency", 0, 8, 1);
    m_banks = addControl<QComboBox>("ComboBox2", "Label29", "Bank account", 0, 9, 1);
    SpinEdit1 =
        addControl<QSpinBox>("SpinEdit1", "Label33", "# Copies of purchase orders", 0, 13, 1);
    // A spin box keeps its value inside the range, so a stored 12 shows as 10.
    SpinEdit1->setRange(1, 10);
    cbxPOFormat = addControl<QComboBox>("cbxPOFormat", "Label34", "Purchase order format", 0, 14, 1);
    for (QComboBox* box : {ComboBox1, m_banks, cbxPOFormat})
        box->setMinimumWidth(200);
    // These four are not in the field table and carry no Opens rule, so they are named here to
    // open with an edit.
    openWhileEditing({ComboBox1, m_banks, cbxPOFormat, SpinEdit1});
    flag("DBCheckBox1", "P.O. required", "Sup_po_req", 0, 15, 0);
    flag("DBCheckBox2", "E-mail purchase orders", "Sup_email_po", 0, 16, 0);
    flag("ch_Inactive", "Inactive", "Sup_inactive", 0, 17, 0);
    // Row 18 is the one below the last check box. It takes the spare height, which keeps the rows
    // above together.
    pageGrid(0)->setRowStretch(18, 1);
    addComments(1, 0, nullptr, nullptr);

    // Leaving a purchase account box checks it, unless the user goes to a list button.
    const std::initializer_list<QWidget*> lists{findChild<QWidget*>(QStringLiteral("BitBtn1")),
                                                findChild<QWidget*>(QStringLiteral("BitBtn3")),
                                                findChild<QWidget*>(QStringLiteral("BitBtn4"))};
    // n names the box and also tells checkAccount which account is meant. Both n and box are
    // captured by value because the check runs long after the loop has ended.
    for (int n = 1; n <= 3; ++n) {
        TVeltranaDBEdit* box = fieldEdit(QStringLiteral("VeltranaDBEdit%1").arg(n).toLatin1().constData());
        checkOnLeaving(
            box,
            [this, n, box] {
                if (const std::optional<Ap01Refusal> r = dm().checkAccount(n, box->text()))
                    showRefusal(*r);
            },
            lists);
    }
    // The activated signal comes from a choice by the user, not from setCurrentIndex in
    // showControls. The symbol changes at once, before the supplier is saved.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        if (!showing() && dm().editing())
            SelectCurrencySymbol(m_currencies.value(index).number);
    });
    // Kept last: the controls that showControls and takeControls use exist by now.
    afterNavigate();
}

// Each box is filled in the order of its list, because the other methods use the index in the box
// as the index in the list. Clearing first keeps a second opening from doubling the entries.
void Tap01_frm::dataOpened() {
    m_banks->clear();
    for (const NumberedChoice& b : dm().banks())
        m_banks->addItem(b.text);
    m_currencies = dm().currencies(message(HomeCurrencyLine));
    ComboBox1->clear();
    for (const NumberedChoice& c : m_currencies)
        ComboBox1->addItem(c.text);
    cbxPOFormat->clear();
    cbxPOFormat->addItems(dm().poFormats());
}

void Tap01_frm::showControls() {
    // The supplier stores the number of the bank account, not its place in the box. With accounts
    // 1 and 3 set, a stored 3 selects the second entry, index 1.
    m_banks->setCurrentIndex(choiceIndex(dm().banks(), shownValue("Sup_bank_account").toInt()));
    const int currency = shownValue("Sup_currency").toInt();
    ComboBox1->setCurrentIndex(choiceIndex(m_currencies, currency, 0));
    // An empty table gives no valid code, and then the symbol is left as it is. A new supplier may
    // have no code yet, so inserting is tested as well.
    if (shownValue("Sup_code").isValid() || dm().inserting())
        SelectCurrencySymbol(currency);
    // A layout name that is no longer in the list gives index -1, which leaves the box blank.
    cbxPOFormat->setCurrentIndex(
        cbxPOFormat->findText(shownValue("Sup_POFormat").toString().trimmed()));
    // A supplier with no number of copies, or with 0, shows 1.
    SpinEdit1->setValue(std::max(1, shownValue("Sup_copies").toInt()));
}

// The reverse of showControls, after the base class has taken its own controls. Indexes become
// stored numbers again: with bank accounts 1 and 3, index 1 stores 3, and no choice stores 0.
void Tap01_frm::takeControls() {
    TMasterFileScreen::takeControls();
    const int bank = m_banks->currentIndex();
    takeValue(QStringLiteral("Sup_bank_account"), bank < 0 ? 0 : dm().banks().value(bank).number);
    takeValue(QStringLiteral("Sup_copies"), SpinEdit1->value());
    takeValue(QStringLiteral("Sup_POFormat"),
              cbxPOFormat->currentIndex() < 0 ? QString() : cbxPOFormat->currentText());
    takeValue(QStringLiteral("Sup_currency"), m_currencies.value(ComboBox1->currentIndex()).number);
}

bool Tap01_frm::saveRecord() {
    // Read before the save, which can change the state. The code box is closed during an ordinary
    // edit, so finding it open in the Edit state means that the edit began by typing in it.
    const bool codeStillTyped = dm().sup().state() == Dataset::State::Edit && DBEdit1->isEnabled();
    Ap01Refusal refusal;
    return saved(dm().save(codeStillTyped, &refusal), msg("ap01.codeTakenMeanwhile"),
                 [&] { showRefusal(refusal); });
}

void Tap01_frm::pickRecord() {
    goToPicked(pickCode(PickKind::Supplier, {.owner = this, .preset = DBEdit1->text()}));
}

void Tap01_frm::pickField(const FieldSpec&) {
    // The territory, the one list of the screen's own.
    TVeltranaDBEdit* box = fieldEdit("DBEdit12");
    const QString code =
        pickCode(PickKind::SupplierTerritory, {.owner = this, .preset = box->text(), .hideAdd = false});
    // No code picked leaves the territory as it was.
    if (code.isEmpty())
        return;
    // What is typed in the boxes goes to the record first and the picked code second, so the old
    // text of the territory box cannot replace the pick.
    binding()->updateRecord();
    dm().sup().setValue(QStringLiteral("Sup_terr"), code);
}

} // namespace orvel::payables
