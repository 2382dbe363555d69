/*
 * Provides flatcheck::expectSame, which compares two FlatName values with one EXPECT_EQ per field,
 * so a mismatch names its field and the remaining fields are still checked. The FlatName tests use
 * it to compare a round trip through Name with the original record.
 */
#ifndef ONOMIX_TESTS_JNI_FLAT_NAME_CHECKS_H
#define ONOMIX_TESTS_JNI_FLAT_NAME_CHECKS_H

// Field-by-field comparison of flat names, so that a failure names the field
// that differs.

#include <gtest/gtest.h>

#include "jni/scoringJAVA_wrap.h"

namespace flatcheck {

using onomix::FlatName;

inline void expectSame(const FlatName& a, const FlatName& b) {
    EXPECT_EQ(a.category, b.category);
    EXPECT_EQ(a.nameCulture, b.nameCulture);
    EXPECT_EQ(a.surnameCulture, b.surnameCulture);
    EXPECT_EQ(a.givenNameCulture, b.givenNameCulture);
    EXPECT_EQ(a.nameCultureSet, b.nameCultureSet);
    EXPECT_EQ(a.surnameCultureSet, b.surnameCultureSet);
    EXPECT_EQ(a.givenNameCultureSet, b.givenNameCultureSet);
    EXPECT_EQ(a.fullName, b.fullName);
    EXPECT_EQ(a.surname, b.surname);
    EXPECT_EQ(a.givenName, b.givenName);
    EXPECT_EQ(a.givenNameTaq, b.givenNameTaq);
    EXPECT_EQ(a.surnameTaq, b.surnameTaq);
    EXPECT_EQ(a.originalSurname, b.originalSurname);
    EXPECT_EQ(a.originalGivenName, b.originalGivenName);
    EXPECT_EQ(a.scriptType, b.scriptType);
}

}  // namespace flatcheck

#endif
