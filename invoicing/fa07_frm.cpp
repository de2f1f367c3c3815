/*
 * Lets the user pick a current order or quote, shows its client and totals, and purges it. The
 * constructor only lays out widgets and wires signals; the first activation opens the data module,
 * and the tax rows and the list are filled from it afterwards. Choosing a kind reloads the list,
 * and moving to a row fills the number box and the details. The purge takes its number from the
 * box, not from the row, so a typed number counts, while the row index only decides where the list
 * stands afterwards.
 */
#include "invoicing/fa07_frm.h"

#include "forms/documentlist.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/procedurescreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "invoicing/fa07_dm.h"
#include "picklists/picklists.h"
#include "platform/messages.h"
#include "shell/modal.h"
#include "shell/recordlockdlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvel::invoicing {

Tfa07_frm::Tfa07_frm(QWidget* parent)
    : Tfa07_frm(openCompanyConnectionString(), Co_DataModule->recordLocks(), parent) {}

// The same lock registry goes to the data module, which holds the document through it, and stays
// here so that a refused purge can show who holds the record.
Tfa07_frm::Tfa07_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TfrmVeltMain(parent),
      m_dm(std::make_unique<Tfa07_dm>(companyConnection, locks, ModuleLink.session_id,
                                      ModuleLink.user, MainLink.language)),
      m_locks(locks) {
    // The help action passes this object name to showScreenHelp.
    setObjectName(QStringLiteral("Tfa07_frm"));
    setWindowTitle(QStringLiteral("Purge orders/quotes"));
    build();
}

Tfa07_frm::~Tfa07_frm() = default;

void Tfa07_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    auto* body = new QHBoxLayout;
    page->addLayout(body, 1);

    // The column order is relied on elsewhere: loadDocuments fills the cells by index, and
    // Table1AfterScroll and order_noPickList read the number from column 0.
    DBGrid1 = documentList(central, "DBGrid1", {"Number", "Client", "Date", "Name"});
    body->addWidget(DBGrid1, 3);

    auto* side = new QVBoxLayout;
    RadioGroup1 = withObjectName(new TRadioGroup(central), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Document to delete"));
    RadioGroup1->setItems({QStringLiteral("Order"), QStringLiteral("Quote")});
    RadioGroup1->setColumns(2);
    // The first choice is set before itemIndexChanged is connected, so it does not start a load on
    // a data module that is not open yet.
    RadioGroup1->setItemIndex(0);
    side->addWidget(RadioGroup1);
    auto* number = new QHBoxLayout;
    number->addWidget(formLabel(Labels, central, "Number"));
    order_no = withObjectName(new TVeltranaMaskEdit(central), "order_no");
    order_no->setMaxLength(10);
    order_no->setFixedWidth(120);
    number->addWidget(order_no);
    Delete_btn = withObjectName(new QPushButton(QStringLiteral("Delete"), central), "Delete_btn");
    number->addWidget(Delete_btn);
    number->addStretch();
    side->addLayout(number);

    auto* client = withObjectName(new QGroupBox(QStringLiteral("Client"), central), "GroupBox1");
    auto* c = new QVBoxLayout(client);
    for (QLabel** l : {&Client, &CliName, &CliAdr1, &CliAdr2, &CliCity}) {
        *l = new QLabel(client);
        c->addWidget(*l);
    }
    side->addWidget(client);
    auto* totals = new QGridLayout;
    int row = 0;
    // Adds one caption and value pair on the next grid row. The caption is returned because
    // showTaxSystem has to hide the three tax captions together with their values.
    auto total = [&](const char* caption, QLabel*& value) {
        QLabel* l = formLabel(Labels, central, caption);
        value = new QLabel(central);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(110);
        totals->addWidget(l, row, 0);
        totals->addWidget(value, row, 1);
        ++row;
        return l;
    };
    total("Sub total", SubTotal);
    m_gstLabel = total("G.S.T.", Gst);
    m_pstLabel = total("P.S.T.", Pst);
    m_taxesLabel = total("Taxes", Taxes);
    total("Total", Total);
    totals->setColumnStretch(2, 1);
    side->addLayout(totals);
    side->addStretch();
    body->addLayout(side, 2);

    page->addLayout(helpExitBar(central, Help_btn, Exit_btn));

    connect(DBGrid1, &QTableWidget::currentCellChanged, this,
            [this](int r) { runGuarded([&] { Table1AfterScroll(r); }); });
    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this,
            guardedHandler(this, &Tfa07_frm::RadioGroup1Click));
    connect(Delete_btn, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa07_frm::Delete_btnClick));
    connect(Exit_btn, &QPushButton::clicked, this, &QWidget::close);
    registerHelpKey(windowActions());
    windowActions().connect(ScreenAction::Help, [this] { showScreenHelp(objectName()); });
    connect(Help_btn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { windowActions().trigger(ScreenAction::Help); }); });
    // F2 in the number box: the list of the documents.
    setScreenKey([this](QKeyEvent* key) {
        // A plain F2 with the focus in the number box is taken; with a modifier such as Shift, or
        // with the focus elsewhere, the key is reported as not handled.
        if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier || !order_no->hasFocus())
            return false;
        order_noPickList();
        return true;
    });
    resize(900, 520);
}

// Index 1 is the quote; any other index, including -1 for no choice, counts as an order.
DocType Tfa07_frm::chosenKind() const {
    return RadioGroup1->itemIndex() == 1 ? DocType::Quote : DocType::Order;
}

// The work is done once, however often this is called. The module must be opened before
// showTaxSystem, because the tax system is read at opening and is 0 until then.
void Tfa07_frm::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("fa07") + MainLink.LangStr);
    m_dm->open();
    showTaxSystem();
    loadDocuments();
    DBGrid1->setFocus();
}

void Tfa07_frm::showTaxSystem() {
    // The Canadian system shows its two taxes; the others their total.
    const bool canadian = m_dm->taxSystem() == 0;
    for (QWidget* w : {static_cast<QWidget*>(m_gstLabel), static_cast<QWidget*>(Gst),
                       static_cast<QWidget*>(m_pstLabel), static_cast<QWidget*>(Pst)})
        w->setVisible(canadian);
    m_taxesLabel->setVisible(!canadian);
    Taxes->setVisible(!canadian);
}

// Refills the list for the chosen kind and makes `current` the current row, brought within the
// list if it is out of range.
void Tfa07_frm::loadDocuments(int current) {
    const auto rows = m_dm->documents(chosenKind());
    {
        // Signals stay blocked while rows are added: a row exists before its items do, and
        // Table1AfterScroll would read the missing item of column 0. It would also query details
        // for rows merely passed through.
        QSignalBlocker block(DBGrid1);
        DBGrid1->setRowCount(0);
        for (const Tfa07_dm::Row& r : rows) {
            const int n = DBGrid1->rowCount();
            DBGrid1->insertRow(n);
            DBGrid1->setItem(n, 0, new QTableWidgetItem(r.number));
            DBGrid1->setItem(n, 1, new QTableWidgetItem(r.client));
            DBGrid1->setItem(n, 2, new QTableWidgetItem(formatDate(r.date)));
            DBGrid1->setItem(n, 3, new QTableWidgetItem(r.name));
        }
        // After the last of five documents is purged, row 4 is asked for but four rows remain, so
        // clamp gives 3. An empty list gives -1.
        current = rows.empty() ? -1 : std::clamp(current, 0, static_cast<int>(rows.size()) - 1);
        DBGrid1->setCurrentCell(current, 0);
    }
    // The blocked signal did not reach the handler, so it is called once here; with -1 it empties
    // the number box and the labels.
    Table1AfterScroll(current);
}

void Tfa07_frm::Table1AfterScroll(int row) {
    // Cleared before the lookup, so a document without details does not keep the previous one's
    // client and totals.
    for (QLabel* l : {Client, CliName, CliAdr1, CliAdr2, CliCity, SubTotal, Gst, Pst, Taxes, Total})
        l->clear();
    if (row < 0 || row >= DBGrid1->rowCount()) {
        order_no->clear();
        return;
    }
    const QString number = DBGrid1->item(row, 0)->text();
    order_no->setText(number);
    const std::optional<Tfa07_dm::Details> d = m_dm->details(chosenKind(), number);
    if (!d)
        return;
    Client->setText(d->client);
    CliName->setText(d->name);
    CliAdr1->setText(d->adr1);
    CliAdr2->setText(d->adr2);
    // Trimming drops the separating blank when the city or the province is empty.
    CliCity->setText((d->city + QLatin1Char(' ') + d->prov).trimmed());
    SubTotal->setText(formatAmount(d->total));
    Gst->setText(formatAmount(d->tax1));
    Pst->setText(formatAmount(d->tax2));
    Taxes->setText(formatAmount(d->taxes));
    Total->setText(formatAmount(d->grandTotal));
}

void Tfa07_frm::RadioGroup1Click() {
    loadDocuments();
    DBGrid1->setFocus();
}

void Tfa07_frm::Delete_btnClick() {
    FormActivate();
    // Read before the purge, because reloading changes the list. With A, B, C and B deleted from
    // row 1, row 1 then holds C.
    const int row = DBGrid1->currentRow();
    switch (m_dm->purge(chosenKind(), order_no->text())) {
    case Tfa07_dm::Outcome::Purged:
        // The list moves to the document that followed the one deleted.
        loadDocuments(row);
        DBGrid1->setFocus();
        return;
    case Tfa07_dm::Outcome::Held:
        // The module leaves its message empty for a held document, so the holder's lock row is
        // shown instead of a warning.
        showLockHolder(m_locks, m_dm->holder());
        break;
    case Tfa07_dm::Outcome::NoNumber:
    case Tfa07_dm::Outcome::NotFound:
    case Tfa07_dm::Outcome::WrongKind:
    case Tfa07_dm::Outcome::ProductLocked:
        showWarning(m_dm->message(), this);
        break;
    }
    // Reached after a refusal: the list is not reloaded, and the number stays in the box to be
    // corrected or tried again.
    order_no->setFocus();
}

void Tfa07_frm::order_noPickList() {
    // One shared field works both ways: it takes the document code in to the pick list and is read
    // as the chosen number afterwards.
    ModuleLink.field = docCode(chosenKind());
    {
        TFaDoc_lookfrm list(m_dm->connection(), ModuleLink);
        execModal(list);
    }
    // The list may be closed without a choice: only a listed document is taken.
    const QString chosen = ModuleLink.field.trimmed();
    for (int r = 0; r < DBGrid1->rowCount(); ++r)
        if (!chosen.isEmpty() && DBGrid1->item(r, 0)->text() == chosen) {
            // Signals are live here, so a change of row runs Table1AfterScroll, which fills the
            // box and the details.
            DBGrid1->setCurrentCell(r, 0);
            break;
        }
    order_no->setFocus();
}

} // namespace orvel::invoicing
