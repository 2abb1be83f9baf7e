#pragma once

#include <QString>

namespace tolka::test {

// Whole generated files are compared with reference files kept under tests/data/reference.
// When a change of output is meant, run the tests that compare them with
// TOLKA_UPDATE_REFERENCE=1 in the environment (TOLKA_UPDATE_REFERENCE=1 ctest -R ...): each
// reference is rewritten from the file the test made, and `git diff tests/data/reference`
// shows what changed, for review.

// Whether the file at `path` holds the same bytes as the reference file `name` (a path under
// tests/data/reference, such as "tables/table1.fr.htm"); otherwise *difference says where they
// first differ, line by line, and the file made is kept in the build folder beside the tests
// (reference-actual/NAME) to be compared by hand. Under TOLKA_UPDATE_REFERENCE=1 the reference
// is written from the file and the answer is true.
bool matches_reference(const QString& path, const QString& name, QString* difference);

} // namespace tolka::test

// Fails the test when the file at `path` differs from the reference `name`.
#define TOLKA_COMPARE_REFERENCE(path, name)                                                                                 \
    do {                                                                                                                    \
        QString tolka_reference_difference;                                                                                 \
        const bool tolka_reference_same = ::tolka::test::matches_reference((path), (name), &tolka_reference_difference);    \
        if (!QTest::qVerify(tolka_reference_same, "matches_reference(" #path ", " #name ")",                                \
                            qPrintable(tolka_reference_difference), __FILE__, __LINE__))                                    \
            return;                                                                                                         \
    } while (false)
