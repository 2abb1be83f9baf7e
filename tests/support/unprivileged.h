#pragma once

#include <QString>
#include <QTest>

namespace tolka::test {

// Whether this process ignores file permissions (the super-user on Linux), so that a case
// about read-only files or folders must run as another user to mean anything.
bool ignores_permissions();

// Runs the current test function and data tag again in a copy of this test program, as the
// user nobody (setpriv), with a temporary, home and runtime folder of that user's own. Returns
// what went wrong (the child's output included) or an empty text when the case passed there;
// sets `skipped` when setpriv is not installed.
QString run_current_case_unprivileged(bool& skipped);

} // namespace tolka::test

// At the top of a case about permissions: as the super-user, the case runs in a child as the
// user nobody, its result being this case's; otherwise it goes on here.
#define TOLKA_RUN_UNPRIVILEGED()                                                                                            \
    do {                                                                                                                    \
        if (::tolka::test::ignores_permissions()) {                                                                         \
            bool tolka_skipped = false;                                                                                     \
            const QString tolka_failure = ::tolka::test::run_current_case_unprivileged(tolka_skipped);                      \
            if (tolka_skipped)                                                                                              \
                QSKIP("running as the super-user without setpriv: no user whom permissions stop");                          \
            QVERIFY2(tolka_failure.isEmpty(), qPrintable(tolka_failure));                                                   \
            return;                                                                                                         \
        }                                                                                                                   \
    } while (false)
