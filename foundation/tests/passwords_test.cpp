#include "foundation/passwords.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(Passwords, AHashVerifiesOnlyItsPasswordAndHoldsNoClearText) {
    const QString hash = hashPassword(normaliseUserPassword("s3cret"));
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_FALSE(hash.contains("S3CRET", Qt::CaseInsensitive));
    EXPECT_TRUE(verifyPassword(hash, normaliseUserPassword("S3cReT")));
    EXPECT_FALSE(verifyPassword(hash, "s3cret")); // user passwords are checked upper-cased
    EXPECT_FALSE(verifyPassword(hash, ""));
    EXPECT_FALSE(verifyPassword(hash, "S3CRET "));
    // Salted: the same password never gives the same string twice.
    EXPECT_NE(hash, hashPassword("S3CRET"));
}

TEST(Passwords, EmptyAndClearTextStoredValues) {
    EXPECT_TRUE(verifyPassword("", ""));
    EXPECT_FALSE(verifyPassword("", "X"));
    // A value kept in clear is never accepted, not even with the same text typed.
    EXPECT_FALSE(verifyPassword("ADMIN", "ADMIN"));
    EXPECT_FALSE(isPasswordHash("ADMIN"));
}
