/*
 * Ties the document number field of the entry screen to the recall service and puts what comes
 * back on the form. A number reaches load() typed and left or picked from the list, and both ways
 * first pass the same test: a document open, nothing recalled yet and no lines entered. load() has
 * the service fill the model, then copies client and header to the form and calls OnRecalled.
 * documentStarted() opens the field for a new document; clear() gives up the lock and closes the
 * field.
 */
#include "invoicing/fa02_recall_frm.h"

#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "invoicing/documentposting.h"
#include "invoicing/fa02_frm.h"
#include "picklists/picklists.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"
#include "shell/recordlockdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace orvel::invoicing {

Tfa02_recall::Tfa02_recall(Tfa02_frm& form, Tfa02_dm& dm, Connection& company, RecordLocks& locks)
    : QObject(&form), m_form(form), m_dm(dm), m_company(company), m_locks(locks),
      m_service(company, locks, ModuleLink.session_id, ModuleLink.user, MainLink.language) {
    lblOrderNo = namedLabel("lblOrderNo", "Order #");
    lblQuoteNo = namedLabel("lblQuoteNo", "Quote #");
    lblRecurringNo = namedLabel("lblRecurringNo", "Recurring doc");
    Order_no = withObjectName(new QLineEdit, "Order_no");
    Order_no->setMaxLength(10);
    Order_no->setMaximumWidth(110);
    Order_no->setEnabled(false);
    BitBtn1 = withObjectName(new QToolButton, "BitBtn1");
    BitBtn1->setIcon(searchIcon());
    BitBtn1->setToolTip(QStringLiteral("List of invoices/orders/quotes"));
    // A click leaves the focus in the number field, so it does not end the editing there and
    // recall a half-typed number before the list opens.
    BitBtn1->setFocusPolicy(Qt::NoFocus);
    m_row = new QHBoxLayout;
    m_row->addSpacing(16);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblOrderNo, lblQuoteNo, lblRecurringNo, Order_no, BitBtn1})
        m_row->addWidget(w);
    showCaption(DocType::Order);
    // editingFinished comes on Return as well as on leaving the field. Disabling the field also
    // takes its focus away, and the check keeps that from starting a recall.
    connect(Order_no, &QLineEdit::editingFinished, this, [this] {
        if (Order_no->isEnabled())
            runGuarded([this] { Order_noExit(); });
    });
    connect(BitBtn1, &QToolButton::clicked, this,
            guardedHandler(this, &Tfa02_recall::BitBtn1Click));
    Order_no->installEventFilter(this);
    form.installEventFilter(this);
}

void Tfa02_recall::showCaption(DocType type) {
    lblOrderNo->setVisible(type == DocType::Order || type == DocType::Invoice);
    lblQuoteNo->setVisible(type == DocType::Quote);
    lblRecurringNo->setVisible(type == DocType::Recurring);
}

// Resets recurringRun, so a recurring run has to set the flag after the document is started, not
// before. A recall still held is not released here; that is left to clear().
void Tfa02_recall::documentStarted(DocType type) {
    recurringRun = false;
    showCaption(type);
    m_service.setQuoteConversion(false);
    Order_no->clear();
    Order_no->setReadOnly(false);
    Order_no->setEnabled(true);
}

void Tfa02_recall::clear() {
    m_service.release();
    Order_no->clear();
    Order_no->setEnabled(false);
    showCaption(DocType::Order);
}

void Tfa02_recall::Order_noEnter() {
    // Once the document has lines, no other document can be brought into it.
    Order_no->setReadOnly(!m_dm.lines().isEmpty() || m_service.recalled());
}

// Order entry has two possible sources, so there the user is asked. Yes seeks an order; No seeks a
// quote, switches the caption to it and marks the recall as a conversion, which makes the save
// number the document as a new order.
DocType Tfa02_recall::soughtType() {
    const DocType screen = m_dm.docType();
    if (screen != DocType::Order)
        return recalledTypeFor(screen);
    const bool order = askYesNo(msg("fa02.recallAskOrder"), &m_form);
    m_service.setQuoteConversion(!order);
    showCaption(order ? DocType::Order : DocType::Quote);
    return recalledTypeFor(screen, !order);
}

void Tfa02_recall::Order_noExit() {
    if (!m_form.documentOpen() || m_service.recalled() || !m_dm.lines().isEmpty())
        return;
    const QString number = Order_no->text().trimmed();
    if (number.isEmpty())
        return;
    // Leaving towards the buttons that leave or list recalls nothing.
    QWidget* next = QApplication::focusWidget();
    if (next == BitBtn1 || next == m_form.Search_btn || next == m_form.Cancel_btn ||
        next == m_form.Exit_btn)
        return;
    // The type is settled last, once the reasons to do nothing are ruled out, so the
    // order-or-quote question comes up only when a number will be looked up.
    load(soughtType(), number);
}

void Tfa02_recall::BitBtn1Click() {
    if (!m_form.documentOpen() || m_service.recalled() || !m_dm.lines().isEmpty())
        return;
    const DocType sought = soughtType();
    ModuleLink.field = docCode(sought);
    {
        TFaDoc_lookfrm list(m_company, ModuleLink);
        execModal(list);
    }
    const QString chosen = ModuleLink.field.trimmed();
    // The field went in holding the type's code, so what comes back counts as a number only when a
    // document of the sought type has it.
    if (chosen.isEmpty() || !m_service.exists(sought, chosen)) {
        Order_no->setFocus();
        return;
    }
    if (load(sought, chosen)) {
        Order_no->setText(chosen);
        Order_no->setFocus();
    }
}

bool Tfa02_recall::load(DocType sought, const QString& number) {
    const RecallOutcome r = m_service.recall(m_dm, sought, number, recurringRun);
    if (r.stop == RecallStop::Locked) {
        showLockHolder(m_locks, r.holder);
        Order_no->clear();
        Order_no->setFocus();
        return false;
    }
    // The number stays in the field so that a typing slip can be corrected; the other refusals
    // empty it.
    if (r.stop == RecallStop::NotFound) {
        showInformation(recallStopText(*r.stop), &m_form);
        Order_no->setFocus();
        return false;
    }
    // What remains concerns the client rather than the number, so the user is sent to the client
    // code.
    if (r.stop) {
        showInformation(recallStopText(*r.stop), &m_form);
        Order_no->clear();
        m_form.Client_code->setFocus();
        return false;
    }
    for (const QString& w : r.warnings)
        showInformation(w, &m_form);

    // The entry state with the recalled header.
    SelectCurrencySymbol(r.currency);
    const Dataset& h = m_dm.header();
    m_form.Client_code->setText(r.client);
    m_form.Client_code->setReadOnly(!m_dm.lines().isEmpty());
    const QList<QLabel*> labels{m_form.DBText1, m_form.DBText2, m_form.DBText3, m_form.DBText4,
                                m_form.DBText5};
    const QStringList texts{r.name, r.adr1, r.adr2, r.city, r.postalCode};
    for (int i = 0; i < 5; ++i) {
        labels[i]->setText(texts[i]);
        labels[i]->show();
    }
    m_form.Date_field->setDate(h.field(QStringLiteral("Fahdr_date")).asDate());
    m_form.Du_date_Field->setDate(h.field(QStringLiteral("Fahdr_du_date")).asDate());
    m_form.Fahdr_po->setText(h.field(QStringLiteral("Fahdr_po")).asString());
    QComboBox* salesrep = m_form.DBLookupComboBox2;
    // findData() gives -1 for a salesrep missing from the list, and max() turns that into the
    // first entry.
    salesrep->setCurrentIndex(
        std::max(0, salesrep->findData(h.field(QStringLiteral("Fahdr_slsm")).asString())));
    // 0 keeps the number of copies already on the screen; 25 would be cut to 10.
    if (r.copies > 0)
        m_form.SpinEdit1->setValue(std::clamp(r.copies, 1, 10));
    Order_no->setEnabled(true);
    m_form.SetEntryPanelsEnabled(true);
    // Called last, so the handler finds the model and the form's fields already filled.
    if (OnRecalled)
        OnRecalled(r);
    return true;
}

// F2 is swallowed once it has opened the list; focus and close events go on to their widgets as
// usual.
bool Tfa02_recall::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Order_no && event->type() == QEvent::FocusIn) {
        runGuarded([this] { Order_noEnter(); });
    } else if (watched == Order_no && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        runGuarded([this] { BitBtn1Click(); });
        return true;
    } else if (watched == &m_form && event->type() == QEvent::Close) {
        // The screen closes: the recalled document is free again.
        runGuarded([this] { m_service.release(); });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvel::invoicing
