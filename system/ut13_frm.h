#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "report/printersettings.h"

#include <array>

namespace orvel {

// "Maintenance of printers": the printer and paper tray of each kind of document, kept in
// section "settings" of the settings file.
class Tut13_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tut13_frm(const QString& settingsPath, QWidget* parent = nullptr);

    // The first activation (once): the printers of the machine listed, each row's stored
    // choice selected.
    void FormActivate();
    void Button1Click(); // Ok: saves and closes
    // Lists the trays of the row's printer and selects the first.
    void PrinterChange(int row);

    std::array<QLabel*, PrinterRowCount> labels{};
    std::array<QComboBox*, PrinterRowCount> printers{};
    std::array<QComboBox*, PrinterRowCount> trays{};
    QPushButton *Button1, *Exit_btn;

private:
    QString m_settings;
};

} // namespace orvel
