#pragma once

#include "report/exportfilter.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orvel::report {

// The product chosen by the last export ("Excel", "Word"): reports test it, upper-cased,
// to arrange their bands for a spreadsheet; report screens clear it before they print.
QString exportProduct();
void setExportProduct(const QString& product);

// An export product: the name shown, the file extension and the filter that writes it.
struct ExportProductTag {
    QString name;
    QString extension;
    bool spreadsheet = false;
    bool pdf = false;
};
// Where an export is proposed: the user's documents folder (the home folder when there is
// none), the file named after the report's title.
QString defaultExportPath(const Report* report, const QString& extension);
// The document formats the program writes itself, so they are always available.
QList<ExportProductTag> exportProducts(bool withPdf);

// Progress of an export, with its Abort button.
class TStatusBox : public QDialog {
    Q_OBJECT
public:
    explicit TStatusBox(QWidget* parent = nullptr, int language = 1);
    void ResetProgress();
    void AbortButtonClick();
    void translate(int language);

    QLabel* ProcessingLabel;
    QLabel* PageNumText;
    QProgressBar* ReportProgress;
    QProgressBar* PageProgress;
    QCheckBox* ProductCheck;
    QCheckBox* HeaderCheck;
    QCheckBox* BodyCheck;
    QCheckBox* FooterCheck;
    QPushButton* AbortButton;
    std::function<void()> OnAbort;
    int language;
};

// "Export document": the product, the file, the pages and, for a spreadsheet, the bands.
class TExportDialog : public QDialog {
    Q_OBJECT
public:
    TExportDialog(QWidget* owner, TStatusBox* statusBox, Report* report, int language = 1);

    // The dialog's result (Accepted or Rejected), or 0 when there is no product.
    int Execute();

    void ProductComboChange();
    void AllButtonClick();
    void FileButtonClick();
    // Checks the entries and runs the export; false when an entry was refused.
    bool OKButtonClick();

    quint16 bandSet() const;
    ExportProductTag currentProduct() const;
    // The file the last export wrote.
    QString exportedFile() const { return m_exportedFile; }
    // Opens a finished file in the desktop's application for it (a test replaces it).
    std::function<bool(const QString&)> openFile;

    QLabel* ProductLabel;
    QComboBox* ProductCombo;
    QCheckBox* TargetAppButton;
    QLabel* FileNameLabel;
    QLineEdit* FileNameEdit;
    QPushButton* FileButton;
    QCheckBox* AllButton;
    QLabel* FromLabel;
    QLineEdit* FromBox;
    QLabel* ToLabel;
    QLineEdit* ToBox;
    QGroupBox* BandGroupBox;
    QCheckBox* DetailCheck;
    QCheckBox* SubDetailCheck;
    QCheckBox* GroupFooterCheck;
    QCheckBox* SpaceCheck;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;
    // The dialog's message lines: those of the export dialog (ExportLine) or, in the
    // report writer's dialog, those of ExportLine1.
    QStringList IntlStrings1;
    enum ExportLine : int {
        StartingFile = 0,
        NoExportProgram = 1,
        NothingToExport = 2,
        InvalidFileName = 3,
        InvalidPageNumber = 4,
    };
    enum ExportLine1 : int { NoExportProgram1 = 0 };

    // The products offered (Execute and RunExport fill the list this way).
    void fillProducts(bool withPdf);

protected:
    void showEvent(QShowEvent* event) override;
    void setUpBands();
    // Runs the chosen product's export; false when it failed (already reported).
    bool runExport(bool startTarget, int firstPage, int lastPage, const QString& file,
                   bool translateStatus);
    bool runPdf(bool startTarget, const QString& file, int firstPage, int lastPage);
    // The file name typed, made absolute with the product's extension; empty when invalid.
    QString resolvedFileName() const;
    void translate();

    TStatusBox* m_statusBox;
    Report* m_report;
    int m_language;
    QList<ExportProductTag> m_products;
    QString m_exportedFile;
    bool m_moved = false;
};

// The twin used by e-mailing screens: exports to the caller's file with the first product,
// never showing itself.
class TExportDialog1 : public TExportDialog {
    Q_OBJECT
public:
    TExportDialog1(QWidget* owner, TStatusBox* statusBox, Report* report, int language = 1);
    QString ExportFileName; // a path without extension
    bool RunExport();
};

} // namespace orvel::report
