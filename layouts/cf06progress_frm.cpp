/*
 * Shows how far a long read has come, in a small window whose bar the running work moves by
 * calling setProgress.
 */
#include "layouts/cf06progress_frm.h"

#include "forms/widgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orvel::layouts {

Tcf06progress_frm::Tcf06progress_frm(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("Tcf06progress_frm"));
    setWindowTitle(QStringLiteral("Calculating..."));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    Label1 = namedLabel("Label1", "Progress");
    ProgressBar1 = withObjectName(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setMinimumWidth(280);
    // Not 0 to 0, which Qt shows as a busy indicator instead of an empty bar.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
}

// A done outside the range is clamped: 7 of 5 shows 5, and 0 of 0 shows 0 of 1.
void Tcf06progress_frm::setProgress(int done, int total) {
    ProgressBar1->setRange(0, std::max(total, 1));
    ProgressBar1->setValue(std::clamp(done, 0, std::max(total, 1)));
    // The caller keeps the thread busy, so without this the bar would not repaint.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace orvel::layouts
