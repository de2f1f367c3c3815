/*
 * Provides three small property dialogs: page measurements with optional cheque settings, a
 * label's field, position and style, and an image's file name. The caller fills the first two
 * through their setters and reads them back through their getters, while the image dialog leaves
 * its path in Edit1. Only the page dialog checks its contents, and it does so however it is
 * closed. The label dialog instead repairs its whole-number boxes as focus leaves them.
 */
#include "layouts/layoutdialogs.h"

#include "forms/exceptionlog.h"
#include "forms/widgets.h"
#include "platform/messages.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::layouts {

namespace {

// The validator belongs to the edit and is deleted with it. It lets an empty box stand as
// unfinished input, which is why TLayoutPage_dlg::acceptable() and WholeNumberKeeper check for
// that themselves.
QLineEdit* numberEdit(const char* name, QWidget* parent, bool whole) {
    auto* edit = withObjectName(new QLineEdit(parent), name);
    if (whole)
        edit->setValidator(new QIntValidator(edit));
    else
        edit->setValidator(new QDoubleValidator(0, 1000, 4, edit));
    edit->setMaximumWidth(110);
    return edit;
}

// A whole-number box that puts its last good value back when it is left with any other text.
class WholeNumberKeeper : public QObject {
public:
    // Being a child of the edit, the keeper is deleted along with it, so the caller need not hold
    // the pointer.
    explicit WholeNumberKeeper(QLineEdit* edit) : QObject(edit), m_edit(edit) {
        edit->installEventFilter(this);
    }
    // Takes a copy of the text when focus arrives. If the box held 120 and is left empty, toInt()
    // fails and 120 returns. An event filter runs before the edit handles the event, so the text
    // is restored by the time the edit reacts to losing focus. Returning false lets that normal
    // handling go on.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn)
            m_kept = m_edit->text();
        else if (e->type() == QEvent::FocusOut) {
            bool ok = false;
            m_edit->text().trimmed().toInt(&ok);
            if (!ok)
                m_edit->setText(m_kept);
        }
        return false;
    }

private:
    QLineEdit* m_edit;
    QString m_kept;
};

// Writes up to ten significant digits without trailing zeros: 8.5 stays 8.5 and 11.0 becomes 11.
QString numberText(double v) {
    return QString::number(v, 'g', 10);
}

// Sets a lower limit only, so the dialog can still grow. It belongs in the constructor, because
// changing window flags hides a widget that is already visible.
void fixDialogSize(QDialog* dialog) {
    dialog->setMinimumSize(434, 262);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
}

} // namespace

TLayoutPage_dlg::TLayoutPage_dlg(const QString& name, bool cheque, QWidget* parent)
    : TfrmSubVeltMain(parent), m_cheque(cheque) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Page properties"));
    fixDialogSize(this);
    auto* grid = new QGridLayout(this);
    Label1 = namedLabel("Label1", "Length of Header section");
    Label2 = namedLabel("Label2", "Length of Detail section");
    Label3 = namedLabel("Label3", "Length of Footer section");
    Label4 = namedLabel("Label4", "Form length");
    Label5 = namedLabel("Label5", "Form width");
    DBEdit1 = numberEdit("DBEdit1", this, false);
    DBEdit2 = numberEdit("DBEdit2", this, false);
    DBEdit3 = numberEdit("DBEdit3", this, false);
    DBEdit4 = numberEdit("DBEdit4", this, false);
    DBEdit5 = numberEdit("DBEdit5", this, false);
    const QList<QLabel*> labels = {Label1, Label2, Label3, Label4, Label5};
    const QList<QLineEdit*> edits = {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5};
    // Row 0 stays free for the band type heading, which puts each band box beside the length of
    // its section.
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(labels[i], i + 1, 0);
        grid->addWidget(edits[i], i + 1, 1);
    }
    // These widgets exist in the cheque variant only. Methods that touch them must test m_cheque
    // first, as setOptions(), options() and acceptable() do.
    if (cheque) {
        Label6 = namedLabel("Label6", "Band type");
        grid->addWidget(Label6, 0, 2);
        // Pointers to the members let one loop create the boxes and store them. The item order
        // matters: index 0 is Cheque and 1 is Stub, and setOptions() and options() pass these
        // indexes through unchanged.
        QComboBox** boxes[] = {&Band1Box, &Band2Box, &Band3Box};
        const char* names[] = {"Band1Box", "Band2Box", "Band3Box"};
        for (int i = 0; i < 3; ++i) {
            *boxes[i] = withObjectName(new QComboBox(this), names[i]);
            (*boxes[i])->addItems({QStringLiteral("Cheque"), QStringLiteral("Stub")});
            grid->addWidget(*boxes[i], i + 1, 2);
        }
        Label7 = namedLabel("Label7", "Blank lines before stubs");
        Label8 = namedLabel("Label8", "Print Cheque details on which line");
        DBEdit6 = numberEdit("DBEdit6", this, true);
        DBEdit7 = numberEdit("DBEdit7", this, true);
        grid->addWidget(Label7, 6, 0);
        grid->addWidget(DBEdit6, 6, 1);
        grid->addWidget(Label8, 7, 0);
        grid->addWidget(DBEdit7, 7, 1);
        // Hidden until setOptions() brings a line count above 0 or LinesExit() finds something
        // other than 0 in DBEdit6.
        Label8->setVisible(false);
        DBEdit7->setVisible(false);
        connect(DBEdit6, &QLineEdit::editingFinished, this,
                guardedHandler(this, &TLayoutPage_dlg::LinesExit));
    }
    OKBtn = namedButton("OKBtn", "OK");
    grid->addWidget(OKBtn, 8, 0, 1, cheque ? 3 : 2, Qt::AlignCenter);
    // The first unused column takes up spare width, so the boxes stay together at the left.
    grid->setColumnStretch(cheque ? 3 : 2, 1);
    connect(OKBtn, &QPushButton::clicked, this, guardedHandler(this, &TLayoutPage_dlg::OKBtnClick));
}

void TLayoutPage_dlg::setPage(const LayoutPage& page) {
    DBEdit1->setText(numberText(page.header));
    DBEdit2->setText(numberText(page.detail));
    DBEdit3->setText(numberText(page.footer));
    DBEdit4->setText(numberText(page.length));
    DBEdit5->setText(numberText(page.width));
}

LayoutPage TLayoutPage_dlg::page() const {
    LayoutPage p;
    p.header = DBEdit1->text().toDouble();
    p.detail = DBEdit2->text().toDouble();
    p.footer = DBEdit3->text().toDouble();
    p.length = DBEdit4->text().toDouble();
    p.width = DBEdit5->text().toDouble();
    return p;
}

// Any band value other than 0 selects Stub, so a 2 passed in is returned by options() as 1.
void TLayoutPage_dlg::setOptions(const ChequeOptions& o) {
    if (!m_cheque)
        return;
    Band1Box->setCurrentIndex(o.band1 == 0 ? 0 : 1);
    Band2Box->setCurrentIndex(o.band2 == 0 ? 0 : 1);
    Band3Box->setCurrentIndex(o.band3 == 0 ? 0 : 1);
    DBEdit6->setText(QString::number(o.lines));
    DBEdit7->setText(QString::number(o.whichLine));
    // Both widgets start out hidden, so a newly built dialog with 0 lines needs nothing more.
    if (o.lines > 0) {
        Label8->setVisible(true);
        DBEdit7->setVisible(true);
    }
}

// Without the cheque widgets the result is a default ChequeOptions, not something read from the
// dialog.
ChequeOptions TLayoutPage_dlg::options() const {
    ChequeOptions o;
    if (!m_cheque)
        return o;
    o.band1 = Band1Box->currentIndex();
    o.band2 = Band2Box->currentIndex();
    o.band3 = Band3Box->currentIndex();
    o.lines = DBEdit6->text().toInt();
    o.whichLine = DBEdit7->text().toInt();
    return o;
}

// A list shorter than three leaves the remaining captions as they are, and entries past the third
// are ignored.
void TLayoutPage_dlg::setSectionCaptions(const QStringList& captions) {
    const QList<QLabel*> labels = {Label1, Label2, Label3};
    for (int i = 0; i < 3 && i < captions.size(); ++i)
        labels[i]->setText(captions[i]);
}

void TLayoutPage_dlg::LinesExit() {
    const bool show = DBEdit6->text() != QLatin1String("0");
    Label8->setVisible(show);
    DBEdit7->setVisible(show);
}

// Has visible effects besides its answer. An empty measurement gets the focus without a message,
// and the first one found ends the check. Only when all five are filled are the cheque bands
// judged, and a refusal there is explained in a message.
bool TLayoutPage_dlg::acceptable() {
    for (QLineEdit* edit : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5}) {
        if (edit->text().trimmed().isEmpty()) {
            edit->setFocus();
            return false;
        }
    }
    if (!m_cheque)
        return true;
    const int refusal = chequeSectionsRefusal(Band1Box->currentIndex(), Band2Box->currentIndex(),
                                              Band3Box->currentIndex());
    if (refusal == 0)
        return true;
    // Refusal 3 takes the first text of m_refusals and every other non-zero code the second.
    showInformation(m_refusals.value(refusal == 3 ? 0 : 1), this);
    return false;
}

void TLayoutPage_dlg::OKBtnClick() {
    // Calls the base done() directly: going through the override would run acceptable() a second
    // time.
    if (acceptable())
        QDialog::done(QDialog::Accepted);
}

// QDialog routes accept(), reject(), Escape and the window's close button through here. When the
// check fails the base is not called, so the dialog stays open even for a rejection.
void TLayoutPage_dlg::done(int result) {
    // The dialog edits the page in place: any way of closing it goes through the checks.
    if (acceptable())
        QDialog::done(result);
}

TLabelProps_dlg::TLabelProps_dlg(const QString& name, const QStringList& fields, QWidget* parent)
    : TfrmSubVeltMain(parent) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Label Properties"));
    fixDialogSize(this);
    auto* grid = new QGridLayout(this);
    Label1 = namedLabel("Label1", "Field type");
    Label2 = namedLabel("Label2", "Field text");
    Label3 = namedLabel("Label3", "Position X");
    Label4 = namedLabel("Label4", "Position Y");
    Label5 = namedLabel("Label5", "Width");
    Label6 = namedLabel("Label6", "Character size");
    Field_name = withObjectName(new QComboBox(this), "Field_name");
    Field_name->setMinimumWidth(260);
    Field_name->setMaxVisibleItems(20);
    setFieldList(fields);
    Field_text = withObjectName(new QLineEdit(QStringLiteral("Label"), this), "Field_text");
    // The limit also applies to text set from code, so setValues() cuts a longer one to 30
    // characters.
    Field_text->setMaxLength(30);
    Pos_x = numberEdit("Pos_x", this, true);
    Pos_y = numberEdit("Pos_y", this, true);
    Width = numberEdit("Width", this, true);
    // An integer validator alone would let a box be left empty or with a lone minus sign; values()
    // would then read 0.
    for (QLineEdit* e : {Pos_x, Pos_y, Width})
        new WholeNumberKeeper(e);
    Char_size = withObjectName(new QSpinBox(this), "Char_size");
    // The spin box clamps what it is given: a size of 6 passed to setValues() shows, and is
    // returned, as 8.
    Char_size->setRange(8, 36);
    Char_size->setValue(10);
    Style = withObjectName(new TRadioGroup(this), "Style");
    Style->setTitle(QStringLiteral("Style"));
    Style->setItems(
        {QStringLiteral("Normal"), QStringLiteral("Bold"), QStringLiteral("Underline")});
    Style->setItemIndex(0);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Field_name, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Field_text, 1, 1, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Pos_x, 2, 1);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(Pos_y, 3, 1);
    grid->addWidget(Label5, 4, 0);
    grid->addWidget(Width, 4, 1);
    grid->addWidget(Label6, 5, 0);
    grid->addWidget(Char_size, 5, 1);
    grid->addWidget(Style, 2, 2, 4, 1);
    OKBtn = namedButton("OKBtn", "OK");
    grid->addWidget(OKBtn, 6, 0, 1, 3, Qt::AlignCenter);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// Adding items to an empty combo box selects the first one, so the index is reset to -1 to show
// that no field is chosen yet.
void TLabelProps_dlg::setFieldList(const QStringList& fields) {
    Field_name->clear();
    Field_name->addItems(fields);
    Field_name->setCurrentIndex(-1);
}

QStringList TLabelProps_dlg::fieldList() const {
    QStringList list;
    for (int i = 0; i < Field_name->count(); ++i)
        list << Field_name->itemText(i);
    return list;
}

void TLabelProps_dlg::setValues(const LabelDialogValues& v) {
    Field_text->setText(v.fieldText);
    Field_name->setCurrentIndex(v.entry);
    Char_size->setValue(v.size);
    Pos_x->setText(QString::number(v.left));
    Pos_y->setText(QString::number(v.top));
    Width->setText(QString::number(v.width));
    Style->setItemIndex(v.style);
}

// An entry of -1 means no field is chosen and is passed on as it is, whereas a negative style
// index becomes 0, Normal.
LabelDialogValues TLabelProps_dlg::values() const {
    LabelDialogValues v;
    v.entry = Field_name->currentIndex();
    v.fieldText = Field_text->text();
    v.size = Char_size->value();
    v.left = Pos_x->text().trimmed().toInt();
    v.top = Pos_y->text().trimmed().toInt();
    v.width = Width->text().trimmed().toInt();
    v.style = std::max(0, Style->itemIndex());
    return v;
}

TImageProps_dlg::TImageProps_dlg(const QString& name, QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Image Properties"));
    fixDialogSize(this);
    auto* grid = new QGridLayout(this);
    Label1 = namedLabel("Label1", "File name");
    Edit1 = withObjectName(new QLineEdit(this), "Edit1");
    Edit1->setMinimumWidth(300);
    BrowseBtn = withObjectName(new QToolButton(this), "BrowseBtn");
    BrowseBtn->setText(QStringLiteral("..."));
    BrowseBtn->setToolTip(QStringLiteral("Browse"));
    OKBtn = namedButton("OKBtn", "OK");
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 1, 0);
    grid->addWidget(BrowseBtn, 1, 1);
    grid->addWidget(OKBtn, 2, 0, 1, 2, Qt::AlignCenter);
    // The empty row below takes the spare height and keeps the controls at the top.
    grid->setRowStretch(3, 1);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(BrowseBtn, &QToolButton::clicked, this,
            guardedHandler(this, &TImageProps_dlg::BrowseClick));
}

// The file dialog opens at the path now in the box. Cancelling returns an empty name, and the test
// keeps that from wiping the path. A path typed by hand is not checked for existence here.
void TImageProps_dlg::BrowseClick() {
    const QString file = QFileDialog::getOpenFileName(this, windowTitle(), Edit1->text());
    if (!file.isEmpty())
        Edit1->setText(file);
}

} // namespace orvel::layouts
