#pragma once

// The accounts of a fresh installation's company the cash receipt tests post to.
namespace orvel::test::receipts {
inline constexpr int Bank = 1020;       // Ctrl_bank_accnt1, also the first receipt account
inline constexpr int Receivable = 1200; // Ctrl_ar_accnt
inline constexpr int Revenue = 4030;    // a default receipt account
} // namespace orvel::test::receipts
