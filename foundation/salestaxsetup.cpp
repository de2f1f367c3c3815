#include "foundation/salestaxsetup.h"

namespace orvel {

const std::array<ProvinceTaxColumns, 12>& provinceTaxColumns() {
    static const std::array<ProvinceTaxColumns, 12> rows{{
        {"Newfoundland and Labrador", "Ctrl_HST_Rate_1", "Ctrl_PST_Rate_1", "Ctrl_GL_Act_1"},
        {"Prince Edward Island", "Ctrl_HST_Rate_2", "Ctrl_pro_rate3", "Ctrl_pro_tax_accnt3"},
        {"Nova Scotia", "Ctrl_HST_Rate_3", "Ctrl_PST_Rate_3", "Ctrl_GL_Act_3"},
        {"New Brunswick", "Ctrl_HST_Rate_4", "Ctrl_PST_Rate_4", "Ctrl_GL_Act_4"},
        {"Quebec", "Ctrl_HST_Rate_5", "Ctrl_pro_rate1", "Ctrl_Pro_tax_accnt"},
        {"Ontario", "Ctrl_HST_Rate_6", "Ctrl_pro_rate6", "Ctrl_pro_tax_accnt5"},
        {"Manitoba", "Ctrl_HST_Rate_7", "Ctrl_pro_rate7", "Ctrl_pro_tax_accnt6"},
        {"Saskatchewan", "Ctrl_HST_Rate_8", "Ctrl_pro_rate8", "Ctrl_pro_tax_accnt7"},
        {"Alberta", "Ctrl_HST_Rate_9", "Ctrl_pro_rate9", "Ctrl_pro_tax_accnt8"},
        {"British Columbia", "Ctrl_HST_Rate_10", "Ctrl_pro_rate10", "Ctrl_pro_tax_accnt9"},
        {"Yukon", "Ctrl_HST_Rate_11", "Ctrl_PST_Rate_11", "Ctrl_GL_Act_11"},
        {"Northwest Territories and Nunavut", "Ctrl_HST_Rate_12", "Ctrl_PST_Rate_12",
         "Ctrl_GL_Act_12"},
    }};
    return rows;
}

QString freightTaxColumn(int n) {
    return QStringLiteral("Ctrl_FreightTax%1").arg(n);
}

} // namespace orvel
