#pragma once

#include "forms/veltmain.h"
#include "foundation/connection.h"
#include "report/document.h"

class QCheckBox;
class QGridLayout;
class QPushButton;

namespace orvel {

namespace report {
class Report;
}

// The system manager's list screens: print, preview or export one list of the installation,
// read from the system database. A screen adds its choices above the buttons and prepares
// its report for each use.
class TSystemList_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    // What the report is made for: the list of companies shows a different user label.
    enum class Use { Print, Preview, Export };

    ~TSystemList_frm() override;

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    void PrintBtnClick();
    void PreviewBtnClick();
    void ExportBtnClick();

    // Lays the list out as it would be printed (the rows stay read until the next use).
    report::RenderedDocument render(Use use = Use::Preview);
    // The report, as the screen prepares it.
    virtual report::Report& report() = 0;

    QCheckBox* CheckBox1;
    QPushButton *PrintBtn, *PreviewBtn, *ExportBtn, *HelpBtn, *ExitBtn;

protected:
    // `code` is the command code, which names the screen's text table.
    TSystemList_frm(const QString& code, const QString& systemConnection, QWidget* parent);
    // The system connection of the session (Co_DataModule), for the launcher's constructors.
    static QString sessionSystemConnection();

    Connection& system() { return m_system; }
    // The grid above the tick box, where a screen puts its choices.
    QGridLayout* choices() const { return m_choices; }
    // Reads the rows and readies the report for one use.
    virtual void prepareReport(Use use) = 0;
    // Translates a report of the screen from the screen's text table (FormActivate does it
    // for report(); a screen with a second report asks for it).
    void translateListReport(report::Report& r);
    // A screen's own keys, before the list keys (true: handled).
    virtual bool screenKey(QKeyEvent*) { return false; }

private:
    void setBusy(bool busy);
    QString m_code;
    Connection m_system;
    QGridLayout* m_choices;
    bool m_activated = false;
};

} // namespace orvel
