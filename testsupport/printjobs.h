#pragma once

#include "report/engine.h"
#include "testsupport/values.h"

#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>

namespace orvel::test {

// While it lives, every print job of the test goes to a PDF file of its own instead of a
// printer, listed in `files` in the order the jobs start.
class PrintJobs {
public:
    qsizetype count() const { return files.size(); }
    // The text of job `i` (pdfText).
    QString text(qsizetype i) const { return pdfText(files.at(i)); }
    // The texts of the jobs printed since the last call, one per job.
    QStringList texts() {
        QStringList out;
        for (const QString& f : files)
            out.append(pdfText(f));
        files.clear();
        return out;
    }
    QTemporaryDir folder;
    QStringList files;

private:
    int m_count = 0;
    report::PrintChooserGuard m_chooser{[this](QPrinter& printer, QWidget*) {
        printer.setOutputFileName(folder.filePath(QStringLiteral("job%1.pdf").arg(m_count++)));
        files.append(printer.outputFileName());
        return true;
    }};
};

} // namespace orvel::test
