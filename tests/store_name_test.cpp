/*
 * One table drives three functions over the same store name: whether it is a PostgreSQL URI, how
 * it is shown with the password masked, and how it reads with the password taken out. Names that
 * are not such URIs must come back unchanged from both rewriting functions, even if they seem to
 * hold a password.
 */
#include "store/store_name.h"

#include <gtest/gtest.h>

#include <string>

namespace jichuan {
namespace {

struct NameCase {
  const char* name;
  const char* store;
  bool postgresql;
  // The password's place stays visible as "***", even for an empty password: "u:@h" becomes
  // "u:***@h".
  const char* shown;
  // The separator goes with the password: the ":" after the user name, or the "?" or "&" that no
  // longer has a parameter to introduce.
  const char* without_password;
};

class StoreNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(StoreNameTest, PasswordIsHiddenOrLeftOutAndNothingElseChanges) {
  EXPECT_EQ(IsPostgresqlStoreName(GetParam().store), GetParam().postgresql);
  EXPECT_EQ(StoreNameShown(GetParam().store), GetParam().shown);
  EXPECT_EQ(StoreNameWithoutPassword(GetParam().store), GetParam().without_password);
}

// The scheme counts only at the very start and in small letters. In "u:a@b:c@h" the password runs
// from the first ":" to the last "@", so it is "a@b:c" and the host is "h"; stopping at the first
// "@" would leave part of it on show. As a parameter, "?password=x&user=u" shrinks to "?user=u",
// and "?password=x" alone loses its "?" too. A URI with a password in both places has both
// treated.
INSTANTIATE_TEST_SUITE_P(
    Names, StoreNameTest,
    testing::Values(NameCase{"File", "s.sqlite", false, "s.sqlite", "s.sqlite"},
                    // A file's name may hold what a URI's would: it is a file's all the same.
                    NameCase{"FileLikeAUri", "d/postgresql://u:p@h", false, "d/postgresql://u:p@h",
                             "d/postgresql://u:p@h"},
                    NameCase{"SchemeInCapitals", "POSTGRESQL://u:p@h/db", false,
                             "POSTGRESQL://u:p@h/db", "POSTGRESQL://u:p@h/db"},
                    NameCase{"NoPassword", "postgresql://u@h:5433/db", true,
                             "postgresql://u@h:5433/db", "postgresql://u@h:5433/db"},
                    NameCase{"NoUser", "postgresql:///db?host=/run/pg", true,
                             "postgresql:///db?host=/run/pg", "postgresql:///db?host=/run/pg"},
                    NameCase{"PasswordAfterTheUserName", "postgresql://u:s3cret@h/db", true,
                             "postgresql://u:***@h/db", "postgresql://u@h/db"},
                    NameCase{"ShortScheme", "postgres://u:s3cret@h", true, "postgres://u:***@h",
                             "postgres://u@h"},
                    NameCase{"EmptyPassword", "postgresql://u:@h/db", true,
                             "postgresql://u:***@h/db", "postgresql://u@h/db"},
                    NameCase{"PasswordHoldingAtAndColon", "postgresql://u:a@b:c@h/db", true,
                             "postgresql://u:***@h/db", "postgresql://u@h/db"},
                    NameCase{"PasswordAsAParameter", "postgres:///db?password=x&user=u", true,
                             "postgres:///db?password=***&user=u", "postgres:///db?user=u"},
                    NameCase{"PasswordParameterLast",
                             "postgresql://h/db?sslmode=verify-full&password=x", true,
                             "postgresql://h/db?sslmode=verify-full&password=***",
                             "postgresql://h/db?sslmode=verify-full"},
                    NameCase{"PasswordParameterAlone", "postgresql://h/db?password=x", true,
                             "postgresql://h/db?password=***", "postgresql://h/db"},
                    NameCase{"BothPlaces", "postgresql://u:a@h/db?password=b", true,
                             "postgresql://u:***@h/db?password=***", "postgresql://u@h/db"},
                    // Only a parameter named "password" is one.
                    NameCase{"ParameterEndingInPassword", "postgresql://h/db?xpassword=1", true,
                             "postgresql://h/db?xpassword=1", "postgresql://h/db?xpassword=1"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jichuan
