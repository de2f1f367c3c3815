#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "layouts/layoutfields.h"
#include "layouts/layoutreader.h"
#include "layouts/layoutstore.h"

namespace orvel::layouts {

// The page dialog of a designer: the three section lengths, the page length and width (in
// inches, none may be empty) and, for cheques, the kind of each section (exactly one is the
// cheque), the blank lines before the stubs and the line that carries the cheque's details.
class TLayoutPage_dlg : public TfrmSubVeltMain {
    Q_OBJECT
public:
    TLayoutPage_dlg(const QString& name, bool cheque, QWidget* parent = nullptr);
    void setPage(const LayoutPage& page);
    LayoutPage page() const;
    void setOptions(const ChequeOptions& options);
    ChequeOptions options() const; // the kinds, lines and detail line as the dialog holds them
    // The captions of the three length edits and the refusals of the one-cheque rule.
    void setSectionCaptions(const QStringList& captions);
    void setRefusals(const QString& severalCheques, const QString& noCheque) {
        m_refusals = {severalCheques, noCheque};
    }
    // Closes unless an edit is empty (it takes the focus) or the cheque rule refuses.
    void OKBtnClick();
    void LinesExit();
    void done(int result) override;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QLineEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4,
        *DBEdit5;             // header, detail, footer, length, width
    QLabel* Label6 = nullptr; // "Band type"
    QComboBox *Band1Box = nullptr, *Band2Box = nullptr, *Band3Box = nullptr;
    QLabel *Label7 = nullptr, *Label8 = nullptr;
    QLineEdit *DBEdit6 = nullptr, *DBEdit7 = nullptr; // blank lines, details line
    QPushButton* OKBtn;

private:
    bool acceptable();
    bool m_cheque;
    QStringList m_refusals;
};

// The label dialog: a catalogue entry or a free text, the position, the width, the character
// size and the style of a label.
class TLabelProps_dlg : public TfrmSubVeltMain {
    Q_OBJECT
public:
    TLabelProps_dlg(const QString& name, const QStringList& fields, QWidget* parent = nullptr);
    void setFieldList(const QStringList& fields);
    QStringList fieldList() const;
    void setValues(const LabelDialogValues& values);
    LabelDialogValues values() const;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QComboBox* Field_name;
    QLineEdit *Field_text, *Pos_x, *Pos_y, *Width;
    QSpinBox* Char_size;
    TRadioGroup* Style;
    QPushButton* OKBtn;
};

// The image dialog: the picture file of the layout's logo.
class TImageProps_dlg : public TfrmSubVeltMain {
    Q_OBJECT
public:
    TImageProps_dlg(const QString& name, QWidget* parent = nullptr);
    void BrowseClick();

    QLabel* Label1;
    QLineEdit* Edit1;
    QToolButton* BrowseBtn;
    QPushButton* OKBtn;
};

} // namespace orvel::layouts
