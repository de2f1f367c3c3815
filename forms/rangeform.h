#pragma once

#include "forms/veltmain.h"

class QLabel;
class QPushButton;

namespace orvel {

class TVeltranaMaskEdit;

// "Enter range": the first and last serial numbers of a run (23 digits each). It holds no
// rule: the caller reads the two texts after OK (see inventory::readSerialRange).
class TRangeFrm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit TRangeFrm(QWidget* parent = nullptr);

    QLabel *Label1, *Label2;
    TVeltranaMaskEdit *FromNum, *ToNum;
    QPushButton *OKBtn, *CancelBtn;
};

} // namespace orvel
