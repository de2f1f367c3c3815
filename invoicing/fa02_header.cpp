// The header side of the invoice entry: the store of the document, the client and ship-to
// client with their checks, the header fields, the comments page, the date picker and the
// "E-Mail to" button.
#include "foundation/mailurl.h"
#include "foundation/periods.h"
#include "forms/dateedit.h"
#include "invoicing/fa02_frm.h"

#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "invoicing/documentscreen.h"
#include "invoicing/fa02_linedialogs.h"
#include "picklists/picklists.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "purchasing/purchasingentry.h"
#include "shell/modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvel::invoicing {

namespace {

// Returns the column's text as the header row holds it. Callers trim it where padding would
// matter, as showHeader does for the salesrep code and the ship-to fields.
QString headerText(const Dataset& h, const char* column) {
    return h.field(QString::fromLatin1(column)).asString();
}

} // namespace

// ---- Construction ---------------------------------------------------------------------------

void Tfa02_frm::buildHeaderSide(QGridLayout* header, QWidget* central, int clientRows) {
    // The store of the next document, on the start panel.
    Store_label = namedLabel("Store_label", "Select a store");
    ComboBox3 = withObjectName(new QComboBox(central), "ComboBox3");
    ComboBox3->setMinimumWidth(220);
    // The three inserts go in front of the panel's last item, and count() is read again for each
    // so they keep their order. With 6 items, the spacing goes to index 5, the label to 6 and the
    // combo to 7, and the old last item ends at 8.
    if (auto* start = qobject_cast<QHBoxLayout*>(Start_Panel->layout())) {
        start->insertSpacing(start->count() - 1, 24);
        start->insertWidget(start->count() - 1, Store_label);
        start->insertWidget(start->count() - 1, ComboBox3);
    }

    // The ship-to client and the client's credit, below the client box.
    ShipTo_label = namedLabel("ShipTo_label", "Ship to");
    ship_to = withObjectName(new QLineEdit(central), "ship_to");
    ship_to->setMaxLength(10);
    ship_to->setMaximumWidth(130);
    BitBtn2 = withObjectName(new QToolButton(central), "BitBtn2");
    BitBtn2->setIcon(searchIcon());
    BitBtn2->setToolTip(QStringLiteral("List of clients"));
    // A click leaves the focus in ship_to, so pressing the button does not by itself end the edit
    // and set off ship_toExit.
    BitBtn2->setFocusPolicy(Qt::NoFocus);
    auto* shipRow = new QHBoxLayout;
    shipRow->addWidget(ship_to);
    shipRow->addWidget(BitBtn2);
    shipRow->addStretch();
    header->addWidget(ShipTo_label, clientRows, 0);
    header->addLayout(shipRow, clientRows, 1);
    Credit_label = namedLabel("Credit_label", "Credit available:");
    Credit_amount = namedLabel("Credit_amount", "");
    auto* creditRow = new QHBoxLayout;
    creditRow->addWidget(Credit_label);
    creditRow->addWidget(Credit_amount);
    creditRow->addStretch();
    header->addLayout(creditRow, clientRows + 1, 0, 1, 2);

    // "Ship to information".
    ShipInfo_box = withObjectName(new QGroupBox(QStringLiteral("Ship to information"), central),
                                  "ShipInfo_box");
    auto* ship = new QVBoxLayout(ShipInfo_box);
    ship->setSpacing(3);
    // This table and the next are matched by position: entry 4 ties Shp_cp to Fahdr_shp_cp with at
    // most 10 characters. A field added to one must be added to the other at the same place, or
    // edits go to the wrong column.
    const std::pair<QLineEdit**, const char*> edits[] = {
        {&Shp_nom, "Shp_nom"},   {&Shp_adr1, "Shp_adr1"},      {&Shp_adr2, "Shp_adr2"},
        {&Shp_city, "Shp_city"}, {&Shp_cp, "Shp_cp"},          {&Shp_tel, "Shp_tel"},
        {&Shp_prov, "Shp_prov"}, {&Shp_country, "Shp_country"}};
    const std::pair<const char*, int> columns[] = {
        {"Fahdr_shp_nom", 40},  {"Fahdr_shp_adr1", 40},   {"Fahdr_shp_adr2", 40},
        {"Fahdr_shp_city", 40}, {"Fahdr_shp_cp", 10},     {"Fahdr_shp_tel", 30},
        {"Fahdr_shp_prov", 40}, {"Fahdr_shp_country", 40}};
    for (size_t i = 0; i < std::size(edits); ++i) {
        QLineEdit* e = withObjectName(new QLineEdit(ShipInfo_box), edits[i].second);
        e->setMaxLength(columns[i].second);
        e->setMinimumWidth(200);
        ship->addWidget(e);
        *edits[i].first = e;
        // Captured by value in the handler below, which outlives this loop and its local tables.
        const QString column = QString::fromLatin1(columns[i].first);
        // textEdited is sent for the user's typing and not for setText, so filling the fields from
        // the header does not write them back.
        connect(e, &QLineEdit::textEdited, this, [this, column](const QString& text) {
            if (!m_open || m_filling)
                return;
            runGuarded([&] {
                // The postal code goes through the model's own setter; the other ship-to columns
                // are written straight to the header row.
                if (column == QLatin1String("Fahdr_shp_cp"))
                    dm().setShipPostalCode(text);
                else
                    dm().header().field(column).setAsString(text);
            });
        });
    }
    ship->addStretch();
    // The box spans the client rows plus the ship-to and credit rows. With clientRows at 6,
    // ship-to is row 6, credit is row 7, and the box covers rows 0 to 7.
    header->addWidget(ShipInfo_box, 0, 2, clientRows + 2, 1);

    // Dates, terms, P.O., salesrep, commission and ship via.
    Label3 = namedLabel("Label3", "Date");
    Label4 = namedLabel("Label4", "Due date");
    Terms_label = namedLabel("Terms_label", "Terms");
    Label5 = namedLabel("Label5", "Client P.O.");
    Label6 = namedLabel("Label6", "Sales rep.");
    Comm_label = namedLabel("Comm_label", "Comm%");
    ShipVia_label = namedLabel("ShipVia_label", "Ship via");
    Date_field = withObjectName(new TDateEdit(central), "Date_field");
    Date_field->setCalendarPopup(true);
    Du_date_Field = withObjectName(new TDateEdit(central), "Du_date_Field");
    Du_date_Field->setCalendarPopup(true);
    Terms_combo = withObjectName(new QComboBox(central), "Terms_combo");
    Fahdr_po = withObjectName(new QLineEdit(central), "Fahdr_po");
    Fahdr_po->setMaxLength(20);
    DBLookupComboBox2 = withObjectName(new QComboBox(central), "DBLookupComboBox2");
    Comm_edit = withObjectName(new QLineEdit(central), "Comm_edit");
    Comm_edit->setMaximumWidth(80);
    ShipVia_combo = withObjectName(new QComboBox(central), "ShipVia_combo");
    ShipVia_combo->setEditable(true);
    for (QComboBox* c : {Terms_combo, DBLookupComboBox2, ShipVia_combo})
        c->setMinimumWidth(190);
    const std::pair<QLabel*, QWidget*> rows[] = {
        {Label3, Date_field},          {Label4, Du_date_Field},
        {Terms_label, Terms_combo},    {Label5, Fahdr_po},
        {Label6, DBLookupComboBox2},   {Comm_label, Comm_edit},
        {ShipVia_label, ShipVia_combo}};
    int row = 0;
    // The row number moves on in the second call, after use, so a caption and its control share a
    // row.
    for (const auto& [caption, box] : rows) {
        header->addWidget(caption, row, 3);
        header->addWidget(box, row++, 4, Qt::AlignLeft);
    }
    header->setColumnStretch(1, 1);

    // dateChanged is also sent when code sets the date, so the handlers of the date fields test
    // m_filling before they write anything.
    connect(Date_field, &QDateEdit::dateChanged, this,
            guardedHandler(this, &Tfa02_frm::Date_fieldChange));
    connect(Du_date_Field, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_open && !m_filling)
            runGuarded([&] { dm().header().field(QStringLiteral("Fahdr_du_date")).setAsDate(d); });
    });
    // activated comes from a choice by the user, not from setCurrentIndex, so no m_filling test is
    // needed here. The header is shown again afterwards so that other fields the model may have
    // changed with the terms are up to date.
    connect(Terms_combo, &QComboBox::activated, this, [this] {
        if (m_open)
            runGuarded([this] {
                dm().setTerms(Terms_combo->currentData().toInt());
                showHeader();
            });
    });
    connect(Fahdr_po, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_open)
            runGuarded([&] { dm().header().field(QStringLiteral("Fahdr_po")).setAsString(t); });
    });
    // The check is put off when the focus goes to Cancel, Exit or a client list; otherwise the
    // message would hold the user in the field while leaving the document or choosing a client.
    connect(Fahdr_po, &QLineEdit::editingFinished, this, [this] {
        if (m_open && !focusGoesTo({Cancel_btn, Exit_btn, Search_btn, BitBtn2}))
            runGuarded([this] { purchaseOrderMissing(); });
    });
    connect(DBLookupComboBox2, &QComboBox::activated, this, [this] {
        if (m_open)
            runGuarded([this] {
                dm().setSalesrep(DBLookupComboBox2->currentData().toString());
                showHeader();
            });
    });
    // The comma is turned into a point and the text read in the C locale, so "12,5" and "12.5"
    // both store 12.5 whatever the user's locale. Text that is not a number, an empty field
    // included, stores 0.
    connect(Comm_edit, &QLineEdit::editingFinished, this, [this] {
        if (m_open && !m_filling)
            runGuarded([this] {
                dm().header()
                    .field(QStringLiteral("Fahdr_comm"))
                    .setAsFloat(QLocale::c().toDouble(
                        Comm_edit->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.'))));
            });
    });
    // The box is editable and this signal covers both typing and choosing from the list. It is
    // also sent when showHeader sets the text, hence the m_filling test.
    connect(ShipVia_combo, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (m_open && !m_filling)
            runGuarded(
                [&] { dm().header().field(QStringLiteral("Fahdr_ship_via")).setAsString(t); });
    });
    connect(ComboBox3, &QComboBox::activated, this,
            guardedHandler(this, &Tfa02_frm::ComboBox3Change));
    connect(ship_to, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tfa02_frm::ship_toExit));
    connect(BitBtn2, &QToolButton::clicked, this, guardedHandler(this, &Tfa02_frm::BitBtn2Click));
    // Records that the code was touched by the user. Client_codeExit checks the client when this
    // is set, so merely passing through the field does not repeat the checks and their messages.
    connect(Client_code, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            m_clientChanged = true;
    });
    // The window's eventFilter sees the events of ship_to before the field does.
    ship_to->installEventFilter(this);
}

// LineGrid must exist before this call, because its department label and box are placed on the
// comments page. The lines widget is taken over by the first page.
QTabWidget* Tfa02_frm::buildPages(QWidget* central, QWidget* lines) {
    PageControl1 = withObjectName(new QTabWidget(central), "PageControl1");
    TabSheet1 = withObjectName(new QWidget, "TabSheet1");
    auto* first = new QVBoxLayout(TabSheet1);
    first->setContentsMargins(0, 0, 0, 0);
    first->addWidget(lines);
    PageControl1->addTab(TabSheet1, QStringLiteral("Lines"));

    TabSheet2 = withObjectName(new QWidget, "TabSheet2");
    auto* comments = new QGridLayout(TabSheet2);
    Memo_label = namedLabel("Memo_label", "Comments");
    CliComments_label = namedLabel("CliComments_label", "Client comments");
    DateShp_label = namedLabel("DateShp_label", "Date shipped");
    Memo_edit = withObjectName(new QPlainTextEdit(TabSheet2), "Memo_edit");
    CliComments_memo = withObjectName(new QPlainTextEdit(TabSheet2), "CliComments_memo");
    // These comments belong to the client: takeClientShown fills them and nothing here writes them
    // to the document, unlike Memo_edit.
    CliComments_memo->setReadOnly(true);
    DateShp_field = withObjectName(new TDateEdit(TabSheet2), "DateShp_field");
    DateShp_field->setCalendarPopup(true);
    comments->addWidget(Memo_label, 0, 0);
    comments->addWidget(CliComments_label, 0, 1);
    comments->addWidget(Memo_edit, 1, 0);
    comments->addWidget(CliComments_memo, 1, 1);
    auto* shipped = new QHBoxLayout;
    shipped->addWidget(DateShp_label);
    shipped->addWidget(DateShp_field);
    shipped->addSpacing(24);
    shipped->addWidget(LineGrid->DepartmentLabel);
    shipped->addWidget(LineGrid->Department);
    shipped->addStretch();
    comments->addLayout(shipped, 2, 0, 1, 2);
    PageControl1->addTab(TabSheet2, QStringLiteral("Comments"));

    // textChanged is sent for setPlainText and clear too; without the m_filling test, showing or
    // resetting the page would write to the header.
    connect(Memo_edit, &QPlainTextEdit::textChanged, this, [this] {
        if (m_open && !m_filling)
            runGuarded([this] {
                dm().header()
                    .field(QStringLiteral("Fahdr_memo"))
                    .setAsString(Memo_edit->toPlainText());
            });
    });
    connect(DateShp_field, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_open && !m_filling)
            runGuarded(
                [&] { dm().header().field(QStringLiteral("Fahdr_date_shp")).setAsDate(d); });
    });
    return PageControl1;
}

// ---- Activation, start and reset ------------------------------------------------------------

void Tfa02_frm::prepareHeaderSide() {
    // To be run once, before a document is started: the lists below are added to without being
    // cleared and the button is connected again at each call. startHeaderSide and the client
    // handlers use m_clients without testing it.
    m_clients = std::make_unique<DocumentClientChoice>(*m_connection, dm(), ModuleLink.user);
    connect(SpeedButton6, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa02_frm::SpeedButton6Click));

    // The stores, the user's own selected (none when it is not among them).
    const int userStore =
        Co_DataModule ? purchasing::readUserStore(Co_DataModule->Database2, ModuleLink.username)
                      : 0;
    // Items and m_stores grow together, so the item at index i is store m_stores[i];
    // ComboBox3Change depends on that. Sorting the combo or adding a blank item alone would select
    // the wrong store.
    for (const purchasing::EntryStore& s : purchasing::readEntryStores(*m_connection)) {
        ComboBox3->addItem(QString::number(s.number) + QStringLiteral(" - ") + s.name, s.number);
        m_stores << s.number;
    }
    // findData gives -1 for a store that is not listed, which leaves the box without a selection.
    // m_store still takes the user's store: with stores 1 and 2 listed and user store 7, the box
    // is blank and m_store is 7.
    ComboBox3->setCurrentIndex(ComboBox3->findData(userStore));
    m_store = userStore;

    QSqlQuery terms = m_connection->exec(
        QStringLiteral("SELECT Arterms_code, Arterms_desc FROM arterms ORDER BY Arterms_code"));
    // The blank item with code 0 must stay first: clearHeaderSide selects index 0, and showHeader
    // falls back to it for a code that is not in the list.
    Terms_combo->addItem(QString(), 0);
    while (terms.next())
        Terms_combo->addItem(terms.value(1).toString().trimmed(), terms.value(0).toInt());
    // Ends this query before the next one runs on the same connection.
    terms.finish();
    QSqlQuery vias = m_connection->exec(QStringLiteral("SELECT Name FROM ShipVias"));
    ShipVia_combo->addItem(QString());
    while (vias.next())
        ShipVia_combo->addItem(vias.value(0).toString().trimmed());
    vias.finish();
    // Comes last because the caption contains m_store, set above.
    showCaption();
}

void Tfa02_frm::clearHeaderSide() {
    // Clearing the controls sends their change signals. While m_filling is set, the handlers
    // ignore them, so the reset neither writes to a header row nor marks the client as changed.
    m_filling = true;
    m_clientChanged = false;
    // The reset may run before prepareHeaderSide has made the object.
    if (m_clients)
        m_clients->clear();
    for (QLineEdit* e : {ship_to, Shp_nom, Shp_adr1, Shp_adr2, Shp_city, Shp_cp, Shp_tel, Shp_prov,
                         Shp_country, Comm_edit})
        e->clear();
    ship_to->setReadOnly(false);
    // The ship-to client stays closed until startHeaderSide opens it for a document.
    ship_to->setEnabled(false);
    BitBtn2->setEnabled(false);
    Terms_combo->setCurrentIndex(0);
    ShipVia_combo->setCurrentIndex(0);
    Memo_edit->clear();
    CliComments_memo->clear();
    DateShp_field->setDate(QDate::currentDate());
    showCredit(std::nullopt);
    // The store can be chosen between documents; startHeaderSide locks the box again.
    ComboBox3->setEnabled(true);
    PageControl1->setCurrentIndex(0);
    m_filling = false;
}

void Tfa02_frm::startHeaderSide() {
    // Expects m_open to be set and the header row to be ready, since showHeader at the end does
    // nothing while no document is open.
    m_clients->clear();
    ComboBox3->setEnabled(false);
    ship_to->setEnabled(true);
    BitBtn2->setEnabled(true);
    PageControl1->setCurrentIndex(0);
    showHeader();
}

void Tfa02_frm::showCaption() {
    QString caption = msg("fa02.caption");
    QSqlQuery ctrl =
        m_connection->exec(QStringLiteral("SELECT Ctrl_PeriodType, Ctrl_fa_period FROM ctrl"));
    // The row is read after next() has succeeded, so an empty ctrl table gives the plain caption,
    // as does a period type other than 0.
    const bool periodShown = ctrl.next() && ctrl.value(0).toInt() == 0;
    const int period = periodShown ? ctrl.value(1).toInt() : 0;
    ctrl.finish();
    if (periodShown) {
        // For period 3 this gives the period caption, then "3 : " and the name of that period's
        // month.
        caption = msg("fa02.periodCaption") + QString::number(period) + QStringLiteral(" : ") +
                  periodMonthName(*m_connection, period);
    }
    setWindowTitle(caption + QStringLiteral("    ") + msg("fa02.storeCaption") +
                   QString::number(m_store));
}

void Tfa02_frm::ComboBox3Change() {
    // The store of a document does not change once it is open, even if the signal arrives.
    if (m_open)
        return;
    const int index = ComboBox3->currentIndex();
    // An index of -1, no item selected, keeps the store already in m_store.
    if (index >= 0 && index < m_stores.size())
        m_store = m_stores[index];
    showCaption();
}

// The header's controls from the header row.
void Tfa02_frm::showHeader() {
    if (!m_open)
        return;
    // Several controls set below send the same signals as a user's edit. Without the flag, their
    // handlers would write the header while it is still being shown. Date_field is not filled
    // here.
    m_filling = true;
    const Dataset& h = dm().header();
    Du_date_Field->setDate(h.field(QStringLiteral("Fahdr_du_date")).asDate());
    // findData gives -1 for a code that is not listed; max turns that into 0, the blank item. The
    // header keeps its own code, since the selection made here is not written back.
    Terms_combo->setCurrentIndex(std::max(
        0, Terms_combo->findData(int(h.field(QStringLiteral("Fahdr_terms")).asInteger()))));
    Fahdr_po->setText(headerText(h, "Fahdr_po"));
    // The code is trimmed so that padding in the column does not prevent the match. An unknown
    // salesrep shows the first item of the list.
    DBLookupComboBox2->setCurrentIndex(
        std::max(0, DBLookupComboBox2->findData(headerText(h, "Fahdr_slsm").trimmed())));
    // Shown in the user's locale, so 12.5 may appear as "12,5"; the handler of Comm_edit accepts
    // either form.
    Comm_edit->setText(QLocale().toString(h.field(QStringLiteral("Fahdr_comm")).asFloat()));
    ShipVia_combo->setCurrentText(headerText(h, "Fahdr_ship_via"));
    const std::pair<QLineEdit*, const char*> edits[] = {
        {Shp_nom, "Fahdr_shp_nom"},   {Shp_adr1, "Fahdr_shp_adr1"},
        {Shp_adr2, "Fahdr_shp_adr2"}, {Shp_city, "Fahdr_shp_city"},
        {Shp_cp, "Fahdr_shp_cp"},     {Shp_tel, "Fahdr_shp_tel"},
        {Shp_prov, "Fahdr_shp_prov"}, {Shp_country, "Fahdr_shp_country"},
        {ship_to, "Fahdr_charge_to"}};
    // The typed ship-to code is replaced by the header's Fahdr_charge_to, so the field shows what
    // the model holds.
    for (const auto& [edit, column] : edits)
        edit->setText(headerText(h, column).trimmed());
    Memo_edit->setPlainText(headerText(h, "Fahdr_memo"));
    DateShp_field->setDate(h.field(QStringLiteral("Fahdr_date_shp")).asDate());
    m_filling = false;
}

void Tfa02_frm::showCredit(const std::optional<Currency>& credit) {
    // No value hides the caption and empties the amount. A credit of zero is a value and is shown
    // with two decimals.
    Credit_label->setVisible(credit.has_value());
    Credit_amount->setText(credit ? QLocale().toString(credit->toDouble(), 'f', 2) : QString());
}

// ---- The client -----------------------------------------------------------------------------

// A refused client: its message and the focus back on the code. False when accepted.
bool Tfa02_frm::showClientRefusal(const DocumentClientChoice::Outcome& o) {
    using R = DocumentClientChoice::Refusal;
    // Copies and credit are applied before the refusal is looked at, so they also take effect for
    // a refused client. The copies are held between 1 and 10: 0 becomes 1 and 25 becomes 10.
    if (o.copies)
        SpinEdit1->setValue(std::clamp(*o.copies, 1, 10));
    // An outcome without a credit leaves the amount on screen as it was.
    if (o.creditShown)
        showCredit(o.creditShown);
    if (!o.refusal)
        return false;
    // An unknown client gets no message here but still counts as refused. The focus is moved by
    // Client_codeExit and Search_btnClick, not by this method.
    switch (*o.refusal) {
    case R::Unknown:
        break;
    case R::Inactive:
        showInformation(msg("fa02.clientInactive"), this);
        break;
    case R::OrdersBlocked:
        showInformation(msg("fa02.ordersBlocked"), this);
        break;
    case R::CreditHold:
        showInformation(msg("fa02.creditHold"), this);
        break;
    case R::BilledOrdersBlocked:
        showInformation(msg("fa02.billedOrdersBlocked"), this);
        break;
    case R::NoEmailSender:
        showInformation(msg("fa02.noEmailSender"), this);
        break;
    }
    return true;
}

// The entry state: the billed client's labels and comments shown, the header filled.
void Tfa02_frm::takeClientShown(const DocumentClient& c) {
    m_clientPaymentMode =
        m_connection
            ->scalar(QStringLiteral("SELECT Cli_PaymentMode FROM cli WHERE Cli_code = ?"), {c.code})
            .toString();
    // Texts and labels are paired by position, name first and postal code last.
    const std::array<QString, 5> texts{c.name, c.address1, c.address2, c.city, c.postalCode};
    const std::array<QLabel*, 5> labels{DBText1, DBText2, DBText3, DBText4, DBText5};
    for (size_t i = 0; i < labels.size(); ++i) {
        labels[i]->setText(texts[i]);
        labels[i]->show();
    }
    m_filling = true;
    // The field takes the billed client's own code, which can differ from what was typed, such as
    // an alphabetic key. It is set under m_filling so that it does not count as a new change.
    Client_code->setText(c.code);
    CliComments_memo->setPlainText(c.comments);
    // Cleared before showHeader, which sets and clears the flag itself. It is a plain flag and not
    // a count, so a nested fill would end the outer one early.
    m_filling = false;
    showHeader();
    // Must come before showTotals, or the amounts would be written with the previous client's
    // currency symbol.
    SelectCurrencySymbol(c.currency); // the totals show the client's currency
    SetEntryPanelsEnabled(true);
    showTotals();
}

bool Tfa02_frm::ApplyTypedClient(const QString& typed) {
    const DocumentClientChoice::Outcome o = m_clients->type(typed);
    // The refusal is settled first because the billed client is read below without a test: an
    // outcome with no refusal must carry one.
    if (showClientRefusal(o)) {
        SetEntryPanelsEnabled(false);
        return false;
    }
    takeClientShown(*o.billed);
    // Overdue is a warning and not a refusal: the client is already taken and shown, and the
    // result is still true.
    if (o.overdue)
        showInformation(msg("fa02.overdue"), this);
    return true;
}

bool Tfa02_frm::takeClient(const QString& typed) {
    return ApplyTypedClient(typed);
}

void Tfa02_frm::Client_codeExit() {
    if (!m_open || m_filling || Client_code->isReadOnly())
        return;
    // This return comes before m_clientChanged is cleared, so a code left for the list or a button
    // is still checked at the next exit.
    if (focusGoesTo({Search_btn, Cancel_btn, Exit_btn}))
        return;
    if (!m_clientChanged)
        return;
    // Cleared before the checks, because their messages take the focus and could bring the handler
    // back for the same code. A refused code is therefore not checked again until its text
    // changes.
    m_clientChanged = false;
    if (ApplyTypedClient(Client_code->text()))
        return;
    SetEntryPanelsEnabled(false);
    Client_code->setFocus();
}

void Tfa02_frm::Search_btnClick() {
    // The client can be changed from the list while the document has no lines.
    if (!m_open || !dm().lines().isEmpty())
        return;
    // The field carries data both ways: the typed text goes in with the list, and what it holds
    // once the list has closed is taken as the code.
    ModuleLink.field = Client_code->text();
    {
        // The block destroys the list before the code is used.
        Tclient_lookfrm list(*m_connection, ModuleLink);
        execModal(list);
    }
    const QString code = ModuleLink.field.trimmed();
    if (code.isEmpty()) {
        Client_code->setFocus();
        return;
    }
    const DocumentClientChoice::Outcome o = m_clients->pick(code);
    // The choice has just been checked, so leaving the field must not check it a second time.
    m_clientChanged = false;
    if (showClientRefusal(o)) {
        Client_code->setFocus();
        return;
    }
    takeClientShown(*o.billed);
    Client_code->setFocus();
}

// ---- The ship-to client ---------------------------------------------------------------------

void Tfa02_frm::BitBtn2Click() {
    // The same rule on lines as for the billed client; the field must also have been opened by
    // startHeaderSide.
    if (!m_open || !dm().lines().isEmpty() || !ship_to->isEnabled())
        return;
    ModuleLink.field = ship_to->text();
    {
        Tclient_lookfrm list(*m_connection, ModuleLink);
        execModal(list);
    }
    const QString code = ModuleLink.field.trimmed();
    // An empty code here keeps the present ship-to client, whereas an emptied field goes through
    // takeShipTo in ship_toExit.
    if (code.isEmpty())
        return;
    const DocumentClientChoice::ShipToOutcome o = m_clients->takeShipTo(code);
    if (o.creditShown)
        showCredit(o.creditShown);
    showHeader();
    showTotals();
}

void Tfa02_frm::ship_toExit() {
    if (!m_open || m_filling || ship_to->isReadOnly())
        return;
    if (focusGoesTo({Search_btn, BitBtn2, Cancel_btn, Exit_btn}))
        return;
    const QString code = ship_to->text().trimmed();
    // The check is skipped when the code agrees with both the header and lastShipTo. If either
    // differs, takeShipTo runs, even when the text on screen looks unchanged.
    if (code == dm().header().field(QStringLiteral("Fahdr_charge_to")).asString().trimmed() &&
        code == m_clients->lastShipTo())
        return;
    const DocumentClientChoice::ShipToOutcome o = m_clients->takeShipTo(code);
    // Returning before showHeader keeps the typed code in the field, where it can be corrected.
    if (o.result == DocumentClientChoice::ShipTo::Unknown) {
        showInformation(msg("fa02.shipToUnknown"), this);
        ship_to->setFocus();
        return;
    }
    if (o.creditShown)
        showCredit(o.creditShown);
    // Brings the ship-to fields and the totals in line with what takeShipTo left in the model.
    showHeader();
    showTotals();
}

bool Tfa02_frm::purchaseOrderMissing() {
    // Tests the text on screen rather than the header column. True means that the message has been
    // shown and the focus moved, so a caller should stop there.
    if (!m_open || !m_clients->purchaseOrderMissing(Fahdr_po->text()))
        return false;
    showInformation(msg("fa02.poRequired"), this);
    Fahdr_po->setFocus();
    return true;
}

// ---- Date ------------------------------------------------------------------------------------

void Tfa02_frm::Date_fieldChange() {
    if (!m_open || m_filling)
        return;
    const QDate date = Date_field->date();
    // Both ends are allowed: for a range of 1 to 31 March, both of those dates pass and 1 April
    // does not. With no range, any date passes. A date outside is not passed to the model, so the
    // header keeps its earlier one.
    if (const auto range = dm().documentDateRange();
        range && (date < range->first || date > range->second))
        return; // the exit check says so
    dm().setDate(date);
    // Shows fields such as the due date again after the change. Date_field is not touched by
    // showHeader, so this does not set off the handler again.
    showHeader();
}

void Tfa02_frm::Date_fieldExit() {
    if (!m_open || m_filling)
        return;
    // Help, the client lists and the e-mail button can be used, and the document left, without
    // first correcting the date.
    if (focusGoesTo({Help_btn, Exit_btn, Cancel_btn, Search_btn, BitBtn2, SpeedButton6}))
        return;
    const QDate date = Date_field->date();
    if (const auto range = dm().documentDateRange();
        range && (date < range->first || date > range->second)) {
        showInformation(msg("fa02.dateOutsideRange"), this);
        Date_field->setFocus();
        return;
    }
    dm().setDate(date);
    showHeader();
}

// ---- E-mail ----------------------------------------------------------------------------------

void Tfa02_frm::SpeedButton6Click() {
    // A document can be open before a client is accepted, so billed() is tested before its address
    // is read.
    if (!m_open || !m_clients || !m_clients->billed())
        return;
    // A client without an address makes the button do nothing. Otherwise the system's mail program
    // is asked to open a message to it.
    if (const QString address = m_clients->billed()->email; !address.isEmpty())
        QDesktopServices::openUrl(mailtoUrl(address));
}

} // namespace orvel::invoicing
