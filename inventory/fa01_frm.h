#pragma once

#include "forms/maintenancescreen.h"
#include "forms/screenfwd.h"
#include "inventory/fa01_dm.h"

#include <array>
#include <memory>

namespace orvel::inventory {

// "Maintenance of special prices": a client's nine price formulas with their quantity bands,
// for one product, a product line or the whole catalogue, one row at a time. Beside each
// formula its value for the row's product. Edits hold the row's lock; the key boxes are open
// only while a row is added. On the maintenance base: the key fields are declared, the
// formulas are the screen's own grid.
class Tfa01_frm : public TMaintenanceScreen {
    Q_OBJECT
public:
    Tfa01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    // On the session's company and shared record locks (Co_DataModule).
    explicit Tfa01_frm(QWidget* parent = nullptr);
    ~Tfa01_frm() override;

    Tfa01_dm& dm() { return *m_dm; }

    // The record bar's steps under the names of the screen's tests.
    void ButtonaddClick();
    void ButtoneditClick();
    void ButtondeleteClick();
    void ButtonsaveClick();
    void ButtoncancelClick();
    void btnCopyClick();
    // The client, line and product pick lists.
    void BitBtn3Click();
    void BitBtn1Click();
    void Search1_btnClick();
    // Leaving the client, line and item boxes.
    void VeltranaDBEdit1Exit();
    void VeltranaDBEdit3Exit();
    void VeltranaDBEdit2Exit();
    // Evaluates every formula box into its result box.
    void showResults();

    QString message(Fa01Line line) const;

    TVeltranaDBEdit *VeltranaDBEdit1, *VeltranaDBEdit2, *VeltranaDBEdit3;
    std::array<TVeltranaDBEdit*, 9> Formulas{};  // VeltranaDBEdit4 .. VeltranaDBEdit12
    std::array<TVeltranaDBEdit*, 9> Volumes{};   // VeltranaDBEdit13 .. VeltranaDBEdit21
    std::array<TVeltranaMaskEdit*, 9> Results{}; // Result1 .. Result9
    std::array<QLabel*, 9> PriceLists{};         // PriceList1 .. PriceList9
    QToolButton *BitBtn3, *BitBtn1, *Search1_btn;
    TDBNavigator* DBNavigator1; // the base's navigator
    QPushButton* btnCopy;
    QLabel* Legend;
    QPlainTextEdit* IntlStrings1;

protected:
    void activated() override;
    void showRecord() override;
    bool saveRecord() override;
    void deleteRecord() override;
    bool screenKey(QKeyEvent* key) override;
    void navigated() override;

private:
    void build();
    bool editing() const;
    void setFieldsEnabled();
    // Focus and message of a refusal.
    void showRefusal(const Fa01Refusal& refusal);
    TVeltranaDBEdit* boxOf(Fa01Box box) const;
    bool leavingTowardsList() const;

    Tfa01_dm* m_dm;
};

} // namespace orvel::inventory
