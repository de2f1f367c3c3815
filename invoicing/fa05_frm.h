#pragma once

#include "forms/inquiryscreen.h"
#include "forms/searchrow.h"
#include "invoicing/fa05_dm.h"

#include <QList>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvel {
class DatasetBinding;
class TVeltranaDBEdit;
class TVeltranaDBGrid;
} // namespace orvel

namespace orvel::invoicing {

class DocumentOutput;

// The message lines of the browser's hidden list.
enum class Fa05Line { BadStatement = 0, SerialNumber = 1 };

// "Display invoices/orders/quotes": the current documents (or the invoice history) of the
// active, inactive or all clients, searched on one header column or on the serial number, GSM
// number or user name of their lines; the selected document's client, shipping, comments and
// summary, and its lines; "E-Mail to" writes to its client and "Reprint" prints it again on
// its type's printer, or offers it by mail. Changes nothing.
class Tfa05_frm : public TInquiryScreen, public SearchRowControls {
    Q_OBJECT
public:
    explicit Tfa05_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tfa05_frm(QWidget* parent = nullptr);
    ~Tfa05_frm() override;

    void Button1Click();   // Refresh
    void CheckBox1Click(); // current or history
    void PageControl1Change();
    void SpeedButton1Click(); // E-Mail to
    void btnPrintClick();     // Reprint
    void DetailDblClick();

    Tfa05_dm& dm() { return *m_dm; }
    bool showingHistory() const;
    QString messageLine(Fa05Line line) const;

    QComboBox* cbx_Active;
    QPushButton* Button1;
    QWidget *Current_list, *Current_info, *Current_detail, *History_list, *History_info,
        *History_detail;
    TVeltranaDBGrid *DBGrid1, *DBGrid2, *DBGrid3, *DBGrid4;
    // The groups and fields of the two Information pages (current, history).
    struct InfoPage {
        QGroupBox *client, *shipping, *comments, *summary;
        QList<TVeltranaDBEdit*> fields;
        QPlainTextEdit* memo;
        // Sub-Total, Freight, G.S.T., Taxes, P.S.T., Invoice Total.
        QList<QLabel*> summaryLabels;
        QList<TVeltranaDBEdit*> summaryFields;
    };
    InfoPage CurrentInfo, HistoryInfo;
    QCheckBox* CheckBox1;
    QToolButton* SpeedButton1;
    QPushButton *btnPrint, *Exit_btn, *Help_btn;
    QPlainTextEdit* Memo1; // the words of the document types

protected:
    // The first activation: the company's tax system and currencies, both lists.
    void activated() override;

private:
    InfoPage buildInfoPage(QWidget* page, DatasetBinding* binding, bool history);
    void showMemo(bool history);
    void applyTaxSystem();
    DocumentOutput& output();
    std::unique_ptr<Tfa05_dm> m_dm;
    DatasetBinding *m_headers1, *m_lines1, *m_headers2, *m_lines2;
    std::unique_ptr<DocumentOutput> m_output;
};

} // namespace orvel::invoicing
