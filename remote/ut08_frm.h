#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "remote/ut08_dm.h"

namespace orvel::remote {

// "Orvel Mobile": the remote server of the installation, the ten remote tables, the upload of
// company 1 to the mobile copy with its progress, and the mobile login of the installation.
class Tut08_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tut08_frm(const QString& settingsPath, const QString& passwordFolder = {},
                       QWidget* parent = nullptr);

    void FormActivate();
    void SaveBtnClick(); // saves the server settings
    void Button1Click(); // "Upload Data"
    void Button2Click(); // "Update" of the mobile login
    void Help_btnClick();

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QLineEdit *HostEdit, *PortEdit, *DatabaseEdit, *CustomerDbEdit, *UserEdit, *PasswordEdit,
        *CaEdit, *CustomerIdEdit;
    QTableWidget* Grid1;
    QLabel* ProgressText;
    QProgressBar* ProgressBar1;
    QLineEdit *Edit3, *Edit4; // mobile user code and password
    QPushButton *SaveBtn, *Button1, *Button2, *Help_btn, *Exit_btn;

private:
    void showServer();
    void fillTables();

    Tut08_dm m_dm;
};

} // namespace orvel::remote
