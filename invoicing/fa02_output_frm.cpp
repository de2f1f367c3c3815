/*
 * Builds the dialogs that ask which format a document prints with and which saved document to
 * print again. The dialogs only collect choices: format names come from formatNames(), the
 * selected name is turned back into a number by formatNumberNamed(), and the reprint itself is
 * done by a callable given to the constructor. The list of documents exchanges its data with the
 * Reprint dialog through the shared ModuleLink.field. The service invoice dialog is the same
 * Reprint dialog with most controls hidden, so it relies on their starting values.
 */
#include "invoicing/fa02_output_frm.h"

#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "invoicing/fa02_output.h"
#include "picklists/picklists.h"
#include "shell/modal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::invoicing {

void fillFormatList(QComboBox& list, Connection& company, const QString& kind,
                    const QString& clientFormat) {
    // A recurring document leaves the list's entries and selection as they were; only its enabled
    // state changes.
    if (kind.trimmed() == QLatin1String("5")) {
        list.setEnabled(false);
        return;
    }
    list.setEnabled(true);
    list.clear();
    list.addItems(formatNames(company, kind));
    // An empty usual format must not be searched for, and -1 stands for "not found". The match is
    // exact, which works because formatNames() trims its names too.
    const int usual = clientFormat.trimmed().isEmpty()
                          ? -1
                          : list.findText(clientFormat.trimmed(), Qt::MatchExactly);
    // With the names A, B and C, a usual format of B selects index 1 and an unknown one selects
    // index 0. An empty list gets -1, no selection.
    list.setCurrentIndex(usual >= 0 ? usual : (list.count() > 0 ? 0 : -1));
}

// ---- "Which format?" -------------------------------------------------------------------------

TfrmFormat::TfrmFormat(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("TfrmFormat"));
    setWindowTitle(QStringLiteral("Which format?"));
    auto* page = new QVBoxLayout(this);
    Label1 = namedLabel("Label1", "Select format");
    cbxFormat = withObjectName(new QComboBox(this), "cbxFormat");
    cbxFormat->setMinimumWidth(240);
    Label1->setBuddy(cbxFormat);
    page->addWidget(Label1);
    page->addWidget(cbxFormat);
    btnOk = namedButton("btnOk", "OK");
    btnOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    page->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

// Must be called before formatNumber(), which uses the kind kept here; with no kind the number is
// 0 whatever the list shows.
void TfrmFormat::prepare(Connection& company, const QString& kind, const QString& clientFormat) {
    m_kind = kind.trimmed();
    fillFormatList(*cbxFormat, company, m_kind, clientFormat);
}

// The name is looked up at the time of the call, so the number follows the registry as it stands
// then.
int TfrmFormat::formatNumber(Connection& company) const {
    return formatNumberNamed(company, m_kind, cbxFormat->currentText());
}

// ---- "Reprint" -------------------------------------------------------------------------------

Tfa02_doc_frm::Tfa02_doc_frm(Connection& company, Reprint reprint, QWidget* parent)
    : TfrmSubVeltMain(parent), m_company(company), m_reprint(std::move(reprint)) {
    setObjectName(QStringLiteral("Tfa02_doc_frm"));
    setWindowTitle(QStringLiteral("Reprint"));
    auto* page = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    Doc_type = withObjectName(new TRadioGroup(this), "Doc_type");
    Doc_type->setTitle(QStringLiteral("Select document type"));
    Doc_type->setItems(
        {QStringLiteral("Invoice"), QStringLiteral("Order"), QStringLiteral("Quote")});
    // Set before the signals are connected further down, so building the dialog does not yet read
    // any formats; showEvent() does the first fill.
    Doc_type->setItemIndex(0);
    rgpCurrent = withObjectName(new TRadioGroup(this), "rgpCurrent");
    rgpCurrent->setTitle(QStringLiteral("Print from"));
    rgpCurrent->setItems({QStringLiteral("Current"), QStringLiteral("History")});
    rgpCurrent->setItemIndex(0);
    choices->addWidget(Doc_type);
    choices->addWidget(rgpCurrent);
    page->addLayout(choices);

    auto* grid = new QGridLayout;
    Label1 = namedLabel("Label1", "Number to print");
    Edit1 = withObjectName(new QLineEdit(this), "Edit1");
    Edit1->setMaxLength(10);
    BitBtn1 = withObjectName(new QToolButton(this), "BitBtn1");
    BitBtn1->setText(QStringLiteral("..."));
    BitBtn1->setIcon(searchIcon()); // the list button keeps its look when its caption is blank
    BitBtn1->setToolTip(QStringLiteral("List of invoices/orders/quotes"));
    Label2 = namedLabel("Label2", "Select format");
    cbxFormat = withObjectName(new QComboBox(this), "cbxFormat");
    cbxFormat->setMinimumWidth(200);
    Label3 = namedLabel("Label3", "Copies");
    SpinEdit1 = withObjectName(new QSpinBox(this), "SpinEdit1");
    // The same limits that SavedDocumentOutput::reprint applies to the copies.
    SpinEdit1->setRange(1, 5);
    SpinEdit1->setValue(1);
    Label1->setBuddy(Edit1);
    Label2->setBuddy(cbxFormat);
    Label3->setBuddy(SpinEdit1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(BitBtn1, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(cbxFormat, 1, 1, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(SpinEdit1, 2, 1);
    page->addLayout(grid);

    Button1 = namedButton("Button1", "Ok");
    Button2 = namedButton("Button2", "Close");
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    page->addLayout(buttons);

    // Each document type has its own formats, so a change of type refills the list and drops the
    // format chosen before.
    connect(Doc_type, &TRadioGroup::itemIndexChanged, this,
            [this](int) { runGuarded([this] { FormActivate(); }); });
    connect(BitBtn1, &QToolButton::clicked, this,
            [this] { runGuarded([this] { BitBtn1Click(); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button2Click(); }); });
}

QString Tfa02_doc_frm::kind() const {
    // The radio index counts from 0 and the kinds from 1: Quote, index 2, gives "3". With nothing
    // selected the index is below 0 and the kind is "1".
    return QString::number(std::max(0, Doc_type->itemIndex()) + 1);
}

void Tfa02_doc_frm::FormActivate() {
    // The formats of the kind, the first (the base layout) selected.
    fillFormatList(*cbxFormat, m_company, kind(), QString());
}

void Tfa02_doc_frm::showEvent(QShowEvent* e) {
    // The list is refilled before the dialog appears, so formats added or renamed since the last
    // showing are there.
    runGuarded([this] { FormActivate(); });
    TfrmSubVeltMain::showEvent(e);
}

void Tfa02_doc_frm::BitBtn1Click() {
    // The field carries the kind to the list and brings the chosen number back. The block below
    // ends the list's life before the field is read.
    ModuleLink.field = kind();
    {
        TFaDoc_lookfrm list(m_company, ModuleLink);
        list.FromCurrent = rgpCurrent->itemIndex() != 1;
        // A cancelled list must leave here: the field may still hold the kind, and "2" would
        // otherwise be taken for a document number.
        if (execModal(list) != QDialog::Accepted)
            return;
    }
    // A list closed without a choice leaves nothing, or "0".
    const QString chosen = ModuleLink.field.trimmed();
    if (!chosen.isEmpty() && chosen != QLatin1String("0"))
        Edit1->setText(chosen);
    Edit1->setFocus();
}

// Ok with no number typed closes the dialog like Close, without calling the reprint.
void Tfa02_doc_frm::Button1Click() {
    if (Edit1->text().trimmed().isEmpty()) {
        reject();
        return;
    }
    ReprintChoice c;
    c.kind = kind();
    c.number = Edit1->text().trimmed();
    c.history = rgpCurrent->itemIndex() == 1;
    c.formatNumber = formatNumberNamed(m_company, c.kind, cbxFormat->currentText());
    c.copies = SpinEdit1->value();
    // The callable is not tested first, so the dialog must be built with a real one; an empty
    // std::function would throw here.
    const ReprintResult r = m_reprint(c);
    if (r.refused) {
        // Told why; the number is typed again.
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    // The dialog can be shown again, so it is left without the number just printed.
    Edit1->clear();
    accept();
}

void Tfa02_doc_frm::Button2Click() {
    Edit1->clear();
    reject();
}

// Qt sends accept() and reject() through done(), so one reset here covers every button.
void Tfa02_doc_frm::done(int result) {
    rgpCurrent->setItemIndex(0); // every reprint starts from the current documents
    TfrmSubVeltMain::done(result);
}

// ---- Service invoice "Reprint" ---------------------------------------------------------------

Tfa020_doc_frm::Tfa020_doc_frm(Connection& company, Reprint reprint, QWidget* parent)
    : Tfa02_doc_frm(company, std::move(reprint), parent), Reprint_label(Label1) {
    // The hidden controls keep the values set by the base constructor, so Ok still sends kind "1",
    // the current documents and 1 copy.
    setObjectName(QStringLiteral("Tfa020_doc_frm"));
    // Invoices of the current documents only, in the service invoice form.
    for (QWidget* w : std::initializer_list<QWidget*>{Doc_type, rgpCurrent, Label2, cbxFormat,
                                                       Label3, SpinEdit1})
        w->hide();
    // This is the base dialog's Label1 under a second name; once renamed, a search for the object
    // name "Label1" no longer finds it.
    Reprint_label->setObjectName(QStringLiteral("Reprint_label"));
    Reprint_label->setText(QStringLiteral("Invoice to print"));
    BitBtn1->setToolTip(QStringLiteral("List of invoices"));
}

} // namespace orvel::invoicing
