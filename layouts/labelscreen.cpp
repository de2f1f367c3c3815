/*
 * Builds the window where a label sheet's measurements, start cell and element design are edited,
 * and hands them to a LabelSheet when a run is prepared. The constructor lays out the widgets and
 * wires their handlers, beforeTexts() fills them from the stored format, and activated() then
 * sizes the design area and the start grid from the loaded texts. For a run, prepareSheet() reads
 * the widgets afresh and afterRun() reports labels left without a barcode. The box texts are the
 * working state, and m_measure records which unit they are written in, so the two must change
 * together.
 */
#include "layouts/labelscreen.h"

#include "forms/exceptionlog.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTableWidget>
#include <cmath>
#include <utility>

namespace orvel::layouts {

namespace {

// Serves the two count boxes as well as the lengths. It sets no validator, so text that is not a
// usable number can be typed; boundSheetBox() deals with it when the box is left.
QLineEdit* lengthBox(QWidget* parent, const char* name) {
    auto* box = withObjectName(new QLineEdit(parent), name);
    box->setMaxLength(12);
    box->setFixedWidth(70);
    return box;
}

} // namespace

TLabelScreen::TLabelScreen(const QString& code, const QString& connectionString, LabelFamily family,
                           QWidget* parent)
    : TReportScreen(code, connectionString, parent), m_family(family) {
    QWidget* p = centralWidget();

    // The sheet boxes.
    GroupBox2 = withObjectName(new QGroupBox(QStringLiteral("General"), p), "GroupBox2");
    auto* sheet = new QGridLayout(GroupBox2);
    sheet->setHorizontalSpacing(6);
    edtHeight = lengthBox(GroupBox2, "edtHeight");
    edtWidth = lengthBox(GroupBox2, "edtWidth");
    edtTop = lengthBox(GroupBox2, "edtTop");
    edtBottom = lengthBox(GroupBox2, "edtBottom");
    edtLeft = lengthBox(GroupBox2, "edtLeft");
    edtRight = lengthBox(GroupBox2, "edtRight");
    edtAcross = lengthBox(GroupBox2, "edtAcross");
    edtDown = lengthBox(GroupBox2, "edtDown");
    edtGap = lengthBox(GroupBox2, "edtGap");
    const std::pair<QLineEdit*, std::pair<const char*, const char*>> boxes[] = {
        {edtHeight, {"lblHeight", "Label height"}},  {edtWidth, {"lblWidth", "Label width"}},
        {edtTop, {"lblTop", "Top margin"}},          {edtBottom, {"lblBottom", "Bottom margin"}},
        {edtLeft, {"lblLeft", "Left margin"}},       {edtRight, {"lblRight", "Right margin"}},
        {edtAcross, {"lblAcross", "Labels across"}}, {edtDown, {"lblDown", "Labels down"}},
        {edtGap, {"lblGap", "Horizontal gap"}}};
    int row = 0;
    for (const auto& [box, caption] : boxes) {
        QLabel* label = namedLabel(caption.first, caption.second);
        // The buddy link is also how boundSheetBox() finds the caption for its warning, so a box
        // without one would be named by an empty text.
        label->setBuddy(box);
        // Five boxes go down the left pair of columns and the rest down the right pair. Right
        // margin has index 5, so it lands in row 5 % 5 = 0, column 2.
        const int column = row < 5 ? 0 : 2;
        sheet->addWidget(label, row % 5, column);
        sheet->addWidget(box, row % 5, column + 1);
        ++row;
    }
    rgpOrientation = withObjectName(new TRadioGroup(GroupBox2), "rgpOrientation");
    rgpOrientation->setTitle(QStringLiteral("Orientation"));
    rgpOrientation->setItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    rgpOrientation->setItemIndex(0);
    rgpMeasure = withObjectName(new TRadioGroup(GroupBox2), "rgpMeasure");
    rgpMeasure->setTitle(QStringLiteral("Measure"));
    rgpMeasure->setItems({QStringLiteral("Inches"), QStringLiteral("CM")});
    rgpMeasure->setItemIndex(0);
    sheet->addWidget(rgpOrientation, 5, 0, 1, 2);
    sheet->addWidget(rgpMeasure, 5, 2, 1, 2);

    // The start position.
    GroupBox3 = withObjectName(new QGroupBox(QStringLiteral("Start position"), p), "GroupBox3");
    auto* start = new QVBoxLayout(GroupBox3);
    grdStartPos = withObjectName(new QTableWidget(1, 1, GroupBox3), "grdStartPos");
    grdStartPos->horizontalHeader()->hide();
    grdStartPos->verticalHeader()->hide();
    grdStartPos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdStartPos->setSelectionMode(QAbstractItemView::SingleSelection);
    grdStartPos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdStartPos->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // sizeGrid() shares out 317 by 193 pixels, which is this size less 4 each way; change the
    // figures together.
    grdStartPos->setFixedSize(321, 197);
    start->addWidget(grdStartPos);
    SaveFormat = withObjectName(new QCheckBox(QStringLiteral("Save the label format"), GroupBox3),
                                "SaveFormat");
    SaveFormat->setChecked(true);
    start->addWidget(SaveFormat);
    start->addStretch();

    // The label area at true size.
    GroupBox1 = withObjectName(new QGroupBox(QStringLiteral("Label format"), p), "GroupBox1");
    auto* area = new QVBoxLayout(GroupBox1);
    FormatArea = withObjectName(new QScrollArea(GroupBox1), "FormatArea");
    grpFormat = new TLabelDesigner(FormatArea);
    FormatArea->setWidget(grpFormat);
    // The designer must keep the pixel size that setAreaSize() gives it. A resizable widget would
    // be stretched to the viewport instead of scrolling at its own size.
    FormatArea->setWidgetResizable(false);
    FormatArea->setMinimumHeight(140);
    area->addWidget(FormatArea);

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox2);
    top->addWidget(GroupBox3);
    top->addStretch();
    addBeforePrinterChoice(top);
    addBeforePrinterChoice(GroupBox1, 1);

    // Never shown: it only carries the menu texts, one per line, which activated() picks out by
    // line number.
    IntlStrings1 = withObjectName(new QPlainTextEdit(p), "IntlStrings1");
    IntlStrings1->setPlainText(QStringLiteral("Print this item\nDo not print this item"));
    IntlStrings1->setVisible(false);

    PrintDialogBox->setText(QStringLiteral("Display print dialog box"));
    sizeGrid();

    // A number that does not fit a page is refused as the box is left (before the box's own
    // handler sizes anything by it).
    for (QLineEdit* box : {edtHeight, edtWidth, edtTop, edtBottom, edtLeft, edtRight, edtAcross,
                           edtDown, edtGap})
        connect(box, &QLineEdit::editingFinished, this,
                [this, box] { runGuarded([this, box] { boundSheetBox(box); }); });
    // Qt calls slots in the order they were connected, so this handler and those below read text
    // that boundSheetBox() has already corrected. Connecting them before the loop would size the
    // area or grid by the refused number.
    connect(edtHeight, &QLineEdit::editingFinished, this,
            [this] { runGuarded([this] { edtHeightExit(); }); });
    connect(edtWidth, &QLineEdit::editingFinished, this,
            [this] { runGuarded([this] { edtHeightExit(); }); });
    connect(edtAcross, &QLineEdit::editingFinished, this,
            [this] { runGuarded([this] { edtAcrossExit(); }); });
    connect(edtDown, &QLineEdit::editingFinished, this,
            [this] { runGuarded([this] { edtDownExit(); }); });
    connect(rgpMeasure, &TRadioGroup::itemIndexChanged, this,
            [this] { runGuarded([this] { rgpMeasureClick(); }); });
    resize(900, 760);
}

TLabelScreen::~TLabelScreen() = default;

// Only stores the numbers. activated() reads them, so a screen has to call this earlier, for
// instance in its constructor.
void TLabelScreen::setItemTextLines(int print, int doNotPrint) {
    m_printLine = print;
    m_doNotPrintLine = doNotPrint;
}

// The lengths and counts are copied as typed, without parsing. A negative orientation index counts
// as 0, and a measure index other than 1 counts as inches.
LabelSheetSettings TLabelScreen::sheetSettings() const {
    LabelSheetSettings s;
    s.height = edtHeight->text();
    s.width = edtWidth->text();
    s.top = edtTop->text();
    s.bottom = edtBottom->text();
    s.left = edtLeft->text();
    s.right = edtRight->text();
    s.across = edtAcross->text();
    s.down = edtDown->text();
    s.gap = edtGap->text();
    s.orientation = std::max(0, rgpOrientation->itemIndex());
    s.measure = rgpMeasure->itemIndex() == 1 ? 1 : 0;
    return s;
}

// setText() does not emit editingFinished, so neither the bounds check nor the resizing runs from
// here; activated() sizes the area and the grid afterwards.
void TLabelScreen::setSheetSettings(const LabelSheetSettings& s) {
    edtHeight->setText(s.height);
    edtWidth->setText(s.width);
    edtTop->setText(s.top);
    edtBottom->setText(s.bottom);
    edtLeft->setText(s.left);
    edtRight->setText(s.right);
    edtAcross->setText(s.across);
    edtDown->setText(s.down);
    edtGap->setText(s.gap);
    rgpOrientation->setItemIndex(s.orientation);
    // The loaded texts are already in the unit of s.measure. Without the blocker, loading a CM
    // format while m_measure is still 0 would start rgpMeasureClick() and convert them once more.
    const QSignalBlocker quiet(rgpMeasure);
    rgpMeasure->setItemIndex(s.measure);
    // Set by hand because the blocked signal cannot do it; a stale value would make the next click
    // on the measure convert wrongly or not at all.
    m_measure = s.measure;
}

// Used for printing and for saving alike, so a run shows the current edits even when they have not
// been stored.
LabelFormat TLabelScreen::format() const {
    LabelFormat f;
    f.sheet = sheetSettings();
    f.elements = grpFormat->elements();
    return f;
}

// With no current cell Qt reports -1 for row and column, which is taken as the first cell.
int TLabelScreen::startPos() const {
    return startPosition(std::max(0, grdStartPos->currentColumn()),
                         std::max(0, grdStartPos->currentRow()), edtDown->text());
}

// The sheet is remembered by address and not owned, so it has to stay alive until afterRun() has
// read its list.
void TLabelScreen::prepareSheet(LabelSheet& sheet, report::RowSource& rows,
                                LabelPlaces::Count count) {
    sheet.prepare(format(), rows, startPos(), std::move(count));
    m_sheet = &sheet;
}

void TLabelScreen::afterRun(Use, bool done) {
    // Cleared before any return, so a run that ends early leaves no pointer behind for the next
    // one.
    LabelSheet* sheet = std::exchange(m_sheet, nullptr);
    if (!done || !sheet || sheet->withoutBarcode().isEmpty())
        return;
    // Said once the run is over: which labels have no barcode and why (never a wrong one).
    constexpr qsizetype Listed = 20;
    QStringList lines;
    for (const LabelSheet::WithoutBarcode& w : sheet->withoutBarcode()) {
        // With 23 entries, the first 20 are listed and the 21st pass adds a line saying 3 more,
        // then stops. Exactly 20 entries end the loop without that line.
        if (lines.size() == Listed) {
            lines << msg("layouts.labelsWithoutBarcodeMore")
                         .arg(sheet->withoutBarcode().size() - Listed);
            break;
        }
        lines << (w.product.isEmpty() ? w.code
                                      : QStringLiteral("%1 (%2)").arg(w.product, w.code));
    }
    showInformation(msg("layouts.labelsWithoutBarcode").arg(lines.join(QLatin1Char('\n'))), this);
}

void TLabelScreen::boundSheetBox(QLineEdit* box) {
    const bool count = box == edtAcross || box == edtDown;
    const int measure = rgpMeasure->itemIndex() == 1 ? 1 : 0;
    const std::optional<QString> bounded =
        count ? boundedCountText(box->text()) : boundedLengthText(box->text(), measure);
    if (!bounded)
        return;
    // Setting the text does not emit editingFinished, so the check is not started again by its own
    // correction.
    box->setText(*bounded);
    // The ampersand of the shortcut and a trailing colon are dropped, so the caption reads as
    // plain words inside the warning.
    QString caption;
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy() == box)
            caption = label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
    // The C locale writes the length limit with a decimal point whatever the user's regional
    // settings are.
    const QString most = count ? QString::number(MaxLabelCount)
                               : QLocale::c().toString(maxSheetLength(measure), 'g', 12);
    showWarning(msg(count ? "layouts.labelCountOutOfRange" : "layouts.labelLengthOutOfRange")
                    .arg(caption, most, *bounded),
                this);
}

// Handles the width box too, since both sides are set together. activated() and rgpMeasureClick()
// also call it to bring the area in line with the texts.
void TLabelScreen::edtHeightExit() {
    const int measure = rgpMeasure->itemIndex() == 1 ? 1 : 0;
    grpFormat->setAreaSize(areaPixels(edtWidth->text(), measure),
                           areaPixels(edtHeight->text(), measure));
}

// Shares the fixed grid size between the cells in whole pixels. For 3 across and 10 down, a column
// gets 317 / 3 - 2 = 103 and a row 193 / 10 - 1 = 18. For 60 down the sum gives 2, so the minimum
// of 4 applies and the grid scrolls vertically. Both counts are divisors and must be at least 1.
void TLabelScreen::sizeGrid() {
    const int columns = labelCount(edtAcross->text(), 1);
    const int rows = labelCount(edtDown->text(), 1);
    grdStartPos->setColumnCount(columns);
    grdStartPos->setRowCount(rows);
    for (int c = 0; c < columns; ++c)
        grdStartPos->setColumnWidth(c, std::max(4, 317 / columns - 2));
    for (int r = 0; r < rows; ++r)
        grdStartPos->setRowHeight(r, std::max(4, 193 / rows - 1));
    // startPos() works from the current cell, so one is chosen whenever resizing leaves none; an
    // existing choice is kept.
    if (grdStartPos->currentRow() < 0 || grdStartPos->currentColumn() < 0)
        grdStartPos->setCurrentCell(0, 0);
}

// The text is tidied first because sizeGrid() reads the count back from the box.
void TLabelScreen::edtAcrossExit() {
    edtAcross->setText(countBoxLeft(edtAcross->text()));
    sizeGrid();
}

void TLabelScreen::edtDownExit() {
    edtDown->setText(countBoxLeft(edtDown->text()));
    sizeGrid();
}

void TLabelScreen::rgpMeasureClick() {
    const int measure = rgpMeasure->itemIndex() == 1 ? 1 : 0;
    // Converting is only right when the unit really changes; a second pass for the same unit would
    // scale the lengths twice.
    if (measure == m_measure)
        return;
    // At this moment the texts are still in the old unit although the radio group already shows
    // the new one.
    LabelSheetSettings s = sheetSettings();
    convertMeasure(s, measure);
    m_measure = measure;
    // Labels across and labels down are left out because they are counts and have no unit.
    for (auto [box, text] :
         {std::pair{edtHeight, s.height}, std::pair{edtWidth, s.width}, std::pair{edtTop, s.top},
          std::pair{edtBottom, s.bottom}, std::pair{edtLeft, s.left}, std::pair{edtRight, s.right},
          std::pair{edtGap, s.gap}})
        box->setText(text);
    edtHeightExit();
}

void TLabelScreen::loadFormat() {
    const LabelFormat f = loadLabelFormat(connection(), m_family);
    setSheetSettings(f.sheet);
    grpFormat->restore(f.elements);
}

void TLabelScreen::beforeTexts() {
    loadFormat();
}

void TLabelScreen::activated() {
    // A translated caption gets its own width; the element keeps its place.
    for (QWidget* w : grpFormat->namedElements())
        if (auto* label = qobject_cast<QLabel*>(w))
            label->adjustSize();
    // A line number beyond the end of the memo gives an empty text, since QStringList::value()
    // returns a default instead of failing.
    const QStringList lines = IntlStrings1->toPlainText().split(QLatin1Char('\n'));
    grpFormat->setItemTexts(lines.value(m_printLine).trimmed(),
                            lines.value(m_doNotPrintLine).trimmed());
    edtHeightExit();
    sizeGrid();
    // From here on closing may save. A window closed earlier has not been filled, and saving it
    // would replace the stored format with empty boxes.
    m_loaded = true;
    labelsActivated();
}

void TLabelScreen::saveFormat() {
    saveLabelFormat(connection(), m_family, format());
}

void TLabelScreen::closeEvent(QCloseEvent* e) {
    // m_closed is set before the save is tried, so a further close event does not write the format
    // again, even when the first attempt failed.
    if (!m_closed && m_loaded && SaveFormat->isChecked()) {
        m_closed = true;
        // A failing save is shown; the table keeps the format it had.
        runGuarded([this] { saveFormat(); });
    }
    TReportScreen::closeEvent(e);
}

} // namespace orvel::layouts
