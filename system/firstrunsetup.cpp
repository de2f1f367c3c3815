/*
 * Walks the user through a five-page wizard for company 1 and stores the answers in two databases
 * and a settings file. The dialog keeps its answers in its widgets; each Next button prepares the
 * following page, and the last button gathers everything into one FirstRunChoices and hands it to
 * commitFirstRunSetup. That function repeats the password checks, fills the ctrl row from the
 * choices and DefaultTaxes.txt, and commits the company database before the system database. The
 * settings are written only after both commits. The wizard runs while the comp table is empty, and
 * the row inserted by the commit stops it from running again.
 */
#include "system/firstrunsetup.h"

#include "forms/translate.h"
#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/countries.h"
#include "foundation/defaultinfo.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "foundation/passwords.h"
#include "foundation/sessionlock.h"
#include "system/usersecurity.h"
#include "shell/modal.h"
#include "system/rowbuffer.h"
#include "system/ut02_dm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvel {

namespace {

// The sections of DefaultTaxes.txt the commit reads and the ctrl columns of each (HST, PST),
// in the order the GST box is filled from.
struct CommitProvince {
    // Must match a section name of DefaultTaxes.txt; the bytes are read as UTF-8 so that the
    // accent in "Québec" survives.
    const char* section;
    const char* hst;
    const char* pst;
};
// The order matters when the user leaves GST empty: the first section with a GST text supplies the
// federal rate. Ontario stands last although its columns carry number 6, so it is consulted only
// when the sections above it have none. The column names follow no single pattern and cannot be
// built from a number.
constexpr CommitProvince commitProvinces[] = {
    {"Newfoundland and Labrador", "Ctrl_HST_Rate_1", "Ctrl_PST_Rate_1"},
    {"Prince Edward Island", "Ctrl_HST_Rate_2", "Ctrl_pro_rate3"},
    {"Nova Scotia", "Ctrl_HST_Rate_3", "Ctrl_PST_Rate_3"},
    {"New Brunswick", "Ctrl_HST_Rate_4", "Ctrl_PST_Rate_4"},
    {"Québec", "Ctrl_HST_Rate_5", "Ctrl_pro_rate1"},
    {"Manitoba", "Ctrl_HST_Rate_7", "Ctrl_pro_rate7"},
    {"Saskatchewan", "Ctrl_HST_Rate_8", "Ctrl_pro_rate8"},
    {"Alberta", "Ctrl_HST_Rate_9", "Ctrl_pro_rate9"},
    {"British Columbia", "Ctrl_HST_Rate_10", "Ctrl_pro_rate10"},
    {"Yukon", "Ctrl_HST_Rate_11", "Ctrl_PST_Rate_11"},
    {"North West Territories", "Ctrl_HST_Rate_12", "Ctrl_PST_Rate_12"},
    {"Ontario", "Ctrl_HST_Rate_6", "Ctrl_pro_rate6"},
};

// A rate as stored: the "-" that hides a box on the pages is no sign, and an empty text
// clears the column.
QVariant rateValue(const QString& text) {
    // Examples: " 5 " gives "5", "-7" gives "7" and "- 7" also gives "7", because the text is
    // trimmed again after the sign. A lone "-" ends up empty and becomes a null QVariant.
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('-')))
        t = t.mid(1).trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QString u8(const char8_t* s) {
    return QString::fromUtf8(reinterpret_cast<const char*>(s));
}

// Position in the countryCurrencies() list. The commit compares c.country with it, and that number
// is the index of the country box, so the list, the box and this constant must keep the same
// order.
constexpr int UnitedStatesIndex = 1;

} // namespace

// Reads the three rates of one province for the tax page and splits each text into a value and a
// visibility flag. "5" gives "5" shown, "-5" gives "5" hidden, and an empty entry stays empty and
// hidden. The flag has to be worked out before the sign is cut off, since the sign is what hides
// the box.
ProvinceRates provinceRates(const QString& defaultTaxesPath, const QString& province) {
    const IniFile taxes(defaultTaxesPath);
    ProvinceRates r;
    auto read = [&](const char* key, QString& text, bool& visible) {
        text = taxes.value(province, QString::fromLatin1(key)).trimmed();
        visible = !text.isEmpty() && !text.startsWith(QLatin1Char('-'));
        if (text.startsWith(QLatin1Char('-')))
            text = text.mid(1);
    };
    read("GST", r.gst, r.showGst);
    read("PST", r.pst, r.showPst);
    read("HST", r.hst, r.showHst);
    return r;
}

// Throws Error on bad passwords before either database is touched, so a caller can correct the
// choices and call again. The year of `today` decides which twelve periods are created.
void commitFirstRunSetup(Connection& company, Connection& system, const QString& settingsPath,
                         const QString& defaultTaxesPath, const FirstRunChoices& c,
                         const QDate& today) {
    // The comparison uses the normalised forms, so two entries that differ only in what
    // normalising evens out count as equal.
    if (normaliseUserPassword(c.adminPassword) != normaliseUserPassword(c.adminConfirmation))
        throw Error(msg("ut03.passwordConfirmationNotSame"));
    // An empty administrator password is accepted only when the installation is not shared.
    if (c.adminPassword.isEmpty() && sharedInstallation(system))
        throw Error(msg("firstrunsetup.administratorNeedsPassword"));
    // An empty hash means that no password was typed, and the UPDATE of userdb further down is
    // then skipped, which leaves the stored password as it is.
    const QString adminHash = c.adminPassword.isEmpty() ? QString() : hashUserPassword(c.adminPassword);
    RowBuffer ctrl;
    // The values set below gather in this buffer and go to the company database only at
    // ctrl.write, inside the transaction.
    ctrl.load(company, QStringLiteral("ctrl"), ctrlFlagColumns(),
              {QStringLiteral("Ctrl_payroll_start_date")});
    const auto& countries = countryCurrencies();
    // The index is clamped to the list, so -1 from a box without a selection picks entry 0 and a
    // number past the end picks the last entry.
    const QString country =
        c.inCanada ? QStringLiteral("Canada")
                   : u8(countries
                            .at(static_cast<size_t>(
                                qBound(0, c.country, static_cast<int>(countries.size()) - 1)))
                            .country);
    if (c.inCanada) {
        const IniFile taxes(defaultTaxesPath);
        // A GST typed by the user wins. Otherwise the loop takes the first non-empty GST text it
        // meets and then stops looking, even if that text starts with "-"; rateValue removes the
        // sign when the rate is stored.
        QString gst = c.gst.trimmed();
        // The rates of every listed province are stored, not just those of the chosen one. A
        // missing or empty entry clears its column.
        for (const CommitProvince& p : commitProvinces) {
            const QString section = QString::fromUtf8(p.section);
            ctrl.setValue(QString::fromLatin1(p.hst), rateValue(taxes.value(section, "HST")));
            ctrl.setValue(QString::fromLatin1(p.pst), rateValue(taxes.value(section, "PST")));
            if (gst.isEmpty())
                gst = taxes.value(section, QStringLiteral("GST")).trimmed();
        }
        ctrl.setValue(QStringLiteral("Ctrl_fed_rate"), rateValue(gst));
        ctrl.setValue(QStringLiteral("Ctrl_pro_rate2"), rateValue(c.hst));
        // QST and the PST of Prince Edward Island are no longer charged on the GST: a new
        // company charges every provincial tax on the amount alone.
        ctrl.setValue(QStringLiteral("Ctrl_PstOnTax1"), false);
    }
    ctrl.setValue(QStringLiteral("Ctrl_dollars1"), c.currencyDescription);
    ctrl.setValue(QStringLiteral("Ctrl_cents1"), c.fractionDescription);
    ctrl.setValue(QStringLiteral("Ctrl_Date_Frmt"), c.dateFormat);
    ctrl.setValue(QStringLiteral("Ctrl_PeriodType"), 1);
    // The ctrl row takes at most two characters, so "CAD" is stored as "CA", while the settings
    // file below receives the whole symbol.
    ctrl.setValue(QStringLiteral("Ctrl_CurrSymbol"), c.symbol.left(2));
    // Stores 0 for Canada, 2 for the United States and 1 for any other country. inCanada is tested
    // first, so c.country has no effect for a Canadian company.
    ctrl.setValue(QStringLiteral("Ctrl_TaxSystem"),
                  c.inCanada ? 0 : (c.country == UnitedStatesIndex ? 2 : 1));

    // The system row first, committed last: a failure of the company database leaves both
    // databases as they were.
    Transaction sys(system);
    // Comp_Code 1 is the same number runFirstCompanySetup uses to open the company database. The
    // province stays empty outside Canada.
    system.exec(QStringLiteral("INSERT INTO comp (Comp_Code, Comp_Name, Comp_Adr1, Comp_adr2, "
                               "Comp_city, Comp_Prov, Comp_Country, Comp_telephone, "
                               "Comp_Ret_Earn_accnt) VALUES (1, ?, '', '', '', ?, ?, '', 3100)"),
                {c.companyName, c.inCanada ? c.province : QString(), country});
    if (!adminHash.isEmpty())
        system.exec(QStringLiteral("UPDATE userdb SET User_Password = ? WHERE User_code = 'ADMIN'"),
                    {adminHash});
    Transaction comp(company);
    ctrl.write(company);
    // Clearing the table first means the twelve months below replace whatever periods it held
    // instead of adding to them.
    company.exec(QStringLiteral("DELETE FROM PeriodRanges"));
    for (int m = 1; m <= 12; ++m) {
        // The end date comes from daysInMonth, so leap years work out: for a date in 2024, period
        // 2 runs from 2024-02-01 to 2024-02-29.
        const QDate from(today.year(), m, 1);
        company.exec(QStringLiteral("INSERT INTO PeriodRanges (Period, FromDate, ToDate) VALUES "
                                    "(?, ?, ?)"),
                     {m, from, QDate(today.year(), m, from.daysInMonth())});
    }
    comp.commit();
    sys.commit();

    // Reached only when both commits succeeded, so a database error leaves the settings file
    // untouched.
    DefaultInfo info(settingsPath);
    info.writeSetting(QStringLiteral("datefmt"), c.dateFormat);
    info.writeSetting(QStringLiteral("currsmbl"), c.symbol);
    // "y" needs both conditions: outside Canada and the United States chosen. Any other country
    // gives "n", as Canada does.
    info.writeSetting(QStringLiteral("intl"), !c.inCanada && c.country == UnitedStatesIndex
                                                  ? QStringLiteral("y")
                                                  : QStringLiteral("n"));
    info.writeSetting(QStringLiteral("curralign"),
                      c.alignRight ? QStringLiteral("R") : QStringLiteral("L"));
}

// Builds all five pages at once, and the order of the steps counts. memCaptions must exist before
// caption() is called for the tax page, and pcMain before page() adds to it. Start values are set
// before the signals are connected, so the handlers do not run on boxes that have not been made
// yet.
TfrmDefaultInfo::TfrmDefaultInfo(Connection& company, Connection& system,
                                 const QString& programFolder, int language, QWidget* parent)
    : QDialog(parent), m_company(company), m_system(system), m_programFolder(programFolder),
      m_language(language) {
    setObjectName(QStringLiteral("frmDefaultInfo"));
    setWindowTitle(QStringLiteral("Orvel setup wizard"));
    // Asking for a title bar alone leaves out the close button, which fits the empty reject(): the
    // wizard is left through its last page.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    memCaptions = new QPlainTextEdit(this);
    memCaptions->setObjectName(QStringLiteral("memCaptions"));
    // The lines are fetched by number through caption(), counted from 0: 0 and 1 are group titles,
    // 2 and 3 the VAT labels, 4 to 6 the GST, PST and HST labels, 7 and 8 the Québec title and
    // label, 9 the title with HST. Inserting or reordering a line shifts the texts on the tax
    // page.
    memCaptions->setPlainText(QStringList{
        QStringLiteral("Enter your sales tax  and VAT rates"),
        QStringLiteral("Enter your GST/PST rates"), QStringLiteral("VAT/Tax 1 rate"),
        QStringLiteral("VAT/Tax 2 rate"), QStringLiteral("GST rate"), QStringLiteral("PST rate"),
        QStringLiteral("HST rate"), QStringLiteral("Enter your GST/QST rates"),
        QStringLiteral("QST rate"), QStringLiteral("Enter your GST/PST/HST rates")}
                                  .join(QLatin1Char('\n')));
    memCaptions->hide();
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnNext1 = button("btnNext1", "&Next >>");
    btnBack2 = button("btnBack2", "<< &Back");
    btnNext2 = button("btnNext2", "&Next >>");
    btnBack3 = button("btnBack3", "<< &Back");
    btnNext3 = button("btnNext3", "&Next >>");
    btnBack4 = button("btnBack4", "<< &Back");
    btnNext4 = button("btnNext4", "&Next >>");
    btnBack5 = button("btnBack5", "<< &Back");
    btnClose = button("btnClose", "&Close");

    pcMain = new QStackedWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));

    // Page 1: company name and country.
    auto* p1 = new QWidget;
    auto* l1 = new QVBoxLayout(p1);
    lblIntro = new QLabel(QStringLiteral("The setup wizard will help you to rapidly configure "
                                         "some of the most important controls in the software."));
    lblIntro->setObjectName(QStringLiteral("lblIntro"));
    lblIntro->setWordWrap(true);
    lblIntro->setAlignment(Qt::AlignCenter);
    lblIntro->setMargin(16);
    lblIntro->setStyleSheet(QStringLiteral(
        "QLabel { background: #fffbe6; border: 1px solid #c8b98a; border-radius: 10px; }"));
    l1->addWidget(lblIntro);
    lblCompanyName = new QLabel(QStringLiteral("Your company's name"));
    lblCompanyName->setObjectName(QStringLiteral("lblCompanyName"));
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(60);
    l1->addWidget(lblCompanyName);
    l1->addWidget(Edit1);
    rgpIam = new QGroupBox(QStringLiteral("I am"));
    rgpIam->setObjectName(QStringLiteral("rgpIam"));
    auto* g = new QVBoxLayout(rgpIam);
    rbInCanada = new QRadioButton(QStringLiteral("&In Canada"));
    rbInCanada->setObjectName(QStringLiteral("rbInCanada"));
    rbOutside = new QRadioButton(QStringLiteral("&Outside of Canada"));
    rbOutside->setObjectName(QStringLiteral("rbOutside"));
    rbInCanada->setChecked(true);
    cbxCountry = new QComboBox;
    cbxCountry->setObjectName(QStringLiteral("cbxCountry"));
    // Added in list order, so the index of the box can serve directly as an index into
    // countryCurrencies(), both in countryChanged and in the commit.
    for (const CountryCurrency& cc : countryCurrencies())
        cbxCountry->addItem(u8(cc.country));
    cbxCountry->setEnabled(false);
    g->addWidget(rbInCanada);
    g->addWidget(rbOutside);
    g->addWidget(cbxCountry);
    l1->addWidget(rgpIam);
    l1->addStretch();
    // Entry 0 stands for the choice "In Canada", so choosing "Outside" moves the box on to entry
    // 1. Going back to Canada loads the currency of entry 0 but leaves the selection in the
    // disabled box, ready if the user switches again.
    connect(rbOutside, &QRadioButton::toggled, this, [this](bool outside) {
        cbxCountry->setEnabled(outside);
        if (outside && cbxCountry->currentIndex() == 0)
            cbxCountry->setCurrentIndex(1);
        countryChanged(outside ? cbxCountry->currentIndex() : 0);
    });
    // The guard keeps a change of the box from replacing the Canadian currency while "In Canada"
    // is selected.
    connect(cbxCountry, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (rbOutside->isChecked())
            countryChanged(i);
    });

    // Page 2: province.
    auto* p2 = new QWidget;
    auto* l2 = new QVBoxLayout(p2);
    grpProvince = new QGroupBox(QStringLiteral("Select the province in which you reside"));
    grpProvince->setObjectName(QStringLiteral("grpProvince"));
    auto* g2 = new QFormLayout(grpProvince);
    lblProvinces = new QLabel(QStringLiteral("Provinces"));
    lblProvinces->setObjectName(QStringLiteral("lblProvinces"));
    cbxProvinces = new QComboBox;
    cbxProvinces->setObjectName(QStringLiteral("cbxProvinces"));
    cbxProvinces->addItems(setupProvinces());
    // No selection marks the province as not chosen yet; btnNext1Click tests for it before
    // proposing one.
    cbxProvinces->setCurrentIndex(-1);
    g2->addRow(lblProvinces, cbxProvinces);
    l2->addWidget(grpProvince);
    l2->addStretch();

    // Page 3: date format and tax rates.
    auto* p3 = new QWidget;
    auto* l3 = new QVBoxLayout(p3);
    auto* dateRow = new QFormLayout;
    lblDateFormat = new QLabel(QStringLiteral("Date format: "));
    lblDateFormat->setObjectName(QStringLiteral("lblDateFormat"));
    cbxDateFormat = new QComboBox;
    cbxDateFormat->setObjectName(QStringLiteral("cbxDateFormat"));
    cbxDateFormat->addItems(
        {QStringLiteral("yyyy/mm/dd"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("mm/dd/yyyy")});
    dateRow->addRow(lblDateFormat, cbxDateFormat);
    l3->addLayout(dateRow);
    grpTax = new QGroupBox(caption(1));
    grpTax->setObjectName(QStringLiteral("grpTax"));
    auto* g3 = new QFormLayout(grpTax);
    // Also used for the currency boxes on page 4, where the two descriptions then raise the limit
    // of 10 characters to 20.
    auto rate = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(10);
        return e;
    };
    auto label = [](const char* name, const QString& text) {
        auto* l = new QLabel(text);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    edtGST = rate("edtGST");
    edtPST = rate("edtPST");
    edtHST = rate("edtHST");
    lblGST = label("lblGST", caption(4));
    lblPST = label("lblPST", caption(5));
    lblHST = label("lblHST", caption(6));
    g3->addRow(lblGST, edtGST);
    g3->addRow(lblPST, edtPST);
    g3->addRow(lblHST, edtHST);
    l3->addWidget(grpTax);
    memVat = new QLabel(QStringLiteral("The ledger account and the description of each VAT rate "
                                       "are entered in the company parameters."));
    memVat->setObjectName(QStringLiteral("memVat"));
    memVat->setWordWrap(true);
    l3->addWidget(memVat);
    l3->addStretch();

    // Page 4: currency.
    auto* p4 = new QWidget;
    auto* l4 = new QVBoxLayout(p4);
    grpCurrency = new QGroupBox(QStringLiteral("Currency information"));
    grpCurrency->setObjectName(QStringLiteral("grpCurrency"));
    auto* g4 = new QFormLayout(grpCurrency);
    lblSymbol = label("lblSymbol", QStringLiteral("Currency symbol"));
    edtSymbol = rate("edtSymbol");
    edtSymbol->setText(QStringLiteral("$"));
    lblAlignment = label("lblAlignment", QStringLiteral("Currency alignment"));
    cbxAlignment = new QComboBox;
    cbxAlignment->setObjectName(QStringLiteral("cbxAlignment"));
    cbxAlignment->addItems({QStringLiteral("Left"), QStringLiteral("Right")});
    // Left open so that btnNext3Click can propose a side from the language and the province.
    cbxAlignment->setCurrentIndex(-1);
    lblCurrDescription = label("lblCurrDescription", QStringLiteral("Currency description"));
    edtCurrDescription = rate("edtCurrDescription");
    edtCurrDescription->setMaxLength(20);
    edtCurrDescription->setText(QStringLiteral("Dollars"));
    lblFractDescription = label("lblFractDescription", QStringLiteral("Fractions description"));
    edtFractDescription = rate("edtFractDescription");
    edtFractDescription->setMaxLength(20);
    edtFractDescription->setText(QStringLiteral("Cents"));
    g4->addRow(lblSymbol, edtSymbol);
    g4->addRow(lblAlignment, cbxAlignment);
    g4->addRow(lblCurrDescription, edtCurrDescription);
    g4->addRow(lblFractDescription, edtFractDescription);
    l4->addWidget(grpCurrency);
    l4->addStretch();

    // Page 5: where to go next.
    auto* p5 = new QWidget;
    auto* l5 = new QVBoxLayout(p5);
    lblEnd = new QLabel(QStringLiteral(
        "The setup is complete. Use the Files group of each module to enter the rest of your "
        "company's information: the chart of accounts and the financial statements, the "
        "clients, the suppliers, the products, the users and the printers, and the invoice, "
        "order, statement and cheque formats."));
    lblEnd->setObjectName(QStringLiteral("lblEnd"));
    lblEnd->setWordWrap(true);
    l5->addWidget(lblEnd);
    // The administrator's password: typed twice, shown as "*"; the login upper-cases it.
    grpAdmin = new QGroupBox(QStringLiteral("Administrator (user ADMIN)"));
    grpAdmin->setObjectName(QStringLiteral("grpAdmin"));
    auto* g5 = new QFormLayout(grpAdmin);
    auto passwordBox = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(64);
        return e;
    };
    lblAdminPassword = label("lblAdminPassword", QStringLiteral("Password"));
    edtAdminPassword = passwordBox("edtAdminPassword");
    lblAdminConfirm = label("lblAdminConfirm", QStringLiteral("Password again"));
    edtAdminConfirm = passwordBox("edtAdminConfirm");
    g5->addRow(lblAdminPassword, edtAdminPassword);
    g5->addRow(lblAdminConfirm, edtAdminConfirm);
    l5->addWidget(grpAdmin);
    l5->addStretch();

    // The first page added to an empty QStackedWidget becomes the current one, so this call also
    // decides where the wizard opens.
    tsInOrNotInCanada = page(p1, nullptr, btnNext1);
    tsWhichProv = page(p2, btnBack2, btnNext2);
    tsTaxInfo = page(p3, btnBack3, btnNext3);
    tsCurrencyInfo = page(p4, btnBack4, btnNext4);
    tsEnd = page(p5, btnBack5, btnClose);
    tsInOrNotInCanada->setObjectName(QStringLiteral("tsInOrNotInCanada"));
    tsWhichProv->setObjectName(QStringLiteral("tsWhichProv"));
    tsTaxInfo->setObjectName(QStringLiteral("tsTaxInfo"));
    tsCurrencyInfo->setObjectName(QStringLiteral("tsCurrencyInfo"));
    tsEnd->setObjectName(QStringLiteral("tsEnd"));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(pcMain);
    resize(520, 400);

    connect(btnNext1, &QPushButton::clicked, this, &TfrmDefaultInfo::btnNext1Click);
    connect(btnNext2, &QPushButton::clicked, this, &TfrmDefaultInfo::btnNext2Click);
    connect(btnNext3, &QPushButton::clicked, this, &TfrmDefaultInfo::btnNext3Click);
    // This step needs no check, because btnNext3Click has already filled the empty currency boxes
    // and a box emptied afterwards is accepted.
    connect(btnNext4, &QPushButton::clicked, this, [this] {
        pcMain->setCurrentWidget(tsEnd);
        edtAdminPassword->setFocus();
    });
    connect(btnBack2, &QPushButton::clicked, this,
            [this] { pcMain->setCurrentWidget(tsInOrNotInCanada); });
    // Mirrors btnNext1Click: outside Canada the province page was skipped on the way forward, so
    // Back skips it too.
    connect(btnBack3, &QPushButton::clicked, this, [this] {
        pcMain->setCurrentWidget(rbInCanada->isChecked() ? tsWhichProv : tsInOrNotInCanada);
    });
    connect(btnBack4, &QPushButton::clicked, this, [this] { pcMain->setCurrentWidget(tsTaxInfo); });
    connect(btnBack5, &QPushButton::clicked, this,
            [this] { pcMain->setCurrentWidget(tsCurrencyInfo); });
    connect(btnClose, &QPushButton::clicked, this, &TfrmDefaultInfo::btnCloseClick);
}

// Wraps the content and a right-aligned button bar in one widget and adds it to pcMain, which
// takes ownership. `back` may be null, as on the first page; `next` may not. The returned wrapper,
// not `content`, is what setCurrentWidget needs.
QWidget* TfrmDefaultInfo::page(QWidget* content, QPushButton* back, QPushButton* next) {
    auto* p = new QWidget;
    auto* l = new QVBoxLayout(p);
    l->addWidget(content, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    if (back)
        bar->addWidget(back);
    bar->addWidget(next);
    l->addLayout(bar);
    pcMain->addWidget(p);
    return p;
}

// Splits the text afresh on each call, so a caption changed in memCaptions shows up the next time
// it is asked for. A number past the last line gives an empty string.
QString TfrmDefaultInfo::caption(int line) const {
    return memCaptions->toPlainText().split(QLatin1Char('\n')).value(line);
}

// The text is set even when the box is hidden. A hidden rate therefore still goes through the
// check in btnNext3Click and into choices().
void TfrmDefaultInfo::showRate(QLabel* label, QLineEdit* box, const QString& text, bool visible) {
    box->setText(text);
    box->setVisible(visible);
    label->setVisible(visible);
}

// Overwrites the symbol and both descriptions, including anything the user typed there. The index
// is clamped, so the -1 of an empty selection loads entry 0.
void TfrmDefaultInfo::countryChanged(int index) {
    const auto& list = countryCurrencies();
    const CountryCurrency& cc =
        list.at(static_cast<size_t>(qBound(0, index, int(list.size()) - 1)));
    edtSymbol->setText(u8(cc.symbol));
    edtCurrDescription->setText(u8(cc.currency));
    edtFractDescription->setText(u8(cc.fraction));
}

// Branches on the country: Canada goes to the province page, where the tax boxes are prepared
// later by btnNext2Click; any other country goes straight to the tax page, which is prepared here.
// A name made only of spaces counts as empty.
void TfrmDefaultInfo::btnNext1Click() {
    if (Edit1->text().trimmed().isEmpty()) {
        showInformation(msg("firstrunsetup.youMustEnterYourCompany", m_language), this);
        return;
    }
    if (rbInCanada->isChecked()) {
        // Alberta is proposed only while nothing is selected, so a province chosen earlier
        // survives going back and forth.
        if (cbxProvinces->currentIndex() < 0)
            cbxProvinces->setCurrentIndex(setupProvinces().indexOf(QStringLiteral("Alberta")));
        memVat->hide();
        pcMain->setCurrentWidget(tsWhichProv);
        return;
    }
    grpTax->setTitle(caption(0));
    lblGST->setText(caption(2));
    lblPST->setText(caption(3));
    // An earlier pass through a Canadian province may have hidden some of these through showRate,
    // so they are shown again explicitly.
    for (QWidget* w : {static_cast<QWidget*>(lblGST), static_cast<QWidget*>(edtGST),
                       static_cast<QWidget*>(lblPST), static_cast<QWidget*>(edtPST)})
        w->show();
    lblHST->hide();
    edtHST->hide();
    memVat->show();
    pcMain->setCurrentWidget(tsTaxInfo);
}

// Runs on each move from the province to the tax page and reloads the rates from the file, which
// replaces rates typed on an earlier visit.
void TfrmDefaultInfo::btnNext2Click() {
    const QString province = cbxProvinces->currentText();
    const ProvinceRates r =
        provinceRates(m_programFolder + QStringLiteral("/DefaultTaxes.txt"), province);
    // Restores the common Canadian texts first, because an earlier pass for Québec or for a
    // country outside Canada may have left others in place.
    grpTax->setTitle(caption(1));
    lblGST->setText(caption(4));
    lblPST->setText(caption(5));
    lblHST->setText(caption(6));
    showRate(lblGST, edtGST, r.gst, r.showGst);
    showRate(lblPST, edtPST, r.pst, r.showPst);
    showRate(lblHST, edtHST, r.hst, r.showHst);
    // Québec has its own sales tax; a harmonized province lists all three.
    if (province == QStringLiteral("Québec")) {
        grpTax->setTitle(caption(7));
        lblPST->setText(caption(8));
    } else if (r.showHst) {
        grpTax->setTitle(caption(9));
    }
    pcMain->setCurrentWidget(tsTaxInfo);
}

void TfrmDefaultInfo::btnNext3Click() {
    // Rates are checked here, so that the commit never meets text that is no number.
    for (QLineEdit* box : {edtGST, edtPST, edtHST}) {
        QString t = box->text().trimmed();
        if (t.startsWith(QLatin1Char('-')))
            t = t.mid(1);
        bool ok = true;
        if (!t.isEmpty())
            t.toDouble(&ok);
        if (!ok || (!t.isEmpty() && t.toDouble() < 0)) {
            showInformation(msg("firstrunsetup.enterRatePercentExample5", m_language), this);
            box->setFocus();
            return;
        }
    }
    if (edtSymbol->text().trimmed().isEmpty())
        edtSymbol->setText(QStringLiteral("$"));
    // Only an open choice is filled in, so a side the user picked is kept when this page is passed
    // again. Language 2 with Québec gives right; English in Québec, or French in another province,
    // gives left.
    if (cbxAlignment->currentIndex() < 0) {
        // French-speaking Québec writes the symbol after the amount.
        const bool right = m_language == 2 && rbInCanada->isChecked() &&
                           cbxProvinces->currentText() == QStringLiteral("Québec");
        cbxAlignment->setCurrentIndex(right ? 1 : 0);
    }
    if (edtCurrDescription->text().trimmed().isEmpty())
        edtCurrDescription->setText(QStringLiteral("Dollars"));
    if (edtFractDescription->text().trimmed().isEmpty())
        edtFractDescription->setText(QStringLiteral("Cents"));
    pcMain->setCurrentWidget(tsCurrencyInfo);
}

// Takes a snapshot of all pages, hidden boxes included. Country and province are set according to
// the radio button, so a selection left over from the other branch does not get through: in Canada
// the country is 0, outside it the province is empty.
FirstRunChoices TfrmDefaultInfo::choices() const {
    FirstRunChoices c;
    c.companyName = Edit1->text().trimmed();
    c.inCanada = rbInCanada->isChecked();
    c.country = c.inCanada ? 0 : cbxCountry->currentIndex();
    c.province = c.inCanada ? cbxProvinces->currentText() : QString();
    c.dateFormat = cbxDateFormat->currentText();
    c.gst = edtGST->text();
    c.pst = edtPST->text();
    c.hst = edtHST->text();
    c.symbol = edtSymbol->text().trimmed();
    // Index 1 is "Right"; a box without a selection counts as left.
    c.alignRight = cbxAlignment->currentIndex() == 1;
    c.currencyDescription = edtCurrDescription->text();
    c.fractionDescription = edtFractDescription->text();
    c.adminPassword = edtAdminPassword->text();
    c.adminConfirmation = edtAdminConfirm->text();
    return c;
}

// Makes the same two password checks as commitFirstRunSetup, but here they can show the message in
// the wizard's language and put the cursor in the box to correct. On any failure the dialog stays
// open with its answers, so the user can try again.
void TfrmDefaultInfo::btnCloseClick() {
    const FirstRunChoices c = choices();
    if (normaliseUserPassword(c.adminPassword) != normaliseUserPassword(c.adminConfirmation)) {
        showInformation(msg("ut03.passwordConfirmationNotSame", m_language), this);
        edtAdminConfirm->clear();
        edtAdminConfirm->setFocus();
        return;
    }
    if (c.adminPassword.isEmpty() && sharedInstallation(m_system)) {
        showInformation(msg("firstrunsetup.administratorNeedsPassword", m_language), this);
        edtAdminPassword->setFocus();
        return;
    }
    try {
        commitFirstRunSetup(m_company, m_system,
                            m_programFolder + QStringLiteral("/Defaultinfo.txt"),
                            m_programFolder + QStringLiteral("/DefaultTaxes.txt"), c);
    } catch (const Error& e) {
        showError(e.message(), this);
        return;
    }
    // The one place where the wizard ends itself, reached only after the commit returned without
    // an Error.
    accept();
}

// Escape and a close request both reach QDialog through reject(), so the empty body keeps them
// from ending the setup with nothing stored.
void TfrmDefaultInfo::reject() {}

// Returns true only when the wizard ran and its commit succeeded; false when a company already
// exists.
bool runFirstCompanySetup(QWidget* parent, Connection& system, const QString& programFolder,
                          int language) {
    if (system.scalar(QStringLiteral("SELECT COUNT(*) FROM comp")).toInt() > 0)
        return false;
    Connection company(companyConnectionString(system.connectionString(), 1));
    TfrmDefaultInfo wizard(company, system, programFolder, language, parent);
    // The wizard's texts in the installation's language (the shell's table).
    try {
        // Language 1 asks for the table "MainMenuen"; any other number asks for "MainMenufr".
        TranslateForm(&wizard, QStringLiteral("MainMenu") +
                                   (language == 1 ? QStringLiteral("en") : QStringLiteral("fr")));
        // Done after translating, so that btnNext3Click still finds the alignment open. If
        // TranslateForm throws, this line is skipped.
        wizard.cbxAlignment->setCurrentIndex(-1); // no alignment chosen yet
    } catch (const Error&) {
        // Without its rows the wizard keeps the texts it was made with.
    }
    return execModal(wizard) == QDialog::Accepted;
}

} // namespace orvel
