#pragma once

// The label kit, its window: the base of the five label screens (products, receipts, shipping,
// clients, suppliers). A report screen (Print, "Display print dialog box", Preview, Export,
// Help, Exit, Ctrl+P/R/E, F1) with the label area `grpFormat`, the sheet boxes, the
// start-position grid and "Save the label format".
//
// Usage:
//   class Tiv11_frm : public TLabelScreen {
//       Tiv11_frm(...) : TLabelScreen("iv11", connection, LabelFamily::Inventory, parent) {
//           // selection rows in choices(); the elements:
//           grpFormat->addText("Label1", "Product code", {8, 4});
//           grpFormat->addPicture(QRect(8, 40, 113, 58));
//       }
//       void labelsActivated() override;    // once, after the format is loaded and translated
//       report::Report& prepare(Use) override {
//           ... read the records into m_rows ...
//           prepareSheet(m_sheet, m_rows, count);   // geometry, bindings, start position
//           return m_sheet.report();
//       }
//   };
// The format is loaded at the first activation (before the translation, so element captions
// follow the language) and saved when the screen closes with "Save the label format" ticked,
// in one transaction on connection().

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "layouts/labeldesigner.h"
#include "layouts/labelformat.h"
#include "layouts/labelsheet.h"

namespace orvel::layouts {

class TLabelScreen : public TReportScreen {
    Q_OBJECT
public:
    ~TLabelScreen() override;

    // The sheet boxes and the designer's elements as they are now.
    LabelSheetSettings sheetSettings() const;
    LabelFormat format() const;
    // The first free place of the sheet, from the selected cell of the start-position grid.
    int startPos() const;

    // Leaving the boxes, switching the measure (the published handlers).
    void edtHeightExit();
    void edtAcrossExit();
    void edtDownExit();
    void rgpMeasureClick();

    TLabelDesigner* grpFormat;
    QScrollArea* FormatArea;
    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
    QLineEdit *edtHeight, *edtWidth, *edtTop, *edtBottom, *edtLeft, *edtRight, *edtAcross, *edtDown,
        *edtGap;
    TRadioGroup *rgpOrientation, *rgpMeasure;
    QTableWidget* grdStartPos;
    QCheckBox* SaveFormat;
    // Line 0 "Print this item", line 1 "Do not print this item" (a screen may move them).
    QPlainTextEdit* IntlStrings1;

protected:
    TLabelScreen(const QString& code, const QString& connectionString, LabelFamily family,
                 QWidget* parent);

    LabelFamily family() const { return m_family; }
    // The memo lines of the menu texts (default 0 and 1).
    void setItemTextLines(int print, int doNotPrint);
    // The sheet set up for a run: the format, the start position, the records and their
    // counts (none: one label each).
    // The run's sheet is remembered: at the end of the run the products it printed without
    // a barcode (their code no valid EAN-13) are named (afterRun).
    void prepareSheet(LabelSheet& sheet, report::RowSource& rows, LabelPlaces::Count count = {});
    void afterRun(Use use, bool done) override;

    // Once, the connection open, the format loaded and the screen translated.
    virtual void labelsActivated() {}

    void beforeTexts() final;
    void activated() final;
    void closeEvent(QCloseEvent* e) override;

private:
    // A sheet box left with a number that does not fit a page: set to the nearest bound, and
    // the user told.
    void boundSheetBox(QLineEdit* box);
    void loadFormat();
    void saveFormat();
    void setSheetSettings(const LabelSheetSettings& s);
    void sizeGrid();
    LabelFamily m_family;
    int m_measure = 0;
    bool m_loaded = false;
    bool m_closed = false;
    int m_printLine = 0, m_doNotPrintLine = 1;
    LabelSheet* m_sheet = nullptr; // the sheet of the run under way
};

} // namespace orvel::layouts
