#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace orvel {

// The notice about the payroll and job-cost set-ups still to be made. The shell creates and
// translates it; each note shows by its flag; the button prints the window.
class TfrmSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetup(QWidget* parent = nullptr);

    bool showPayroll = false;
    bool showJobCost = false;
    QPlainTextEdit* memPayroll;
    QPlainTextEdit* memJobCost;
    QPushButton* btnPrint;

    void FormActivate();
    void btnPrintClick();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace orvel
