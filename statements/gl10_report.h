#pragma once

#include "ledger/glfs_report.h"

namespace orvel::statements {

// "Balance_sheet_form": the computed pages of a statement, each from the top of a new sheet,
// its rich text as wide as the page and stretched downward to its length; Letter, margins of
// 10 millimetres, portrait or landscape.
class Tgl10_qrfrm_bs : public ledger::Tglfs_qrfrmfs_frm {
public:
    Tgl10_qrfrm_bs() : Tglfs_qrfrmfs_frm(QStringLiteral("Tgl10_qrfrm_bs")) {}
};

} // namespace orvel::statements
