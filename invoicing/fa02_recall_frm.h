#pragma once

#include "forms/screenfwd.h"
#include "invoicing/fa02_recall.h"

#include <QObject>
#include <functional>

class QHBoxLayout;

namespace orvel::invoicing {

class Tfa02_frm;

// The recall controls of the invoice entry screen: the number field `Order_no` with its
// caption ("Order #", "Quote #" or "Recurring doc" by the document type) and the document list
// button `BitBtn1`. A number typed and left, or chosen from the list, brings the saved order,
// quote or recurring document into the screen (DocumentRecall); the recalled document stays
// held until the screen's document is saved or abandoned, or the screen closes.
class Tfa02_recall : public QObject {
    Q_OBJECT
public:
    Tfa02_recall(Tfa02_frm& form, Tfa02_dm& dm, Connection& company, RecordLocks& locks);

    // The caption, the field and the list button, for the screen's client row.
    QHBoxLayout* controls() const { return m_row; }
    DocumentRecall& service() { return m_service; }

    // A document of the type was started: the caption of the type, the field enabled.
    void documentStarted(DocType type);
    // The document was saved or abandoned: the field emptied and disabled, the document freed.
    void clear();
    // The save's knowledge of the recalled document.
    void fillRequest(SaveRequest& request) const { m_service.fillRequest(request); }

    void Order_noEnter();
    void Order_noExit();
    void BitBtn1Click();

    // Set while the recurring invoices are being made: no credit-hold or e-mail refusal, no
    // credit-limit warning. A document started clears it.
    bool recurringRun = false;
    // After a recall: the screen takes the recalled client (payment mode, store, totals).
    std::function<void(const RecallOutcome&)> OnRecalled;

    QLabel *lblOrderNo, *lblQuoteNo, *lblRecurringNo;
    QLineEdit* Order_no;
    QToolButton* BitBtn1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The type sought: in order entry the user says whether the number is an order or a quote.
    DocType soughtType();
    // The recall of a number; false (after its message) when nothing was brought.
    bool load(DocType sought, const QString& number);
    void showCaption(DocType type);

    Tfa02_frm& m_form;
    Tfa02_dm& m_dm;
    Connection& m_company;
    RecordLocks& m_locks;
    DocumentRecall m_service;
    QHBoxLayout* m_row;
};

} // namespace orvel::invoicing
