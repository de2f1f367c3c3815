#pragma once

#include "forms/screenfwd.h"
#include "foundation/countries.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QStackedWidget;

namespace orvel {

class Connection;

// What the first-run setup asks of a new installation.
struct FirstRunChoices {
    QString companyName;
    bool inCanada = true;
    int country = 0;  // position in countryCurrencies(): 0 Canada, 1 United States
    QString province; // as the province list names it; empty outside Canada
    QString dateFormat = QStringLiteral("yyyy/mm/dd");
    QString gst; // the rate boxes as typed
    QString pst;
    QString hst;
    QString symbol = QStringLiteral("$");
    bool alignRight = false;
    QString currencyDescription = QStringLiteral("Dollars");
    QString fractionDescription = QStringLiteral("Cents");
    // The password of the administrator (user ADMIN) as typed twice; required where several
    // workstations share the installation.
    QString adminPassword;
    QString adminConfirmation;
};

// The rates of a province as DefaultTaxes.txt gives them for the pages: a value beginning
// with "-" is shown without it but hidden, like an empty one.
struct ProvinceRates {
    QString gst, pst, hst;
    bool showGst = false, showPst = false, showHst = false;
};
ProvinceRates provinceRates(const QString& defaultTaxesPath, const QString& province);

// Writes the setup of company 1: its control row (tax rates of every province in Canada,
// currency words, date format, symbol cut to two characters, date-sensitive periods, tax
// system), its comp row, twelve monthly periods of today's year and the regional keys of the
// settings file, and the administrator's password. The two databases are written each in one
// transaction, the system rows committed last. Throws orvel::Error (a rate that is not a
// number, a password and confirmation that differ, no password on a shared installation, a
// database failure) with nothing written.
void commitFirstRunSetup(Connection& company, Connection& system, const QString& settingsPath,
                         const QString& defaultTaxesPath, const FirstRunChoices& choices,
                         const QDate& today = QDate::currentDate());

// The setup wizard of a new installation: company name, country and province, date format,
// tax rates and currency; its last page's Close button writes the setup.
class TfrmDefaultInfo : public QDialog {
    Q_OBJECT
public:
    TfrmDefaultInfo(Connection& company, Connection& system, const QString& programFolder,
                    int language, QWidget* parent = nullptr);

    FirstRunChoices choices() const;

    QStackedWidget* pcMain;
    QWidget* tsInOrNotInCanada;
    QWidget* tsWhichProv;
    QWidget* tsTaxInfo;
    QWidget* tsCurrencyInfo;
    QWidget* tsEnd;
    QLabel* lblIntro;
    QLabel* lblCompanyName;
    QLineEdit* Edit1;
    QGroupBox* rgpIam;
    QRadioButton* rbInCanada;
    QRadioButton* rbOutside;
    QComboBox* cbxCountry;
    QGroupBox* grpProvince;
    QLabel* lblProvinces;
    QComboBox* cbxProvinces;
    QLabel* lblDateFormat;
    QComboBox* cbxDateFormat;
    QGroupBox* grpTax;
    QLabel* lblGST;
    QLabel* lblPST;
    QLabel* lblHST;
    QLineEdit* edtGST;
    QLineEdit* edtPST;
    QLineEdit* edtHST;
    QLabel* memVat;
    QGroupBox* grpCurrency;
    QLabel* lblSymbol;
    QLineEdit* edtSymbol;
    QLabel* lblAlignment;
    QComboBox* cbxAlignment;
    QLabel* lblCurrDescription;
    QLineEdit* edtCurrDescription;
    QLabel* lblFractDescription;
    QLineEdit* edtFractDescription;
    QLabel* lblEnd;
    QGroupBox* grpAdmin;
    QLabel* lblAdminPassword;
    QLineEdit* edtAdminPassword;
    QLabel* lblAdminConfirm;
    QLineEdit* edtAdminConfirm;
    QPushButton* btnNext1;
    QPushButton* btnBack2;
    QPushButton* btnNext2;
    QPushButton* btnBack3;
    QPushButton* btnNext3;
    QPushButton* btnBack4;
    QPushButton* btnNext4;
    QPushButton* btnBack5;
    QPushButton* btnClose;
    // The hidden caption lines of the tax group (translated with the wizard).
    QPlainTextEdit* memCaptions;
    QString caption(int line) const;

    void btnNext1Click();
    void btnNext2Click();
    void btnNext3Click();
    void btnCloseClick();
    void countryChanged(int index);

protected:
    void reject() override; // the wizard is left by its Close button only

private:
    QWidget* page(QWidget* content, QPushButton* back, QPushButton* next);
    void showRate(QLabel* label, QLineEdit* box, const QString& text, bool visible);

    Connection& m_company;
    Connection& m_system;
    QString m_programFolder;
    int m_language;
};

// Runs the first-run setup when the installation has no company yet (its comp table is
// empty): shows the wizard modally over `parent` and writes company 1. `programFolder`
// holds Defaultinfo.txt and DefaultTaxes.txt. True when the setup was written.
bool runFirstCompanySetup(QWidget* parent, Connection& system, const QString& programFolder,
                          int language);

} // namespace orvel
