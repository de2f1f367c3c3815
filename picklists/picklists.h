#pragma once

#include "foundation/connection.h"
#include "foundation/linksection.h"
#include "picklists/pickfilter.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace orvel {

class Dataset;
class PickGridModel;

// What distinguishes one pick list from another.
struct PickListSpec {
    enum class Step {
        Front,         // bring the window to the front
        Open,          // open the dataset
        Item1,         // column chooser on item 1
        Item2,         // column chooser on item 2
        Focus,         // focus the text box, its text selected
        Down,          // move the window 10 pixels down
        AllRows,       // filtering off and every row read again
        Detach,        // detach the condition
        ChooserActive, // active/inactive chooser on "Active"
        Attach,        // attach the condition
        FilteringOn,   // switch filtering on
        AddPerDetail,  // the Add/Edit button shown exactly when detail is non-zero
        EmptyField,    // empty the exchange field
        ColumnTitles,  // the product list's titles by language
        ChooseTable,   // the report list's table by family
        FrenchTexts,   // the store list's French texts
        DocumentQuery, // the document list's query by type
    };
    using Steps = QList<Step>;

    QString className;   // "Tclient_lookfrm"
    QString title;       // window title before translation
    QString translation; // language table code ("client_lookfrm")
    bool system = false; // on the system connection, else the company's
    QString select;      // query text; empty: the table in database order
    QString table;
    QStringList gridFields;
    QStringList gridTitles;
    QStringList resultFields;   // concatenated into the result
    bool numericResult = false; // an empty choice gives "0"

    bool hasFilter = false;
    PickFilter::Kind filterKind = PickFilter::Kind::Simple;
    QStringList chooserItems; // after "None"
    QList<QStringList> chooserColumns;
    QString inactiveColumn;    // non-empty: the active/inactive chooser is shown
    bool filterOnNone = false; // Filter switches filtering on even with "None"
    bool filteringAtCreation = false;
    bool textReacts = true; // Enter in the text box filters; Filter selects; Refresh focuses

    QString addCaption;     // empty: no Add button
    QString addCommand;     // "!ar01"
    bool addAlways = false; // shown on every use (else per detail)
    bool addNeedsDetail = false;
    QString addGives; // the exchange field after Add
    enum class CloseGives { Empty, Zero, Unchanged } closeGives = CloseGives::Empty;

    Steps first; // on every activation, before anything else
    Steps whenClosed;
    Steps everyActivation;
    QStringList boolFields; // 0/1 columns read as flags
    QStringList dateFields;
};

// A pick list: a modal window with a grid of the rows of a master table, a text filter on a
// chosen column, for some tables an active/inactive choice, and for some an Add (or
// Add/Edit) button that asks the main window to run the table's maintenance. A caller puts
// its current code into the exchange field `field` of the session record, shows the list
// modally and reads `field` back: a non-empty value other than what Close gives is the
// chosen code. Each list lives for the whole session and keeps its filter between uses.
class TPickList : public QDialog {
    Q_OBJECT
public:
    TPickList(PickListSpec definition, Connection& connection, TLinkSection& link = ModuleLink,
              QWidget* parent = nullptr);
    ~TPickList() override;

    const PickListSpec& definition() const { return m_spec; }
    Dataset& dataset() const { return *m_dataset; }
    PickFilter& filter() { return m_filter; }
    // The rows shown, as the grid shows them (for tests and callers that look).
    int rowCount() const;
    QString cellText(int row, const QString& field) const;

    // Handlers.
    void FormActivate();
    void FormClose();
    void DBGrid1DblClick();
    void Button1Click(); // Filter
    void Button2Click(); // Refresh
    void Button3Click(); // Close
    void Button4Click(); // Add or Add/Edit
    void cbx_ActiveChange();
    // Selects the grid row whose field equals value (tests and keyboard callers).
    bool selectRow(const QString& field, const QString& value);

    QTableView* DBGrid1;
    QLineEdit* Filter_box;
    QComboBox* ComboBox1;
    QComboBox* cbx_Active = nullptr;
    QLabel* Label1 = nullptr; // "Search in"
    QLabel* Label2 = nullptr; // "Text"
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3;
    QPushButton* Button4 = nullptr;

protected:
    TLinkSection& link() const { return m_link; }
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Steps a member list does in its own way.
    virtual void runStep(PickListSpec::Step step);
    // The value the current row gives.
    virtual QString currentCode() const;
    void setGridTitles(const QStringList& titles);
    void bindGrid(const QStringList& fields);
    void choose();
    void finish(const QString& value, bool setValue);

    PickListSpec m_spec;
    std::unique_ptr<Dataset> m_dataset;
    PickFilter m_filter;
    PickGridModel* m_model = nullptr;

private:
    void setChooser(QComboBox* box, int item);
    // Typing in the text box: the first row whose searched column begins with the text
    // becomes the current one (the rows shown change only by Filter).
    void searchTyped(const QString& text);
    // Enter in the text box: Filter on a text not yet filtered by, else the current row.
    void textBoxEnter();
    TLinkSection& m_link;
    // The text and column of the last Filter, and whether the arrows moved since.
    QString m_filteredText;
    int m_filteredItem = -1;
    bool m_moved = false;
};

// The lists.
class Tarterms_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit Tarterms_lookfrm(Connection& company, TLinkSection& link = ModuleLink);
};
class Tarterr_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit Tarterr_lookfrm(Connection& company, TLinkSection& link = ModuleLink);
};
class Tclient_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit Tclient_lookfrm(Connection& company, TLinkSection& link = ModuleLink);
};
class Tglm_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit Tglm_lookfrm(Connection& company, TLinkSection& link = ModuleLink);
};
class TSalesMan_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit TSalesMan_lookfrm(Connection& company, TLinkSection& link = ModuleLink);
};
class Trichreport_lookform : public TPickList {
    Q_OBJECT
public:
    explicit Trichreport_lookform(Connection& company, TLinkSection& link = ModuleLink);
};
class TFaDoc_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit TFaDoc_lookfrm(Connection& company, TLinkSection& link = ModuleLink);
    bool FromCurrent = true;
    QPlainTextEdit* Intlstrings1; // hidden: the window captions per document type

protected:
    void runStep(PickListSpec::Step step) override;
    QString currentCode() const override;

private:
    QString m_docTable;
};
class TLineCode_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit TLineCode_lookfrm(Connection& company, TLinkSection& link = ModuleLink);

protected:
    void runStep(PickListSpec::Step step) override;
};
class TSupplier_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit TSupplier_lookfrm(Connection& company, TLinkSection& link = ModuleLink);
};
class TApterr_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit TApterr_lookfrm(Connection& company, TLinkSection& link = ModuleLink);
};
class TcfDoc_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit TcfDoc_lookfrm(Connection& company, TLinkSection& link = ModuleLink);
};
class Tivstore_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit Tivstore_lookfrm(Connection& company, TLinkSection& link = ModuleLink);

protected:
    void runStep(PickListSpec::Step step) override;
};
class Treport_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit Treport_lookfrm(Connection& system, TLinkSection& link = ModuleLink);
    const QString& currentTable() const { return m_table; }

protected:
    void runStep(PickListSpec::Step step) override;

private:
    QString m_table = QStringLiteral("glmrpt");
};
// "List of budgets": the company's budgets by name; Add/Edit opens the budget maintenance.
class Tbudget_lookupfrm : public TPickList {
    Q_OBJECT
public:
    explicit Tbudget_lookupfrm(Connection& company, TLinkSection& link = ModuleLink);
};
class Tcomp_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit Tcomp_lookfrm(Connection& system, TLinkSection& link = ModuleLink);
};
class Tuser_lookfrm : public TPickList {
    Q_OBJECT
public:
    explicit Tuser_lookfrm(Connection& system, TLinkSection& link = ModuleLink);
};

} // namespace orvel
