#pragma once

#include "forms/maintenancescreen.h"
#include "forms/screenfwd.h"
#include "system/mtools_dm.h"

#include <QStringList>

namespace orvel {

// "Maintenance of Tools menu": the entries of the accessories menu (table apps). An entry
// starts an external program or runs a command, and is enabled exactly when the main-menu
// option named by its security code is.
class Tmtools_frm : public TMaintenanceScreen {
    Q_OBJECT
public:
    Tmtools_frm(const QString& systemConnection, QWidget* parent = nullptr);
    // On the session's system database (Co_DataModule).
    explicit Tmtools_frm(QWidget* parent = nullptr);
    ~Tmtools_frm() override;

    // The security choices, set before the screen is shown: the captions of the visible
    // main-menu options and, position by position, each option's command code when the
    // logged-in user may run it (empty otherwise). An entry stores the code at the chosen
    // position.
    void setSecurityChoices(const QStringList& captions, const QStringList& codes);

    Tmtools_dm& dm();
    bool editing() const { return state() != State::Browse; }

    // The lines of the hidden message memo (IntlStrings1, translated with the screen).
    enum Line : int {
        TitleRequired = 0,
        OwnEntryKept = 1,
        SecurityRequired = 2,
        InvalidProgramName = 3,
    };
    QString message(int line) const;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    TVeltranaDBEdit* DBEdit1;                    // Application_name
    TVeltranaDBEdit* DBEdit2;                    // Application_name_fr
    TVeltranaDBEdit* DBEdit3;                    // Application_pgm
    TVeltranaDBEdit* DBEdit4;                    // Application_directory
    TVeltranaDBEdit* DBEdit5;                    // Application_about
    TVeltranaDBEdit* DBEdit6;                    // Application_about_fr
    QComboBox* ComboBox1;                        // security captions
    QStringList SecurityCodes;                   // the hidden list beside them
    QCheckBox* DBCheckBox1;                      // Application_type: ticked, an internal option
    QLabel *Label8, *Label9, *Label10, *Label11; // the notes
    TDBNavigator*& DBNavigator1 = Navigator;
    QPlainTextEdit* IntlStrings1;

protected:
    void showRecord() override;
    void enableControls(State state) override;
    void startNewRecord() override;
    bool saveRecord() override;
    void navigated() override;
    QString refusalOfDelete() override;
    QWidget* editFocus() override;

private:
    bool m_showing = false;
};

} // namespace orvel
