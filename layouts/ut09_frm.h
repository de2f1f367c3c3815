#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "layouts/layoutdialogs.h"
#include "layouts/layoutstore.h"
#include "layouts/namedformats.h"
#include "layouts/testprints.h"

#include <QFrame>
#include <QLabel>
#include <functional>
#include <memory>

namespace orvel::layouts {

class TLayoutDesigner;

// One placed element of a design: a label or the picture. Pressing any button on a label turns
// it yellow; the left button drags an element within its section.
class TDesignElement : public QLabel {
    Q_OBJECT
public:
    TDesignElement(bool image, QWidget* section, TLayoutDesigner* designer);
    bool isImage() const { return m_image; }
    bool sizesItself() const { return m_autoSize; }
    void setFixedLabelWidth(int width); // 0: sized to its text
    void setLabelText(const QString& text);
    void restyle();
    bool dragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    TLayoutDesigner* m_designer;
    bool m_image;
    bool m_autoSize = true;
    bool m_dragging = false;
    bool m_pressed = false;
    QPoint m_press;
};

// A section of the page (header, detail, footer): its caption drawn at the top left, its
// elements in the order they were made.
class TDesignSection : public QFrame {
    Q_OBJECT
public:
    TDesignSection(const char* name, const QString& caption, int index, TLayoutDesigner* designer,
                   QWidget* parent);
    void setCaption(const QString& caption);
    QString caption() const;
    int index() const { return m_index; }
    QList<TDesignElement*> elements() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    TLayoutDesigner* m_designer;
    QLabel* m_caption; // named after the section, so the language tables caption it
    int m_index;
};

// A ruler in inches along the top or down the left of the page.
class TLayoutRuler : public QWidget {
    Q_OBJECT
public:
    TLayoutRuler(Qt::Orientation orientation, QWidget* parent);
    void setPixelsPerInch(double ppi);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Qt::Orientation m_orientation;
    double m_ppi = 96;
};

// The chooser of the layout a designer opens: the registry's formats, with Create and Delete.
class TFormatChooser : public TfrmSubVeltMain {
    Q_OBJECT
public:
    TFormatChooser(const QString& name, QWidget* parent = nullptr);
    void setDocument(Connection* company, const FormatDocument& document, const FormatPlace& place,
                     const QStringList& deleteTexts);
    void FormActivate();
    void btnOkClick();
    void CreateClick();
    void CreateOkClick();
    void CancelClick();
    void DeleteClick();
    int chosenNumber() const;

    QLabel* Label1;
    QComboBox* cbxFormat;
    QPushButton *btnOk, *btnCreate, *btnDelete;
    QFrame* Panel1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QPushButton *btnPanelOk, *btnCancel;

private:
    void showPanel(bool show);
    void fillList(int select); // the registry's formats, format `select` chosen (else the first)
    Connection* m_company = nullptr;
    FormatDocument m_document;
    FormatPlace m_place;
    QStringList m_deleteTexts; // the question and the refusal of the default
    std::vector<NamedFormat> m_formats;
};

// The documents designed: statements, cheques, purchase orders and the invoice layouts
// (invoices, orders, quotes and service invoices).
enum class DesignedDocument { Statement, Cheque, PurchaseOrder, Invoice };

// The layout designer of statements, cheques, purchase orders and invoices: three stacked
// sections sized from the page row, rulers, labels and the picture placed and dragged with the
// mouse, the section and element menus, and the saves at Page properties (not invoices), Test
// print and closing (invoices: "Save"; "Close" keeps what was saved).
class TLayoutDesigner : public TfrmVeltMain {
    Q_OBJECT
public:
    TLayoutDesigner(DesignedDocument document, const QString& code, QWidget* parent = nullptr);
    ~TLayoutDesigner() override;

    // Screen pixels per inch of the tops of the elements (the screen's by default).
    void setPixelsPerInch(double ppi);
    double pixelsPerInch() const { return m_ppi; }

    void FormActivate();
    void LoadDesign();
    void SaveDesign();
    void ClearDesign();
    void AddLabelClick();
    void AddImageClick();
    void PagePropertiesClick();
    void TestPrintClick();
    void DeleteClick();
    void PropertiesClick();
    void ExitClick();
    void HelpClick();
    void SaveClick(); // invoices: writes the layout and closes

    // Set by the test prints when they are built: run after the save, with the designer's
    // layout (testPrintSource) and its preview (showTestPrint).
    static void setTestPrint(DesignedDocument document,
                             std::function<void(TLayoutDesigner&)> print);
    // The layout a test print reads: the open format's tables, page, picture list, cheque
    // options and sample cheque tables, the company's row and the session's date format.
    TestPrintSource testPrintSource() const;
    // Shows a test print's report in the modal print preview, from which it may be printed.
    void showTestPrint(report::Report& report);

    TDesignElement* addDesignLabel(TDesignSection* section, const QString& text, int left, int top);
    TDesignElement* addDesignImage(TDesignSection* section, const QString& picture, int left,
                                   int top);
    void openElementMenu(TDesignElement* element, const QPoint& global);
    void openSectionMenu(TDesignSection* section, const QPoint& global);
    void setAddPoint(const QPoint& p) { m_addPoint = p; }
    // Invoices: the first status panel shows a pressed or dragged element's "left, top".
    void showElementPosition(const TDesignElement* element);
    // The element or section the next menu command acts on.
    void setMenuTarget(TDesignElement* element) { m_menuElement = element; }
    void setMenuTarget(TDesignSection* section) { m_menuSection = section; }

    bool cheque() const { return m_document == DesignedDocument::Cheque; }
    bool invoice() const { return m_document == DesignedDocument::Invoice; }
    DesignedDocument document() const { return m_document; }
    QString code() const { return m_code; }
    int formatNumber() const { return m_number; }
    LayoutTables tables() const;
    QString optionsTable() const;
    QString pictureListFile() const;
    QString currentImage() const { return m_currentImage; }
    const LayoutPage& page() const { return m_page; }
    const ChequeOptions& options() const { return m_options; }
    QString message(int line) const;
    Connection& company() { return *m_company; }

    QLabel* Banner;
    TLayoutRuler *HorizRuler, *VertRuler;
    QScrollArea* ScrollBox1;
    TDesignSection *Header_section, *Detail_section, *Footer_section;
    QPushButton *ExitBtn, *HelpBtn;
    QPushButton* SaveBtn = nullptr; // invoices: ExitBtn is "Close"
    QMenu *SectionMenu, *ElementMenu;
    QAction *AddLabel1, *AddImage1, *PageProperties1, *TestPrint1, *Delete1, *Properties1;
    QPlainTextEdit* IntlStrings1;
    TLayoutPage_dlg* PageDialog;
    TLabelProps_dlg* LabelDialog;
    TImageProps_dlg* ImageDialog;
    TFormatChooser* Chooser = nullptr; // none for invoices: the formats window chooses

protected:
    void closeEvent(QCloseEvent* e) override;
    // Invoices: opens format `number` of document type `type` (1 to 4) on the company.
    void openInvoiceLayout(int type, int number, const QStringList& fields);

private:
    void layOutSections();
    void editPage(); // the page dialog on the page row, then the sections laid out again
    void showChequeCaptions();
    QList<TDesignSection*> sections() const;

    DesignedDocument m_document;
    QString m_code;
    FormatDocument m_formats;
    std::unique_ptr<Connection> m_company;
    double m_ppi = 96;
    bool m_closed = false;
    int m_number = 1;
    LayoutPage m_page;
    ChequeOptions m_options;
    std::vector<StoredRow> m_hiddenRows; // rows not shown, written back as they were
    SampleChequeTables m_sample;
    QString m_currentImage;
    QPoint m_addPoint;
    TDesignSection* m_menuSection = nullptr;
    TDesignElement* m_menuElement = nullptr;
};

class Tut09_frm : public TLayoutDesigner {
    Q_OBJECT
public:
    explicit Tut09_frm(QWidget* parent = nullptr);
};

class Tut10_frm : public TLayoutDesigner {
    Q_OBJECT
public:
    explicit Tut10_frm(QWidget* parent = nullptr);
};

class Tut12_frm : public TLayoutDesigner {
    Q_OBJECT
public:
    explicit Tut12_frm(QWidget* parent = nullptr);
};

} // namespace orvel::layouts
