#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"

namespace orvel::layouts {

// "Calculating...": the progress of the stock-receipt labels while their documents are read;
// shown without blocking the screen that fills it, and closed by it.
class Tcf06progress_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit Tcf06progress_frm(QWidget* parent = nullptr);
    // The bar at `done` of `total` (a total of 0 shows an empty bar); the window repaints.
    void setProgress(int done, int total);

    QLabel* Label1;
    QProgressBar* ProgressBar1;
};

} // namespace orvel::layouts
