#pragma once

#include "report/document.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

namespace orvel::report {

// The print preview: pages of a laid-out report, zoom, paging, print and export.
class TReportPreview : public QDialog {
    Q_OBJECT
public:
    TReportPreview(QWidget* parent, Report* report, RenderedDocument doc, int language = 1);

    void showPage(int index);
    void setZoom(double percent);
    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; }
    void PrintButtonClick();
    void ExportButtonClick();
    // True once the report shown was printed or exported from the preview.
    bool delivered() const { return m_delivered; }

    QPushButton* FirstPageButton;
    QPushButton* PrevPageButton;
    QPushButton* NextPageButton;
    QPushButton* LastPageButton;
    QPushButton* ZoomOutButton;
    QPushButton* ZoomInButton;
    QPushButton* ZoomFitButton;
    QPushButton* PrintButton;
    QPushButton* ExportButton;
    QPushButton* CloseButton;
    QLabel* PageLabel;
    QLabel* PageImage;
    QScrollArea* PageArea;

private:
    void updateControls();
    Report* m_report;
    RenderedDocument m_doc;
    int m_language;
    int m_page = 0;
    double m_zoom = 100;
    bool m_delivered = false;
};

} // namespace orvel::report
