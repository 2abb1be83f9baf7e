# The year against another, and the referential.
tolka_add_test(tst_referential tst_referential.cpp)
