#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "reportwriter/gl18_dm.h"

#include <QAbstractTableModel>
#include <memory>

namespace orvel::reportwriter {

// The lines of the screen's message list (IntlStrings1).
struct Gl18Line {
    enum : int { TotalQuestion = 2 };
};

// The catalogue in the grid: the heading in the session's language and the width, editable
// only while a definition is edited (the edits stay in the data module until Save).
class CatalogueModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CatalogueModel(Tgl18_dm& dm, bool french, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) override;
    // The catalogue was read again or its edits dropped.
    void reload();

private:
    Tgl18_dm& m_dm;
    bool m_french;
    QStringList m_titles;
};

// "Maintenance of reports": the report definitions of the family the launcher names, their
// titles and page, and the column designer (the catalogue and three strips: headings, detail
// fields and totals).
class Tgl18_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tgl18_frm(const QString& systemConnection, QWidget* parent = nullptr);
    explicit Tgl18_frm(QWidget* parent = nullptr);
    ~Tgl18_frm() override;

    Tgl18_dm& dm() { return *m_dm; }
    const ColumnLayout& columns() const { return m_columns; }

    void FormActivate();
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void SaveBtnClick();
    void CancelBtnClick();
    void Search_btnClick();
    void Edit_accountExit();
    // The column toggle on the catalogue row `row` (the grid's double click and the
    // "Add/Remove selected field" button).
    void toggleField(int row);
    void DBGrid1DblClick();
    QString message(int line) const;
    // The strips' width in pixels.
    int stripWidth() const;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    TVeltranaDBEdit *Edit_account, *Edit_desc, *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4;
    QGroupBox* GroupBox1;
    TRadioGroup *DBRadioGroup1, *DBRadioGroup2;
    QToolButton* Search_btn;
    TDBNavigator* DBNavigator1;
    TVeltranaDBGrid* DBGrid1;
    QPushButton* AddField_btn;
    QScrollArea* ScrollBox1;
    QWidget *HeadingBand, *DetailBand, *TotalBand;
    QPushButton *AddBtn, *EditBtn, *DeleteBtn, *SaveBtn, *CancelBtn, *HelpBtn, *ExitBtn;
    QPlainTextEdit* IntlStrings1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void setButtons();
    void Set_Fields_State(bool on);
    void showRecord();
    void afterNavigate();
    void DisplayBandInfo();
    void drawStrips();
    void sizeStrips();
    void pageChanged();
    void showHelp();

    std::unique_ptr<Tgl18_dm> m_dm;
    DatasetBinding* m_binding = nullptr;
    CatalogueModel* m_catalogue = nullptr;
    ColumnLayout m_columns;
    bool m_showing = false;
};

} // namespace orvel::reportwriter
