/*
 * Checks that a stored password value accepts the password it was made from, tells upper from
 * lower case, and that damaged values match nothing.
 */
#include <appserver/PasswordHash.h>
#include <gtest/gtest.h>

using appserver::PasswordHash;

TEST(PasswordHash, MatchesOnlyItsOwnPassword)
{
    const QString stored = PasswordHash::make("Águia-2026", 1000);
    EXPECT_TRUE(PasswordHash::matches("Águia-2026", stored));
    EXPECT_FALSE(PasswordHash::matches("águia-2026", stored));
    EXPECT_FALSE(PasswordHash::matches("", stored));
    EXPECT_NE(PasswordHash::make("Águia-2026", 1000), stored) << "a fresh salt each time";
}

TEST(PasswordHash, AMalformedStoredValueNeverMatches)
{
    // The second value is the password itself, so plain text in the store must not match either.
    for (const char* stored : {"", "Águia-2026", "pbkdf2-sha256$0$AAAA$AAAA",
                               "pbkdf2-sha256$1000$AAAA$AAAA", "md5$1$a$b"}) {
        SCOPED_TRACE(stored);
        EXPECT_FALSE(PasswordHash::matches("Águia-2026", stored));
    }
}
