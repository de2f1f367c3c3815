/*
 * Holds the small modal dialogs of invoice entry: spreading an invoice total over up to ten
 * payment modes, the warning when the spread does not add up, changing a line's sales account, and
 * asking for a document number. The payment dialog reaches the invoice only through the three
 * functions of its Document, so it can serve another source than Tfa020_dm. Its flow is
 * prepareModes, then FormActivate, then Ok, which stores the amounts and closes only if they
 * balance. The account dialog writes to the current line of the data module, and the number dialog
 * leaves its text for the caller to read.
 */
#include "invoicing/fa020_dialogs.h"

#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"
#include "foundation/money.h"
#include "invoicing/fa020_dm.h"
#include "shell/modal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::invoicing {

// ---- "Wrong total" --------------------------------------------------------------------------

Tfa020_frm2::Tfa020_frm2(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("Tfa020_frm2"));
    setWindowTitle(QStringLiteral("Wrong total"));
    auto* page = new QVBoxLayout(this);
    // Memo1 is never laid out: it only stores the message, and FormActivate copies it to the
    // visible label. To change the wording, set Memo1, as text put in LabelMsg is overwritten at
    // the next showing.
    Memo1 = withObjectName(new QPlainTextEdit(this), "Memo1");
    Memo1->setPlainText(QStringLiteral("Please distribute the entire \ninvoice total."));
    Memo1->hide();
    LabelMsg = withObjectName(new QLabel(this), "LabelMsg");
    LabelMsg->setAlignment(Qt::AlignCenter);
    LabelMsg->setWordWrap(true);
    LabelMsg->setFrameShape(QFrame::StyledPanel);
    LabelMsg->setMinimumSize(300, 70);
    OKBtn = namedButton("OKBtn", "OK");
    page->addWidget(LabelMsg, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    row->addStretch();
    page->addLayout(row);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void Tfa020_frm2::FormActivate() {
    LabelMsg->setText(Memo1->toPlainText());
}

void Tfa020_frm2::showEvent(QShowEvent* e) {
    // The text is set before the base class handles the event, so the window appears with its
    // message in place.
    FormActivate();
    TfrmSubVeltMain::showEvent(e);
}

// ---- "Payment" ------------------------------------------------------------------------------

Tfa020payment_frm::Tfa020payment_frm(Tfa020_dm& dm, Tfa020_frm2& wrongTotal, QWidget* parent)
    : Tfa020payment_frm(
          Document{
              [&dm] { return dm.proposedPayments(); },
              [&dm] { return dm.header().field(QStringLiteral("Fahdr_g_total")).asCurrency(); },
              [&dm](const std::array<Currency, 10>& a) { dm.setPayments(a); }},
          wrongTotal, parent) {}

// The functions of `document` are called throughout the dialog's life, and the warning dialog is
// held by reference. Whatever they refer to, including a data module captured by the other
// constructor, must outlive this dialog.
Tfa020payment_frm::Tfa020payment_frm(Document document, Tfa020_frm2& wrongTotal, QWidget* parent)
    : TfrmSubVeltMain(parent), m_document(std::move(document)), m_wrongTotal(wrongTotal) {
    setObjectName(QStringLiteral("Tfa020payment_frm"));
    setWindowTitle(QStringLiteral("Payment"));
    auto* page = new QVBoxLayout(this);
    Pmt_box =
        withObjectName(new QGroupBox(QStringLiteral("Distribution of payment"), this), "Pmt_box");
    auto* grid = new QGridLayout(Pmt_box);
    for (int i = 0; i < 10; ++i) {
        // Names run from pmt1 and pmt1_entry to pmt10 and pmt10_entry, one above the array index.
        // The byte array is kept in a variable because constData() points into it.
        const QByteArray label = "pmt" + QByteArray::number(i + 1);
        pmt[size_t(i)] = withObjectName(new QLabel(Pmt_box), label.constData());
        pmt_entry[size_t(i)] =
            withObjectName(new QLineEdit(Pmt_box), (label + "_entry").constData());
        pmt_entry[size_t(i)]->setAlignment(Qt::AlignRight);
        pmt_entry[size_t(i)]->setMaximumWidth(130);
        grid->addWidget(pmt[size_t(i)], i, 0);
        grid->addWidget(pmt_entry[size_t(i)], i, 1);
        // showTotal writes to DBText1, which is created further down, so no entry may be given a
        // text before that point in the constructor.
        connect(pmt_entry[size_t(i)], &QLineEdit::textChanged, this, [this] { showTotal(); });
    }
    page->addWidget(Pmt_box);
    auto* totals = new QGridLayout;
    Label2 = namedLabel("Label2", "Invoice Total");
    Label3 = namedLabel("Label3", "Total:");
    DBText7 = namedLabel("DBText7", "");
    DBText1 = namedLabel("DBText1", "");
    for (QLabel* l : {DBText7, DBText1}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(110);
    }
    totals->addWidget(Label2, 0, 0);
    totals->addWidget(DBText7, 0, 1);
    totals->addWidget(Label3, 1, 0);
    totals->addWidget(DBText1, 1, 1);
    page->addLayout(totals);
    // "Select format": the print format of the invoice, filled and read by invoice entry; hidden
    // where the invoice is not printed from this dialog.
    FormatBox = new QWidget(this);
    auto* format = new QHBoxLayout(FormatBox);
    format->setContentsMargins(0, 0, 0, 0);
    Label4 = withObjectName(new QLabel(QStringLiteral("Select format"), FormatBox), "Label4");
    cbxFormat = withObjectName(new QComboBox(FormatBox), "cbxFormat");
    cbxFormat->setMinimumWidth(200);
    Label4->setBuddy(cbxFormat);
    format->addWidget(Label4);
    format->addWidget(cbxFormat, 1);
    page->addWidget(FormatBox);
    FormatBox->hide();
    // This hidden label carries the dialog's outcome: empty while undecided, "1" after a balanced
    // Ok, "2" after Cancel. accepted() reads it back, so its text must not be used for display.
    Label1 = namedLabel("Label1", "");
    Label1->hide();
    Button1 = namedButton("Button1", "Ok");
    Button2 = namedButton("Button2", "Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    page->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button2Click(); }); });
    // F7, the save key, is Ok.
    registerMaintenanceKeys(windowActions());
    windowActions().connect(ScreenAction::Save, [this] { Button1Click(); });
}

// A mode is offered only with a name that is not blank and an account other than 0. Hiding a row
// does not clear its entry, and amounts() still counts it. Call this before FormActivate, which
// uses the visibility to choose where the focus goes.
void Tfa020payment_frm::prepareModes(const std::array<PaymentMode, 10>& modes) {
    for (size_t i = 0; i < 10; ++i) {
        const bool shown = !modes[i].name.trimmed().isEmpty() && modes[i].account != 0;
        pmt[i]->setText(modes[i].name);
        pmt[i]->setVisible(shown);
        pmt_entry[i]->setVisible(shown);
    }
}

void Tfa020payment_frm::FormActivate() {
    // The whole invoice starts on the client's account.
    const std::array<Currency, 10> proposal = m_document.proposal();
    // Fills hidden rows as well, so what an earlier invoice left in them does not enter the new
    // total.
    for (size_t i = 0; i < 10; ++i)
        pmt_entry[i]->setText(proposal[i].toString(2));
    DBText7->setText(m_document.grandTotal().toString(2));
    showTotal();
    // Clears the previous outcome. Otherwise a dialog accepted once and later closed by its window
    // button would still report "1".
    Label1->setText(QString());
    // isVisibleTo(this) asks whether the entry would show along with the dialog, so the choice
    // also works before the dialog is on screen, when isVisible() would be false for all ten.
    for (QLineEdit* e : pmt_entry)
        if (e->isVisibleTo(this) && e->isEnabled()) {
            e->setFocus();
            e->selectAll();
            break;
        }
}

void Tfa020payment_frm::showEvent(QShowEvent* e) {
    TfrmSubVeltMain::showEvent(e);
}

std::array<Currency, 10> Tfa020payment_frm::amounts() const {
    std::array<Currency, 10> a{};
    // Text that does not parse counts as zero, and the amount is rounded to cents, so the total
    // shown and the amounts stored come from the same figures.
    for (size_t i = 0; i < 10; ++i)
        a[i] = parseTypedAmount(pmt_entry[i]->text()).value_or(Currency()).roundedToCents();
    return a;
}

void Tfa020payment_frm::showTotal() {
    Currency sum;
    for (Currency a : amounts())
        sum += a;
    DBText1->setText(sum.toString(2));
}

void Tfa020payment_frm::Button1Click() {
    const std::array<Currency, 10> a = amounts();
    // The payments go into the document before the balance is tested, so they are stored there
    // even when the spread is refused and the dialog stays open.
    m_document.setPayments(a);
    if (paymentsBalance(a, m_document.grandTotal())) {
        Label1->setText(QStringLiteral("1"));
        accept();
        return;
    }
    // The focus is placed before the warning opens, so the user is back on the first mode when it
    // closes. When that mode is hidden, the focus is left where it was.
    if (pmt_entry[0]->isVisibleTo(this))
        pmt_entry[0]->setFocus();
    execModal(m_wrongTotal);
}

void Tfa020payment_frm::Button2Click() {
    Label1->setText(QStringLiteral("2"));
    reject();
}

// Closing by Esc or the window button skips Button2Click and leaves the label empty, which also
// reads as not accepted.
bool Tfa020payment_frm::accepted() const {
    return Label1->text() == QLatin1String("1");
}

// ---- "Change sales account" -----------------------------------------------------------------

ChangeSalesAccountDialog::ChangeSalesAccountDialog(const char* name, QWidget* parent)
    : TfrmSubVeltMain(parent) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QStringLiteral("Change sales account"));
    auto* page = new QVBoxLayout(this);
    Label1 = namedLabel("Label1", "Sales account number");
    DBEdit1 = withObjectName(new QLineEdit(this), "DBEdit1");
    DBEdit1->setMaxLength(10);
    DBEdit1->setMaximumWidth(120);
    Search_btn = withObjectName(new QToolButton(this), "Search_btn");
    Search_btn->setIcon(searchIcon());
    Search_btn->setToolTip(QStringLiteral("List of accounts"));
    // The list button takes no focus on a click, so opening the list does not count as leaving the
    // account box.
    Search_btn->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(DBEdit1);
    row->addWidget(Search_btn);
    row->addStretch();
    page->addLayout(row);
    Button1 = namedButton("Button1", "Ok");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    page->addLayout(buttons);
    // The handlers are called through `this` at the time of the click, so those of the derived
    // dialog run; this class only supplies the layout.
    connect(Search_btn, &QToolButton::clicked, this,
            [this] { runGuarded([this] { Search_btnClick(); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button1Click(); }); });
}

// The refusal message is asked for each time an account is refused instead of being fixed now. The
// data module is used on every showing and must outlive the dialog.
Tfa020Change_account::Tfa020Change_account(Tfa020_dm& dm,
                                           std::function<void(const QString&)> refuse,
                                           std::function<QString()> unknownAccountText,
                                           QWidget* parent)
    : ChangeSalesAccountDialog("Tfa020Change_account", parent), m_dm(dm),
      m_refuse(std::move(refuse)), m_unknownAccountText(std::move(unknownAccountText)) {}

void Tfa020Change_account::FormShow() {
    // Shows the account of the line the dataset is on, so the caller must have moved to the right
    // line before opening the dialog.
    DBEdit1->setText(
        QString::number(m_dm.lines().field(QStringLiteral("Fadet_sales_accnt")).asInteger()));
    DBEdit1->setFocus();
    DBEdit1->selectAll();
}

void Tfa020Change_account::showEvent(QShowEvent* e) {
    FormShow();
    TfrmSubVeltMain::showEvent(e);
}

void Tfa020Change_account::Search_btnClick() {
    const int account = pickAccount(this);
    // Zero means that no account was picked, and the number already typed is kept. The focus goes
    // back to the box either way.
    if (account != 0)
        DBEdit1->setText(QString::number(account));
    DBEdit1->setFocus();
}

bool Tfa020Change_account::DBEdit1Exit() {
    bool ok = false;
    const int account = DBEdit1->text().trimmed().toInt(&ok);
    // Empty text, letters and numbers too large for an int fail in toInt, and `ok` is tested first
    // so that accountExists is not asked about them. The result lets Button1Click stop on a
    // refusal.
    if (!ok || !m_dm.accountExists(account)) {
        m_refuse(m_unknownAccountText());
        DBEdit1->setFocus();
        return false;
    }
    return true;
}

void Tfa020Change_account::Button1Click() {
    // The check is repeated on Ok, because the box can still hold an unchecked number, for
    // instance when F7-like shortcuts or Enter act without leaving it.
    if (!DBEdit1Exit())
        return;
    Dataset& lines = m_dm.lines();
    // Without a line there is nowhere to write the account, so the dialog closes as accepted and
    // changes nothing.
    if (lines.isEmpty())
        return accept();
    m_dm.setAccountDialogOpen(true);
    // The flag is lowered by a destructor so that it also comes down when setSalesAccount or post
    // throws. It stays raised through the post and through accept().
    struct Reset {
        Tfa020_dm& dm;
        ~Reset() { dm.setAccountDialogOpen(false); }
    } reset{m_dm};
    m_dm.setSalesAccount(DBEdit1->text().trimmed().toInt());
    // The change is posted at once, so the line is not left in edit mode after the dialog closes.
    lines.post();
    accept();
}

// ---- "Enter document number" ----------------------------------------------------------------

Tfa020_number_frm::Tfa020_number_frm(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("Tfa020_number_frm"));
    setWindowTitle(QStringLiteral("Enter document number"));
    auto* page = new QVBoxLayout(this);
    Label1 = namedLabel("Label1", "Document number");
    Edit1 = withObjectName(new QLineEdit(this), "Edit1");
    Edit1->setMaxLength(20);
    page->addWidget(Label1);
    page->addWidget(Edit1);
    OKBtn = namedButton("OKBtn", "OK");
    CancelBtn = namedButton("CancelBtn", "Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    page->addLayout(buttons);
    // Ok and Cancel go straight to the dialog's result with no check, so an empty number is
    // accepted too. The caller must look at the result before using Edit1, and judge the text
    // itself.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace orvel::invoicing
