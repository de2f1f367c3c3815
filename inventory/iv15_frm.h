#pragma once

#include "forms/veltmain.h"
#include "inventory/iv15_dm.h"

#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvel {
class DatasetBinding;
class TDBNavigator;
class TVeltranaDBEdit;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::inventory {

// "Maintenance of stores": the store file, one store at a time. Edits hold the store's lock
// row; the store number is open only while a store is added.
class Tiv15_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tiv15_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    // On the session's company and shared record locks (Co_DataModule).
    explicit Tiv15_frm(QWidget* parent = nullptr);
    ~Tiv15_frm() override;

    Tiv15_dm& dm() { return *m_dm; }

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;

    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void SaveBtnClick();
    void CancelBtnClick();
    void SearchBtnClick();
    void AccountBtnClick();
    // Leaving the store number or name of a new store.
    void NumberExit();
    void AccountExit();
    void CountryChange();

    QString message(Iv15Line line) const;

    QList<QLabel*> Labels;
    TVeltranaDBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5, *DBEdit6, *DBEdit7, *DBEdit8,
        *DBEdit9, *DBEdit10, *DBEdit11, *DBEdit12;
    QComboBox *cbCountry, *cbProvince, *cbState;
    TVeltranaMaskEdit* edProvince;
    QToolButton *SearchBtn, *AccountBtn;
    TDBNavigator* DBNavigator1;
    QPushButton *AddBtn, *EditBtn, *DeleteBtn, *SaveBtn, *CancelBtn, *ExitBtn, *HelpBtn;
    QPlainTextEdit* IntlStrings1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class ProvinceBox { Provinces, States, Free };
    void build();
    bool editing() const;
    void setButtons();
    void setFieldsEnabled(bool editing, bool inserting);
    void showStore();
    void afterNavigate();
    void showProvinceBox(ProvinceBox box);
    // The country and province shown, written into the row before a save.
    void writePlace();

    std::unique_ptr<Tiv15_dm> m_dm;
    DatasetBinding* m_binding = nullptr;
    ProvinceBox m_provinceBox = ProvinceBox::Free;
    bool m_activated = false;
    bool m_showing = false;
};

} // namespace orvel::inventory
