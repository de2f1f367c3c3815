/*
 * Builds the client maintenance screen on top of the shared master-file screen: tables describe
 * the bound fields, and the constructor adds the lists, flags and combo boxes that those tables
 * cannot express. dataOpened fills these controls from the settings held by the data module,
 * showControls copies the current record into them, and takeControls copies them back. Price list,
 * currency and payment mode are written to the record at the moment of choice, while formats, ship
 * via and the tax list wait for takeControls. saveRecord then hands the record to the data module,
 * whose refusals come back as a message line or text plus the field to go to.
 */
#include "receivables/ar01_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/placefield.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "platform/texts.h"
#include "receivables/ar01_rules.h"
#include "shell/recordlockdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>

namespace orvel::receivables {

namespace {

using Opens = FieldSpec::Opens;
using Pick = FieldSpec::Pick;
constexpr Opens Typed = Opens::WhileEditing;
constexpr Qt::Alignment Right = Qt::AlignRight;

// The rows left out of these tables are filled by the constructor, so a field moved here must not
// land on one of its controls. On General the address block takes the place between city (row 4)
// and postal code (row 7). On Control, rows 9 to 11 of the first column hold three check boxes,
// and rows 0, 1 and 3 to 7 of the second hold combo boxes. DBEdit37 has no label and shares its
// cell with DBEdit36; the constructor puts the two side by side.
QList<FieldPage> clientPages() {
    return {
        {"TabSheet1", "General",
         {{"DBEdit1", "Label1", "Client code", "Cli_code", 0, 0, 110, 10, {}, Opens::ExceptEditing,
           Pick::Record, "CodeBtn"},
          {"DBEdit2", "Label2", "Name", "Cli_name", 1, 0, 360, 60, {}, Typed},
          {"DBEdit3", "Label3", "Address", "Cli_adr1", 2, 0, 300, 40, {}, Typed},
          {"DBEdit4", "Label4", "", "Cli_adr2", 3, 0, 300, 40, {}, Typed},
          {"DBEdit5", "Label5", "City", "Cli_city", 4, 0, 220, 40, {}, Typed},
          {"DBEdit6", "Label8", "Postal code", "Cli_postal_code", 7, 0, 110, 0, {}, Typed},
          {"DBEdit7", "Label9", "Telephone", "Cli_tel", 8, 0, 160, 0, {}, Typed},
          {"DBEdit8", "Label10", "Fax", "Cli_fax", 9, 0, 160, 0, {}, Typed},
          {"DBEdit9", "Label11", "E-mail", "Cli_email", 10, 0, 300, 60, {}, Typed},
          {"DBEdit10", "Label12", "Contact", "Cli_contact", 11, 0, 220, 0, {}, Typed},
          {"DBEdit11", "Label13", "Contact's telephone", "Cli_contact_tel", 12, 0, 160, 0, {},
           Typed},
          {"DBEdit12", "Label14", "Salesrep", "Cli_salesrep", 0, 1, 110, 0, {}, Typed,
           Pick::Screen, "SalesrepBtn"},
          {"DBEdit13", "Label15", "Territory", "Cli_terr", 1, 1, 70, 0, {}, Typed, Pick::Screen,
           "TerrBtn"},
          {"DBEdit14", "Label16", "Terms code", "Cli_terms", 2, 1, 70, 0, {}, Typed, Pick::Screen,
           "TermsBtn"}}},
        {"TabSheet2", "Control information",
         {{"DBEdit20", "Label20", "Date created", "Cli_date_created", 0, 0, 110, 0, {}, Typed},
          {"DBEdit21", "Label21", "Product description (1/2)", "Cli_language", 1, 0, 40, 1, {},
           Typed},
          {"DBEdit22", "Label22", "Credit limit", "Cli_credit_limit", 2, 0, 110, 0, Right, Typed},
          {"DBEdit23", "Label23", "Number of due days", "Cli_du_days", 3, 0, 70, 0, Right, Typed},
          {"DBEdit24", "Label24", "Discount %", "Cli_discount", 4, 0, 70, 0, Right, Typed},
          {"DBEdit25", "Label25", "Sales account 1", "Cli_accnt1", 5, 0, 110, 0, {}, Typed,
           Pick::Account, "AccntBtn1"},
          {"DBEdit26", "Label26", "Sales account 2", "Cli_accnt2", 6, 0, 110, 0, {}, Typed,
           Pick::Account, "AccntBtn2"},
          {"DBEdit27", "Label27", "Sales account 3", "Cli_accnt3", 7, 0, 110, 0, {}, Typed,
           Pick::Account, "AccntBtn3"},
          {"DBEdit28", "Label28", "Bill to", "Cli_charge_to", 8, 0, 110, 0, {}, Typed,
           Pick::Screen, "BillToBtn"},
          {"DBEdit29", "Label29", "Alpha key", "Cli_AphaKey", 12, 0, 110, 0, {}, Typed,
           Pick::Screen},
          {"DBEdit30", "Label32", "Number of invoice copies", "Cli_copies", 2, 1, 50, 0, {},
           Typed},
          {"DBEdit31", "Label38", "Date of last sale", "Cli_date_last_sale", 8, 1, 110, 0, {},
           Typed},
          {"DBEdit32", "Label39", "Date of last payment", "Cli_date_last_pmt", 9, 1, 110, 0, {},
           Typed},
          {"DBEdit33", "Label40", "Date of last NSF cheque", "Cli_nsf_date", 10, 1, 110, 0, {},
           Typed},
          // Kept by the postings only.
          {"DBEdit34", "Label41", "Last invoice amount", "Cli_last_sale", 11, 1, 120, 0, Right,
           Opens::Never},
          {"DBEdit35", "Label42", "Sales of the year", "Cli_sales_ytd", 12, 1, 120, 0, Right,
           Opens::Never},
          {"DBEdit36", "Label43", "Maximum credit", "Cli_MaxCredit", 13, 1, 120, 0, Right, Typed},
          {"DBEdit37", nullptr, "", "Cli_DateMaxCredit", 13, 1, 110, 0, {}, Typed}}},
        {"TabSheet3", "Comments",
         {{"DBEdit40", "Label50", "Bank", "Cli_bank", 0, 0, 300, 0, {}, Typed},
          {"DBEdit41", "Label51", "Bank telephone", "Cli_bank_tel", 1, 0, 160, 0, {}, Typed}}},
    };
}

MasterFileParts clientParts() {
    return {
        .messages =
            "A salesrep is required.\nA postal code is required for a client in Canada.\nA terms "
            "code is required.\nThis client cannot be deleted: it has open or history items.\n"
            "This territory does not exist.\nThese terms do not exist.\nThis salesrep does not "
            "exist.\nThis client does not exist.\nThis account does not exist.\n\nAn e-mail "
            "address is required to send invoices or statements by e-mail.\nThis client does "
            "not exist.\n\n\n\n\n\nThe e-mail address must hold \"@\" and \".\".\nHome currency",
        .unknownCodeLine = Ar01Line::UnknownClient,
        .hasItemsLine = Ar01Line::HasItems,
        .address = {"cbCountry", "cbProvince", "cbState", "edProvince", "Cli_country", "Cli_prov",
                    clientCountries()},
        .commentsField = "Cli_comments",
    };
}

// The tax flags of the list, in its order.
QString taxField(int i) {
    // The first two flags have names of their own and the rest are numbered from one: index 2
    // gives Cli_tax3 and index 11 gives Cli_tax12. Indexes 0 and 1 are the same fields the two tax
    // check boxes are bound to.
    return i == 0   ? QStringLiteral("Cli_tax_fed")
           : i == 1 ? QStringLiteral("Cli_tax_pro")
                    : QStringLiteral("Cli_tax%1").arg(i + 1);
}

} // namespace

// Runs on the connection of the open company and the shared record locks; the other constructor
// takes both from its caller.
Tar01_frm::Tar01_frm(QWidget* parent)
    : Tar01_frm(openCompanyConnectionString(), SharedRecordLocks(), parent) {}

// The base class receives the field tables first, so the edits they describe can be looked up by
// name in the body, which then adds the remaining controls page by page.
Tar01_frm::Tar01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TMasterFileScreenOf(QStringLiteral("ar01"), companyConnection, locks, clientPages(),
                          {.copyButton = true, .buttonWidth = 86}, clientParts(), parent) {
    setWindowTitle(QStringLiteral("Maintenance of clients"));
    // When another workstation holds the client's lock, its holder is shown to the user.
    dm().setOnLocked([](const LockRow& holder) { showLockHolder(holder); });
    DBEdit6 = fieldEdit("DBEdit6");
    DBEdit7 = fieldEdit("DBEdit7");
    addAddress(5);
    cbCountry = place()->countryBox();
    cbProvince = place()->provinceList();

    addMailButton("EmailBtn", "DBEdit9");
    DBCheckBox1 = flag("DBCheckBox1", "Charge G.S.T. / H.S.T.", "Cli_tax_fed", 0, 3, 1);
    DBCheckBox2 = flag("DBCheckBox2", "Charge P.S.T.", "Cli_tax_pro", 0, 4, 1);
    // The list covers grid rows 3 to 5, over the place of the two tax check boxes. It starts
    // hidden, and dataOpened shows either the list or the boxes, not both.
    m_taxes = new QListWidget(TabSheet1);
    m_taxes->setObjectName(QStringLiteral("CheckListBox1"));
    m_taxes->setFixedHeight(110);
    m_taxes->hide();
    pageGrid(0)->addWidget(m_taxes, 3, 3, 3, 1);
    flag("DBCheckBox3", "Send statements by e-mail", "Cli_email_statement", 0, 6, 1);
    flag("DBCheckBox4", "Send invoices by e-mail", "Cli_email_invoice", 0, 7, 1);
    flag("DBCheckBox5", "Inactive", "Cli_Inactive", 0, 8, 1);
    pageGrid(0)->setRowStretch(14, 1);

    flag("DBCheckBox6", "Purchase order required", "Cli_po_req", 1, 9, 0);
    flag("DBCheckBox7", "Hold on invoices", "Cli_credit_hold", 1, 10, 0);
    flag("DBCheckBox8", "Hold on orders", "Cli_block_orders", 1, 11, 0);
    m_priceLists = addControl<QComboBox>("PriceListCombo", "Label30", "Price list", 1, 0, 1);
    m_currencyBox = addControl<QComboBox>("CurrencyCombo", "Label31", "Currency", 1, 1, 1);
    // The order is that of dm().formats(kind): invoice, order, quote, statement. dataOpened fills
    // the boxes by this index, so a reordered row would offer the layouts of another document. The
    // index also gives the grid row, 3 + i, hence rows 3 to 6.
    const char* formats[][4] = {{"FormatCombo1", "Label33", "Invoice format", "Cli_format1"},
                                {"FormatCombo2", "Label34", "Order format", "Cli_format2"},
                                {"FormatCombo3", "Label35", "Quote format", "Cli_format3"},
                                {"FormatCombo4", "Label36", "Statement format",
                                 "Cli_StatementFormat"}};
    for (int i = 0; i < 4; ++i)
        m_formats << qMakePair(addControl<QComboBox>(formats[i][0], formats[i][1], formats[i][2],
                                                     1, 3 + i, 1),
                               QString::fromLatin1(formats[i][3]));
    m_payments = addControl<QComboBox>("PaymentCombo", "Label37", "Payment mode", 1, 7, 1);
    besideField("DBEdit36", fieldEdit("DBEdit37"));
    pageGrid(1)->setRowStretch(14, 1);
    m_shipVia = addControl<QComboBox>("ShipViaCombo", "Label52", "Ship via", 2, 2);
    // Editable, so a carrier that is not in the list can be typed; takeControls reads the text and
    // not the index.
    m_shipVia->setEditable(true);
    m_shipVia->setMinimumWidth(300);
    addComments(2, 3, "Label53", "Comments");
    QList<QWidget*> lists{m_taxes, m_priceLists, m_currencyBox, m_payments, m_shipVia};
    for (const auto& f : m_formats)
        lists << f.first;
    // None of these controls is bound to a field by the page tables, so each must be told here to
    // open with editing. The tax list and the ship-via box are left out of the common minimum
    // width.
    for (QWidget* w : lists) {
        openWhileEditing({w});
        if (w != m_taxes && w != m_shipVia)
            w->setMinimumWidth(170);
    }

    // The record holds the number of the price list, not its position in the box: with lists
    // numbered 1, 2 and 5, choosing the third stores 5. The activated signal comes from a user's
    // choice and not from setCurrentIndex, so filling the box does not write to the record;
    // showing() guards the same rule.
    connect(m_priceLists, &QComboBox::activated, this, [this](int index) {
        if (!showing() && dm().editing())
            runGuarded([&] {
                binding()->updateRecord();
                dm().cli().setValue(QStringLiteral("Cli_price_list"),
                                    dm().priceLists().value(index).number);
            });
    });
    // The index is looked up in m_currencies, which must therefore keep the order of the box;
    // dataOpened fills both together. The currency symbol follows at once, without waiting for the
    // record to be shown again.
    connect(m_currencyBox, &QComboBox::activated, this, [this](int index) {
        if (!showing() && dm().editing())
            runGuarded([&] {
                binding()->updateRecord();
                const int currency = m_currencies.value(index).number;
                dm().cli().setValue(QStringLiteral("Cli_currency"), currency);
                SelectCurrencySymbol(currency);
            });
    });
    // Payment modes are stored by their text, so the blank first entry stores an empty text.
    connect(m_payments, &QComboBox::activated, this, [this] {
        if (!showing() && dm().editing())
            runGuarded([&] {
                binding()->updateRecord();
                dm().cli().setValue(QStringLiteral("Cli_PaymentMode"), m_payments->currentText());
            });
    });
    checkFieldsOnLeaving();
    afterNavigate();
}

void Tar01_frm::checkFieldsOnLeaving() {
    // The refusal function is copied into the handler because the handler runs long after this
    // method has returned and its local lambdas are gone. For the same reason the checks below
    // capture text and box by value.
    auto check = [this](const char* box, auto refusal, std::initializer_list<QWidget*> skip) {
        checkOnLeaving(
            fieldEdit(box),
            [this, refusal] {
                if (const std::optional<Ar01Refusal> r = refusal())
                    showRefusal(*r);
            },
            skip);
    };
    // Reads the record when the check runs, not the edit box, so a check made through it sees the
    // value already moved into the field.
    auto text = [this](const char* field) {
        return dm().cli().field(QString::fromLatin1(field)).asString();
    };
    auto button = [this](const char* name) {
        return findChild<QWidget*>(QString::fromLatin1(name));
    };
    // The bill-to box and the three account boxes share one list, so each of them is given all
    // four buttons and not just its own.
    const std::initializer_list<QWidget*> accountButtons{button("BillToBtn"), button("AccntBtn1"),
                                                         button("AccntBtn2"), button("AccntBtn3")};
    check("DBEdit12", [this, text] { return dm().checkSalesrep(text("Cli_salesrep")); },
          {button("SalesrepBtn")});
    check("DBEdit13", [this, text] { return dm().checkTerritory(text("Cli_terr")); },
          {button("TerrBtn")});
    check("DBEdit28", [this, text] { return dm().checkBillTo(text("Cli_charge_to")); },
          accountButtons);
    const char* accounts[] = {"DBEdit25", "DBEdit26", "DBEdit27"};
    for (int n = 1; n <= 3; ++n) {
        TVeltranaDBEdit* box = fieldEdit(accounts[n - 1]);
        // Unlike the other checks, this one passes the text as it stands in the box. n runs from 1
        // to 3 as the data module numbers the accounts, hence n - 1 for the array.
        check(accounts[n - 1], [this, n, box] { return dm().checkSalesAccount(n, box->text()); },
              accountButtons);
    }
    // This check also changes the record: setTerms brings in the due days of the terms, so leaving
    // the field can replace the number of days. A null code is looked up as 0.
    check(
        "DBEdit14",
        [this]() -> std::optional<Ar01Refusal> {
            const Field& terms = dm().cli().field(QStringLiteral("Cli_terms"));
            if (dm().setTerms(terms.isNull() ? 0 : terms.asInteger()))
                return std::nullopt;
            return Ar01Refusal{
                Ar01Line::UnknownTerms, {}, Ar01Page::General, QStringLiteral("Cli_terms")};
        },
        {button("TermsBtn")});
    // Accepts exactly "1" or "2"; an empty field is refused too. With line -1 and no text the
    // refusal is silent and merely names the field to return to.
    check(
        "DBEdit21",
        [text]() -> std::optional<Ar01Refusal> {
            const QString v = text("Cli_language");
            if (v == QLatin1String("1") || v == QLatin1String("2"))
                return std::nullopt;
            return Ar01Refusal{-1, {}, Ar01Page::Control, QStringLiteral("Cli_language")};
        },
        {});
}

// Tax system 0 shows the two check boxes, any other value the list. Each control is cleared before
// it is filled, so opening the data again does not double the entries. When the company has no
// Canadian tax names, the check boxes keep the captions given by the constructor.
void Tar01_frm::dataOpened() {
    const bool taxList = dm().taxSystem() != 0;
    DBCheckBox1->setVisible(!taxList);
    DBCheckBox2->setVisible(!taxList);
    m_taxes->setVisible(taxList);
    // The two taxes named as the company's invoices name them (QST in Québec, HST where
    // harmonized).
    if (const std::optional<TaxNames>& names = dm().companyTaxNames()) {
        DBCheckBox1->setText(msg("ar01.chargeTax").arg(names->tax1));
        DBCheckBox2->setText(msg("ar01.chargeTax").arg(names->tax2));
    }
    m_taxes->clear();
    for (const QString& name : dm().taxNames()) {
        // Constructing the item with the list as parent already adds it. The check state has to be
        // set, since Qt draws no check box for an item without one; leaving out the selectable
        // flag lets a click tick the tax without highlighting the row.
        auto* item = new QListWidgetItem(name, m_taxes);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    m_priceLists->clear();
    for (const NumberedChoice& p : dm().priceLists())
        m_priceLists->addItem(p.text);
    m_currencies = dm().currencies(message(18));
    m_currencyBox->clear();
    for (const NumberedChoice& p : m_currencies)
        m_currencyBox->addItem(p.text);
    m_payments->clear();
    // The blank entry at index 0 stands for no payment mode, and showControls falls back on it.
    // The format boxes below get one for the same reason.
    m_payments->addItem(QString());
    m_payments->addItems(dm().paymentModes());
    m_shipVia->clear();
    m_shipVia->addItems(dm().shipVias());
    for (int i = 0; i < 4; ++i) {
        m_formats[i].first->clear();
        m_formats[i].first->addItem(QString());
        m_formats[i].first->addItems(dm().formats(i));
    }
}

void Tar01_frm::showControls() {
    Dataset& cli = dm().cli();
    // A client being inserted counts as a record even when the table is still empty. Without any
    // record, the currency symbol is left alone and the taxes are shown unticked without reading
    // their fields.
    const bool any = !cli.isEmpty() || cli.state() == Dataset::State::Insert;
    m_priceLists->setCurrentIndex(
        choiceIndex(dm().priceLists(), shownValue("Cli_price_list").toInt()));
    const int currency = shownValue("Cli_currency").toInt();
    m_currencyBox->setCurrentIndex(choiceIndex(m_currencies, currency, 0));
    if (any)
        SelectCurrencySymbol(currency);
    // findText matches the whole text, case included, and gives -1 when the stored mode is not in
    // the list; max turns that into 0, the blank entry. The formats are shown the same way.
    m_payments->setCurrentIndex(
        std::max(0, m_payments->findText(shownValue("Cli_PaymentMode").toString())));
    // The box is editable, so a stored text that is missing from the list is still shown as it is.
    m_shipVia->setCurrentText(shownValue("Cli_ship_via").toString());
    for (const auto& [box, field] : m_formats)
        box->setCurrentIndex(
            std::max(0, box->findText(shownValue(field.toLatin1().constData()).toString())));
    // The limit of 12 matches the flags that taxField can name, up to Cli_tax12.
    for (int i = 0; i < std::min<int>(m_taxes->count(), 12); ++i)
        m_taxes->item(i)->setCheckState(any && cli.field(taxField(i)).asBool() ? Qt::Checked
                                                                             : Qt::Unchecked);
}

// Price list, currency and payment mode are absent here because their handlers have already
// written them.
void Tar01_frm::takeControls() {
    TMasterFileScreen::takeControls();
    takeValue(QStringLiteral("Cli_ship_via"), m_shipVia->currentText());
    for (const auto& [box, field] : m_formats)
        takeValue(field, box->currentText());
    // With tax system 0 the list is hidden and the check boxes hold the first two flags. Taking
    // the list then would write its state over Cli_tax_fed and Cli_tax_pro.
    if (dm().taxSystem() != 0)
        for (int i = 0; i < std::min<int>(m_taxes->count(), 12); ++i)
            takeValue(taxField(i), m_taxes->item(i)->checkState() == Qt::Checked);
}

bool Tar01_frm::saveRecord() {
    // The code box is normally closed while a client is edited, so finding it open in the Edit
    // state means a code was typed and not left. For a new client the state is Insert and this is
    // false, although the box is open.
    const bool codeStillTyped =
        dm().cli().state() == Dataset::State::Edit && DBEdit1->isEnabled();
    Ar01Refusal refusal;
    // save runs first, as an argument, and fills the refusal before saved is entered; the lambda
    // refers to that local variable and is valid for this call only.
    return saved(dm().save(codeStillTyped, countryTaken(), provinceTaken(), &refusal),
                 msg("ar01.codeTakenMeanwhile"), [&] { showRefusal(refusal); });
}

void Tar01_frm::pickRecord() {
    goToPicked(pickCode(PickKind::Client, {.owner = this, .preset = DBEdit1->text()}));
}

// Serves the fields marked Pick::Screen in clientPages. The last branch takes every name not
// tested above, so a new field of that kind needs its own branch or its choice would go into the
// bill-to box. Territory is the one field that an empty choice may clear.
void Tar01_frm::pickField(const FieldSpec& field) {
    const QLatin1String name(field.name);
    if (name == QLatin1String("DBEdit12"))
        pickInto(fieldEdit("DBEdit12"), PickKind::Salesrep, false);
    else if (name == QLatin1String("DBEdit13"))
        pickInto(fieldEdit("DBEdit13"), PickKind::ClientTerritory, true);
    else if (name == QLatin1String("DBEdit14"))
        pickInto(fieldEdit("DBEdit14"), PickKind::Terms, false);
    else // the bill-to client, from its box or the alpha key's
        pickInto(fieldEdit("DBEdit28"), PickKind::Client, false);
}

// An empty code leaves the field untouched unless clears is set, in which case it empties the
// field. Client picks also hide the add button.
void Tar01_frm::pickInto(TVeltranaDBEdit* box, PickKind kind, bool clears) {
    const QString code = pickCode(
        kind, {.owner = this, .preset = box->text(), .hideAdd = kind == PickKind::Client});
    if (code.isEmpty() && !clears)
        return;
    binding()->updateRecord();
    // Terms go through setTerms instead of a plain write, so that the due days follow the code. A
    // code that is not a number becomes 0 in toInt and is looked up as such.
    if (kind == PickKind::Terms) {
        if (!dm().setTerms(code.toInt()))
            showRefusal(
                Ar01Refusal{Ar01Line::UnknownTerms, {}, Ar01Page::General, "Cli_terms"});
        return;
    }
    dm().cli().setValue(box->DataField(), code.isEmpty() ? QString() : code);
}

} // namespace orvel::receivables
